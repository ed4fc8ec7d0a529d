// The enrolment form's contact search: in-memory matches on name, phone and
// e-mail as typed, the count line, the current contact marked, and the three
// answers (a contact, Clear Selection, nothing); its texts on an Arabic page.
#include "app/features/nursery/widgets/contact_search_dialog.h"
#include "app/l10n/locale_service.h"
#include "app/theme/app_theme.h"
#include "tests/support/screenshot.h"
#include "app/theme/readable_tone.h"
#include "tests/pages/page_test_theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Runs the contact search dialog over one fixed list of four contacts and checks which rows a
// typed text leaves, what answer the dialog reports and how it is drawn. searchedContacts feeds
// each test, so expected ids, row numbers and counts lean on its order. Controls are found by
// object name, so a name changed in the dialog must change here too. Theme and locale are shared
// by the whole process: both are set before a dialog is built, and the Arabic test sets English
// again as its last step.
Contact searchedContact(const char* id, const char* name, const char* phone, const char* email)
{
    Contact c;
    c.id = QString::fromLatin1(id);
    c.name = QString::fromUtf8(name);
    // An empty argument leaves the field as a new Contact has it, so contact b goes in without
    // phone or e-mail rather than with empty ones assigned.
    if (*phone) c.phoneNumber = QString::fromLatin1(phone);
    if (*email) c.email = QString::fromLatin1(email);
    return c;
}

std::vector<Contact> searchedContacts()
{
    // Each entry serves a search: "anna" stands at the start of a name, after a space, and inside
    // "Joanna"; c alone has the digits 70123 and an e-mail in mixed case. Another contact with
    // such a text would shift the counts in the tests below.
    return {searchedContact("a", "Anna Haddad", "+961 3111222", "anna@mail.test"),
            searchedContact("b", "Karim Anna", "", ""),
            searchedContact("c", "Lea Nasr", "70123456", "LEA.NASR@Mail.test"),
            searchedContact("d", "Joanna Fares", "", "jo@fares.test")};
}

TEST(ContactSearchDialog, FindsByNamePhoneOrEmailInTheGivenOrderAndCountsThem)
{
    struct Case {
        const char* typed;
        std::vector<const char*> ids;
        const char* count;
    };
    const Case cases[] = {
        {"", {"a", "b", "c", "d"}, ""},
        {"ANNA", {"a", "b", "d"}, "3 contacts found"},
        {"anna", {"a", "b", "d"}, "3 contacts found"},
        {" anna", {"b"}, "1 contact found"},
        {"70123", {"c"}, "1 contact found"},
        {"lea.nasr@", {"c"}, "1 contact found"},
        {"zzz", {}, "0 contacts found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ContactSearchDialog dialog(searchedContacts(), std::nullopt);
        dialog.setSearchText(QString::fromUtf8(c.typed));
        QStringList ids;
        for (const Contact& contact : dialog.shown()) ids << *contact.id;
        QStringList wanted;
        for (const char* id : c.ids) wanted << QString::fromLatin1(id);
        EXPECT_EQ(ids, wanted);
        // The dialog is not shown in this test, so isVisible would be false throughout;
        // isVisibleTo tells whether the label would appear with it. An empty search has no count
        // line.
        EXPECT_EQ(dialog.countLabel()->isVisibleTo(&dialog), *c.typed != 0);
        if (*c.typed) {
            EXPECT_EQ(dialog.countLabel()->text().toStdString(), c.count);
        }
    }
}

TEST(ContactSearchDialog, AnswersAContactAClearOrNothing)
{
    {
        ContactSearchDialog dialog(searchedContacts(), QStringLiteral("c"));
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("contactSearchList"));
        ASSERT_TRUE(list);
        // Without a search the rows keep the order given, so row 2 is contact c, the one passed as
        // current.
        EXPECT_TRUE(list->item(2)->data(Qt::UserRole).toBool()) << "the current contact is marked";
        EXPECT_FALSE(list->item(0)->data(Qt::UserRole).toBool());
        dialog.setSearchText(QStringLiteral("karim"));
        // Rows are counted among the matches: after "karim" row 0 is contact b, while in the full
        // list it would be a.
        dialog.chooseRow(0);
        EXPECT_EQ(dialog.outcome(), ContactSearchDialog::Outcome::chosen);
        ASSERT_TRUE(dialog.contact());
        EXPECT_EQ(dialog.contact()->id, QStringLiteral("b"));
    }
    {
        ContactSearchDialog dialog(searchedContacts(), QStringLiteral("c"));
        ASSERT_TRUE(dialog.clearSelectionButton());
        dialog.clearSelectionButton()->click();
        EXPECT_EQ(dialog.outcome(), ContactSearchDialog::Outcome::cleared);
    }
    {
        ContactSearchDialog dialog(searchedContacts(), std::nullopt);
        EXPECT_EQ(dialog.clearSelectionButton(), nullptr) << "nothing to clear";
        dialog.reject();
        EXPECT_EQ(dialog.outcome(), ContactSearchDialog::Outcome::dismissed);
    }
}

