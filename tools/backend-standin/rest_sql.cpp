/*
 * Turns one table request or procedure call into SQL text with numbered placeholders. A table
 * request first goes through plan, which sorts the query pairs into a Plan keyed by embed path;
 * whereOf and selectList then render the root as alias t0 and recurse into embeds as t1, t2 and so
 * on. Reads aggregate their rows to JSON directly, while writes go through wrapRows, which puts
 * the mutation in a CTE and selects from that. Values collect in params_ while the text is built,
 * so a placeholder's number is fixed the moment its value is bound. Helpers report failure as a
 * filled optional RestError and success as an empty one.
 */
#include "tools/backend-standin/rest_sql.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orvo::standin {

// The parsed request, not yet SQL. Path segments use the alias where one is given:
// `select=writer:users(name)&writer.age=gt.5` files the filter under "writer", and selectList
// looks it up under that same name.
struct RestSqlBuilder::Plan {
    QList<SelectItem> select;
    QHash<QString, QList<Condition>> conditions;  // by embed path, "" for the root
    QHash<QString, QList<OrderTerm>> orders;
    QHash<QString, qint64> limits;
    QHash<QString, qint64> offsets;
    // When empty, an upsert falls back to the primary key.
    QStringList onConflict;
    // When empty, insert collects the columns from the keys of the body.
    QStringList columns;
};

namespace {
RestError parseError(const QueryError& error)
{
    return {400, QStringLiteral("PGRST100"), error.message, error.details, {}};
}

// Columns are looked up in the schema cache before they enter the SQL, so an unknown name is
// answered without a trip to the database.
RestError columnMissing(const RelationInfo& relation, const QString& column)
{
    return {400, QStringLiteral("42703"),
            QStringLiteral("column %1.%2 does not exist").arg(relation.name, column), {}, {}};
}

// Casts a select item may ask for, and the SQL type each means.
QString castType(const QString& cast)
{
    static const QHash<QString, QString> types = {
        {QStringLiteral("text"), QStringLiteral("text")},       {QStringLiteral("int"), QStringLiteral("integer")},
        {QStringLiteral("int4"), QStringLiteral("integer")},    {QStringLiteral("integer"), QStringLiteral("integer")},
        {QStringLiteral("int8"), QStringLiteral("bigint")},     {QStringLiteral("bigint"), QStringLiteral("bigint")},
        {QStringLiteral("numeric"), QStringLiteral("numeric")}, {QStringLiteral("float8"), QStringLiteral("float8")},
        {QStringLiteral("bool"), QStringLiteral("boolean")},    {QStringLiteral("boolean"), QStringLiteral("boolean")},
        {QStringLiteral("json"), QStringLiteral("json")},       {QStringLiteral("jsonb"), QStringLiteral("jsonb")},
        {QStringLiteral("uuid"), QStringLiteral("uuid")},       {QStringLiteral("date"), QStringLiteral("date")},
        {QStringLiteral("timestamptz"), QStringLiteral("timestamptz")}};
    // The cast is written into the SQL as text and cannot be a bound parameter, so only type names
    // from this table get through. An unlisted cast gives an empty string, which selectList turns
    // into a 400.
    return types.value(cast);
}

// Lets a pattern use `*` where SQL wants `%`: `jo*` becomes `jo%`. A `%` or `_` already in the
// value keeps its SQL wildcard meaning.
QString likePattern(QString value)
{
    value.replace(QLatin1Char('*'), QLatin1Char('%'));
    return value;
}

bool isReserved(const QString& key)
{
    static const QStringList reserved = {QStringLiteral("select"), QStringLiteral("order"), QStringLiteral("limit"),
                                         QStringLiteral("offset"), QStringLiteral("on_conflict"),
                                         QStringLiteral("columns")};
    return reserved.contains(key);
}

// Empty for text that is no whole number, overflows 64 bits or is below zero. 0 passes, so
// `limit=0` is a valid request for no rows.
std::optional<qint64> nonNegative(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < 0) return std::nullopt;
    return value;
}

// Names both the JSON key of an item and its path segment in the Plan, so a change here moves
// filters and output together.
QString itemName(const SelectItem& item) { return item.alias.isEmpty() ? item.name : item.alias; }
}  // namespace

