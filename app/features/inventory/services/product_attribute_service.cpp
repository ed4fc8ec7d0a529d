/*
 * Reads and writes attribute groups, their options and the links from products to groups as rows
 * of three tables, running plain SQL on the connection of db_. Rows become structs through the
 * helpers at the top, which turn null or oddly typed cells into defaults. A removal stamps
 * deleted_at instead of dropping the row, so the queries that list or count rows filter on
 * deleted_at IS NULL. Product lookups go in two steps: first the group ids from the assignments,
 * then the group rows for those ids. New rows get their id here, before the insert, so the create
 * and add calls can return it.
 */
#include "app/features/inventory/services/product_attribute_service.h"

#include "app/data/app_database.h"
#include "base/sqlite/date_time.h"
#include "base/sqlite/result_row.h"

#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// Null, real and blob cells give the fallback; an integer cell is turned into its decimal text, so
// 42 reads as "42". Stored empty text counts as text and comes back empty, not as the fallback.
QString textOf(const sql::SqlValue& v, const QString& fallback = {})
{
    if (v.isNull()) return fallback;
    if (v.type() == sql::SqlValue::Type::text) return v.text();
    if (v.type() == sql::SqlValue::Type::integer) return QString::number(v.integer());
    return fallback;
}

// A real loses its fraction, so 2.9 reads as 2. Null and text give 0, even text such as "5".
qint64 intOf(const sql::SqlValue& v)
{
    if (v.type() == sql::SqlValue::Type::integer) return v.integer();
    if (v.type() == sql::SqlValue::Type::real) return qint64(v.real());
    return 0;
}

// Accepts integer cells too, because SQLite can hold a whole amount as an integer: a stored 2
// reads as 2.0 instead of falling through to 0.
double realOf(const sql::SqlValue& v)
{
    if (v.type() == sql::SqlValue::Type::real) return v.real();
    if (v.type() == sql::SqlValue::Type::integer) return double(v.integer());
    return 0.0;
}

// A random UUID in its 36 character form with hyphens. Ids are made without asking the database,
// so an insert needs no read back to learn its key.
QString newAttributeId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// One "?" per value, for an IN list.
QString attributePlaceholders(qsizetype count)
{
    // A count of 3 gives "?,?,?". The values are bound separately, one for each mark and in the
    // same order; both callers return early when they have no ids, so the list is not empty there.
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i) marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// The query behind the row has to select these five columns. The default flag is set only by
// exactly 1; null or another number reads as false.
ProductAttributeOption optionFromRow(const sql::ResultRow& row)
{
    ProductAttributeOption o;
    o.id = textOf(row.value(QStringLiteral("id")));
    o.name = textOf(row.value(QStringLiteral("name")));
    o.priceAdjustment = realOf(row.value(QStringLiteral("price_adjustment")));
    o.defaultSelected = intOf(row.value(QStringLiteral("default_selected"))) == 1;
    o.displayOrder = int(intOf(row.value(QStringLiteral("display_order"))));
    return o;
}

// The columns every shape of a group read from a row shares, with their
// stored defaults.
template <typename Group>
void readGroupColumns(Group& g, const sql::ResultRow& row)
{
    // A template because the two structs filled here share member names but no base type. A query
    // feeding it must select these six columns. The id and the options are left to the caller.
    g.name = textOf(row.value(QStringLiteral("name")));
    g.type = textOf(row.value(QStringLiteral("type")), QStringLiteral("variant"));
    g.selectionType = textOf(row.value(QStringLiteral("selection_type")), QStringLiteral("single"));
    g.required = intOf(row.value(QStringLiteral("required"))) == 1;
    g.minSelections = int(intOf(row.value(QStringLiteral("min_selections"))));
    g.maxSelections = int(intOf(row.value(QStringLiteral("max_selections"))));
}

// The form carries no id, so listGroups pairs it with one and loadGroup relies on the id its
// caller already has.
AttributeGroupFormData attributeGroupFormOf(const sql::ResultRow& row)
{
    AttributeGroupFormData f;
    readGroupColumns(f, row);
    f.displayOrder = int(intOf(row.value(QStringLiteral("display_order"))));
    return f;
}

}  // namespace

