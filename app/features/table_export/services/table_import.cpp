#include "app/features/table_export/services/table_import.h"
#include "app/core/app_logger.h"

#include "base/sqlite/connection.h"
#include "base/sqlite/sql_error.h"
#include "base/sqlite/statement.h"
#include "base/sqlite/transaction.h"
#include "app/data/app_database.h"
#include "app/data/data_service/stock_adjustment_recorder.h"
#include "app/data/queries/stock_queries.h"
#include "app/data/queries/warehouse_queries.h"
#include "app/features/table_export/spreadsheet/cell_text.h"
#include "app/features/table_export/spreadsheet/import_cell_text.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace orvo {

namespace {

// A row refused with its reason; the import goes on with the next row.
class RowRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One data row as field key -> text.
class Record {
public:
    // Field key -> column, found once per file.
    using Columns = QList<QPair<QString, int>>;
    static Columns columns(const QStringList& headers, const ColumnMapping::Mapping& mapping)
    {
        Columns out;
        for (auto it = mapping.begin(); it != mapping.end(); ++it)
            out.append({it.key(), ColumnMapping::columnOf(headers, it.value())});
        return out;
    }
    Record(const Columns& columns, const QStringList& row)
    {
        for (const auto& [key, column] : columns)
            if (column >= 0 && column < row.size()) texts_.insert(key, row[column]);
    }
    [[nodiscard]] QString text(const char* key) const { return texts_.value(QLatin1String(key)); }
    [[nodiscard]] bool present(const char* key) const { return !text(key).isEmpty(); }
    [[nodiscard]] bool mapped(const char* key) const { return texts_.contains(QLatin1String(key)); }
    // Nothing for a missing or empty text; nullptr-free bytes otherwise.
    [[nodiscard]] std::optional<QByteArray> base64(const char* key) const
    {
        if (!present(key)) return std::nullopt;
        auto decoded = QByteArray::fromBase64Encoding(text(key).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return std::nullopt;
        return *decoded;
    }

private:
    QHash<QString, QString> texts_;
};

struct Existing {
    QString id;
    bool deleted = false;
};

struct ProductValues {
    QString name;
    std::optional<QString> barcode;
    double price = 0;
    double cost = 0;
    qint64 stock = 0;
    bool active = true;
};

double amount(const Record& record, const char* key, const char* label, const ImportCurrency& currency)
{
    const std::optional<double> value = ImportCellText::parseAmount(record.text(key));
    if (!value) throw RowRefused(QStringLiteral("%1 \"%2\" is not an amount").arg(QLatin1String(label), record.text(key)).toStdString());
    if (currency.currency == QLatin1String("LBP") && currency.exchangeRate > 0) return *value / currency.exchangeRate;
    return *value;
}

// "Is Active": false, no, 0 and off clear it; anything else, or nothing, keeps a product active.
bool activeFlag(const Record& record)
{
    const QString text = record.text("isactive").trimmed().toLower();
    return !(text == QLatin1String("false") || text == QLatin1String("no") || text == QLatin1String("0") ||
             text == QLatin1String("off"));
}

// Two amounts are the same when they print the same to the cent's millionth:
// a price read back from a file is the one written, a sum is not.
bool sameAmount(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}

QString shownAmount(double value)
{
    return CellText::real(value);
}

ImportedChange textChange(const char* field, const QString& before, const QString& after)
{
    return {QLatin1String(field), ImportedChange::Kind::text, before, after};
}

ImportedChange amountChange(const char* field, double before, double after)
{
    return {QLatin1String(field), ImportedChange::Kind::number, shownAmount(before), shownAmount(after)};
}

// One column of a live product changed by a row: the SQL assignment, its value, and what the report says.
struct Assignment {
    const char* column;
    sql::SqlValue value;
    ImportedChange said;
};

// Imported stock is moved, never set: a new product's stock is its opening
// stock and a changed figure the move of the difference, each a line of one
// stockAdjustment document in the default warehouse (written by finish()),
// which the server books like any other device's moves.
class ProductWriter {
public:
    ProductWriter(AppDatabase& db, const ImportCurrency& currency) : db_(db), c_(db.connection()), currency_(currency)
    {
        auto all = c_.prepare("SELECT id, barcode, name, deleted_at IS NOT NULL FROM products");
        while (all->step()) {
            const Existing found{all->columnText(0), all->columnInt64(3) != 0};
            byId_.insert(found.id, found);
            const QString barcode = all->isNull(1) ? QString() : all->columnText(1);
            if (barcode.isEmpty()) byName_[all->columnText(2)].append(found);
            else byBarcode_.insert(barcode, found);
            keyOf_.insert(found.id, {!barcode.isEmpty(), barcode.isEmpty() ? all->columnText(2) : barcode});
        }
        all->reset();
        shownStock_ = StockQueries(c_).productsWithAggregateStock();
        const auto warehouse =
            c_.queryValue("SELECT id FROM warehouses WHERE is_default = 1 AND deleted_at IS NULL ORDER BY rowid LIMIT 1");
        if (warehouse && !warehouse->isNull()) defaultWarehouse_ = warehouse->text();
    }

