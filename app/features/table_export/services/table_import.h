// Writes the data rows of one contacts or products file into the business
// file. Everything happens in one transaction: a file the reader refuses
// part-way, a cancel or a failing write rolls it all back, so a file is
// imported whole or not at all. A row that cannot be taken (an amount that
// is no amount, a phone number another contact has) is refused with its
// number and reason and the other rows stay. A product row is merged with the
// product already there: found by its id (the export's "id" column), else by
// barcode, else by name when the row has none, in maps built once inside the
// transaction. A live one gets the imported columns whose values differ (each
// change is reported by row), a deleted one is restored under its id with the
// imported columns only (its remote id, custom fields and the rest stay); both
// are marked for the next sync. A second row of one file for one product is
// refused: which of them is meant is not known. A contact row is a new
// contact unless its id names one already in the business; rows without a
// name are passed over. Imported stock is moved into the default warehouse as
// stockAdjustment documents (an opening stock, or the difference from the
// figure before), so it reaches the server as moves.
// Runs on a worker's own database object.
#pragma once

#include "app/features/table_export/services/column_mapping.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvo {

class AppDatabase;

struct RefusedRow {
    qint64 row = 0;  // the header row is row 0
    QString reason;
};

// One value a row changed on a product that was there. (Its name is its own:
// a second type of one name in another library would share its QHash and
// QList code with that library's at run time.) `field` is the
// English label ("Price"); a text's values are shown quoted, "(empty)" for none.
struct ImportedChange {
    enum class Kind { text, number, flag, picture };
    QString field;
    Kind kind = Kind::text;
    QString before;
    QString after;
    // "Price: 1.5 → 1.75", in English or Arabic.
    [[nodiscard]] QString describe(bool arabic = false) const;
    bool operator==(const ImportedChange&) const = default;
};

struct ChangedRow {
    qint64 row = 0;
    QString product;  // its name after the change
    QList<ImportedChange> changes;
    // Each change described, in file column order.
    [[nodiscard]] QStringList describe(bool arabic = false) const;
};

struct ImportReport {
    ImportKind kind = ImportKind::products;
    qint64 imported = 0;    // inserted or restored
    qint64 updated = 0;     // live products given the file's differing values
    qint64 unchanged = 0;   // live products the file holds as they are; contacts already here by id
    qint64 blankNames = 0;  // rows without a name, counted neither way
    QList<RefusedRow> refused;
    QList<ChangedRow> changed;  // one per updated row, in file order
};

// Prices and costs in pounds are divided by the rate into dollars.
struct ImportCurrency {
    QString currency = QStringLiteral("USD");
    double exchangeRate = 1.0;
};

class ImportCancelled : public std::runtime_error {
public:
    ImportCancelled() : std::runtime_error("Import cancelled") {}
};

class TableImport {
public:
    // Gives the next data row; false at the end. May throw SpreadsheetReadError.
    using NextRow = std::function<bool(QStringList& row)>;
    // Asked between rows; true ends the import with ImportCancelled.
    using Cancelled = std::function<bool()>;

    // Throws on a bad file, a cancel or a failed write; then nothing is written.
    [[nodiscard]] static ImportReport importRows(AppDatabase& db, ImportKind kind,
                                                 const QStringList& headers, const ColumnMapping::Mapping& mapping,
                                                 const NextRow& next, const ImportCurrency& currency = {},
                                                 const Cancelled& cancelled = {});
};

}  // namespace orvo
