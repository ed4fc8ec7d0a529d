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
#include <QTest>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace orvo {
namespace {

TEST(TableExportDialogsReadability, EveryDialogReadsInBothThemesAndLanguages)
{
    test::TempPreferences preferences;
    const test::AppLookGuard look;
    QList<ImportFileReport> files;
    ImportFileReport done;
    done.fileName = QStringLiteral("contacts.csv");
    done.kind = ImportKind::contacts;
    done.status = ImportFileReport::Status::imported;
    ImportFileReport refused;
    refused.fileName = QStringLiteral("broken.xlsx");
    refused.status = ImportFileReport::Status::refused;
    refused.reason = QStringLiteral("The file could not be read");
    files << done << refused;

    const struct {
        ThemeData (*theme)();
        const char* name;
    } looks[] = {{&AppTheme::oceanBlueTheme, "light"}, {&AppTheme::darkTheme, "dark"}};
    QStringList all;
    for (const auto& look : looks) {
        test::applyTheme(look.theme());
        for (const bool arabic : {false, true}) {
            QWidget owner;
            owner.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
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
                std::unique_ptr<QDialog> dialog(make());
                dialog->show();
                EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get())) << name;
                QCoreApplication::processEvents();
                const QString shot = QStringLiteral("table_export_read_%1_%2_%3")
                                         .arg(QLatin1String(name), QLatin1String(look.name), arabic ? "ar" : "en");
                test::grabToPng(dialog.get(), shot);
                for (const QString& finding : test::unreadableTexts(dialog.get()))
                    if (!finding.endsWith(QLatin1String("turns under the wheel"))) all << shot + QStringLiteral(": ") + finding;
                for (const QString& finding : test::clippedFields(dialog.get())) all << shot + QStringLiteral(": ") + finding;
            }
        }
    }
    EXPECT_TRUE(all.isEmpty()) << all.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace orvo