    void write(qint64 row, const Record& record, ImportReport& report)
    {
        ProductValues v;
        v.name = record.text("name");
        if (v.name.trimmed().isEmpty()) {
            ++report.blankNames;
            return;
        }
        if (record.present("barcode")) v.barcode = barcodeOf(record.text("barcode"));
        v.price = amount(record, "price", "Price", currency_);
        v.cost = amount(record, "cost", "Cost", currency_);
        const std::optional<qint64> stock = ImportCellText::parseWholeNumber(record.text("stockqty"));
        if (!stock) throw RowRefused(QStringLiteral("Stock Quantity \"%1\" is not a whole number").arg(record.text("stockqty")).toStdString());
        v.stock = *stock;
        v.active = activeFlag(record);
        const std::optional<Existing> found = lookup(record, v);
        if (found) {
            if (const auto earlier = writtenAt_.constFind(found->id); earlier != writtenAt_.cend())
                throw RowRefused(QStringLiteral("The product \"%1\" is already in row %2 of this file")
                                     .arg(v.name, QString::number(*earlier)).toStdString());
        }
        QString id;
        if (found && !found->deleted) {
            id = found->id;
            merge(row, id, record, v, report);
        } else {
            id = found ? found->id : QUuid::createUuid().toString(QUuid::WithoutBraces);
            if (found) restore(id, record, v);
            else insert(id, record, v);
            ++report.imported;
        }
        writtenAt_.insert(id, row);
    }

    // The documents of the file's stock moves, inside the import's transaction.
    void finish()
    {
        if (!defaultWarehouse_) return;
        (void)StockAdjustmentRecorder(db_).record(*defaultWarehouse_, opening_, QStringLiteral("Opening stock"));
        (void)StockAdjustmentRecorder(db_).record(*defaultWarehouse_, changes_, QStringLiteral("Stock imported"));
    }

private:
    // The warehouse the file's stock moves into, made when there is none
    // yet (as a product saved with an opening stock does).
    const QString& stockWarehouse()
    {
        if (!defaultWarehouse_) defaultWarehouse_ = WarehouseQueries(db_).getDefaultWarehouse().id;
        return *defaultWarehouse_;
    }

    // Short digit codes are padded to 12 for a spreadsheet that dropped a
    // code's leading zeros; one the business already has (an EAN-8, a code
    // of its own, its own export read back) stands as written, so the row
    // finds its product and the stored barcode is not changed under it.
    [[nodiscard]] QString barcodeOf(const QString& text) const
    {
        return byBarcode_.contains(text) ? text : ImportCellText::fixBarcodeValue(text);
    }

    // The row's id first (a file exported here names its products), then its
    // barcode, then, without one, its name.
    std::optional<Existing> lookup(const Record& record, const ProductValues& v) const
    {
        if (record.present("id")) {
            if (const auto it = byId_.constFind(record.text("id").trimmed()); it != byId_.cend()) return *it;
        }
        if (v.barcode) return byBarcode_.contains(*v.barcode) ? std::optional(byBarcode_.value(*v.barcode)) : std::nullopt;
        const QList<Existing> named = byName_.value(v.name);
        if (named.size() > 1)
            throw RowRefused(QStringLiteral("More than one product without barcode is named \"%1\"").arg(v.name).toStdString());
        return named.isEmpty() ? std::nullopt : std::optional(named.front());
    }

