// Which column of an imported file feeds which field: the fields of a
// contacts and of a products file, the choice made for the user from the
// header texts, and what is still missing before an import may start. The
// field keys are the export's headers in lower case, so an exported file maps
// itself. A mapping keeps the header's own text; the import reads the first
// column with that text. Pure functions, any thread.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvo {

enum class ImportKind { contacts, products };

struct ImportField {
    QString key;
    QString label;
    bool required = false;
};

class ColumnMapping {
public:
    using Mapping = QMap<QString, QString>;  // field key -> header text

    [[nodiscard]] static const QList<ImportField>& fields(ImportKind kind);
    // "Map CSV Columns to Contact Fields" / "... Product Fields".
    [[nodiscard]] static QString title(ImportKind kind);
    // A file whose lower-cased name holds "products" is a products file, else
    // one holding "contacts" a contacts file; other files are not imported.
    [[nodiscard]] static std::optional<ImportKind> kindOfFile(const QString& fileName);

    // Exact key matches (trimmed, any case) first; a header no field matches
    // exactly and not already chosen may give "name", "barcode", "price" or
    // "cost" (tried in that order) a column when the word is in it and the
    // field has none yet. A later exact match replaces an earlier choice.
    [[nodiscard]] static Mapping preselect(const QStringList& headers, const QList<ImportField>& fields);
    // The labels of the required fields without a column, in field order.
    [[nodiscard]] static QStringList missingRequired(const Mapping& mapping, const QList<ImportField>& fields);
    // "Please map all required fields: Barcode *"; empty when nothing is missing.
    [[nodiscard]] static QString missingMessage(const Mapping& mapping, const QList<ImportField>& fields);
    // The first column whose header is exactly `header`; -1 when none is.
    [[nodiscard]] static int columnOf(const QStringList& headers, const QString& header);
};

}  // namespace orvo
