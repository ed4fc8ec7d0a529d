/*
 * Checks, without a server, the exact request that `RestQuery` produces. A query starts from
 * `from` or `rpc`, grows through chained calls that leave their base unchanged, and becomes a
 * `RestRequest` through `toRequest`, whose parts are compared with literals. Tables of named cases
 * drive most comparisons, so a mismatch prints the case it belongs to. Query strings are compared
 * byte for byte, so a change in parameter order or escaping fails here even if a server would read
 * both forms alike.
 */
#include "backend/client/rest_query.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

using namespace orvo::backend;

namespace {

struct EncodingRow {
    const char* name;
    RestQuery query;
    QByteArray encoded;
};

QStringList numbered(int count)
{
    // Counts from 1, so with 150 values `mid(100)` begins at "101".
    QStringList values;
    for (int i = 1; i <= count; ++i) values.append(QString::number(i));
    return values;
}

// Each row: a query the program builds and the exact query string that must reach the server.
QList<EncodingRow> encodingRows()
{
    // Shared by most rows, which is why their expected text begins with `select=id`; parameters
    // follow in the order shown.
    const RestQuery messages = RestQuery::from(QStringLiteral("messages")).select(QStringLiteral("id"));
    // A space is written as `+`, so a real plus must become `%2B` or it would be read back as a
    // space. At top level a value is only percent-encoded. Inside `in` lists and groups, a value
    // with reserved characters is also put in double quotes, with a backslash before inner quotes
    // and backslashes: `say "hi"` becomes `"say \"hi\""` and is then encoded. An empty string in a
    // list is written as `""`, so it still counts as a value.
    return {
        {"plus in a time offset", messages.where(RestFilter::gt(QStringLiteral("created_at"), QStringLiteral("2026-12-17T10:00:00+02:00"))),
         "select=id&created_at=gt.2026-12-17T10%3A00%3A00%2B02%3A00"},
        {"space and reserved characters at top level",
         messages.eq(QStringLiteral("body"), QStringLiteral("a b,c\"d\\e(f)")),
         "select=id&body=eq.a+b%2Cc%22d%5Ce%28f%29"},
        {"non-ASCII text", messages.eq(QStringLiteral("name"), QStringLiteral("مرحبا é")),
         "select=id&name=eq.%D9%85%D8%B1%D8%AD%D8%A8%D8%A7+%C3%A9"},
        {"star inside ilike stays a star", messages.where(RestFilter::ilike(QStringLiteral("name"), QStringLiteral("*5*off*"))),
         "select=id&name=ilike.*5*off*"},
        {"in list quotes values holding reserved characters",
         messages.in(QStringLiteral("tag"), {QStringLiteral("plain"), QStringLiteral("a,b"), QStringLiteral("say \"hi\""),
                                             QStringLiteral("back\\slash"), QStringLiteral("(x)"), QString()}),
         "select=id&tag=in.%28plain%2C%22a%2Cb%22%2C%22say+%5C%22hi%5C%22%22%2C%22back%5C%5Cslash%22%2C%22%28x%29%22%2C%22%22%29"},
        {"empty in list", messages.in(QStringLiteral("id"), {}), "select=id&id=in.%28%29"},
        {"and nested inside or",
         messages.where(RestFilter::anyOf({RestFilter::eq(QStringLiteral("a"), 1),
                                           RestFilter::allOf({RestFilter::eq(QStringLiteral("b"), QStringLiteral("x,y")),
                                                              RestFilter::is(QStringLiteral("c"), QVariant())})})),
         "select=id&or=%28a.eq.1%2Cand%28b.eq.%22x%2Cy%22%2Cc.is.null%29%29"},
        {"negation, booleans and is",
         messages.where(RestFilter::eq(QStringLiteral("seen"), true).negated()).where(RestFilter::is(QStringLiteral("deleted_at"), QVariant())),
         "select=id&seen=not.eq.true&deleted_at=is.null"},
        {"select with embeds loses whitespace, order nulls last, limits",
         RestQuery::from(QStringLiteral("messages"))
             .select(QStringLiteral("id, body, sender:profiles ( name )"))
             .order(QStringLiteral("created_at"), Direction::descending)
             .order(QStringLiteral("id"), Direction::ascending, Nulls::first)
             .limit(5, QStringLiteral("sender"))
             .limit(50),
         "select=id%2Cbody%2Csender%3Aprofiles%28name%29&order=created_at.desc.nullslast%2Cid.asc.nullsfirst&"
         "sender.limit=5&limit=50"},
    };
}

TEST(RestQueryTest, EncodesValuesExactly)
{
    // A plain expectation lets the loop go on, so one run reports every row that differs.
    for (const EncodingRow& row : encodingRows())
        EXPECT_EQ(row.query.toRequest().encodedQuery(), row.encoded) << row.name;
}

TEST(RestQueryTest, LongInListsAreChunkedAndAnEmptyOneSendsNothing)
{
    const RestQuery base = RestQuery::from(QStringLiteral("profiles")).select(QStringLiteral("id"));
    // 150 values are split into 100 and 50, in their original order and with the `select` kept
    // from the base query.
    const QList<RestQuery> chunks = base.inChunks(QStringLiteral("id"), numbered(150));
    ASSERT_EQ(chunks.size(), 2);
    // `queryValue` is compared in its decoded form, so the parentheses and commas appear as
    // themselves. Plain numbers get no quotes.
    EXPECT_EQ(chunks[0].toRequest().queryValue(QStringLiteral("id")),
              QStringLiteral("in.(") + numbered(100).join(QLatin1Char(',')) + QLatin1Char(')'));
    EXPECT_EQ(chunks[1].toRequest().queryValue(QStringLiteral("id")),
              QStringLiteral("in.(") + numbered(150).mid(100).join(QLatin1Char(',')) + QLatin1Char(')'));
    // No values means no queries, so a caller looping over the chunks sends nothing. This differs
    // from `in` with an empty list, which still builds a request with `in.()`.
    EXPECT_TRUE(base.inChunks(QStringLiteral("id"), {}).isEmpty());
}

TEST(RestQueryTest, WritesCarryMethodPreferenceConflictColumnsAndSchemaProfile)
{
    const QJsonDocument row(QJsonObject{{QStringLiteral("id"), 1}});
    struct Row {
        const char* name;
        RestRequest request;
        QByteArray method;
        QByteArray prefer;
        QByteArray query;
    };
    const RestQuery table = RestQuery::from(QStringLiteral("keys"));
    // Writes ask for `return=minimal` unless the caller wants rows back, either through
    // `Returning::representation` or by adding `select` after the insert. An upsert puts its merge
    // preference first and drops the blank between conflict columns. A procedure call carries no
    // `Prefer` value at all.
    const QList<Row> rows = {
        {"insert minimal", table.insert(row).toRequest(), "POST", "return=minimal", ""},
        {"insert with representation", table.insert(row).select(QStringLiteral("id")).toRequest(), "POST",
         "return=representation", "select=id"},
        {"upsert", table.upsert(row, QStringLiteral("user_id, version"), Returning::representation).toRequest(), "POST",
         "resolution=merge-duplicates,return=representation", "on_conflict=user_id%2Cversion"},
        {"update", table.update(row).eq(QStringLiteral("id"), 1).toRequest(), "PATCH", "return=minimal", "id=eq.1"},
        {"delete", table.remove().eq(QStringLiteral("id"), 1).toRequest(), "DELETE", "return=minimal", "id=eq.1"},
        {"procedure", RestQuery::rpc(QStringLiteral("rotate"), row).toRequest(), "POST", "", ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.request.method, r.method) << r.name;
        EXPECT_EQ(r.request.header("Prefer"), r.prefer) << r.name;
        EXPECT_EQ(r.request.encodedQuery(), r.query) << r.name;
    }
    EXPECT_EQ(RestQuery::rpc(QStringLiteral("rotate"), row).toRequest().path, QStringLiteral("/rest/v1/rpc/rotate"));
    // The body is compact JSON, without blanks or line breaks.
    EXPECT_EQ(RestQuery::rpc(QStringLiteral("rotate"), row).toRequest().body, QByteArray(R"({"id":1})"));

    // The schema travels in a header that depends on the direction: reads name it in
    // `Accept-Profile`, writes in `Content-Profile`. The read must not carry the write header as
    // well.
    const RestRequest read = RestQuery::from(QStringLiteral("children")).schema(QStringLiteral("nursery")).select().toRequest();
    EXPECT_EQ(read.header("Accept-Profile"), "nursery");
    EXPECT_TRUE(read.header("Content-Profile").isEmpty());
    const RestRequest write = RestQuery::from(QStringLiteral("children")).schema(QStringLiteral("nursery")).insert(row).toRequest();
    EXPECT_EQ(write.header("Content-Profile"), "nursery");
}

}  // namespace
