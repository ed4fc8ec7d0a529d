// The export and import dialogs under the program's own theme, light and
// dark, in English and Arabic: the format, currency, field choice, column
// mapping, progress and report dialogs read whole (contrast, nothing cut).
#include "app/features/table_export/services/import_result.h"
#include "app/features/table_export/services/stock_field_catalogue.h"
#include "app/features/table_export/widgets/column_mapping_dialog.h"
#include "app/features/table_export/widgets/currency_selection_dialog.h"
#include "app/features/table_export/widgets/export_field_selection_dialog.h"
#include "app/features/table_export/widgets/format_selection_dialog.h"
#include "app/features/table_export/widgets/import_progress_dialog.h"
#include "app/features/table_export/widgets/import_report_dialog.h"
#include "tests/support/app_look_guard.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_preferences.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Builds each dialog on an unshown owner, shows it, grabs it to an image and judges what was
// drawn. The first test hands the dialogs to the shared readability checks, while the other two
// read single pixels from the grab and compare them with theme colours or with the dialog's own
// background. All three loop over themes and over English and Arabic, and set the theme before a
// dialog is built. Findings are gathered in a string list that must be empty at the end, so one
// run names every failing combination instead of stopping at the first.
TEST(TableExportDialogsReadability, EveryDialogReadsInBothThemesAndLanguages)
{
    test::TempPreferences preferences;
    const test::AppLookGuard look;
    QList<ImportFileReport> files;
    ImportFileReport done;
    done.fileName = QStringLiteral("contacts.csv");
    done.kind = ImportKind::contacts;
    done.status = ImportFileReport::Status::imported;
    // One imported and one refused file, so the report dialog has both kinds of entry to draw, the
    // refused one with a reason.
    ImportFileReport refused;
    refused.fileName = QStringLiteral("broken.xlsx");
    refused.status = ImportFileReport::Status::refused;
    refused.reason = QStringLiteral("The file could not be read");
    files << done << refused;

    const auto& looks = orvo::test::kLightAndDark;
    QStringList all;
    // Inside the loop this name hides the guard declared above: here it is one theme entry, with
    // its theme() and name. The guard itself lives until the test ends, after every owner and
    // dialog is gone.
    for (const auto& look : looks) {
        test::applyTheme(look.theme());
        for (const bool arabic : {false, true}) {
            QWidget owner;
            // The format, currency and mapping dialogs get no language argument, so the owner's
            // direction is all that differs for them between the two passes. The other three are
            // told through the arabic flag as well.
            owner.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
            // Factories rather than ready dialogs: each one is built only when its turn comes,
            // under the theme just applied, and is gone before the next. The lambdas capture by
            // reference, so they may be called only while owner and files are alive, as they are
            // in the loop below.
            const std::pair<const char*, std::function<QDialog*()>> dialogs[] = {
                {"format", [&] { return new FormatSelectionDialog(&owner, QStringLiteral("Export Data"),
                                                                  QStringLiteral("Choose the format:")); }},
                {"currency", [&] { return new CurrencySelectionDialog(&owner, 89500); }},
                {"fields", [&] { return new ExportFieldSelectionDialog(&owner, StockFieldCatalogue::groups(),
                                                                       StockFieldCatalogue::requiredKeys(),
                                                                       QStringLiteral("Select Fields to Export"), arabic); }},
                {"mapping", [&] { return new ColumnMappingDialog(&owner, ImportKind::products,
                                                                 {"Product Name", "name", "Cost Price", "Qty"}); }},
                {"progress", [&] { return new ImportProgressDialog(&owner, QStringLiteral("contacts.csv"), arabic); }},
                {"report", [&] { return new ImportReportDialog(&owner, files, arabic); }},
            };
            for (const auto& [name, make] : dialogs) {
                // The dialog is also a child of owner. Deleting it here first takes it off the
                // owner's child list, so the owner does not delete it a second time.
                std::unique_ptr<QDialog> dialog(make());
                dialog->show();
                // A dialog that is not exposed in time is recorded by name and the loop still goes
                // on to the checks.
                EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get())) << name;
                // Lets layout and paint events still in the queue run, so the grab and the checks
                // see the settled dialog.
                QCoreApplication::processEvents();
                // The name serves both as the picture's name and as the prefix of each finding, so
                // a failure leads to its picture: the Arabic mapping dialog gives
                // table_export_read_mapping_, then the theme's name, then _ar.
                const QString shot = QStringLiteral("table_export_read_%1_%2_%3")
                                         .arg(QLatin1String(name), QLatin1String(look.name), arabic ? "ar" : "en");
                test::grabToPng(dialog.get(), shot);
                // Findings with this one ending are dropped and do not fail the test; all others
                // count, as does everything clippedFields returns.
                for (const QString& finding : test::unreadableTexts(dialog.get()))
                    if (!finding.endsWith(QLatin1String("turns under the wheel"))) all << shot + QStringLiteral(": ") + finding;
                for (const QString& finding : test::clippedFields(dialog.get())) all << shot + QStringLiteral(": ") + finding;
            }
        }
    }
    EXPECT_TRUE(all.isEmpty()) << all.join(QLatin1Char('\n')).toStdString();
}

