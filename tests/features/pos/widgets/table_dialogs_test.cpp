// The till's table picker, change confirmation and chip as a user reads them:
// the tables glyph, "&" in a button label, the floor headings and the "to"
// card readable, the picker's rule in the theme's divider colour, in both
// themes and languages.
#include "app/features/pos/widgets/table_dialogs.h"
#include "app/features/pos/widgets/table_selector.h"
#include "app/l10n/locale_service.h"
#include "app/widgets/tables_grid_icon.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/app_look_guard.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Shows the picker, the change confirmation and the chip as real windows, then finds their parts
// by object name and checks geometry, text and drawn pixels. The plan built here feeds the picker,
// once with tables and once without, while the glyph helper compares an icon label with a fresh
// drawing of the glyph. Theme, language and layout direction are application-wide, so they are set
// before a widget is constructed, and the fixture puts language and direction back. Pixels are
// read only after the window is exposed.
RestaurantFloorPlan planWithTables(bool withTables)
{
    RestaurantFloorPlan plan;
    db::Floor floor;
    floor.id = QStringLiteral("f1");
    // The "&" is deliberate: the picker test expects the heading's text to come back exactly so,
    // neither doubled nor dropped.
    floor.name = QStringLiteral("Ground & Garden");
    plan.floors.push_back(floor);
    db::Section hall;
    hall.id = QStringLiteral("s1");
    hall.floorId = floor.id;
    hall.name = QStringLiteral("Hall");
    plan.sectionsByFloor[floor.id].push_back(hall);
    // Without tables the plan still has its floor and section, so the picker's empty state has to
    // come from the lack of tables alone.
    if (withTables) {
        for (const char* name : {"T1", "T2"}) {
            db::RestaurantTable table;
            // The id is the name in lower case: "T1" gets "t1", the id the picker test passes in.
            table.id = QString::fromLatin1(name).toLower();
            table.sectionId = hall.id;
            table.name = QString::fromLatin1(name);
            table.capacity = 4;
            plan.tablesBySection[hall.id].push_back(table);
            // The name index and the count are kept in step with the tables by hand; two tables
            // leave a count of 2.
            plan.tableNames.insert(table.id, table.name);
            ++plan.tableCount;
        }
    }
    return plan;
}

// The pixels of `label`'s pixmap against the tables glyph drawn alone.
bool showsTablesGlyph(const QLabel* label, int size, const QColor& color)
{
    // Both images go to one format first, because QImage's comparison treats differing formats as
    // unequal even when the colours agree.
    const QImage shown = label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Drawn with the label's own direction and pixel ratio, so the comparison also holds right to
    // left and on a scaled screen.
    const QImage glyph = TablesGridIcon::pixmap(size, color, label->layoutDirection(), label->devicePixelRatioF())
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Two null images compare equal, so without the null test a label with no pixmap could match a
    // glyph that failed to draw.
    return !shown.isNull() && shown == glyph;
}

class TableDialogsTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends a test early, so a pass that stops in Arabic does not leave
    // later tests right to left.
    void TearDown() override
    {
        LocaleService::instance().setLocale(QStringLiteral("en"), false);
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }
    test::AppLookGuard look_;
};