// Appends first and then uses the new size, because PostgreSQL counts placeholders from 1: the
// first value gives $1, the next $2. Entries of params_ must not be removed or reordered
// afterwards, as the text already holds their numbers. The placeholders may appear in the SQL in
// another order, or more than once.
QString RestSqlBuilder::bind(const QString& value)
{
    params_.append(value.toUtf8());
    return QStringLiteral("$%1").arg(params_.size());
}

QString RestSqlBuilder::bindNull()
{
    params_.append(std::nullopt);
    return QStringLiteral("$%1").arg(params_.size());
}

// `error` is written only when the result is null, so callers test the pointer and not the error.
const RelationInfo* RestSqlBuilder::relationOrError(const QString& table, RestError& error) const
{
    const RelationInfo* relation = cache_.relation(schema_, table);
    if (!relation)
        error = {404, QStringLiteral("PGRST205"),
                 QStringLiteral("Could not find the table '%1.%2' in the schema cache").arg(schema_, table), {}, {}};
    return relation;
}

// Parses without binding a value or writing SQL, so the first bind a caller makes afterwards gets
// the next free number. Filter and order columns stay unchecked here, since the table behind an
// embed path is known only once selectList has resolved it. The on_conflict and columns lists
// concern the root relation and are checked at once.
std::optional<RestError> RestSqlBuilder::plan(const RelationInfo& relation, const QueryPairs& query, Plan& into)
{
    // The first `select` wins and the loop below skips them all; without one the parser gets an
    // empty string.
    auto select = parseSelect(query.isEmpty() ? QString() : [&] {
        for (const auto& [k, v] : query)
            if (k == QLatin1String("select")) return v;
        return QString();
    }());
    if (!select.ok()) return parseError(select.error);
    into.select = *select.value;
    for (const auto& [key, value] : query) {
        if (key == QLatin1String("select")) continue;
        if (key == QLatin1String("on_conflict") || key == QLatin1String("columns")) {
            QStringList& list = key == QLatin1String("columns") ? into.columns : into.onConflict;
            for (const QString& name : value.split(QLatin1Char(','))) {
                // Names may come in double quotes; these are dropped so that the bare name can be
                // found in the cache.
                const QString column = name.trimmed().remove(QLatin1Char('"'));
                if (!relation.column(column)) return columnMissing(relation, column);
                list.append(column);
            }
            continue;
        }
        // The last dot divides the embed path from the name: `posts.author.age` gives path
        // `posts.author` and name `age`. A key without a dot belongs to the root, whose path is
        // empty.
        const qsizetype dot = key.lastIndexOf(QLatin1Char('.'));
        QString path = dot < 0 ? QString() : key.left(dot);
        QString last = dot < 0 ? key : key.mid(dot + 1);
        bool negatedLogic = false;
        if (last == QLatin1String("or") || last == QLatin1String("and")) {
            // The negation sits in the key, so it has to be taken off the path: `not.or` leaves
            // the root path, `posts.not.or` leaves `posts`. Testing for `.not` or exactly `not`
            // keeps an embed called `cannot` whole.
            if (path.endsWith(QLatin1String("not")) && (path.size() == 3 || path.endsWith(QLatin1String(".not")))) {
                negatedLogic = true;
                path.chop(path.size() == 3 ? 3 : 4);
            }
            auto tree = parseLogic(last == QLatin1String("or"), negatedLogic, value);
            if (!tree.ok()) return parseError(tree.error);
            // Conditions for the same path add up and are later joined with AND, whereas a
            // repeated order, limit or offset replaces the earlier one.
            into.conditions[path].append(*tree.value);
        } else if (last == QLatin1String("order")) {
            auto terms = parseOrder(value);
            if (!terms.ok()) return parseError(terms.error);
            into.orders[path] = *terms.value;
        } else if (last == QLatin1String("limit") || last == QLatin1String("offset")) {
            auto number = nonNegative(value);
            if (!number) return RestError{400, QStringLiteral("PGRST100"),
                                          QStringLiteral("\"failed to parse %1 parameter (%2)\"").arg(last, value), {}, {}};
            (last == QLatin1String("limit") ? into.limits : into.offsets)[path] = *number;
        } else if (!isReserved(key)) {
            auto filter = parseFilter(last, value);
            if (!filter.ok()) return parseError(filter.error);
            into.conditions[path].append(*filter.value);
        }
    }
    return std::nullopt;
}

