/*
 * Checks the English and Arabic texts against literal strings: plural forms by count, texts that
 * carry a value, the wording of sync conflict records, and the choice of language by its code. The
 * text tests build both language objects directly, so the active language doesn't affect them. The
 * last test switches the shared active language instead; it expects English when it starts and
 * sets English again before it ends.
 */
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_ar.h"
#include "app/l10n/app_localizations_en.h"
#include "app/l10n/sync_texts.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

using orvo::AppLocalizationsAr;
using orvo::AppLocalizationsEn;

// Decodes the literal as UTF-8, which the Arabic strings and the bullet need; a Latin-1 conversion
// would garble them.
QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// One count with the exact text expected in each language.
struct PluralCase {
    qint64 count;
    QString english;
    QString arabic;
};

TEST(AppLocalizations, OrderCountPluralForms)
{
    const AppLocalizationsEn en;
    const AppLocalizationsAr ar;
    // The counts cover the Arabic plural groups: one and two are words without a figure, 3 to 10
    // take the plural noun, 11 to 99 the accusative singular, and 100 the plain singular. The last
    // two digits decide, so 103 reads like 5. Zero shares the form of 100 here.
    const PluralCase cases[] = {
        {0, u("0 orders"), u("0 طلب")},        {1, u("1 order"), u("طلب واحد")},
        {2, u("2 orders"), u("طلبان")},        {5, u("5 orders"), u("5 طلبات")},
        {11, u("11 orders"), u("11 طلباً")},   {100, u("100 orders"), u("100 طلب")},
        {103, u("103 orders"), u("103 طلبات")},
    };
    for (const PluralCase& c : cases) {
        EXPECT_EQ(en.orderCount(c.count), c.english) << c.count;
        EXPECT_EQ(ar.orderCount(c.count), c.arabic) << c.count;
    }
}

TEST(AppLocalizations, OpenTaskCountPluralForms)
{
    const AppLocalizationsEn en;
    const AppLocalizationsAr ar;
    // This noun is written the same after 11 and after 100, so these rows can't tell those two
    // groups apart; the order counts above can.
    const PluralCase cases[] = {
        {0, u("0 open tasks"), u("0 مهمة مفتوحة")},
        {1, u("1 open task"), u("مهمة مفتوحة واحدة")},
        {2, u("2 open tasks"), u("مهمتان مفتوحتان")},
        {5, u("5 open tasks"), u("5 مهام مفتوحة")},
        {11, u("11 open tasks"), u("11 مهمة مفتوحة")},
        {100, u("100 open tasks"), u("100 مهمة مفتوحة")},
        {103, u("103 open tasks"), u("103 مهام مفتوحة")},
    };
    for (const PluralCase& c : cases) {
        EXPECT_EQ(en.openTaskCount(c.count), c.english) << c.count;
        EXPECT_EQ(ar.openTaskCount(c.count), c.arabic) << c.count;
    }
}

TEST(AppLocalizations, EventCountFormatPluralForms)
{
    const AppLocalizationsEn en;
    const AppLocalizationsAr ar;
    // The label is put in front as given, in both languages: "Mon" with 5 gives "Mon • 5 events".
    // Only the count part is translated.
    const QString label = u("Mon");
    const QString sep = u(" • ");
    const PluralCase cases[] = {
        {0, u("0 events"), u("0 فعالية")},     {1, u("1 event"), u("فعالية واحدة")},
        {2, u("2 events"), u("فعاليتان")},     {5, u("5 events"), u("5 فعاليات")},
        {11, u("11 events"), u("11 فعالية")},  {100, u("100 events"), u("100 فعالية")},
        {103, u("103 events"), u("103 فعاليات")},
    };
    for (const PluralCase& c : cases) {
        EXPECT_EQ(en.eventCountFormat(label, c.count), label + sep + c.english) << c.count;
        EXPECT_EQ(ar.eventCountFormat(label, c.count), label + sep + c.arabic) << c.count;
    }
}

TEST(AppLocalizations, TextsWithValues)
{
    const AppLocalizationsEn en;
    const AppLocalizationsAr ar;
    // The text is a plain heading: the count is accepted but neither shown nor used to pick a
    // plural form.
    for (qint64 n : {0, 1, 7}) {
        EXPECT_EQ(en.ordersCount(n), u("Orders"));
        EXPECT_EQ(ar.ordersCount(n), u("الطلبات"));
    }
    // The percentage arrives as finished text, so its decimals are the caller's choice and the
    // text only adds the sign.
    EXPECT_EQ(en.orderDiscountPercent(u("12.5")), u("Order Discount (12.5%)"));
    EXPECT_EQ(ar.orderDiscountPercent(u("12.5")), u("خصم الطلب (12.5%)"));
    EXPECT_EQ(en.remoteId(), u("Remote ID"));
    EXPECT_EQ(ar.firstName(), u("الاسم الأول"));
}

