#include "app/features/table_export/widgets/format_selection_dialog.h"
#include "app/features/table_export/widgets/table_export_transfer.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace orvo {
namespace {

QPushButton* button(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
            if (auto* b = dialog->findChild<QPushButton*>(QString::fromLatin1(name))) return b;
    }
    return nullptr;
}

struct ChoiceCase {
    const char* clickFirst;  // a card, or none
    const char* action;
    std::optional<FileFormat> expected;
};

TEST(FormatSelectionDialogTest, ReturnsTheChosenFormatOrNothing)
{
    const ChoiceCase cases[] = {
        {nullptr, "formatConfirm", FileFormat::excel},
        {"csvCard", "formatConfirm", FileFormat::csv},
        {"csvCard", "formatCancel", std::nullopt},
        {nullptr, "formatCancel", std::nullopt},
    };
    QWidget page;
    page.resize(600, 400);
    page.show();
    for (const ChoiceCase& c : cases) {
        bool answered = false;
        std::optional<FileFormat> got;
        showFormatSelectionDialog(&page, "Export Data", "Choose the format for exporting your database tables:",
                                  [&](std::optional<FileFormat> format) {
                                      answered = true;
                                      got = format;
                                  });
        EXPECT_TRUE(QTest::qWaitFor([] { return button("formatConfirm") != nullptr; }));
        if (c.clickFirst) button(c.clickFirst)->click();
        button(c.action)->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; })) << c.action;
        EXPECT_EQ(got, c.expected) << c.action;
    }
}

TEST(FormatSelectionDialogTest, GrabsInBothLanguages)
{
    FormatSelectionDialog english(nullptr, "Export Data", "Choose the format for exporting your database tables:");
    english.show();
    test::grabToPng(&english, "format_dialog_en");
    EXPECT_TRUE(english.findChild<QPushButton*>("excelCard")->isChecked());
    english.select(FileFormat::csv);
    EXPECT_FALSE(english.findChild<QPushButton*>("excelCard")->isChecked());
    EXPECT_TRUE(english.findChild<QPushButton*>("csvCard")->isChecked());
    test::grabToPng(&english, "format_dialog_en_csv");

    QWidget rtl;
    rtl.setLayoutDirection(Qt::RightToLeft);
    FormatSelectionDialog arabic(&rtl, QString::fromUtf8("تصدير البيانات"),
                                 QString::fromUtf8("اختر تنسيق تصدير جداول قاعدة البيانات:"));
    arabic.show();
    EXPECT_EQ(arabic.layoutDirection(), Qt::RightToLeft);
    test::grabToPng(&arabic, "format_dialog_ar");
}

TEST(TableExportTransferTest, ExportWithoutASignedInUserFailsClearly)
{
    TableExportTransfer transfer;
    std::optional<TransferOutcome<ExportedTables>> outcome;
    transfer.exportAllTables(TransferFormat::csv, [&](TransferOutcome<ExportedTables> o) { outcome = o; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }));
    ASSERT_TRUE(outcome->error.has_value());
    EXPECT_TRUE(outcome->error->contains("No user is signed in"));
    EXPECT_TRUE(outcome->value.paths.isEmpty());
}

}  // namespace
}  // namespace orvo