// Renders one filter, or a whole tree by recursion, against the columns of a single relation.
// Values are bound in the order the leaves are visited, and `out` is meaningful only when no error
// comes back.
std::optional<RestError> RestSqlBuilder::condition(const RelationInfo& relation, const QString& alias,
                                                   const Condition& cond, QString& out)
{
    if (const auto* tree = std::get_if<LogicTree>(&cond)) {
        QStringList parts;
        for (const Condition& child : tree->children) {
            QString part;
            if (auto error = condition(relation, alias, child, part)) return error;
            parts.append(part);
        }
        // The parentheses keep a group intact beside its neighbours and let NOT cover all of it.
        // An `or` over a = 1 and b = 2 on integer columns becomes `(t0.a = $1::integer OR t0.b =
        // $2::integer)`, identifier quoting aside.
        out = QLatin1Char('(') + parts.join(tree->isOr ? QStringLiteral(" OR ") : QStringLiteral(" AND ")) +
              QLatin1Char(')');
        if (tree->negate) out = QStringLiteral("NOT ") + out;
        return std::nullopt;
    }
    const Filter& filter = std::get<Filter>(cond);
    const ColumnInfo* column = relation.column(filter.column);
    if (!column) return columnMissing(relation, filter.column);
    const QString ref = alias + QLatin1Char('.') + quoteIdent(column->name);
    static const QHash<QString, QString> comparisons = {
        {QStringLiteral("eq"), QStringLiteral("=")},  {QStringLiteral("neq"), QStringLiteral("<>")},
        {QStringLiteral("gt"), QStringLiteral(">")},  {QStringLiteral("gte"), QStringLiteral(">=")},
        {QStringLiteral("lt"), QStringLiteral("<")},  {QStringLiteral("lte"), QStringLiteral("<=")}};
    if (comparisons.contains(filter.op)) {
        // Values arrive as text; the cast to the column's own type makes 10 sort after 9 in a
        // numeric column instead of before it.
        out = QStringLiteral("%1 %2 %3::%4").arg(ref, comparisons.value(filter.op), bind(filter.value), column->type);
    } else if (filter.op == QLatin1String("like") || filter.op == QLatin1String("ilike")) {
        // LIKE works on text, so the column is cast to let patterns run on numbers, dates or uuids
        // as well.
        out = QStringLiteral("%1::text %2 %3").arg(ref, filter.op.toUpper(), bind(likePattern(filter.value)));
    } else if (filter.op == QLatin1String("is")) {
        out = QStringLiteral("%1 IS %2").arg(ref, filter.value.toUpper());
    } else {  // in
        // Whatever operator the branches above did not take ends up here, so a new operator in the
        // parser needs its own branch before this one.
        QStringList values;
        for (const QString& value : filter.list) values.append(bind(value) + QStringLiteral("::") + column->type);
        // `IN ()` is a syntax error in PostgreSQL, so an empty list becomes the constant it means:
        // no row matches. Negated, it turns into `NOT (false)` and every row matches.
        out = values.isEmpty() ? QStringLiteral("false")
                               : QStringLiteral("%1 IN (%2)").arg(ref, values.join(QStringLiteral(", ")));
    }
    if (filter.negate) out = QStringLiteral("NOT (%1)").arg(out);
    return std::nullopt;
}

// Appends to `out` rather than replacing it, so an embed can put its join conditions there first.
// A path without conditions adds nothing.
std::optional<RestError> RestSqlBuilder::whereOf(const RelationInfo& relation, const QString& alias,
                                                 const QString& path, const Plan& plan, QStringList& out)
{
    for (const Condition& cond : plan.conditions.value(path)) {
        QString sql;
        if (auto error = condition(relation, alias, cond, sql)) return error;
        out.append(sql);
    }
    return std::nullopt;
}

// One way to reach the embedded table over a foreign key; selectList gathers the candidates and
// goes on only if there is exactly one.
struct RestSqlBuilder::Embedded {
    const RelationInfo* target = nullptr;
    // `%T` holds the place of the child alias, which is not handed out until the candidate has
    // been chosen.
    QStringList join;  // conditions tying the target alias to the parent alias
    // True when the parent row holds the key, so at most one row answers and the JSON is an object
    // instead of an array.
    bool toOne = false;
};