// A conflict record in the user's words: the field and table named, a time
// as day and clock, an empty deletion as such, a flag as yes or no (the page
// read "deleted_at of tasks 3: kept "1798863860" … replaced "1798863971"").
TEST(SyncTexts, ConflictRecordsReadInTheUsersWords)
{
    const AppLocalizationsEn en;
    const AppLocalizationsAr ar;
    // The expected text is built from the same instant in local time, so the test holds in
    // whatever time zone it runs. Day and month have no leading zero, while the clock does.
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1798863860).toLocalTime();
    const QString shown = QStringLiteral("%1/%2/%3 %4").arg(at.date().day()).arg(at.date().month()).arg(at.date().year())
                              .arg(at.time().toString(QStringLiteral("HH:mm")));
    struct Case {
        const char* column;
        const char* value;
        QString english, arabic;
    };
    // The column decides how a value is read. deleted_at holds seconds and task_date_time
    // milliseconds, so 1798863860 and 1798863860000 show the same moment. The check_in_time has no
    // zone and keeps its clock time, 08:05. An empty deleted_at means not deleted, while "<null>"
    // in a title reads as empty.
    const Case cases[] = {
        {"deleted_at", "1798863860", shown, shown},
        {"deleted_at", "", u("not deleted"), u("غير محذوف")},
        {"task_date_time", "1798863860000", shown, shown},
        {"check_in_time", "2027-01-02T08:05:00", u("2/1/2027 08:05"), u("2/1/2027 08:05")},
        {"is_completed", "1", u("yes"), u("نعم")},
        {"is_completed", "false", u("no"), u("لا")},
        {"title", "<null>", u("(empty)"), u("(فارغ)")},
        {"title", "Swim", u("Swim"), u("Swim")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(en.sync().fieldValue(QLatin1String(c.column), QLatin1String(c.value)), c.english);
        EXPECT_EQ(ar.sync().fieldValue(QLatin1String(c.column), QLatin1String(c.value)), c.arabic);
    }
    EXPECT_EQ(en.sync().fieldName(u("deleted_at")), u("deleted"));
    EXPECT_EQ(ar.sync().fieldName(u("price")), u("السعر"));
    EXPECT_EQ(en.sync().fieldName(u("parent_occupation")), u("parent occupation"));
    // The arguments run table, row, column, then the kept value with its device and the replaced
    // value with its device. The replaced time is expected through fieldValue, because its text
    // depends on the local time zone.
    EXPECT_EQ(en.sync().conflictLine(u("tasks"), u("3"), u("deleted_at"), u(""), u("Desk 2"), u("1798863971"), u("Desk 1")),
              u("deleted of tasks 3: kept “not deleted” (Desk 2), replaced “") +
                  en.sync().fieldValue(u("deleted_at"), u("1798863971")) + u("” (Desk 1)"));
}

TEST(AppLocalizations, LookupKnowsOnlyEnglishAndArabic)
{
    EXPECT_EQ(orvo::lookupAppLocalizations(u("ar"))->localeName(), u("ar"));
    EXPECT_EQ(orvo::lookupAppLocalizations(u("en"))->localeName(), u("en"));
    // Caught by hand, not with EXPECT_THROW, because the message is checked too. Only its
    // beginning is compared, so text after that sentence may change freely.
    try {
        (void)orvo::lookupAppLocalizations(u("fr"));
        FAIL() << "fr was accepted";
    } catch (const orvo::UnsupportedLocaleError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what())
                        .startsWith(u("AppLocalizations.delegate failed to load unsupported locale \"fr\".")));
    }
}

TEST(AppLocalizations, ActiveScopeFollowsTheInstalledLanguage)
{
    // A reference, not a copy: after the switch to Arabic it must still be valid and still read
    // English, so a language object has to outlive its time as the active one.
    const orvo::AppLocalizations& before = orvo::AppLocalizations::of();
    EXPECT_EQ(before.localeName(), u("en"));
    orvo::AppLocalizations::setActiveLocale(u("ar"));
    EXPECT_EQ(orvo::AppLocalizations::of().price(), u("السعر"));
    // A reference taken before the change still reads English.
    EXPECT_EQ(before.price(), u("Price"));
    // Puts back the language that this test itself expects at its start.
    orvo::AppLocalizations::setActiveLocale(u("en"));
    EXPECT_THROW(orvo::AppLocalizations::setActiveLocale(u("de")), orvo::UnsupportedLocaleError);
}

}  // namespace