// Each row leads with the name's initial in a round badge, primary for the
// current contact and grey for the others; a row grows with its phone and
// e-mail lines. An empty result says so under its own icon.
TEST(ContactSearchDialog, RowsLeadWithTheirBadgeAndGrowWithTheirLines)
{
    ContactSearchDialog dialog(searchedContacts(), QStringLiteral("c"));
    dialog.resize(560, 620);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("contactSearchList"));
    ASSERT_TRUE(list);
    orvo::test::grabToPng(&dialog, QStringLiteral("contact_search_dialog"));
    // Only the viewport is grabbed, because visualItemRect answers in viewport coordinates; the
    // picture's own pixels are those times the device pixel ratio.
    const QImage shot = list->viewport()->grab().toImage();
    const auto& theme = AppTheme::current();
    struct Case {
        int row;
        QColor badge;
    };
    for (const Case& c : {Case{2, theme.scheme.primary}, Case{0, theme.colors.surfaceVariant}}) {
        SCOPED_TRACE(c.row);
        const QRect r = list->visualItemRect(list->item(c.row));
        // Samples 20 logical pixels in from the row's left edge at half its height; at a ratio of
        // 2 and a left edge of 0 that is x = 40 in the picture. The colour must match exactly, so
        // the point has to meet the badge's fill and not its letter.
        const QPoint inBadge = (QPointF(r.left() + 14 + 6, r.center().y()) * shot.devicePixelRatio()).toPoint();
        EXPECT_EQ(shot.pixelColor(inBadge).rgb(), c.badge.rgb());
    }
    EXPECT_GT(list->visualItemRect(list->item(0)).height(), list->visualItemRect(list->item(1)).height())
        << "phone and e-mail lines under the name";
    dialog.setSearchText(QStringLiteral("zzz"));
    auto* empty = dialog.findChild<QLabel*>(QStringLiteral("contactSearchEmpty"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), QStringLiteral("No contacts match your search"));
    orvo::test::grabToPng(&dialog, QStringLiteral("contact_search_dialog_empty"));
}

// Under the program's look, in both themes: the header's close cross in the
// bar's own ink (the typed cross was dark on the primary), and the divider
// under the search a thin line in the theme's divider colour (it drew black).
TEST(ContactSearchDialog, TheCloseCrossAndTheDividerReadInBothThemes)
{
    test::KeptTheme kept;
    for (const test::NamedLook& look : test::kLightAndDark) {
        SCOPED_TRACE(look.name);
        test::applyTheme(look.theme());
        ContactSearchDialog dialog(searchedContacts(), std::nullopt);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* close = dialog.findChild<QToolButton*>(QStringLiteral("contactSearchClose"));
        ASSERT_TRUE(close);
        const QImage glyph = close->icon().pixmap(20).toImage().convertToFormat(QImage::Format_ARGB32);
        // Starts fully transparent and keeps the most opaque pixel, since the smoothed edges of a
        // stroke are weaker than its middle. An empty icon leaves alpha 0 and stops at the check
        // for 200.
        QColor ink(Qt::transparent);
        for (int y = 0; y < glyph.height(); ++y)
            for (int x = 0; x < glyph.width(); ++x)
                if (glyph.pixelColor(x, y).alpha() > ink.alpha()) ink = glyph.pixelColor(x, y);
        ASSERT_GE(ink.alpha(), 200) << "a drawn cross";
        EXPECT_EQ(ink.rgb(), AppTheme::current().scheme.onPrimary.rgb());
        auto* divider = dialog.findChild<QFrame*>(QStringLiteral("contactSearchDivider"));
        ASSERT_TRUE(divider);
        EXPECT_EQ(divider->height(), 1);
        const QImage line = dialog.grab().toImage();
        const QColor drawn = line.pixelColor(divider->mapTo(&dialog, QPoint(divider->width() / 2, 0)) * line.devicePixelRatio());
        const QColor wanted = toneOver(AppTheme::current().colors.divider, dialog.palette().color(QPalette::Window));
        // Lightness runs from 0 to 255 and may differ by 12: for a wanted 200, anything from 188
        // to 212 passes.
        EXPECT_LE(std::abs(drawn.lightness() - wanted.lightness()), 12) << drawn.name().toStdString() << " vs " << wanted.name().toStdString();
    }
}

TEST(ContactSearchDialog, SpeaksArabicOnAnArabicPage)
{
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    ContactSearchDialog dialog(searchedContacts(), QStringLiteral("c"));
    // The lists are compared by whole texts, so a label that merely contains the wanted words does
    // not count. The clear button is there because c is passed as current.
    QStringList shown;
    for (const auto* label : dialog.findChildren<QLabel*>()) shown << label->text();
    for (const auto* button : dialog.findChildren<QPushButton*>()) shown << button->text();
    for (const char* text : {"اختيار جهة اتصال ولي الأمر", "إلغاء", "مسح الاختيار"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text;
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("contactSearchField"))->placeholderText(),
              QStringLiteral("ابحث بالاسم أو الهاتف أو البريد الإلكتروني..."));
    dialog.setSearchText(QStringLiteral("anna"));
    EXPECT_EQ(dialog.countLabel()->text(), QStringLiteral("جهات الاتصال المطابقة: 3"));
    dialog.setSearchText(QStringLiteral("zzz"));
    QStringList after;
    for (const auto* label : dialog.findChildren<QLabel*>()) after << label->text();
    EXPECT_TRUE(after.contains(QStringLiteral("لا توجد جهات اتصال مطابقة للبحث")));
    // The checks above are EXPECTs, which go on after a failure, so the locale is set back even
    // when a text is wrong.
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

}  // namespace
}  // namespace orvo