TEST_F(TableDialogsTest, ThePickerReadsWithAndWithoutTablesInBothThemesAndLanguages)
{
    // Findings from every look and language are gathered and checked once after the loops, so one
    // failure lists them all.
    QStringList unreadable;
    for (const auto& look : test::kLightAndDark) {
        for (const char* language : {"en", "ar"}) {
            const ThemeData theme = look.theme();
            test::applyTheme(theme);
            const bool arabic = QLatin1String(language) == QLatin1String("ar");
            LocaleService::instance().setLocale(QString::fromLatin1(language), false);
            QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
            const std::string at = std::string(look.name) + "/" + language;

            TablePickerDialog empty(planWithTables(false), std::nullopt, true);
            empty.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&empty));
            auto* glyph = empty.findChild<QLabel*>(QStringLiteral("tablePickerEmptyIcon"));
            ASSERT_NE(glyph, nullptr);
            EXPECT_TRUE(showsTablesGlyph(glyph, 48, theme.colors.textSecondary)) << at << ": not the tables glyph";
            auto* manage = empty.findChild<QPushButton*>(QStringLiteral("tablePickerManageFloors"));
            ASSERT_NE(manage, nullptr);
            // "&" shown as written, not taken as a mnemonic ("floors _tables").
            EXPECT_TRUE(QKeySequence::mnemonic(manage->text()).isEmpty()) << at << ": " << manage->text().toStdString();
            // The label writes a literal ampersand as "&&", which is folded to one before
            // comparing. A bare "&" would pass here too; the mnemonic check above is what rejects
            // it.
            if (!arabic) EXPECT_EQ(manage->text().replace(QStringLiteral("&&"), QStringLiteral("&")), QStringLiteral("Manage floors & tables"));

            TablePickerDialog list(planWithTables(true), QStringLiteral("t1"), true);
            list.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
            test::grabToPng(&list, QStringLiteral("table_picker_%1_%2").arg(QLatin1String(look.name), QLatin1String(language)));
            for (const QString& finding : test::unreadableTexts(&list)) unreadable << QString::fromStdString(at) + QStringLiteral(": ") + finding;
            // The floor's heading is read, not dimmed as a disabled control.
            auto* band = list.findChild<QWidget*>(QStringLiteral("tablePickerFloor"));
            ASSERT_NE(band, nullptr);
            auto* name = band->findChild<QLabel*>(QStringLiteral("tablePickerFloorName"));
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->text(), QStringLiteral("Ground & Garden"));
            // Read on the dialog's own picture: the band's tint lies over the dialog.
            const QImage drawn = list.grab().toImage();
            // The grabbed image is in device pixels, but positions and sizes are in logical ones.
            // At a ratio of 2, a label at (10, 20) sized 100 by 16 is read at (20, 40), 200 by 32.
            const QRect nameArea(name->mapTo(&list, QPoint(0, 0)) * drawn.devicePixelRatio(), name->size() * drawn.devicePixelRatio());
            EXPECT_GE(test::textContrast(drawn, nameArea), 4.5) << at << ": the floor's name does not read on its band";
            // A Latin name stands beside its icon, on the reading side, in
            // both languages; so does the section's name.
            const int nameMiddle = name->mapTo(band, QPoint(name->width() / 2, 0)).x();
            // This judges the label's rectangle, not its ink, so the label must not stretch across
            // the band. In a band 400 wide, a label 60 wide at x 40 has its middle at 70, on the
            // left.
            if (arabic) EXPECT_GT(nameMiddle, band->width() / 2) << at << ": the floor's name ran to the far end";
            else EXPECT_LT(nameMiddle, band->width() / 2) << at;
            auto* section = list.findChild<QLabel*>(QStringLiteral("tablePickerSection"));
            ASSERT_NE(section, nullptr);
            const QRect sectionArea(section->mapTo(&list, QPoint(0, 0)) * drawn.devicePixelRatio(),
                                    section->size() * drawn.devicePixelRatio());
            // The background is sampled at the middle of the label's top row, which must be clear
            // of lettering for the scan below to work.
            const QRgb ground = drawn.pixel(sectionArea.center().x(), sectionArea.top());
            int firstInk = -1, lastInk = -1;
            // A label wider than its text does not show by its rectangle where the text stands, so
            // the columns are searched for ink. One contrasting pixel marks a column, and the rest
            // of it is skipped.
            for (int x = sectionArea.left(); x <= sectionArea.right(); ++x)
                for (int y = sectionArea.top(); y <= sectionArea.bottom(); ++y)
                    if (test::contrastRatio(drawn.pixel(x, y), ground) > 2.0) {
                        if (firstInk < 0) firstInk = x;
                        lastInk = x;
                        break;
                    }
            ASSERT_GE(firstInk, 0) << at << ": no section name drawn";
            // With ink from column 12 to 40 in a label spanning 0 to 199, the middle is 26 against
            // a centre of 99, so the text stands on the left.
            const int inkMiddle = (firstInk + lastInk) / 2;
            if (arabic) EXPECT_GT(inkMiddle, sectionArea.center().x()) << at << ": the section's name ran to the far end";
            else EXPECT_LT(inkMiddle, sectionArea.center().x()) << at;
            auto* rule = list.findChild<QFrame*>(QStringLiteral("tablePickerDivider"));
            ASSERT_NE(rule, nullptr);
            EXPECT_EQ(rule->height(), 1);
            const QImage line = rule->grab().toImage();
            // QColor's name() leaves out alpha, so only red, green and blue are compared.
            EXPECT_EQ(QColor(line.pixel(line.width() / 2, 0)).name().toStdString(), theme.colors.divider.name().toStdString()) << at;
        }
    }
    EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(QLatin1Char('\n')).toStdString();
}

TEST_F(TableDialogsTest, TheChangeConfirmationsCardsReadInBothThemes)
{
    RestaurantTableDetails t1{4, QStringLiteral("Ground"), QStringLiteral("T1"), QStringLiteral("Hall")};
    RestaurantTableDetails t2{2, QStringLiteral("Ground"), QStringLiteral("T2"), QStringLiteral("Hall")};
    for (const auto& look : test::kLightAndDark) {
        test::applyTheme(look.theme());
        TableChangeDialog dialog(t1, t2);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        test::grabToPng(&dialog, QStringLiteral("table_change_%1").arg(QLatin1String(look.name)));
        for (const char* card : {"tableChangeFrom", "tableChangeTo"}) {
            auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(card));
            ASSERT_NE(label, nullptr) << card;
            // Both lines, the name's and where it stands, read on the card's
            // tint, which lies over the dialog.
            const QImage drawn = dialog.grab().toImage();
            const QRect area(label->mapTo(&dialog, QPoint(0, 0)) * drawn.devicePixelRatio(), label->size() * drawn.devicePixelRatio());
            EXPECT_GE(test::textContrast(drawn, area), 4.5) << look.name << " " << card;
        }
        // The second search, in the message, runs only when the check fails.
        EXPECT_TRUE(test::unreadableTexts(&dialog).isEmpty())
            << look.name << ": " << test::unreadableTexts(&dialog).join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(TableDialogsTest, TheChipShowsTheTablesGlyphAndTurnsItWithTheReadingDirection)
{
    const ThemeData theme = AppTheme::oceanBlueTheme();
    test::applyTheme(theme);
    TableSelectorChip chip;
    chip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chip));
    // The label is looked up once and used in all three states, so the chip must update this label
    // rather than replace it.
    auto* icon = chip.findChild<QLabel*>(QStringLiteral("tableSelectorChipIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(showsTablesGlyph(icon, 16, theme.colors.textSecondary)) << "without a table";
    chip.setTable(QStringLiteral("t1"), QStringLiteral("T1"), 1);
    EXPECT_TRUE(showsTablesGlyph(icon, 16, theme.scheme.primary)) << "with a table";
    // Set on the chip alone; the label inherits it, and the helper then expects the glyph for that
    // direction. No events are processed before the check, so the pixmap must be renewed within
    // this call.
    chip.setLayoutDirection(Qt::RightToLeft);
    EXPECT_TRUE(showsTablesGlyph(icon, 16, theme.scheme.primary)) << "right to left";
}

}  // namespace
}  // namespace orvo
