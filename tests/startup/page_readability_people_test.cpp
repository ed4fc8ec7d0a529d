// The school's and people's pages: attendance, pupils, staff, calendar, contacts, chat, each read on a file of rows and an empty one.
// In Arabic they leave no English word but the stored values below.
#include "tests/startup/page_readability.h"

namespace orvo {
namespace {

// Adds nothing to its base; the separate name gives these pages a suite of their own, which can be
// run alone with the filter PeoplePagesRead.*.
class PeoplePagesRead : public test::PageReadability {};

TEST_F(PeoplePagesRead, InBothLanguagesAtBothSizes)
{
    // Reasons shared by many entries below; as string literals they live for the whole run, so the
    // list may safely outlast this function's locals.
    const char* const typed = "typed by the user: shown as stored";
    const char* const account = "an account's sign-in name";
    // Pairs each text with the reason it may stay. The assignment replaces whatever the list held,
    // so it must be complete here. Names stand whole and in parts: "Lina Khoury" also has "Lina",
    // "Khoury" and her initials, "LK". A new stored name needs the same forms wherever a page
    // shows them.
    keptInArabic_ = QList<test::KeptText>{
        {QStringLiteral("Hala Nasser"), typed},      {QStringLiteral("Hala"), typed},
        {QStringLiteral("Nasser"), typed},           {QStringLiteral("Lina Khoury"), typed},
        {QStringLiteral("Rania Khoury"), typed},     {QStringLiteral("Lina"), typed},
        {QStringLiteral("Khoury"), typed},           {QStringLiteral("Rania"), typed},
        {QStringLiteral("Sami"), typed},             {QStringLiteral("Sunflowers"), typed},
        {QStringLiteral("Morning circle"), typed},   {QStringLiteral("Order more beans"), typed},
        {QStringLiteral("Two sacks"), typed},        {QStringLiteral("Beans & Co Supply"), typed},
        {QStringLiteral("Coffee Beans"), typed},     {QStringLiteral("Glass Jar of Honey & Thyme"), typed},
        {QStringLiteral("Main Store"), typed},       {QStringLiteral("MAIN"), "a warehouse's code"},
        {QStringLiteral("hala@example.com"), typed}, {QStringLiteral("reader@example.com"), account},
        {QStringLiteral("newcomer@example.com"), account},
        {QStringLiteral("Orvo"), "the program's own name"},
        {QStringLiteral("ONETIME"), "an event's type chip shows the type's identifier, as stored, in both languages"},
        {QStringLiteral("Career Paths"), "the people shell names this tab in English in both languages"},
        {QStringLiteral("AB+"), "a blood group, written so in every language"},
        {QStringLiteral("AB-"), "a blood group, written so in every language"},
        {QStringLiteral("LK"), "a pupil's avatar: the initials of her stored name"},
    };
    // Comes last because the list above has to be in place before the pages are read.
    expectEachReads(test::pagesOf(test::kPeoplePages));
}

}  // namespace
}  // namespace orvo
