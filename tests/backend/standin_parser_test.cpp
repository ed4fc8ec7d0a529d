// The stand-in's parsers under malformed input: the REST query language, the
// HTTP request reader, multipart bodies and tokens. A table of nasty inputs
// with their expected outcome, then a bounded seeded run of mutated inputs that
// must neither crash nor hang.
#include "tools/backend-standin/http_message.h"
#include "tools/backend-standin/jwt.h"
#include "tools/backend-standin/rest_query.h"
#include "tools/backend-standin/storage_handler.h"

#include <QJsonDocument>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace orvo::standin {
namespace {

// The table checks only whether parseSelect accepts or refuses each text. The fields it fills in
// are checked afterwards, on one string that combines an alias, a hint, an inner join and a cast.
TEST(StandinParserTest, SelectLists)
{
    struct Case {
        const char* text;
        bool ok;
    };
    // Neighbouring rows mark the limits: two "!" modifiers before a parenthesis pass and three are
    // refused, while "x()" shows that an embed may have an empty list although "a,,b" may not
    // leave out an item.
    const Case cases[] = {
        {"", true}, {"*", true}, {"id,name", true}, {"alias:id", true}, {"id::text", true},
        {"*,profiles(*)", true}, {"sender:profiles!sender_id(username)", true}, {"participants!inner(user_id)", true},
        {"a!fk!inner(b!inner(c(d)))", true}, {"\"quoted col\"", true}, {"x()", true},
        {"id->name", false}, {"(", false}, {")", false}, {"a(b", false}, {"a)b(", false}, {"a!b!c!d(x)", false},
        {"a:(x)", false}, {"\"unterminated", false}, {"id;drop table x", false}, {"a,,b", false},
        {"a(b(c(d(e(f(g(h(i(j(k(l(m(n(o)))))))))))))", false},
    };
    for (const Case& item : cases) {
        // Each row runs through the same expectation, so the trace is what names the failing text.
        SCOPED_TRACE(item.text);
        EXPECT_EQ(parseSelect(QString::fromUtf8(item.text)).ok(), item.ok);
    }
    // Both "sender_id" and "inner" follow a "!", and the parser has to tell them apart: the first
    // ends up in hint, the second only sets the inner flag.
    const auto parsed = parseSelect(QStringLiteral("s:profiles!sender_id!inner(username),id::text"));
    // Stops here on failure, because the next lines dereference parsed.value.
    ASSERT_TRUE(parsed.ok());
    const SelectItem& embed = parsed.value->at(0);
    EXPECT_EQ(embed.kind, SelectItem::Kind::Embed);
    EXPECT_EQ(embed.alias, QStringLiteral("s"));
    EXPECT_EQ(embed.hint, QStringLiteral("sender_id"));
    EXPECT_TRUE(embed.inner);
    EXPECT_EQ(parsed.value->at(1).cast, QStringLiteral("text"));
}

// Filters are parsed without their column name, which is passed separately, whereas a logic tree
// carries the column inside each condition, as in "a.eq.1".
TEST(StandinParserTest, FiltersAndLogicTrees)
{
    struct Case {
        const char* text;
        bool ok;
    };
    // Only the first dot after the operator separates it from the value, so "eq.a.b.c" is a valid
    // comparison with "a.b.c". "eq." has an empty value and passes; "eq" lacks the dot and fails.
    // One "not." may lead, but not two.
    const Case filters[] = {
        {"eq.5", true}, {"not.eq.5", true}, {"in.(1,2,\"a,b\")", true}, {"in.()", true}, {"is.null", true},
        {"is.TRUE", true}, {"like.*x*", true}, {"eq.", true}, {"eq.a.b.c", true},
        {"is.maybe", false}, {"in.(1,2", false}, {"in.1,2", false}, {"approx.1", false}, {"eq", false},
        {"not.not.eq.1", false}, {"", false},
    };
    for (const Case& item : filters) {
        SCOPED_TRACE(item.text);
        EXPECT_EQ(parseFilter(QStringLiteral("col"), QString::fromUtf8(item.text)).ok(), item.ok);
    }
    // The outer parentheses belong to the text and must balance exactly: one missing and one too
    // many are both refused, as is an empty group at any depth.
    const Case trees[] = {
        {"(a.eq.1,b.gt.2)", true}, {"(a.eq.1,and(b.lt.2,not.or(c.is.null,d.in.(1,2))))", true},
        {"(a.eq.\"x,y)\",b.neq.\"q\\\"\")", true}, {"(a.not.like.*z)", true},
        {"()", false}, {"a.eq.1", false}, {"(a.eq.1", false}, {"(a.eq.1))", false}, {"(and())", false},
        {"(a.eq.\"open)", false}, {"(a.zz.1)", false}, {"(.eq.1)", false},
    };
    for (const Case& item : trees) {
        SCOPED_TRACE(item.text);
        EXPECT_EQ(parseLogic(true, false, QString::fromUtf8(item.text)).ok(), item.ok);
    }
    const auto quoted = parseLogic(true, false, QStringLiteral("(a.eq.\"x,y)\")"));
    ASSERT_TRUE(quoted.ok());
    // The comma and parenthesis inside the quotes neither split nor close the group, and the
    // quotes themselves are gone from the value. std::get throws if the child was parsed as a
    // nested group instead of a filter.
    EXPECT_EQ(std::get<Filter>(quoted.value->children.first()).value, QStringLiteral("x,y)"));
    EXPECT_TRUE(parseOrder(QStringLiteral("a.desc.nullslast,b")).ok());
    EXPECT_FALSE(parseOrder(QStringLiteral("a.sideways")).ok());
    EXPECT_FALSE(parseOrder(QStringLiteral(",")).ok());
}

// Covers requests cut at arbitrary places first, then single malformed or unfinished requests with
// the status that each failure must report.
TEST(StandinParserTest, HttpRequestsInPieces)
{
    // The second request follows the first body without any separator, so bytes past the
    // Content-Length of 4 must be kept for the next request. The two also differ in how their body
    // is delimited, by length and by chunks.
    const QByteArray request = "POST /rest/v1/t?a=eq.1&b=in.(x%2Cy)&c=a+b HTTP/1.1\r\nContent-Length: 4\r\nX-Y: z\r\n\r\nbody"
                               "GET /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n";
    // Any split of the bytes gives the same two requests.
    for (qsizetype split = 0; split <= request.size(); ++split) {
        // A fresh parser for each split. At split 0 and at the full size one of the two pieces is
        // empty, so feeding no bytes must be harmless too.
        HttpParser parser;
        QList<HttpRequest> got;
        HttpParser::State state = parser.feed(request.left(split));
        // One feed can complete more than one request. Each is taken out before next() moves on to
        // the bytes still buffered, until the state is no longer Complete.
        while (state == HttpParser::State::Complete) {
            got.append(parser.request());
            state = parser.next();
        }
        state = parser.feed(request.mid(split));
        while (state == HttpParser::State::Complete) {
            got.append(parser.request());
            state = parser.next();
        }
        // An assertion, as got[0] and got[1] are indexed below; the split position is printed to
        // reproduce a failure.
        ASSERT_EQ(got.size(), 2) << split;
        EXPECT_EQ(got[0].body, "body");
        // Escapes are decoded in the value: "%2C" becomes a comma here, and the "+" in the next
        // one a space.
        EXPECT_EQ(got[0].queryValue(QStringLiteral("b")), QStringLiteral("in.(x,y)"));
        EXPECT_EQ(got[0].queryValue(QStringLiteral("c")), QStringLiteral("a b"));
        EXPECT_EQ(got[1].body, "abc");
    }
    struct Case {
        QByteArray bytes;
        HttpParser::State state;
        // Compared only for rows that end in Failed; the others carry 0.
        int status;
    };
    // Length rows separate syntax from size: "1e9" and "-1" are no plain decimal numbers and give
    // 400, while 999999999999 is well formed but too large and gives 413. The endless header is
    // refused with 431 although its closing blank line never came. Broken percent escapes do not
    // fail a request.
    const QList<Case> cases = {
        {"GARBAGE\r\n\r\n", HttpParser::State::Failed, 400},
        {"GET x HTTP/1.1\r\n\r\n", HttpParser::State::Failed, 400},
        {"GET / HTTP/1.1\r\nNoColon\r\n\r\n", HttpParser::State::Failed, 400},
        {"GET / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", HttpParser::State::Failed, 400},
        {"GET / HTTP/1.1\r\nContent-Length: 1e9\r\n\r\n", HttpParser::State::Failed, 400},
        {"GET / HTTP/1.1\r\nContent-Length: 999999999999\r\n\r\n", HttpParser::State::Failed, 413},
        {"GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nfffffffffffff\r\n", HttpParser::State::Failed, 413},
        {"GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabXX", HttpParser::State::Failed, 400},
        {"GET / HTTP/1.1\r\nX: " + QByteArray(40000, 'a'), HttpParser::State::Failed, 431},
        {"GET /%zz%4 HTTP/1.1\r\n\r\n", HttpParser::State::Complete, 0},
        {"GET / HTTP/1.1\r\nHost: a", HttpParser::State::NeedMore, 0},
        // Two lengths that disagree: refused at once, not held until the idle time-out.
        {"POST / HTTP/1.1\r\nContent-Length: 4\r\nContent-Length: 400\r\n\r\nbody", HttpParser::State::Failed, 400},
        {"POST / HTTP/1.1\r\nContent-Length: 4\r\ncontent-length: 4\r\n\r\nbody", HttpParser::State::Complete, 0},
    };
    for (const Case& item : cases) {
        // Shortened, because one row holds 40000 bytes of header.
        SCOPED_TRACE(item.bytes.left(60).toStdString());
        HttpParser parser;
        EXPECT_EQ(parser.feed(item.bytes), item.state);
        if (item.state == HttpParser::State::Failed) { EXPECT_EQ(parser.failureStatus(), item.status); }
    }
}

// Multipart bodies come first, then signing and verifying tokens, with the current time passed in
// as a plain number.
TEST(StandinParserTest, MultipartAndTokens)
{
    // Three refusals: a content type without a boundary, a part whose header block never ends, and
    // a body with only the closing delimiter and so no part.
    EXPECT_FALSE(parseMultipart("multipart/form-data", "x"));
    EXPECT_FALSE(parseMultipart("multipart/form-data; boundary=b", "--b\r\nno head end"));
    EXPECT_FALSE(parseMultipart("multipart/form-data; boundary=b", "--b--\r\n"));
    const auto file = parseMultipart("multipart/form-data; boundary=\"b\"",
                                     "--b\r\nContent-Disposition: form-data; name=\"\"; filename=\"f\"\r\n"
                                     "Content-Type: image/png\r\n\r\n\x89PNG\r\n--b--\r\n");
    ASSERT_TRUE(file);
    // The line break before the closing delimiter belongs to the delimiter, so it must not show up
    // at the end of the file's bytes.
    EXPECT_EQ(file->bytes, "\x89PNG");
    EXPECT_EQ(file->contentType, "image/png");

    const Jwt jwt("secret");
    const QByteArray token = jwt.sign({{QStringLiteral("role"), QStringLiteral("anon")}, {QStringLiteral("exp"), 2000}});
    // The expiry second itself no longer counts as valid: with exp 2000 the token passes at 1999
    // and is expired at 2000.
    EXPECT_TRUE(jwt.verify(token, 1999).claims);
    EXPECT_EQ(jwt.verify(token, 2000).failure, Jwt::Failure::Expired);
    EXPECT_EQ(Jwt("other").verify(token, 1).failure, Jwt::Failure::BadSignature);
    const QList<QByteArray> parts = token.split('.');
    // A header that claims no signature is needed, encoded as tokens are: URL-safe base64 without
    // padding.
    const QByteArray none = QByteArray(R"({"alg":"none"})").toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // Wrong part counts, parts that are not base64, the genuine claims under the "none" header,
    // and the genuine header and claims with another signature. Time 1 lies far before the expiry
    // of 2000, so expiry cannot be the cause of a refusal.
    for (const QByteArray& bad : {QByteArray(), QByteArray("a.b"), QByteArray("a.b.c.d"), QByteArray("!!.??.##"),
                                  none + '.' + parts[1] + '.', parts[0] + '.' + parts[1] + ".AAAA"})
        EXPECT_FALSE(jwt.verify(bad, 1).claims) << bad.toStdString();
    // Well signed, but with no expiry or a text one: it would never expire.
    for (const QJsonObject& claims : {QJsonObject{{QStringLiteral("role"), QStringLiteral("anon")}},
                                      QJsonObject{{QStringLiteral("role"), QStringLiteral("anon")},
                                                  {QStringLiteral("exp"), QStringLiteral("99999999999")}},
                                      QJsonObject{{QStringLiteral("exp"), QJsonValue::Null}}}) {
        // Signed by the same object that verifies it, so the signature matches and only the exp
        // claim can lead to the Malformed result.
        const Jwt::Verified verified = jwt.verify(jwt.sign(claims), 1);
        EXPECT_FALSE(verified.claims) << QJsonDocument(claims).toJson().toStdString();
        EXPECT_EQ(verified.failure, Jwt::Failure::Malformed);
    }
}

// Mutations of valid inputs: flipped, inserted and deleted characters drawn from
// the grammar's own punctuation, so the parsers' edges are reached often.
TEST(StandinParserTest, MutatedInputsNeitherCrashNorHang)
{
    // A fixed seed gives the same sequence on each run, so a failing input comes up again.
    QRandomGenerator random(20261217);
    // The last character is U+00FF, which turns into two bytes in UTF-8 and so puts non-ASCII
    // input into the byte parsers.
    const QString alphabet = QStringLiteral("(),.:!\"\\*aeinqtol0123456789 %+-_=&?\xff");
    // One seed each for select, logic, filter and order, but every mutated text goes to all four
    // parsers.
    const QStringList seeds = {QStringLiteral("a:profiles!fk!inner(id,name::text,b(c))"),
                               QStringLiteral("(a.eq.1,and(b.in.(1,\"2,3\"),not.or(c.is.null)))"),
                               QStringLiteral("not.in.(\"a\\\"b\",c)"), QStringLiteral("a.desc.nullsfirst,b.asc")};
    const auto mutate = [&](QString text) {
        const int edits = 1 + int(random.bounded(6));
        for (int e = 0; e < edits; ++e) {
            // The position is always that of an existing character, or 0 for empty text. Deleting
            // and replacing do nothing on empty text; inserting still works.
            const int at = text.isEmpty() ? 0 : int(random.bounded(text.size()));
            const QChar c = alphabet[int(random.bounded(alphabet.size()))];
            switch (random.bounded(3)) {
            case 0: text.insert(at, c); break;
            case 1: if (!text.isEmpty()) text.remove(at, 1); break;
            default: if (!text.isEmpty()) text[at] = c;
            }
        }
        return text;
    };
    int accepted = 0;
    for (int i = 0; i < 20000; ++i) {
        const QString text = mutate(seeds[i % seeds.size()]);
        // With four seeds taken in turn, i % 2 is 1 for the logic seed at index 1 each time.
        accepted += parseSelect(text).ok() + parseLogic(i % 2, false, text).ok() + parseFilter(QStringLiteral("c"), text).ok() +
                    parseOrder(text).ok();
        // The announced length is 0 to 7 whatever the text's real size, so the body may be cut
        // short, or bytes may be left over after it.
        QByteArray bytes = "GET /" + text.toUtf8() + " HTTP/1.1\r\nContent-Length: " + QByteArray::number(random.bounded(8)) +
                           "\r\n\r\n" + text.toUtf8();
        HttpParser parser;
        // Each piece is 7 bytes but the step is 1 to 7, so pieces often overlap: after a step of
        // 3, bytes 0 to 6 are followed by 3 to 9. No byte is skipped, though some are repeated.
        for (qsizetype at = 0; at < bytes.size(); at += 1 + qsizetype(random.bounded(7))) {
            if (parser.feed(bytes.mid(at, 7)) == HttpParser::State::Failed) break;
        }
        (void)parseMultipart("multipart/form-data; boundary=" + text.toUtf8().left(10), bytes);
    }
    // Guards the run itself: if no mutated text were accepted, only the refusing paths would have
    // been exercised.
    EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace orvo::standin
