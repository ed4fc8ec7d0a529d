// Splitting and showing stored phone numbers; the dialling-code table is
// checked against libphonenumber's metadata.
#include "app/utils/phone_number_utils.h"

#include <phonenumbers/phonenumberutil.h>

#include <QSet>

#include <gtest/gtest.h>

namespace {

using orvo::ParsedPhoneNumber;

QString flag(const char* iso) { return orvo::isoCodeToFlag(QString::fromLatin1(iso)); }

// Keeps absent and empty apart: nullptr gives nullopt, "" gives a present but empty string. The
// CodeAlone case needs this, since "+961" has an empty number, whereas empty input has none.
std::optional<QString> opt(const char* text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

// A nullptr in dialCode, isoCode or number means that the parsed part must be absent.
struct ParseCase {
    const char* name;
    std::optional<QString> input;
    const char* dialCode;
    const char* isoCode;
    const char* number;
    QString display;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures, so it
// must stay in the same namespace as ParseCase.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class PhoneParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(PhoneParsing, SplitsAndDisplays)
{
    const ParseCase& c = GetParam();
    const ParsedPhoneNumber parsed = orvo::parsePhoneNumber(c.input);
    EXPECT_EQ(parsed.dialCode(), opt(c.dialCode));
    EXPECT_EQ(parsed.isoCode(), opt(c.isoCode));
    EXPECT_EQ(parsed.number(), opt(c.number));
    // The flag follows the country, so "+999 123" keeps its code but has no flag.
    EXPECT_EQ(parsed.flag(), c.isoCode ? std::optional<QString>(flag(c.isoCode)) : std::nullopt);
    EXPECT_EQ(parsed.formattedWithFlag(), c.display);
    // The one-step function must give the same text from the raw input as parsing first and
    // formatting afterwards.
    EXPECT_EQ(orvo::formatPhoneWithFlag(c.input), c.display);
}

// A space ends the code, so "+999 123" splits even though the code is unknown. Without a space the
// table has to supply the split: "+12025550123" becomes "+1" and "2025550123", while
// "+22212345678" matches no entry and stays whole as the number. Text without a plus keeps its
// inner spaces; numbers behind a code lose them. The lambda turns each name into part of the
// test's name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhoneParsing,
    ::testing::Values(
        ParseCase{"LebanonWithSpaces", QStringLiteral("+961 70 123 456"), "+961", "LB", "70123456",
                  flag("LB") + QStringLiteral(" +961 70123456")},
        ParseCase{"LebanonWithoutSpaces", QStringLiteral("+96170123456"), "+961", "LB", "70123456",
                  flag("LB") + QStringLiteral(" +961 70123456")},
        ParseCase{"SurroundingBlanksTrimmed", QStringLiteral("  +961 70 123 456\t"), "+961", "LB", "70123456",
                  flag("LB") + QStringLiteral(" +961 70123456")},
        ParseCase{"OneDigitCodeThenTenDigits", QStringLiteral("+12025550123"), "+1", "US", "2025550123",
                  flag("US") + QStringLiteral(" +1 2025550123")},
        ParseCase{"OneDigitCodeWithSpace", QStringLiteral("+7 495 123 45 67"), "+7", "RU", "4951234567",
                  flag("RU") + QStringLiteral(" +7 4951234567")},
        ParseCase{"DoublePlus", QStringLiteral("++44 20 7946 0000"), "+44", "GB", "2079460000",
                  flag("GB") + QStringLiteral(" +44 2079460000")},
        ParseCase{"UnknownCodeBeforeSpaceKept", QStringLiteral("+999 123"), "+999", nullptr, "123",
                  QStringLiteral("+999 123")},
        ParseCase{"UnknownCodeWithoutSpaceUnchanged", QStringLiteral("+22212345678"), nullptr, nullptr,
                  "+22212345678", QStringLiteral("+22212345678")},
        ParseCase{"NoPlusNoCountry", QStringLiteral("0799 123 456"), nullptr, nullptr, "0799 123 456",
                  QStringLiteral("0799 123 456")},
        ParseCase{"CodeAlone", QStringLiteral("+961"), "+961", "LB", "", flag("LB") + QStringLiteral(" +961")},
        ParseCase{"Empty", QString(), nullptr, nullptr, nullptr, QString()},
        ParseCase{"Missing", std::nullopt, nullptr, nullptr, nullptr, QString()},
        ParseCase{"OnlySpaces", QStringLiteral("    "), nullptr, nullptr, nullptr, QString()}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(PhoneNumberUtils, DialCodeLookupIsExact)
{
    EXPECT_EQ(orvo::dialCodeToIsoCode(QStringLiteral("+961")), QStringLiteral("LB"));
    EXPECT_EQ(orvo::dialCodeToIsoCode(QStringLiteral("+1")), QStringLiteral("US"));
    // "+96" and "+9610" lie one character either side of "+961", so neither a prefix nor an
    // extension may match.
    for (const char* notAKey : {"961", "+96", "+9610", "", "+211", "+222", "+800"})
        EXPECT_EQ(orvo::dialCodeToIsoCode(QString::fromLatin1(notAKey)), std::nullopt) << notAKey;
}

TEST(PhoneNumberUtils, FlagsAreRegionalIndicatorPairs)
{
    EXPECT_EQ(flag("AA"), QString::fromUcs4(U"\U0001F1E6\U0001F1E6"));
    // Each letter is offset from U+1F1E6 for A: L is 11 further, giving U+1F1F1, and B is 1
    // further, giving U+1F1E7.
    EXPECT_EQ(flag("LB"), QString::fromUcs4(U"\U0001F1F1\U0001F1E7"));
    EXPECT_EQ(flag("lb"), flag("LB"));
    EXPECT_EQ(flag("zZ"), QString::fromUcs4(U"\U0001F1FF\U0001F1FF"));
    // "@" and "[" are the ASCII neighbours of "A" and "Z", so they catch a range check that is off
    // by one.
    for (const char* wrong : {"", "L", "LBN", "1B", "L-", "@["})
        EXPECT_EQ(flag(wrong), QString()) << wrong;
    // The dotless i upper-cases to a plain "I" in Unicode, so upper-casing before the ASCII check
    // would let this through as "IT".
    EXPECT_EQ(orvo::isoCodeToFlag(QStringLiteral("ıt")), QString()) << "only ASCII letters";
}

// Each code with digits after it, written without a space, is found by the
// longest-prefix rule: no shorter code shadows it.
TEST(PhoneNumberUtils, EveryTableCodeIsFoundWithoutASpace)
{
    for (const orvo::DialCode& entry : orvo::dialCodeTable()) {
        // The length is passed explicitly, so the code's characters need no terminating null.
        const QString code = QString::fromLatin1(entry.code.data(), static_cast<qsizetype>(entry.code.size()));
        // The appended digits start with 5, so a table entry equal to another code plus "5" would
        // be matched instead and fail here.
        const ParsedPhoneNumber parsed = orvo::parsePhoneNumber(code + QStringLiteral("5550123"));
        EXPECT_EQ(parsed.dialCode(), code);
        EXPECT_EQ(parsed.number(), QStringLiteral("5550123")) << entry.code;
    }
}

TEST(PhoneNumberUtils, TableAgreesWithLibphonenumber)
{
    const auto* util = i18n::phonenumbers::PhoneNumberUtil::GetInstance();
    const auto table = orvo::dialCodeTable();
    // Adding or removing a table entry means changing this count and the two set sizes below.
    EXPECT_EQ(table.size(), 204u);
    QSet<QString> codes;
    QSet<QString> countries;
    for (const orvo::DialCode& entry : table) {
        const std::string iso(entry.isoCode);
        const std::string code(entry.code);
        codes.insert(QString::fromStdString(code));
        countries.insert(QString::fromStdString(iso));
        // The library returns 0 for a region it doesn't know, so a wrong country shows up as "+0"
        // against the table's code.
        EXPECT_EQ("+" + std::to_string(util->GetCountryCodeForRegion(iso)), code) << iso;
        // Regional indicators lie outside the 16-bit range, so each takes two QChars and a pair
        // takes four.
        EXPECT_EQ(flag(iso.c_str()).size(), 4) << iso;
    }
    // Sets drop duplicates, so a full count proves that no code and no country occurs twice. A
    // code shared by several countries therefore has a single entry, as "+1" has with US.
    EXPECT_EQ(codes.size(), 204);
    EXPECT_EQ(countries.size(), 204);
}

// A number is found as the cards show it and as it is stored, with or without
// the spaces and "+", and typed with the Arabic keyboard's digits; text that
// is not a number must still occur as typed.
TEST(PhoneNumberUtils, SearchFindsANumberHoweverItIsSpaced)
{
    struct Case {
        const char* stored;
        // UTF-16 literals let the search text hold Arabic-Indic and Persian digits; the stored
        // text is plain Latin-1.
        const char16_t* search;
        bool found;
    } cases[] = {
        {"+961 70123456", u"+96170123456", true},
        {"+96170123456", u"+961 70123456", true},
        {"+96170123456", u"70 123 456", true},
        {"+961 70123456", u"70-123-456", true},
        {"+961 70123456", u"(70) 123", true},
        {"+961 70123456", u"\u0667\u0660\u0661\u0662\u0663", true},  // Arabic-Indic 70123
        {"+961 70123456", u"\u06F7\u06F0\u06F1", true},                // Persian 701
        {"+961 70123456", u"+962", false},
        {"+961 70123456", u"70124", false},
        {"+961 70123456", u"", true},
        {"+961 70123456", u"   ", false},
        {"ext. 12", u"ext. 1", true},
        {"+961 70123456", u"70a", false},
    };
    // Punctuation is ignored when the search is a number, so "70-123-456" finds 70123456. A letter
    // makes it ordinary text: "70a" is not reduced to 70 and finds nothing, while "ext. 1" occurs
    // literally in "ext. 12". Empty search text matches, but three spaces do not.
    for (const Case& c : cases) {
        EXPECT_EQ(orvo::phoneNumberContains(QString::fromLatin1(c.stored), QString::fromUtf16(c.search)), c.found)
            << c.stored << " / " << QString::fromUtf16(c.search).toStdString();
    }
}

}  // namespace