// The mapping dialog's fields each stand in an outlined box in the theme's
// border colour; in it and in the currency choice Cancel is a text button
// beside the one filled choice (both were filled alike, one grey pill beside
// the other on the dark theme); so in the stock export's column picker, whose
// rule under Select All / Deselect All takes the theme's divider colour.
TEST(TableExportDialogsReadability, MappingFieldsAreBoxedAndOnlyTheChoiceIsFilled)
{
    const test::AppLookGuard look;
    // Two colours match when their red, green and blue differences add up to 12 or less; alpha is
    // not compared. Grey 200 against grey 204 gives 4 + 4 + 4 = 12 and matches, against 205 it
    // gives 15 and does not.
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 12;
    };
    QStringList all;
    // The loop holds pointers to the theme functions, so the theme can be applied first and asked
    // again for isDark() when a finding is labelled.
    for (ThemeData (*theme)() : {&AppTheme::oceanBlueTheme, &AppTheme::darkTheme}) {
        test::applyTheme(theme());
        for (const bool arabic : {false, true}) {
            const QString where = QStringLiteral("%1 %2").arg(theme().isDark() ? "dark" : "light", arabic ? "ar" : "en");
            QWidget owner;
            owner.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
            ColumnMappingDialog dialog(&owner, ImportKind::products, {"Name", "Barcode", "Cost"});
            dialog.show();
            if (!QTest::qWaitForWindowExposed(&dialog)) {
                all << where + QStringLiteral(": not shown");
                // Goes on to the next language or theme, so one window that fails to show does not
                // hide the results of the rest.
                continue;
            }
            const QImage drawn = dialog.grab().toImage();
            // A grab on a high-density screen has more pixels than the widget has units. A dialog
            // 400 wide grabbed 800 wide gives 2, so the point (10, 5) is read at (20, 10).
            const qreal scale = drawn.width() / qreal(dialog.width());
            // Takes a point in the widget's own coordinates, moves it to the dialog's and then to
            // the image's. The widget must be the dialog or lie inside it, as mapTo requires.
            const auto pixel = [&](QWidget* w, QPoint at) {
                const QPoint p = w->mapTo(&dialog, at);
                return drawn.pixelColor(int(p.x() * scale), int(p.y() * scale));
            };
            const QList<QFrame*> boxes = dialog.findChildren<QFrame*>(QStringLiteral("mappingField"));
            // Counts every combo box in the dialog, so a field added without its box, or a box
            // without a field, breaks the match below.
            const qsizetype fields = dialog.findChildren<QComboBox*>().size();
            if (boxes.isEmpty() || boxes.size() != fields)
                all << where + QStringLiteral(": %1 field boxes for %2 fields").arg(boxes.size()).arg(fields);
            // Reads the middle of the box's top row of pixels, away from the corners, where
            // rounding could show the background instead of the line. Only the first box is
            // sampled; the count above covers the others.
            if (!boxes.isEmpty() && !near(pixel(boxes.front(), QPoint(boxes.front()->width() / 2, 0)), appColors().border))
                all << where + QStringLiteral(": the first field's edge %1, not the border colour %2")
                                   .arg(pixel(boxes.front(), QPoint(boxes.front()->width() / 2, 0)).name(),
                                        appColors().border.name());
            // Takes its own grab and scale because it is run on three different dialogs. grab()
            // renders the widget itself, so it does not matter that the dialogs may overlap on the
            // screen.
            const auto onlyTheChoiceFilled = [&](QDialog& shown, const char* cancelName, const char* choiceName) {
                const QImage image = shown.grab().toImage();
                const qreal k = image.width() / qreal(shown.width());
                const auto at = [&](QWidget* w, QPoint p) {
                    const QPoint q = w->mapTo(&shown, p);
                    return image.pixelColor(int(q.x() * k), int(q.y() * k));
                };
                auto* cancel = shown.findChild<QPushButton*>(QString::fromLatin1(cancelName));
                auto* choice = shown.findChild<QPushButton*>(QString::fromLatin1(choiceName));
                // Both buttons are used below, so a missing one is recorded and ends the check for
                // this dialog only.
                if (!cancel || !choice) {
                    all << where + QStringLiteral(": no %1 or %2").arg(QLatin1String(cancelName), QLatin1String(choiceName));
                    return;
                }
                // Four pixels to the left of Cancel, at half its height. This relies on a gap at
                // least that wide there, in both directions of layout; a neighbour standing closer
                // would be read as the background.
                const QColor behind = at(cancel, QPoint(-4, cancel->height() / 2));
                // The same height, four pixels inside the left edge, past a thin outline. A text
                // button shows the same colour here as outside.
                const QColor inside = at(cancel, QPoint(4, cancel->height() / 2));
                if (!near(inside, behind))
                    all << where + QStringLiteral(": %1 filled %2 on %3").arg(QLatin1String(cancelName), inside.name(), behind.name());
                // Read near the top edge at half width, to stay clear of the caption and of
                // rounded corners. A filled button must differ from the background found beside
                // Cancel.
                if (near(at(choice, QPoint(choice->width() / 2, 3)), behind))
                    all << where + QStringLiteral(": %1 not filled").arg(QLatin1String(choiceName));
            };
            onlyTheChoiceFilled(dialog, "mappingCancel", "mappingImport");
            CurrencySelectionDialog currency(&owner, 89500);
            currency.show();
            if (QTest::qWaitForWindowExposed(&currency)) onlyTheChoiceFilled(currency, "currencyCancel", "currencyContinue");
            ExportFieldSelectionDialog picker(&owner, StockFieldCatalogue::groups(), StockFieldCatalogue::requiredKeys(),
                                              QStringLiteral("Select Fields to Export"), arabic);
            picker.show();
            if (QTest::qWaitForWindowExposed(&picker)) {
                onlyTheChoiceFilled(picker, "fieldsCancel", "fieldsExport");
                // The rule under Select All / Deselect All in the theme's divider colour, not the toolkit's black.
                auto* rule = picker.findChild<QFrame*>(QStringLiteral("fieldsDivider"));
                const QImage image = picker.grab().toImage();
                const qreal k = image.width() / qreal(picker.width());
                // A missing rule leaves a null point and an invalid colour; the test of rule comes
                // first in the condition below, so that case is reported as "none" and the colour
                // is never compared.
                const QPoint at = rule ? rule->mapTo(&picker, QPoint(rule->width() / 2, 0)) : QPoint();
                const QColor drawn = rule ? image.pixelColor(int(at.x() * k), int(at.y() * k)) : QColor();
                if (!rule || !near(drawn, appColors().divider))
                    all << where + QStringLiteral(": the fields' rule %1, not the divider colour %2")
                                       .arg(rule ? drawn.name() : QStringLiteral("none"), appColors().divider.name());
            }
        }
    }
    EXPECT_TRUE(all.isEmpty()) << all.join(QLatin1Char('\n')).toStdString();
}

