// The enrolment form's phone fields as values: the default country, typed
// numbers (Arabic-Indic and Persian digits as their ASCII ones), and stored
// numbers kept exactly while untouched.
#include "app/features/nursery/widgets/student_phone_value.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

// A phone value starts out new or from a stored number, takes typed text through setTypedText, and
// gives country, local text and the composed number back. The tests build a fresh value for each
// case, because typed text can change the country. An empty field composes to no value at all, not
// to a bare dial code.
TEST(StudentPhoneValueTest, NewFieldIsLebanonAndEmpty)
{
    const StudentPhoneValue value;
    EXPECT_EQ(value.isoCode(), QStringLiteral("LB"));
    EXPECT_EQ(value.dialCode(), QStringLiteral("+961"));
    EXPECT_FALSE(value.composed().has_value());
}

TEST(StudentPhoneValueTest, TypedNumbers)
{
    struct Case { const char* typed; const char* iso; const char* text; const char* composed; };
    // A leading plus with a known dial code switches the country and takes the code off the text.
    // A plus further in is dropped, so "12+3" becomes 123, and a lone "+" stays as it is. The
    // leading zero of "03 12-34" is kept.
    const Case cases[] = {
        {"+447911123456", "GB", "7911123456", "+44 7911123456"},
        {"12+3", "LB", "123", "+961 123"},
        {"03 12-34", "LB", "031234", "+961 031234"},
        {"+", "LB", "+", "+"},
        {"\u0660\u0663 \u0661\u0662\u0663\u0664\u0665\u0666", "LB", "03123456", "+961 03123456"},
        {"+\u0664\u0664\u06F7\u06F9\u0661\u0661\u0661\u0662\u0663\u0664\u0665\u0666", "GB", "7911123456", "+44 7911123456"},
    };
    for (const auto& c : cases) {
        StudentPhoneValue value;
        value.setTypedText(QString::fromUtf8(c.typed));
        EXPECT_EQ(value.isoCode(), QString::fromLatin1(c.iso)) << c.typed;
        EXPECT_EQ(value.text(), QString::fromLatin1(c.text)) << c.typed;
        EXPECT_EQ(value.composed(), QString::fromLatin1(c.composed)) << c.typed;
    }
}

TEST(StudentPhoneValueTest, StoredNumbersAreKeptUntilEdited)
{
    // The last two have a prefix that matches no country; they must still come back character for
    // character.
    const char* stored[] = {"+961 3 123456", "03123456", "+999 12345", "+99912345"};
    for (const char* text : stored)
        EXPECT_EQ(StudentPhoneValue::fromStored(QString::fromLatin1(text)).composed(), QString::fromLatin1(text));

    auto lebanese = StudentPhoneValue::fromStored(QStringLiteral("+961 3 123 456"));
    EXPECT_EQ(lebanese.isoCode(), QStringLiteral("LB"));
    EXPECT_EQ(lebanese.text(), QStringLiteral("3123456"));

    auto emptied = StudentPhoneValue::fromStored(QStringLiteral("+961 3 123456"));
    // Setting a text, even an empty one, counts as an edit and ends the hold on the stored number.
    emptied.setTypedText(QString());
    EXPECT_FALSE(emptied.composed().has_value());

    auto unknown = StudentPhoneValue::fromStored(QStringLiteral("+99912345"));
    unknown.setTypedText(QStringLiteral("+999123456"));
    EXPECT_EQ(unknown.composed(), QStringLiteral("+999123456")) << "no dial code put in front of a + number";
}

} // namespace
} // namespace orvo