// Writes the select expressions for one level into `out` and calls itself for each embed, which
// becomes a correlated subselect. `innerOut` receives an EXISTS test per `!inner` embed; the
// caller must add those to its own WHERE, as they restrict the parent rows and not the embedded
// ones.
std::optional<RestError> RestSqlBuilder::selectList(const RelationInfo& relation, const QString& alias,
                                                    const QList<SelectItem>& items, const QString& path,
                                                    const Plan& plan, QStringList& out, QStringList& innerOut)
{
    for (const SelectItem& item : items) {
        if (item.kind == SelectItem::Kind::Star) {
            out.append(alias + QStringLiteral(".*"));
            continue;
        }
        if (item.kind == SelectItem::Kind::Column) {
            const ColumnInfo* column = relation.column(item.name);
            if (!column) return columnMissing(relation, item.name);
            QString expr = alias + QLatin1Char('.') + quoteIdent(column->name);
            if (!item.cast.isEmpty()) {
                const QString type = castType(item.cast);
                if (type.isEmpty())
                    return RestError{400, QStringLiteral("PGRST100"),
                                     QStringLiteral("\"failed to parse select parameter (cast %1)\"").arg(item.cast), {}, {}};
                expr += QStringLiteral("::") + type;
            }
            // The AS name becomes the key in the JSON object once the row is aggregated.
            out.append(expr + QStringLiteral(" AS ") + quoteIdent(itemName(item)));
            continue;
        }
        // An embedded resource, found through one foreign key in either direction.
        QList<Embedded> found;
        const QString targetName = item.name;
        for (const ForeignKeyInfo& fk : cache_.foreignKeys()) {
            // A hint may be the constraint name or the key's single referencing column. With
            // sender_id and receiver_id both pointing at users, `users!sender_id` leaves one
            // candidate.
            const bool hintOk = item.hint.isEmpty() || fk.name == item.hint || fk.fromColumns == QStringList{item.hint};
            const bool fromHere = fk.fromSchema == relation.schema && fk.fromTable == relation.name;
            const bool toHere = fk.toSchema == relation.schema && fk.toTable == relation.name;
            Embedded candidate;
            // Outgoing key: the embed may be named after the referenced table or after the key
            // column itself. A self-referencing key passes this test first and therefore leads to
            // the referenced row, not to the rows pointing back.
            if (fromHere && fk.toSchema == schema_ && hintOk &&
                (fk.toTable == targetName || fk.fromColumns == QStringList{targetName})) {
                candidate.target = cache_.relation(fk.toSchema, fk.toTable);
                candidate.toOne = true;
                // Both column lists run in parallel, so a composite key gives one condition per
                // pair. For posts.author_id pointing at users.id the result is `%T.id =
                // t0.author_id`.
                for (qsizetype i = 0; i < fk.fromColumns.size(); ++i)
                    candidate.join.append(QStringLiteral("%2.%3 = %1.%4").arg(alias, QStringLiteral("%T"),
                                                                              quoteIdent(fk.toColumns[i]),
                                                                              quoteIdent(fk.fromColumns[i])));
            } else if (toHere && fk.fromSchema == schema_ && fk.fromTable == targetName && hintOk) {
                // Incoming key, so the sides swap: for comments.post_id pointing at posts.id the
                // condition is `%T.post_id = t0.id`, and many rows may match.
                candidate.target = cache_.relation(fk.fromSchema, fk.fromTable);
                for (qsizetype i = 0; i < fk.fromColumns.size(); ++i)
                    candidate.join.append(QStringLiteral("%2.%3 = %1.%4").arg(alias, QStringLiteral("%T"),
                                                                              quoteIdent(fk.fromColumns[i]),
                                                                              quoteIdent(fk.toColumns[i])));
            }
            // A key whose other table the cache does not hold leaves the target null and does not
            // count as a relationship.
            if (candidate.target) found.append(candidate);
        }
        if (found.isEmpty())
            return RestError{400, QStringLiteral("PGRST200"),
                             QStringLiteral("Could not find a relationship between '%1' and '%2' in the schema cache")
                                 .arg(relation.name, targetName),
                             {}, QStringLiteral("Perhaps you meant a different table or a foreign key name.")};
        // Taking the first match would make the answer depend on the order of the cache, so the
        // client has to choose.
        if (found.size() > 1)
            return RestError{300, QStringLiteral("PGRST201"),
                             QStringLiteral("Could not embed because more than one relationship was found for '%1' and '%2'")
                                 .arg(relation.name, targetName),
                             {}, QStringLiteral("Name the foreign key after '!' to choose one.")};
        const Embedded& embed = found.first();
        // The counter runs through the whole statement, so a nested embed can refer to its
        // parent's alias without its own hiding it.
        const QString child = QStringLiteral("t%1").arg(++aliasCounter_);
        const QString childPath = path.isEmpty() ? itemName(item) : path + QLatin1Char('.') + itemName(item);
        QStringList where;
        // Each join is copied by the loop because replace changes the string in place.
        for (QString join : embed.join) where.append(join.replace(QStringLiteral("%T"), child));
        // Filters under the child path narrow the embedded rows; on their own they leave the
        // parent rows alone.
        if (auto error = whereOf(*embed.target, child, childPath, plan, where)) return error;
        QStringList columns;
        QStringList innerWhere;
        // An embed without a column list returns all columns.
        const QList<SelectItem> children = item.children.isEmpty() ? QList<SelectItem>{SelectItem{SelectItem::Kind::Star}}
                                                                   : item.children;
        // Inner embeds further down come back in innerWhere and join this level's WHERE. With
        // `a!inner(b!inner(*))` a parent row therefore needs an a that itself has a b.
        if (auto error = selectList(*embed.target, child, children, childPath, plan, columns, innerWhere)) return error;
        where.append(innerWhere);
        // WHERE needs no emptiness test because a foreign key has at least one column pair. The
        // same text serves the subselect and the EXISTS test below, reusing the placeholders
        // already bound.
        const QString from = QStringLiteral(" FROM %1.%2 %3 WHERE %4")
                                 .arg(quoteIdent(embed.target->schema), quoteIdent(embed.target->name), child,
                                      where.join(QStringLiteral(" AND ")));
        QString order;
        QStringList terms;
        for (const OrderTerm& term : plan.orders.value(childPath)) {
            if (!embed.target->column(term.column)) return columnMissing(*embed.target, term.column);
            // Without an explicit choice no NULLS clause is written and PostgreSQL's default
            // holds: nulls last ascending, first descending.
            terms.append(child + QLatin1Char('.') + quoteIdent(term.column) +
                         (term.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC")) +
                         (term.nullsFirst ? (*term.nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST"))
                                          : QString()));
        }
        if (!terms.isEmpty()) order = QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
        QString limit;
        if (plan.limits.contains(childPath)) limit += QStringLiteral(" LIMIT %1").arg(plan.limits.value(childPath));
        if (plan.offsets.contains(childPath)) limit += QStringLiteral(" OFFSET %1").arg(plan.offsets.value(childPath));
        // The recursion may have raised the counter, so an outer and a nested embed can both be
        // called e2. That causes no clash, since the nested name lives inside the subselect that
        // the outer one labels.
        const QString e = QStringLiteral("e%1").arg(aliasCounter_);
        if (embed.toOne) {
            // No matching row makes the whole subselect null, so the key is still there with a
            // JSON null. Order, limit and offset are not used for a single row.
            out.append(QStringLiteral("(SELECT row_to_json(%1) FROM (SELECT %2%3 LIMIT 1) %1) AS %4")
                           .arg(e, columns.join(QStringLiteral(", ")), from, quoteIdent(itemName(item))));
        } else {
            // json_agg over no rows gives null, hence the coalesce to an empty array. Order and
            // limit sit in the inner select, so they act before the rows are folded into one
            // value.
            out.append(QStringLiteral("(SELECT coalesce(json_agg(%1), '[]') FROM (SELECT %2%3%4%5) %1) AS %6")
                           .arg(e, columns.join(QStringLiteral(", ")), from, order, limit, quoteIdent(itemName(item))));
        }
        // Built from the clause without limit or offset, so paging an embed does not change which
        // parent rows survive.
        if (item.inner) innerOut.append(QStringLiteral("EXISTS (SELECT 1%1)").arg(from));
    }
    return std::nullopt;
}

// Puts the mutation in a CTE and selects from its returned rows under the alias t0, the same alias
// the embeds join against. The mutation must return all columns, as an embed may need a key column
// the client did not select. The table itself would not do as a source: in PostgreSQL the outer
// SELECT sees the state from before the write.
Built RestSqlBuilder::wrapRows(const RelationInfo& relation, const QByteArray& mutation, const Plan& plan,
                               bool representation)
{
    QStringList columns;
    QStringList where;
    // Runs even when no rows are wanted, so a wrong name in `select` fails either way.
    if (auto error = selectList(relation, QStringLiteral("t0"), plan.select, QString(), plan, columns, where)) return *error;
    SqlStatement statement;
    if (!representation) {
        statement.sql = "WITH m AS (" + mutation + ") SELECT count(*)::text FROM m";
    } else {
        // Inner embeds filter what is reported after the write; they do not limit which rows are
        // written.
        statement.sql = "WITH m AS (" + mutation + ") SELECT coalesce(json_agg(r), '[]')::text, count(*) FROM (SELECT " +
                        columns.join(QStringLiteral(", ")).toUtf8() + " FROM m t0" +
                        (where.isEmpty() ? QByteArray() : " WHERE " + where.join(QStringLiteral(" AND ")).toUtf8()) +
                        ") r";
    }
    statement.params = params_;
    return statement;
}

// Root filters and the EXISTS tests of inner embeds share one WHERE list, which the row query and
// the count query both use. A limit of 10 on 200 matching rows gives count(*) = 10 in the main
// statement and 200 from countSql.
Built RestSqlBuilder::read(const QString& table, const QueryPairs& query)
{
    RestError error;
    const RelationInfo* relation = relationOrError(table, error);
    if (!relation) return error;
    Plan p;
    if (auto failure = plan(*relation, query, p)) return *failure;
    QStringList columns;
    QStringList where;
    if (auto failure = whereOf(*relation, QStringLiteral("t0"), QString(), p, where)) return *failure;
    if (auto failure = selectList(*relation, QStringLiteral("t0"), p.select, QString(), p, columns, where)) return *failure;
    QStringList terms;
    for (const OrderTerm& term : p.orders.value(QString())) {
        if (!relation->column(term.column)) return columnMissing(*relation, term.column);
        terms.append(QStringLiteral("t0.") + quoteIdent(term.column) +
                     (term.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC")) +
                     (term.nullsFirst ? (*term.nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST"))
                                      : QString()));
    }
    // Kept apart from the tail so that the count query can take it without order and page.
    const QString from = QStringLiteral(" FROM %1.%2 t0").arg(quoteIdent(relation->schema), quoteIdent(relation->name)) +
                         (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")));
    QString tail;
    if (!terms.isEmpty()) tail += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    if (p.limits.contains(QString())) tail += QStringLiteral(" LIMIT %1").arg(p.limits.value(QString()));
    if (p.offsets.contains(QString())) tail += QStringLiteral(" OFFSET %1").arg(p.offsets.value(QString()));
    SqlStatement statement;
    // Sorting and paging happen inside the subquery, so the outer count(*) covers just this page.
    statement.sql = QStringLiteral("SELECT coalesce(json_agg(r), '[]')::text, count(*) FROM (SELECT %1%2%3) r")
                        .arg(columns.join(QStringLiteral(", ")), from, tail)
                        .toUtf8();
    statement.countSql = (QStringLiteral("SELECT count(*)::text") + from).toUtf8();
    statement.params = params_;
    return statement;
}

// Accepts one object or an array of them and binds the whole body as a single JSON parameter,
// whatever the number of rows. PostgreSQL then converts each field to its column type through
// json_populate_recordset.
Built RestSqlBuilder::insert(const QString& table, const QueryPairs& query, const QJsonValue& body,
                             const WriteOptions& options)
{
    RestError error;
    const RelationInfo* relation = relationOrError(table, error);
    if (!relation) return error;
    Plan p;
    if (auto failure = plan(*relation, query, p)) return *failure;
    QJsonArray rows;
    if (body.isObject()) rows.append(body);
    else if (body.isArray()) rows = body.toArray();
    else return RestError{400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"), {}, {}};
    // With a `columns` list the keys of the body are not examined: listed columns are written and
    // other keys are ignored.
    QStringList columns = p.columns;
    if (columns.isEmpty()) {
        for (const QJsonValue& row : rows) {
            if (!row.isObject()) return RestError{400, QStringLiteral("PGRST102"), QStringLiteral("All object keys must match"), {}, {}};
            for (const QString& key : row.toObject().keys()) {
                if (!relation->column(key))
                    return RestError{400, QStringLiteral("PGRST204"),
                                     QStringLiteral("Could not find the '%1' column of '%2' in the schema cache")
                                         .arg(key, relation->name), {}, {}};
                // The column list is the union of all keys. For `[{"a":1},{"b":2}]` it is a and b,
                // and the first row writes null to b, not the column's default.
                if (!columns.contains(key)) columns.append(key);
            }
        }
    }
    QStringList quoted;
    for (const QString& column : columns) quoted.append(quoteIdent(column));
    const QString type = quoteIdent(relation->schema) + QLatin1Char('.') + quoteIdent(relation->name);
    QString sql;
    // DEFAULT VALUES creates exactly one row, so `{}` and `[{}]` are accepted while an empty array
    // or several empty objects are refused.
    if (columns.isEmpty()) {
        sql = QStringLiteral("INSERT INTO %1 AS t0 DEFAULT VALUES").arg(type);
        if (rows.size() != 1) return RestError{400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"), {}, {}};
    } else {
        // The alias t0 is there for RETURNING. `null::` with the table type tells PostgreSQL which
        // row type to build.
        sql = QStringLiteral("INSERT INTO %1 AS t0 (%2) SELECT %2 FROM json_populate_recordset(null::%1, %3::json)")
                  .arg(type, quoted.join(QStringLiteral(", ")),
                       bind(QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))));
    }
    if (options.upsert) {
        const QStringList target = p.onConflict.isEmpty() ? relation->primaryKey : p.onConflict;
        if (target.isEmpty())
            return RestError{400, QStringLiteral("PGRST100"), QStringLiteral("on_conflict needs a key"), {}, {}};
        QStringList targetQuoted;
        for (const QString& column : target) targetQuoted.append(quoteIdent(column));
        QStringList sets;
        // EXCLUDED is the row that was proposed for insertion, so a conflict overwrites the sent
        // columns and leaves the others as they were.
        for (const QString& column : columns) sets.append(quoteIdent(column) + QStringLiteral(" = EXCLUDED.") + quoteIdent(column));
        sql += QStringLiteral(" ON CONFLICT (%1) ").arg(targetQuoted.join(QStringLiteral(", ")));
        // With no columns there is nothing to set, and an empty DO UPDATE SET would not parse.
        // Rows skipped by DO NOTHING are not returned either, so they are missing from the
        // representation and the count.
        sql += options.ignoreDuplicates || sets.isEmpty() ? QStringLiteral("DO NOTHING")
                                                           : QStringLiteral("DO UPDATE SET ") + sets.join(QStringLiteral(", "));
    }
    sql += QStringLiteral(" RETURNING t0.*");
    return wrapRows(*relation, sql.toUtf8(), p, options.representation);
}

// Changes only the columns named in the body; a JSON null sets the column to null, while an absent
// key leaves it untouched.
Built RestSqlBuilder::update(const QString& table, const QueryPairs& query, const QJsonValue& body,
                             const WriteOptions& options)
{
    RestError error;
    const RelationInfo* relation = relationOrError(table, error);
    if (!relation) return error;
    Plan p;
    if (auto failure = plan(*relation, query, p)) return *failure;
    if (!body.isObject()) return RestError{400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"), {}, {}};
    const QJsonObject values = body.toObject();
    const QString type = quoteIdent(relation->schema) + QLatin1Char('.') + quoteIdent(relation->name);
    QStringList sets;
    for (const QString& key : values.keys()) {
        if (!relation->column(key))
            return RestError{400, QStringLiteral("PGRST204"),
                             QStringLiteral("Could not find the '%1' column of '%2' in the schema cache").arg(key, relation->name),
                             {}, {}};
        sets.append(quoteIdent(key) + QStringLiteral(" = j.") + quoteIdent(key));
    }
    // An empty object would leave SET without an assignment, which is not valid SQL.
    if (sets.isEmpty()) return RestError{400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"), {}, {}};
    // Bound before the filters, so the body takes $1 and the first filter value $2.
    const QString json = bind(QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact)));
    QStringList where;
    // Only root conditions decide which rows change; those under an embed path shape the returned
    // embeds in wrapRows.
    if (auto failure = whereOf(*relation, QStringLiteral("t0"), QString(), p, where)) return *failure;
    // j has the same column names as the table, so filters need their t0 prefix to stay
    // unambiguous.
    const QString sql = QStringLiteral("UPDATE %1 AS t0 SET %2 FROM json_populate_record(null::%1, %3::json) j%4 RETURNING t0.*")
                            .arg(type, sets.join(QStringLiteral(", ")), json,
                                 where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")));
    return wrapRows(*relation, sql.toUtf8(), p, options.representation);
}

// Works like update without a body. With no root condition there is no WHERE and the statement
// covers the whole table.
Built RestSqlBuilder::remove(const QString& table, const QueryPairs& query, const WriteOptions& options)
{
    RestError error;
    const RelationInfo* relation = relationOrError(table, error);
    if (!relation) return error;
    Plan p;
    if (auto failure = plan(*relation, query, p)) return *failure;
    QStringList where;
    if (auto failure = whereOf(*relation, QStringLiteral("t0"), QString(), p, where)) return *failure;
    const QString sql = QStringLiteral("DELETE FROM %1.%2 AS t0%3 RETURNING t0.*")
                            .arg(quoteIdent(relation->schema), quoteIdent(relation->name),
                                 where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")));
    return wrapRows(*relation, sql.toUtf8(), p, options.representation);
}

// Chooses the function by its name together with the argument names sent, then passes all
// arguments as one JSON parameter that json_to_record unpacks into typed columns of j.
Built RestSqlBuilder::rpc(const QString& name, const QJsonObject& args)
{
    const FunctionInfo* function = cache_.function(schema_, name, args.keys());
    if (!function) {
        QStringList keys = args.keys();
        return RestError{404, QStringLiteral("PGRST202"),
                         QStringLiteral("Could not find the function %1.%2(%3) in the schema cache")
                             .arg(schema_, name, keys.join(QStringLiteral(", "))),
                         {}, {}};
    }
    QStringList named;
    QStringList record;
    for (const ColumnInfo& arg : function->args) {
        // Arguments left out are not mentioned in the call, so PostgreSQL fills in their defaults.
        // Named notation makes that work at any position.
        if (!args.contains(arg.name)) continue;
        named.append(quoteIdent(arg.name) + QStringLiteral(" := j.") + quoteIdent(arg.name));
        record.append(quoteIdent(arg.name) + QLatin1Char(' ') + arg.type);
    }
    const QString call = quoteIdent(function->schema) + QLatin1Char('.') + quoteIdent(function->name) + QLatin1Char('(') +
                         named.join(QStringLiteral(", ")) + QLatin1Char(')');
    // Without arguments there is no record to unpack and nothing is bound.
    const QString from = record.isEmpty()
                             ? QString()
                             : QStringLiteral(" FROM json_to_record(%1::json) AS j(%2)")
                                   .arg(bind(QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact))),
                                        record.join(QStringLiteral(", ")));
    SqlStatement statement;
    if (function->returnsVoid) {
        statement.sql = (QStringLiteral("SELECT ") + call + QStringLiteral("::text") + from).toUtf8();
        statement.voidResult = true;
    } else if (function->returnsSet) {
        // LATERAL lets the function in the FROM list read its arguments from j. Without arguments
        // the function is the only FROM item and needs no LATERAL.
        statement.sql = (QStringLiteral("SELECT coalesce(json_agg(f), '[]')::text") +
                         (from.isEmpty() ? QStringLiteral(" FROM ") : from + QStringLiteral(", LATERAL ")) + call +
                         QStringLiteral(" f")).toUtf8();
    } else {
        // to_json of a null result is null itself, so the cell can be SQL null instead of the text
        // `null`.
        statement.sql = (QStringLiteral("SELECT to_json(") + call + QStringLiteral(")::text") + from).toUtf8();
        statement.scalarResult = true;
    }
    statement.params = params_;
    return statement;
}

}  // namespace orvo::standin