// A dialog's unframed scrolling list stands on the dialog's own colour where
// no row covers it: the report's kept the toolkit's base, a black band under
// the files on the dark theme. The column picker's list is a framed box of its own.
TEST(TableExportDialogsReadability, ScrollingListsStandOnTheDialogsColour)
{
    const test::AppLookGuard look;
    // The same tolerance as in the test above: channel differences adding up to 12 at most, alpha
    // left out.
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 12;
    };
    ImportFileReport done;
    done.fileName = QStringLiteral("contacts.csv");
    done.kind = ImportKind::contacts;
    done.status = ImportFileReport::Status::imported;
    QStringList all;
    for (ThemeData (*theme)() : {&AppTheme::oceanBlueTheme, &AppTheme::darkTheme}) {
        test::applyTheme(theme());
        for (const bool arabic : {false, true}) {
            QWidget owner;
            owner.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
            const std::pair<const char*, std::function<QDialog*()>> dialogs[] = {
                {"report", [&] { return new ImportReportDialog(&owner, {done}, arabic); }},
                {"mapping", [&] { return new ColumnMappingDialog(&owner, ImportKind::products, {"Name", "Cost"}); }},
                {"fields", [&] { return new ExportFieldSelectionDialog(&owner, StockFieldCatalogue::groups(),
                                                                       StockFieldCatalogue::requiredKeys(),
                                                                       QStringLiteral("Select Fields to Export"), arabic); }},
            };
            for (const auto& [name, make] : dialogs) {
                const QString where =
                    QStringLiteral("%1 %2 %3").arg(QLatin1String(name), theme().isDark() ? "dark" : "light", arabic ? "ar" : "en");
                std::unique_ptr<QDialog> dialog(make());
                dialog->show();
                if (!QTest::qWaitForWindowExposed(dialog.get())) {
                    all << where + QStringLiteral(": not shown");
                    continue;
                }
                // Takes the first scroll area found in the dialog. Without a content widget there
                // is nothing to map the sample points into, so that is recorded as a finding too.
                auto* area = dialog->findChild<QScrollArea*>();
                if (!area || !area->widget()) {
                    all << where + QStringLiteral(": no scrolling list");
                    continue;
                }
                // A list with a frame is a box with its own background, so the rule does not apply
                // to it and it is passed over without a finding.
                if (area->frameShape() != QFrame::NoFrame) continue;
                const QImage shown = dialog->grab().toImage();
                const qreal k = shown.width() / qreal(dialog->width());
                const auto pixel = [&](QWidget* w, QPoint p) {
                    const QPoint q = w->mapTo(dialog.get(), p);
                    return shown.pixelColor(int(q.x() * k), int(q.y() * k));
                };
                // Read four pixels in from the left edge at half height, which relies on the
                // dialog's margin being wider than that and empty.
                const QColor dialogColour = pixel(dialog.get(), QPoint(4, dialog->height() / 2));
                // A point of the list that no row covers: its corners first.
                QWidget* viewport = area->viewport();
                std::optional<QPoint> bare;
                // The bottom corners come first because a short list leaves its empty space below
                // the rows. The points sit two pixels inside the edges: a viewport of 300 by 200
                // gives (2, 197), (297, 197), (2, 2) and (297, 2).
                for (const QPoint p : {QPoint(2, viewport->height() - 3), QPoint(viewport->width() - 3, viewport->height() - 3),
                                       QPoint(2, 2), QPoint(viewport->width() - 3, 2)}) {
                    // The viewport is the content's parent, so this mapping also takes in the
                    // scroll position: scrolled down by 50, the viewport's y of 2 is 52 in the
                    // content.
                    const QPoint inContent = area->widget()->mapFrom(viewport, p);
                    // The point must lie on the content widget and on none of its visible
                    // children. Any child counts as cover, even one that only groups others.
                    if (area->widget()->rect().contains(inContent) && !area->widget()->childAt(inContent)) {
                        bare = p;
                        break;
                    }
                }
                if (!bare) continue;  // rows cover the whole list
                // Sampled through the viewport but read from the dialog's grab, so it is the
                // colour finally seen there, whichever of the stacked widgets painted it.
                const QColor listColour = pixel(viewport, *bare);
                if (!near(listColour, dialogColour))
                    all << where + QStringLiteral(": the list on %1, the dialog %2").arg(listColour.name(), dialogColour.name());
            }
        }
    }
    EXPECT_TRUE(all.isEmpty()) << all.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace orvo