    void insert(const QString& id, const Record& record, const ProductValues& v)
    {
        // The imported stock is the stock on hand: the default warehouse's
        // row starts from nothing and the stock moves into it; the product's
        // own figures mirror it.
        if (v.stock != 0 || defaultWarehouse_) StockQueries(c_).ensureWarehouseStockRow(stockWarehouse(), id);
        auto st = c_.prepare("INSERT INTO products (id, barcode, qr_code, name, price, cost, stock_qty, image, "
                             "category_name, is_active, vendor_ids, display_stock_qty) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, '[]', ?7)");
        st->bind(1, id);
        st->bind(2, v.barcode);
        st->bind(3, record.present("qrcode") ? std::optional(record.text("qrcode")) : std::nullopt);
        st->bind(4, v.name);
        st->bind(5, v.price);
        st->bind(6, v.cost);
        st->bind(7, v.stock);
        st->bind(8, record.base64("image_base64"));
        st->bind(9, record.text("category"));
        st->bind(10, v.active);
        (void)st->step();
        st->reset();
        if (v.stock != 0) opening_.push_back({id, v.stock});
        remember(v, Existing{id, false});
    }

    // The imported columns only; what the file does not speak of stays.
    void restore(const QString& id, const Record& record, const ProductValues& v)
    {
        // The default warehouse's figure becomes the file's: the move from
        // what the pair counted before the product's own figures change.
        std::optional<qint64> before;
        if (record.mapped("stockqty")) {
            StockQueries stock(c_);
            stock.ensureWarehouseStockRow(stockWarehouse(), id);
            before = stock.getWarehouseStock(id, stockWarehouse());
        }
        std::string sql = "UPDATE products SET name = ?1, barcode = ?2, deleted_at = NULL, is_pushed = 0, "
                          "updated_at = CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)";
        if (record.mapped("qrcode")) sql += ", qr_code = ?3";
        if (record.mapped("price")) sql += ", price = ?4";
        if (record.mapped("cost")) sql += ", cost = ?5";
        if (record.mapped("stockqty")) sql += ", stock_qty = ?6, display_stock_qty = ?6";
        if (record.mapped("image_base64")) sql += ", image = ?7";
        if (record.mapped("category")) sql += ", category_name = ?8";
        if (record.mapped("isactive")) sql += ", is_active = ?9";
        sql += " WHERE id = ?10";
        auto st = c_.prepare(sql);
        st->bind(1, v.name);
        st->bind(2, v.barcode);
        st->bind(3, record.present("qrcode") ? std::optional(record.text("qrcode")) : std::nullopt);
        st->bind(4, v.price);
        st->bind(5, v.cost);
        st->bind(6, v.stock);
        st->bind(7, record.base64("image_base64"));
        st->bind(8, record.text("category"));
        st->bind(9, v.active);
        st->bind(10, id);
        (void)st->step();
        st->reset();
        if (before && v.stock != *before) changes_.push_back({id, v.stock - *before});
        forget(id);
        remember(v, Existing{id, false});
    }

