// What the search boxes find: letter case, and the Arabic spellings people
// type for one name.
#include "app/utils/search_text.h"

#include <gtest/gtest.h>

namespace {

TEST(SearchText, FindsArabicNamesHoweverTheLettersAreWritten)
{
    struct Case {
        const char16_t* text;
        const char16_t* query;
        bool found;
    } cases[] = {
        {u"Rana Haddad", u"had", true},
        {u"Rana Haddad", u"HADDAD", true},
        {u"\u0623\u062D\u0645\u062F", u"\u0627\u062D\u0645\u062F", true},                 // hamza on alef left out
        {u"\u0625\u064A\u0645\u0627\u0646", u"\u0627\u064A\u0645\u0627\u0646", true},     // hamza under alef
        {u"\u0645\u0635\u0637\u0641\u0649", u"\u0645\u0635\u0637\u0641\u064A", true},     // alef maqsura typed as yeh
        {u"\u0641\u0627\u0637\u0645\u0629", u"\u0641\u0627\u0637\u0645\u0647", true},     // teh marbuta typed as heh
        {u"\u0645\u064F\u062D\u064E\u0645\u0651\u062F", u"\u0645\u062D\u0645\u062F", true}, // vowel marks stored
        {u"\u0645\u062D\u0640\u0645\u062F", u"\u0645\u062D\u0645\u062F", true},           // tatweel stored
        {u"\u0627\u062D\u0645\u062F", u"\u0623\u062D\u0645\u062F", true},                 // hamza typed, not stored
        {u"\u0623\u062D\u0645\u062F", u"\u0645\u062D\u0645\u062F", false},
        {u"Ahmad", u"\u0627\u062D\u0645\u062F", false},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const QString query = QString::fromUtf16(c.query);
        EXPECT_EQ(orvo::searchTextContains(text, query), c.found) << text.toStdString() << " / " << query.toStdString();
    }
}

}  // namespace
