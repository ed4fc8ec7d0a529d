// The typed line's kind and values: routes, arithmetic, currency, percentage,
// action words before question words, and plain searches.
#include "app/features/assistant/services/query_parser.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Checks how QueryParser sorts a typed line into a kind, cleans its text and picks out its values.
// Each KindCase pairs a line with the kind and normalised text expected of it. The later tests
// read the values map, whose keys depend on the kind: a route, an expression, a keyword, or
// amounts with a currency or percentage. The parser only classifies and extracts; no result is
// calculated here.
struct KindCase {
    const char16_t* query;
    ZibboQueryType type;
    // Held as UTF-8 while the query is UTF-16, so the two are decoded by different calls in the
    // loop.
    const char* normalized;
};

TEST(QueryParserTest, EachLineGetsItsKindAndNormalisedText)
{
    // The kind follows the look of the line, not whether it can be worked out: a lone slash and a
    // date both count as calculations. A number without an operator or currency is a search and
    // keeps its comma. A slash followed by two words is no route. "show top products" is an action
    // although it holds a question word, because action words are tried first.
    const KindCase cases[] = {
        {u"/Inventory", ZibboQueryType::navigation, "inventory"},
        {u"  /pos  ", ZibboQueryType::navigation, "pos"},
        {u"/pos settings", ZibboQueryType::search, "/pos settings"},
        {u"/", ZibboQueryType::calculation, "/"},
        {u"2 + 3", ZibboQueryType::calculation, "2 + 3"},
        {u"1,000+2", ZibboQueryType::calculation, "1000+2"},
        {u"2024-01-05", ZibboQueryType::calculation, "2024-01-05"},
        {u"1,000", ZibboQueryType::search, "1,000"},
        {u"1,500 usd", ZibboQueryType::calculation, "1500 USD"},
        {u"15% of 200", ZibboQueryType::calculation, "15% of 200"},
        {u"15 percent of 200", ZibboQueryType::search, "15 percent of 200"},
        // Figures typed on an Arabic keyboard are figures; a search keeps its digits.
        {u"\u0662 + \u0663", ZibboQueryType::calculation, "2 + 3"},
        {u"\u0661\u066C\u0660\u0660\u0660 usd", ZibboQueryType::calculation, "1000 USD"},
        {u"\u0661\u0665\u066A \u0645\u0646 \u0662\u0660\u0660", ZibboQueryType::calculation,
         "15% \u0645\u0646 200"},
        {u"\u0634\u0627\u064A \u0665\u0660\u0660", ZibboQueryType::search, "\u0634\u0627\u064A \u0665\u0660\u0660"},
        {u"new customer", ZibboQueryType::action, "new customer"},
        {u"address book", ZibboQueryType::action, "address book"},
        {u"show top products", ZibboQueryType::action, "show top products"},
        {u"sales today", ZibboQueryType::naturalLanguage, "sales today"},
        {u"laptop", ZibboQueryType::naturalLanguage, "laptop"},
        {u"coffee", ZibboQueryType::search, "coffee"},
        {u"   ", ZibboQueryType::search, ""},
    };
    for (const auto& c : cases) {
        const QString query = QString::fromUtf16(c.query);
        SCOPED_TRACE(query.toStdString());
        const ParsedQuery parsed = QueryParser::parse(query);
        EXPECT_EQ(parsed.type, c.type);
        EXPECT_EQ(parsed.normalized, QString::fromUtf8(c.normalized));
    }
}

TEST(QueryParserTest, ValuesCarryWhatWasTyped)
{
    // The route value keeps the capitals as typed, while the normalised text of the same line is
    // "inventory".
    EXPECT_EQ(QueryParser::parse("/Inventory").values.value("route").toString(), "Inventory");
    EXPECT_EQ(QueryParser::parse("2 + 3").values.value("expression").toString(), "2 + 3");
    EXPECT_EQ(QueryParser::parse("go to settings").values.value("actionKeyword").toString(), "go to");
    EXPECT_EQ(QueryParser::parse("sales today").values.value("queryKeyword").toString(), "sales");
    // Keywords are found inside longer words too: "laptop" contains "top", which is enough to make
    // it a question.
    EXPECT_EQ(QueryParser::parse("laptop").values.value("queryKeyword").toString(), "top");
    EXPECT_TRUE(QueryParser::parse("coffee").values.isEmpty());

    // The code may touch the amount, be in any of these letter cases, or be a sign or the Arabic
    // abbreviation; the value stored is one of the two codes, USD or LBP.
    const std::pair<const char16_t*, const char*> currencies[] = {
        {u"100 usd", "USD"}, {u"100USD", "USD"}, {u"100 $", "USD"},
        {u"100 Usd", "USD"}, {u"100 lbp", "LBP"}, {u"100 \u0644.\u0644", "LBP"}};
    for (const auto& [text, currency] : currencies) {
        const QString query = QString::fromUtf16(text);
        SCOPED_TRACE(query.toStdString());
        const ParsedQuery parsed = QueryParser::parse(query);
        EXPECT_EQ(parsed.type, ZibboQueryType::calculation);
        EXPECT_EQ(parsed.values.value("currency").toString(), currency);
        EXPECT_DOUBLE_EQ(parsed.values.value("amount").toDouble(), 100);
    }
    // The thousands comma is removed before the amount is read, so the number is 1500.5 and not 1.
    EXPECT_DOUBLE_EQ(QueryParser::parse("1,500.50 usd").values.value("amount").toDouble(), 1500.5);
    // The calculator gives no answer at all for this same line.
    EXPECT_DOUBLE_EQ(QueryParser::parse("1.2.3 usd").values.value("amount").toDouble(), 0) << "does not read: 0";

    // Both the blank before the percent sign and the word "of" are optional; the two numbers come
    // out the same.
    for (const char* text : {"15% of 200", "15 % 200", "15%of 200"}) {
        SCOPED_TRACE(text);
        const ParsedQuery parsed = QueryParser::parse(text);
        EXPECT_DOUBLE_EQ(parsed.values.value("percentage").toDouble(), 15);
        EXPECT_DOUBLE_EQ(parsed.values.value("baseValue").toDouble(), 200);
    }
}

TEST(QueryParserTest, TextFormNamesTheKindAndValues)
{
    // The text form carries the enum's name before the kind, and prints a line without values as
    // empty braces, not by dropping the part.
    EXPECT_EQ(QueryParser::parse("/pos").toString(),
              "ParsedQuery(type: ZibboQueryType.navigation, normalized: pos, values: {route: pos})");
    EXPECT_EQ(QueryParser::parse("coffee").toString(),
              "ParsedQuery(type: ZibboQueryType.search, normalized: coffee, values: {})");
}

TEST(QueryParserTest, ArabicDigitsAreFiguresButNoRoute)
{
    // Arabic-Indic digits calculate; a route is still ASCII letters only.
    EXPECT_EQ(QueryParser::parse(QString::fromUtf16(u"\u0661+\u0662")).type, ZibboQueryType::calculation);
    // The word after the slash is in Arabic letters. Only navigation is ruled out; which other
    // kind the line gets is left open.
    EXPECT_NE(QueryParser::parse(QString::fromUtf16(u"/\u0645\u0628\u064a\u0639\u0627\u062a")).type,
              ZibboQueryType::navigation);
}

}  // namespace
}  // namespace orvo