    // A live product: only the mapped columns whose values differ are
    // written, so the sync sends those fields and nothing else.
    void merge(qint64 row, const QString& id, const Record& record, const ProductValues& v, ImportReport& report)
    {
        auto st = c_.prepare("SELECT name, barcode, qr_code, price, cost, image, category_name, is_active, "
                             "display_stock_qty FROM products WHERE id = ?");
        st->bind(1, id);
        if (!st->step()) throw std::runtime_error("the product " + id.toStdString() + " went missing during the import");
        const QString name = st->columnText(0);
        const QString barcode = st->isNull(1) ? QString() : st->columnText(1);
        const QString qrCode = st->isNull(2) ? QString() : st->columnText(2);
        const double price = st->columnDouble(3);
        const double cost = st->columnDouble(4);
        const QByteArray image = st->isNull(5) ? QByteArray() : st->columnBlob(5);
        const QString category = st->isNull(6) ? QString() : st->columnText(6);
        const bool active = st->columnInt64(7) != 0;
        const qint64 stock = shownStock_.value(id, st->columnInt64(8));
        st->reset();

        std::vector<Assignment> set;
        if (v.name != name) set.push_back({"name", v.name, textChange("Name", name, v.name)});
        const QString newBarcode = v.barcode.value_or(QString());
        if (record.mapped("barcode") && newBarcode != barcode)
            set.push_back({"barcode", v.barcode ? sql::SqlValue(*v.barcode) : sql::SqlValue(),
                           textChange("Barcode", barcode, newBarcode)});
        if (record.mapped("qrcode") && record.text("qrcode") != qrCode)
            set.push_back({"qr_code", record.present("qrcode") ? sql::SqlValue(record.text("qrcode")) : sql::SqlValue(),
                           textChange("QR Code", qrCode, record.text("qrcode"))});
        if (record.mapped("price") && !sameAmount(v.price, price))
            set.push_back({"price", v.price, amountChange("Price", price, v.price)});
        if (record.mapped("cost") && !sameAmount(v.cost, cost))
            set.push_back({"cost", v.cost, amountChange("Cost", cost, v.cost)});
        if (record.mapped("image_base64")) {
            const QByteArray newImage = record.base64("image_base64").value_or(QByteArray());
            if (newImage != image)
                set.push_back({"image", newImage.isEmpty() ? sql::SqlValue() : sql::SqlValue(newImage),
                               {QStringLiteral("Image"), ImportedChange::Kind::picture, {}, {}}});
        }
        if (record.mapped("category") && record.text("category") != category)
            set.push_back({"category_name", record.text("category"),
                           textChange("Category", category, record.text("category"))});
        if (record.mapped("isactive") && v.active != active)
            set.push_back({"is_active", v.active,
                           {QStringLiteral("Active"), ImportedChange::Kind::flag, active ? QStringLiteral("yes") : QStringLiteral("no"),
                            v.active ? QStringLiteral("yes") : QStringLiteral("no")}});
        const bool stockChanged = record.mapped("stockqty") && v.stock != stock;
        if (set.empty() && !stockChanged) {
            ++report.unchanged;
            return;
        }
        ChangedRow changed{row, v.name, {}};
        if (!set.empty()) {
            std::string sql = "UPDATE products SET is_pushed = 0, "
                              "updated_at = CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)";
            for (const Assignment& a : set) sql += std::string(", ") + a.column + " = ?";
            sql += " WHERE id = ?";
            auto update = c_.prepare(sql);
            int at = 1;
            for (const Assignment& a : set) {
                update->bind(at++, a.value);
                changed.changes << a.said;
            }
            update->bind(at, id);
            (void)update->step();
            update->reset();
        }
        if (stockChanged) {
            // The difference goes to the default warehouse, so the total the
            // file showed is the total on hand and the other warehouses keep theirs.
            (void)stockWarehouse();
            changes_.push_back({id, v.stock - stock});
            shownStock_.insert(id, v.stock);
            changed.changes << ImportedChange{QStringLiteral("Stock"), ImportedChange::Kind::number, QString::number(stock),
                                           QString::number(v.stock)};
        }
        forget(id);
        remember(v, Existing{id, false});
        ++report.updated;
        report.changed.append(std::move(changed));
    }

    // The product leaves the barcode or name it was found under (a row may change either).
    void forget(const QString& id)
    {
        const auto key = keyOf_.constFind(id);
        if (key == keyOf_.cend()) return;
        if (key->first) {
            if (const auto it = byBarcode_.find(key->second); it != byBarcode_.end() && it->id == id) byBarcode_.erase(it);
        } else if (const auto named = byName_.find(key->second); named != byName_.end()) {
            named->removeIf([&](const Existing& e) { return e.id == id; });
        }
    }

    void remember(const ProductValues& v, const Existing& row)
    {
        byId_.insert(row.id, row);
        if (v.barcode) byBarcode_.insert(*v.barcode, row);
        else byName_[v.name] = {row};
        keyOf_.insert(row.id, {v.barcode.has_value(), v.barcode.value_or(v.name)});
    }

    AppDatabase& db_;
    sql::Connection& c_;
    ImportCurrency currency_;
    QHash<QString, Existing> byId_;
    QHash<QString, Existing> byBarcode_;
    QHash<QString, QList<Existing>> byName_;
    QHash<QString, QPair<bool, QString>> keyOf_;  // id -> (by barcode, the barcode or name)
    QHash<QString, qint64> shownStock_;
    QHash<QString, qint64> writtenAt_;  // product id -> the row of this file that wrote it
    std::optional<QString> defaultWarehouse_;
    std::vector<StockAdjustmentRecorder::Move> opening_;  // new products' stock
    std::vector<StockAdjustmentRecorder::Move> changes_;  // differences from the figures before
};

// Contacts are new rows, but one a file exported here names by its id is
// the contact already in the business (live or deleted): imported again, the
// export doubled every contact without a phone number.
class ContactWriter {
public:
    explicit ContactWriter(sql::Connection& c) : c_(c)
    {
        auto all = c_.prepare("SELECT id FROM contacts");
        while (all->step()) known_.insert(all->columnText(0));
        all->reset();
    }