// Needs a row with id, name, type and required. The option count comes from a further query for
// each row, so a list of 10 groups costs 10 counts on top of its own query.
ProductAttributeGroupSummary ProductAttributeService::attributeGroupSummaryOf(const sql::ResultRow& row) const
{
    ProductAttributeGroupSummary s;
    s.id = textOf(row.value(QStringLiteral("id")));
    s.name = textOf(row.value(QStringLiteral("name")));
    s.type = textOf(row.value(QStringLiteral("type")), QStringLiteral("variant"));
    s.required = intOf(row.value(QStringLiteral("required"))) == 1;
    s.optionCount = optionCount(s.id);
    return s;
}

// Text that cannot be read and a typed 0 give the same result here; readPriceAdjustment tells them
// apart. " +1,50 " is trimmed, becomes "+1.50", then "1.50", and gives 1.5.
double ProductAttributeService::parsePriceAdjustment(const QString& text)
{
    QString normalised = text.trimmed();
    const qsizetype comma = normalised.indexOf(QLatin1Char(','));
    // Only the first comma is replaced, so "1,234.5" turns into "1.234.5", which fails to parse
    // and gives 0 instead of a wrong amount.
    if (comma >= 0) normalised[comma] = QLatin1Char('.');
    if (normalised.startsWith(QLatin1Char('+'))) normalised.remove(0, 1);
    bool ok = false;
    const double value = normalised.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

std::optional<double> ProductAttributeService::readPriceAdjustment(const QString& text)
{
    QString normalised = text.trimmed();
    if (normalised.isEmpty()) return 0.0;
    const qsizetype comma = normalised.indexOf(QLatin1Char(','));
    if (comma >= 0) normalised[comma] = QLatin1Char('.');
    if (normalised.startsWith(QLatin1Char('+'))) normalised.remove(0, 1);
    bool ok = false;
    const double value = normalised.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Looks at the product's own assignments only, not at those made through a category. DISTINCT
// folds several live rows for one group into a single id.
QStringList ProductAttributeService::assignedGroupIds(const QString& productId) const
{
    QStringList ids;
    for (const auto& row : db_.connection().query(
             "SELECT DISTINCT attribute_group_id FROM product_attribute_assignments WHERE product_id = ? AND "
             "deleted_at IS NULL",
             {productId})) {
        const auto v = row.value(QStringLiteral("attribute_group_id"));
        if (!v.isNull()) ids << textOf(v);
    }
    return ids;
}

// Deleted options are not counted, so the number matches the length of what loadOptions returns
// for the group.
int ProductAttributeService::optionCount(const QString& groupId) const
{
    const auto n = db_.connection().queryValue(
        "SELECT COUNT(*) FROM product_attribute_options WHERE attribute_group_id = ? AND deleted_at IS NULL",
        {groupId});
    return n ? int(intOf(*n)) : 0;
}

std::vector<ProductAttributeGroupWithOptions> ProductAttributeService::getAttributeGroupsForProduct(
    const QString& productId, const std::optional<QString>& categoryName) const
{
    // A group can be reached both by product and by category. If one row links group A to the
    // product and another links A to its category, the contains check below keeps A once.
    QStringList ids;
    for (const auto& row : db_.connection().query(
             "SELECT attribute_group_id FROM product_attribute_assignments WHERE deleted_at IS NULL AND "
             "(product_id = ? OR (category_name IS NOT NULL AND category_name = ?))",
             {productId, categoryName.value_or(QString())})) {
        const auto v = row.value(QStringLiteral("attribute_group_id"));
        if (!v.isNull() && !ids.contains(textOf(v))) ids << textOf(v);
    }
    // Without ids there is nothing to look up, and the IN list would have no marks.
    if (ids.isEmpty()) return {};
    sql::Args args(ids.begin(), ids.end());
    // The order of the result is set by this query, not by the order in which the ids were
    // collected. An assignment whose group was deleted drops out here.
    const std::string sql = ("SELECT id, name, type, selection_type, required, min_selections, max_selections, "
                             "display_order FROM product_attribute_groups WHERE deleted_at IS NULL AND id IN (" +
                             attributePlaceholders(ids.size()) + ") ORDER BY display_order, name")
                                .toStdString();
    std::vector<ProductAttributeGroupWithOptions> groups;
    for (const auto& row : db_.connection().query(sql, args)) {
        if (row.value(QStringLiteral("id")).isNull()) continue;
        ProductAttributeGroupWithOptions g;
        g.id = textOf(row.value(QStringLiteral("id")));
        readGroupColumns(g, row);
        // One further query for each group. A group without live options stays in the result with
        // an empty list.
        g.options = loadOptions(g.id);
        groups.push_back(std::move(g));
    }
    return groups;
}

// Sorted by name, unlike getAttributeGroupsForProduct, which goes by display order first. Groups
// that reach the product only through its category are not included.
std::vector<ProductAttributeGroupSummary> ProductAttributeService::getGroupsAssignedToProduct(
    const QString& productId) const
{
    const QStringList ids = assignedGroupIds(productId);
    if (ids.isEmpty()) return {};
    std::vector<ProductAttributeGroupSummary> result;
    sql::Args args(ids.begin(), ids.end());
    const std::string sql = ("SELECT id, name, type, required FROM product_attribute_groups WHERE deleted_at IS NULL "
                             "AND id IN (" +
                             attributePlaceholders(ids.size()) + ") ORDER BY name")
                                .toStdString();
    for (const auto& row : db_.connection().query(sql, args)) {
        result.push_back(attributeGroupSummaryOf(row));
    }
    return result;
}

// The counterpart of getGroupsAssignedToProduct: with live groups A, B and C and only B assigned,
// it gives A and C. A group that applies only through the category still appears here, since
// assignedGroupIds does not look at categories.
std::vector<ProductAttributeGroupSummary> ProductAttributeService::getUnassignedGroupsForProduct(
    const QString& productId) const
{
    const QStringList assigned = assignedGroupIds(productId);
    std::vector<ProductAttributeGroupSummary> result;
    for (const auto& row : db_.connection().query(
             "SELECT id, name, type, required FROM product_attribute_groups WHERE deleted_at IS NULL ORDER BY name")) {
        const auto id = row.value(QStringLiteral("id"));
        if (id.isNull() || assigned.contains(textOf(id))) continue;
        result.push_back(attributeGroupSummaryOf(row));
    }
    return result;
}

// Adds a row without looking for an existing one. A second live row for the same pair is folded
// into one by the readers, and unassignGroupFromProduct marks both. Assigning again after a
// removal also adds a new row and leaves the old one marked as deleted.
void ProductAttributeService::assignGroupToProduct(const QString& productId, const QString& groupId)
{
    db_.connection().execute(
        "INSERT INTO product_attribute_assignments (id, product_id, attribute_group_id, updated_at, is_pushed) "
        "VALUES (?, ?, ?, ?, 0)",
        {newAttributeId(), productId, groupId, sql::DateTime::currentDateTime().toUtc()});
}

void ProductAttributeService::unassignGroupFromProduct(const QString& productId, const QString& groupId)
{
    // The clock is read once, so both stamps of the removal are equal. The deleted_at condition
    // below keeps the stamps of earlier removals of the same pair as they were.
    const sql::DateTime now = sql::DateTime::currentDateTime().toUtc();
    db_.connection().execute("UPDATE product_attribute_assignments SET updated_at = ?, deleted_at = ? WHERE "
                             "product_id = ? AND attribute_group_id = ? AND deleted_at IS NULL",
                             {now, now, productId, groupId});
}

// Stores the form as given; the selection limits are not compared with each other here. The bound
// values must stay in the order of the column list, as they are matched by position.
QString ProductAttributeService::createAttributeGroup(const AttributeGroupFormData& form)
{
    const QString id = newAttributeId();
    db_.connection().execute(
        "INSERT INTO product_attribute_groups (id, name, type, selection_type, required, min_selections, "
        "max_selections, display_order, updated_at, is_pushed) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)",
        {id, form.name, form.type, form.selectionType, form.required, form.minSelections, form.maxSelections,
         form.displayOrder, sql::DateTime::currentDateTime().toUtc()});
    return id;
}

// Selects whole rows because both the id and all the form columns are needed. The display order is
// not unique, so the name settles ties.
std::vector<std::pair<QString, AttributeGroupFormData>> ProductAttributeService::listGroups() const
{
    std::vector<std::pair<QString, AttributeGroupFormData>> groups;
    for (const auto& row : db_.connection().query(
             "SELECT * FROM product_attribute_groups WHERE deleted_at IS NULL ORDER BY display_order, name")) {
        groups.emplace_back(textOf(row.value(QStringLiteral("id"))), attributeGroupFormOf(row));
    }
    return groups;
}

// Gives none both for an unknown id and for a deleted group.
std::optional<AttributeGroupFormData> ProductAttributeService::loadGroup(const QString& groupId) const
{
    const auto rows = db_.connection().query(
        "SELECT * FROM product_attribute_groups WHERE id = ? AND deleted_at IS NULL", {groupId});
    if (rows.empty()) return std::nullopt;
    return attributeGroupFormOf(rows.front());
}

// Overwrites all the form's columns, so the caller should start from a form filled by loadGroup; a
// default left in the form replaces the stored value.
void ProductAttributeService::updateAttributeGroup(const QString& groupId, const AttributeGroupFormData& form)
{
    db_.connection().execute(
        "UPDATE product_attribute_groups SET name = ?, type = ?, selection_type = ?, required = ?, "
        "min_selections = ?, max_selections = ?, display_order = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
        {form.name, form.type, form.selectionType, form.required, form.minSelections, form.maxSelections,
         form.displayOrder, sql::DateTime::currentDateTime().toUtc(), groupId});
}

// Used for the groups of a product and by the group page, so both show the options in the same
// order.
std::vector<ProductAttributeOption> ProductAttributeService::loadOptions(const QString& groupId) const
{
    std::vector<ProductAttributeOption> options;
    for (const auto& row : db_.connection().query(
             "SELECT id, name, price_adjustment, default_selected, display_order FROM product_attribute_options "
             "WHERE attribute_group_id = ? AND deleted_at IS NULL ORDER BY display_order, name",
             {groupId}))
        options.push_back(optionFromRow(row));
    return options;
}

// Any id set in the option is ignored; the row gets a new one, which is returned.
QString ProductAttributeService::addOption(const QString& groupId, const ProductAttributeOption& option)
{
    const QString id = newAttributeId();
    db_.connection().execute(
        "INSERT INTO product_attribute_options (id, attribute_group_id, name, price_adjustment, default_selected, "
        "display_order, updated_at, is_pushed) VALUES (?, ?, ?, ?, ?, ?, ?, 0)",
        {id, groupId, option.name, option.priceAdjustment, option.defaultSelected, option.displayOrder,
         sql::DateTime::currentDateTime().toUtc()});
    return id;
}

// Finds the row by option.id and leaves its group alone, so an option cannot move to another group
// this way.
void ProductAttributeService::updateOption(const ProductAttributeOption& option)
{
    db_.connection().execute(
        "UPDATE product_attribute_options SET name = ?, price_adjustment = ?, default_selected = ?, "
        "display_order = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
        {option.name, option.priceAdjustment, option.defaultSelected, option.displayOrder,
         sql::DateTime::currentDateTime().toUtc(), option.id});
}

// The row stays in the table with its stamps; loadOptions and optionCount pass over it from then
// on.
void ProductAttributeService::deleteOption(const QString& optionId)
{
    const sql::DateTime now = sql::DateTime::currentDateTime().toUtc();
    db_.connection().execute(
        "UPDATE product_attribute_options SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
        {now, now, optionId});
}

}  // namespace orvo
