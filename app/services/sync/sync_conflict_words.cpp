/*
 * Rewrites a conflict record for display in English or Arabic. inWords finds the kind of record,
 * looks up its name in the database, then words both values through valueInWords and the field
 * through fieldLabel. Two constant tables hold the known kinds and labels; what they lack falls
 * back to the raw table or column name with its underscores turned into spaces. The result is for
 * reading only: its table, rowId and column no longer identify the row, so marking it seen needs
 * the original record or its id.
 */
#include "app/services/sync/sync_conflict_words.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace orvo {

namespace {

// One table that can be shown by a proper word. nameColumn must be "" and not null when there is
// no name, since inWords reads its first character.
struct Kind {
    const char* table;
    const char* nameColumn;  // empty: the record has no name of its own
    const char* english;
    const char* arabic;
};

// The records a person names by one of their columns.
constexpr Kind kKinds[] = {
    {"products", "name", "Product", "المنتج"},
    {"contacts", "name", "Contact", "جهة الاتصال"},
    {"tasks", "title", "Task", "المهمة"},
    {"calendars", "name", "Calendar", "التقويم"},
    {"order_events", "title", "Scheduled order", "الطلب المجدول"},
    {"invoices", "order_number", "Document", "المستند"},
    {"expenses", "title", "Expense", "المصروف"},
    {"warehouses", "name", "Warehouse", "المستودع"},
    {"students", "name", "Student", "الطالب"},
    {"student_groups", "name", "Group", "المجموعة"},
    {"warehouse_stock", "", "Stock count", "عدّ المخزون"},
    {"settings", "", "Settings", "الإعدادات"},
};

// A column's label, whichever table the column belongs to.
struct Label {
    const char* column;
    const char* english;
    const char* arabic;
};

// Searched from the top, so the first entry for a column wins.
constexpr Label kLabels[] = {
    {"name", "Name", "الاسم"},
    {"title", "Title", "العنوان"},
    {"description", "Description", "الوصف"},
    {"notes", "Notes", "الملاحظات"},
    {"price", "Price", "السعر"},
    {"cost", "Cost", "التكلفة"},
    {"barcode", "Barcode", "الباركود"},
    {"phone_number", "Phone", "الهاتف"},
    {"email", "Email", "البريد الإلكتروني"},
    {"address", "Address", "العنوان"},
    {"deleted_at", "Deleted", "الحذف"},
    {"is_completed", "Completed", "مكتمل"},
    {"is_cancelled", "Cancelled", "ملغى"},
    {"task_date_time", "Time", "الموعد"},
    {"event_date_time", "Time", "الموعد"},
    {"payment_status", "Payment", "الدفع"},
    {"stock_quantity", "Count", "العدّ"},
    {"category_name", "Category", "الفئة"},
    {"priority", "Priority", "الأولوية"},
    {"lines", "Lines", "البنود"},
};

// Null for a table not listed, which callers must test. The pointer leads into a constant array
// and stays valid.
const Kind* kindOf(const QString& table)
{
    for (const Kind& k : kKinds)
        if (table == QLatin1String(k.table)) return &k;
    return nullptr;
}

// Judges by the name alone: "paid_at" and "task_date_time" both count. Text that turns out to be
// no date is given back unchanged by dateText.
bool isTimeColumn(const QString& column)
{
    return column.endsWith(QLatin1String("_at")) || column.contains(QLatin1String("date"));
}

QString dateText(const QString& value, bool arabic)
{
    bool number = false;
    const qint64 stamp = value.trimmed().toLongLong(&number);
    QDateTime at;
    // The size of the number tells its unit: 1700000000 is taken as seconds and 1700000000000 as
    // milliseconds, both in November 2023. The border, 100000000000, would be the year 5138 in
    // seconds but 1973 in milliseconds, so earlier millisecond stamps are read as seconds.
    if (number) at = stamp > 100000000000LL ? QDateTime::fromMSecsSinceEpoch(stamp) : QDateTime::fromSecsSinceEpoch(stamp);
    else at = QDateTime::fromString(value.trimmed(), Qt::ISODate);
    if (!at.isValid()) return value;
    return QLocale(arabic ? QLocale::Arabic : QLocale::English).toString(at.toLocalTime(), QLocale::ShortFormat);
}

QString pick(bool arabic, const char* english, const char* arabicText)
{
    return arabic ? QString::fromUtf8(arabicText) : QString::fromUtf8(english);
}

}  // namespace