    void write(qint64 row, const Record& record, ImportReport& report)
    {
        // The name is the one field a contact needs: a blank line of the file,
        // or a row without it, made an unnamed contact no list could tell apart.
        if (record.text("name").trimmed().isEmpty()) {
            ++report.blankNames;
            return;
        }
        const QString fileId = record.text("id").trimmed();
        if (!fileId.isEmpty()) {
            if (known_.contains(fileId)) {
                ++report.unchanged;
                return;
            }
            if (const auto first = rowOfId_.constFind(fileId); first != rowOfId_.cend())
                throw RowRefused(QStringLiteral("ID \"%1\" is already in row %2 of this file").arg(fileId).arg(*first).toStdString());
        }
        insert(record);
        if (!fileId.isEmpty()) rowOfId_.insert(fileId, row);
        ++report.imported;
    }

private:
    void insert(const Record& record)
    {
        const auto optional = [&](const char* key) {
            return record.present(key) ? std::optional(record.text(key)) : std::nullopt;
        };
        auto st = c_.prepare("INSERT INTO contacts (id, name, username, phone_number, address, type, business_type, "
                             "email, company, position, avatar) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        st->bind(1, QUuid::createUuid().toString(QUuid::WithoutBraces));
        st->bind(2, record.text("name"));
        st->bind(3, optional("username"));
        st->bind(4, optional("phonenumber"));
        st->bind(5, optional("address"));
        st->bind(6, record.present("type") ? record.text("type") : QStringLiteral("individual"));
        st->bind(7, optional("businesstype"));
        st->bind(8, optional("email"));
        st->bind(9, optional("company"));
        st->bind(10, optional("position"));
        st->bind(11, record.base64("avatar_base64"));
        (void)st->step();
        st->reset();
    }

    sql::Connection& c_;
    QSet<QString> known_;
    QHash<QString, qint64> rowOfId_;  // the file's id -> the row that imported it
};

// How a column is named to the user: its field's caption.
QString columnCaption(const QString& column)
{
    static const QHash<QString, QString> captions{
        {QStringLiteral("phone_number"), QStringLiteral("Phone Number")}, {QStringLiteral("qr_code"), QStringLiteral("QR Code")},
        {QStringLiteral("email"), QStringLiteral("Email")},               {QStringLiteral("username"), QStringLiteral("Username")},
    };
    if (const auto it = captions.find(column); it != captions.end()) return *it;
    QStringList words = column.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    for (QString& word : words) word[0] = word[0].toUpper();
    return words.join(QLatin1Char(' '));
}

// A refusal of the table said for the user: the column and why, with the
// row's value where it has one. The database's own words (and the statement
// they name) go to the log only.
QString readableRefusal(const sql::SqlError& error, const Record& record, ImportKind kind)
{
    const QString raw = QString::fromUtf8(error.what());
    const QString what = kind == ImportKind::products ? QStringLiteral("product") : QStringLiteral("contact");
    static const QRegularExpression failed(QStringLiteral("^(UNIQUE|NOT NULL|CHECK|FOREIGN KEY) constraint failed(?:: ([^(]*))?"));
    const QRegularExpressionMatch m = failed.match(raw);
    if (!m.hasMatch()) return QStringLiteral("The %1 table refused this row").arg(what + QLatin1Char('s'));
    const QString rule = m.captured(1);
    // "contacts.phone_number, contacts.username": the columns without their table.
    QStringList columns;
    for (const QString& named : m.captured(2).split(QLatin1Char(','), Qt::SkipEmptyParts))
        columns << named.trimmed().section(QLatin1Char('.'), -1);
    // An index on an expression is named as "index 'name'": no column to tell.
    const QString column = columns.value(0).contains(QLatin1Char(' ')) ? QString() : columns.value(0);
    if (rule == QLatin1String("UNIQUE") && !column.isEmpty()) {
        // Field keys are the column names without their underscores (phone_number -> phonenumber).
        const QString value = record.text(QString(column).remove(QLatin1Char('_')).toLatin1().constData());
        const QString shown = value.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(value);
        return QStringLiteral("%1%2 is already used by another %3").arg(columnCaption(column), shown, what);
    }
    if (rule == QLatin1String("UNIQUE")) return QStringLiteral("A value of the row is already used by another %1").arg(what);
    if (rule == QLatin1String("NOT NULL") && !column.isEmpty())
        return QStringLiteral("%1 is required").arg(columnCaption(column));
    if (rule == QLatin1String("FOREIGN KEY"))
        return QStringLiteral("The row refers to a record that is not in this business");
    return QStringLiteral("A value of the row is not allowed in the %1 table").arg(what + QLatin1Char('s'));
}

}  // namespace

QString ImportedChange::describe(bool arabic) const
{
    static const QHash<QString, QString> arabicLabels{
        {QStringLiteral("Name"), QStringLiteral("الاسم")},         {QStringLiteral("Barcode"), QStringLiteral("الباركود")},
        {QStringLiteral("QR Code"), QStringLiteral("رمز QR")},     {QStringLiteral("Price"), QStringLiteral("السعر")},
        {QStringLiteral("Cost"), QStringLiteral("التكلفة")},       {QStringLiteral("Image"), QStringLiteral("الصورة")},
        {QStringLiteral("Category"), QStringLiteral("الفئة")},     {QStringLiteral("Active"), QStringLiteral("نشط")},
        {QStringLiteral("Stock"), QStringLiteral("المخزون")},
    };
    const QString label = arabic ? arabicLabels.value(field, field) : field;
    const auto shown = [&](const QString& value) {
        switch (kind) {
        case Kind::text:
            if (value.isEmpty()) return arabic ? QStringLiteral("(فارغ)") : QStringLiteral("(empty)");
            return QLatin1Char('"') + value + QLatin1Char('"');
        case Kind::flag:
            if (!arabic) return value;
            return value == QLatin1String("yes") ? QStringLiteral("نعم") : QStringLiteral("لا");
        case Kind::number:
        case Kind::picture: break;
        }
        return value;
    };
    if (kind == Kind::picture) return label;
    // Read right to left, the arrow points the way the eye goes: from the old value to the new.
    return QStringLiteral("%1: %2 %3 %4").arg(label, shown(before), arabic ? QStringLiteral("←") : QStringLiteral("→"), shown(after));
}

QStringList ChangedRow::describe(bool arabic) const
{
    QStringList out;
    for (const ImportedChange& change : changes) out << change.describe(arabic);
    return out;
}

ImportReport TableImport::importRows(AppDatabase& db, ImportKind kind, const QStringList& headers,
                                     const ColumnMapping::Mapping& mapping, const NextRow& next,
                                     const ImportCurrency& currency, const Cancelled& cancelled)
{
    ImportReport report;
    report.kind = kind;
    sql::Connection& connection = db.connection();
    sql::Transaction transaction(connection);
    std::optional<ProductWriter> products;
    std::optional<ContactWriter> contacts;
    if (kind == ImportKind::products) products.emplace(db, currency);
    else contacts.emplace(connection);
    const Record::Columns columns = Record::columns(headers, mapping);
    QStringList row;
    for (qint64 number = 1; next(row); ++number) {
        if (cancelled && cancelled()) throw ImportCancelled();
        const Record record(columns, row);
        // A row is checked whole before its one write, and SQLite undoes a
        // refused statement by itself, so no savepoint is needed per row.
        try {
            if (products) products->write(number, record, report);
            else contacts->write(number, record, report);
        } catch (const RowRefused& refused) {
            report.refused.append({number, QString::fromUtf8(refused.what())});
        } catch (const sql::SqlError& error) {
            // A row the table itself refuses (a phone number or barcode in use).
            // Anything else fails the file whole.
            if (!error.isConstraint()) throw;
            AppLogger::w(QStringLiteral("Import row %1 refused by the table: %2").arg(number).arg(QString::fromUtf8(error.what())));
            report.refused.append({number, readableRefusal(error, record, kind)});
        }
    }
    if (products) products->finish();
    transaction.commit();
    return report;
}

}  // namespace orvo
