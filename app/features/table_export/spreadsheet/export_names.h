// Names given to warehouses' sheets and CSV files. Warehouse names come from
// other devices, so each is made valid and kept apart from the others:
// - a sheet name loses `[]:*?/\` (each becomes "_") and leading or trailing
//   apostrophes, is cut to 31 characters, "Warehouse" when nothing is left;
// - a CSV name replaces <>:"/\|?* and spaces with "_" (the file names users
//   already know) and control characters too, is never "." or "..", and is
//   cut to 255 bytes with its ".csv";
// - a name already taken (ignoring case: reserved names such as
//   "Total Products" or a table's file, or an earlier warehouse) gets " (2)",
//   " (3)" ... for sheets and "_2", "_3" ... for files, the base cut to fit.
// No sheet or file ever replaces another.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace orvo {

class ExportNames {
public:
    enum class Kind { sheet, csvFile };
    ExportNames(Kind kind, const QStringList& reserved);

    // The name to use for `wanted` (a sheet name, or a file name with ".csv").
    [[nodiscard]] QString take(const QString& wanted);

    [[nodiscard]] static QString validSheetName(const QString& name);
    // The file's base name, without ".csv".
    [[nodiscard]] static QString safeCsvBase(const QString& name);

private:
    [[nodiscard]] QString fitted(const QString& base, const QString& suffix) const;

    Kind kind_;
    QSet<QString> taken_;
};

}  // namespace orvo