QString SyncConflictWords::fieldLabel(const QString& column, bool arabic)
{
    for (const Label& l : kLabels)
        if (column == QLatin1String(l.column)) return pick(arabic, l.english, l.arabic);
    // An unlisted column is made readable from its own name, in either language: "is_archived"
    // becomes "is archived", then "archived", then "Archived", and "paid_at" becomes "Paid". The
    // "is " test has a space because the underscores are already replaced.
    QString words = column;
    if (words.endsWith(QLatin1String("_at"))) words.chop(3);
    words.replace(QLatin1Char('_'), QLatin1Char(' '));
    if (words.startsWith(QLatin1String("is "))) words = words.mid(3);
    if (!words.isEmpty()) words[0] = words[0].toUpper();
    return words;
}

QString SyncConflictWords::valueInWords(const QString& column, const QString& value, bool arabic)
{
    // Comes before the test for empty values, because an empty deletion time has a meaning of its
    // own: the record is not deleted.
    if (column == QLatin1String("deleted_at")) {
        if (value.trimmed().isEmpty()) return pick(arabic, "not deleted", "غير محذوف");
        return pick(arabic, "deleted ", "حُذف ") + dateText(value, arabic);
    }
    if (value.trimmed().isEmpty()) return pick(arabic, "(empty)", "(فارغ)");
    // Only these four spellings count as a flag; any other value of such a column goes on to the
    // tests below.
    if (column.startsWith(QLatin1String("is_")) && (value == QLatin1String("0") || value == QLatin1String("1") ||
                                                     value == QLatin1String("true") || value == QLatin1String("false"))) {
        const bool on = value == QLatin1String("1") || value == QLatin1String("true");
        return on ? pick(arabic, "yes", "نعم") : pick(arabic, "no", "لا");
    }
    if (isTimeColumn(column)) return dateText(value, arabic);
    // Matches the whole value only, so a note that merely mentions a count stays as written.
    // "counted 12 (from 10)" becomes "12 counted (from 10)"; negative numbers are accepted too.
    // Being static, the pattern is built once.
    static const QRegularExpression count(QStringLiteral("^counted (-?\\d+) \\(from (-?\\d+)\\)$"));
    if (const auto m = count.match(value); m.hasMatch()) {
        return arabic ? QStringLiteral("عُدّ %1 (من %2)").arg(m.captured(1), m.captured(2))
                      : QStringLiteral("%1 counted (from %2)").arg(m.captured(1), m.captured(2));
    }
    return value;
}

SyncConflict SyncConflictWords::inWords(sql::Connection& connection, SyncConflict c, bool arabic)
{
    // Kept because c.table is overwritten below while the stored name is still needed.
    const QString table = c.table;
    const Kind* kind = kindOf(table);
    QString name;
    try {
        if (table == QLatin1String("warehouse_stock")) {
            // A count names its product by the product's id.
            if (const auto v = connection.queryValue("SELECT name FROM products WHERE id = ?", {c.rowId}); v && !v->isNull())
                name = v->text();
        } else if (kind && *kind->nameColumn) {
            // The table and its column come from the list above, never from the record.
            const std::string query =
                std::string("SELECT ") + kind->nameColumn + " FROM " + kind->table + " WHERE CAST(id AS TEXT) = ?";
            // The cast lets a table with integer ids match the record's rowId, which is text. No
            // row or a NULL name leaves `name` empty.
            if (const auto v = connection.queryValue(query, {c.rowId}); v && !v->isNull()) name = v->text();
        }
    } catch (const std::exception&) {
        name.clear();  // a record not readable here keeps its id
    }
    // A table not listed shows its own name, "transfer_orders" as "transfer orders". The copy is
    // needed because replace changes the string it is called on.
    QString what = kind ? pick(arabic, kind->english, kind->arabic) : QString(table).replace(QLatin1Char('_'), QLatin1Char(' '));
    c.table = what;
    // With a name the row shows it in quotes. Without one it keeps its id, except for a listed
    // kind that has no name column, such as settings, where the row is left empty; a stock count
    // still shows its product's id.
    c.rowId = name.isEmpty() ? (kind && !*kind->nameColumn && table != QLatin1String("warehouse_stock") ? QString() : c.rowId)
                             : QStringLiteral("“") + name + QStringLiteral("”");
    // Both values must be worded before c.column is replaced, since valueInWords chooses by the
    // stored column name: "Deleted" would no longer be known as "deleted_at".
    c.keptValue = valueInWords(c.column, c.keptValue, arabic);
    c.lostValue = valueInWords(c.column, c.lostValue, arabic);
    c.column = fieldLabel(c.column, arabic);
    return c;
}

}  // namespace orvo
