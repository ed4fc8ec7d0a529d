/*
 * Drives the format dialog through its buttons and the table export through its callbacks, waiting
 * on the event loop for each answer. The dialog tests cover the returned choice, the check mark's
 * place and the Arabic wording. The export tests cover the refusal without a user and a full run,
 * which works in a temporary home directory and puts the environment back afterwards.
 */
#include "app/data/app_database.h"
#include "app/features/table_export/services/import_result.h"
#include "app/features/table_export/widgets/format_selection_dialog.h"
#include "app/features/table_export/widgets/table_export_transfer.h"
#include "app/l10n/app_localizations.h"
#include "tests/support/screenshot.h"
#include "tests/support/program_imports.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Finds a button by object name in a visible top-level dialog, passing over hidden ones. Null
// means that no such dialog is up yet, which the choice test uses as its wait condition.
QPushButton* button(const char* name)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
            if (auto* b = dialog->findChild<QPushButton*>(QString::fromLatin1(name))) return b;
    }
    return nullptr;
}

struct ChoiceCase {
    // Null leaves the dialog's preselected card alone; the first case shows that this is Excel.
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
        // A cancelled dialog answers with nullopt, which is also what got starts as, so this flag
        // is what tells a cancel from no answer at all.
        bool answered = false;
        std::optional<FileFormat> got;
        showFormatSelectionDialog(&page, "Export Data", "Choose the format for exporting your database tables:",
                                  [&](std::optional<FileFormat> format) {
                                      answered = true;
                                      got = format;
                                  });
        // The wait runs the event loop until the dialog is visible; the clicks below need its
        // buttons.
        EXPECT_TRUE(QTest::qWaitFor([] { return button("formatConfirm") != nullptr; }));
        if (c.clickFirst) button(c.clickFirst)->click();
        button(c.action)->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; })) << c.action;
        EXPECT_EQ(got, c.expected) << c.action;
    }
}

// The chosen card's check mark stands at the card's end (the left on an
// Arabic dialog), apart from its words; it was typed after the second line.
// Cancel is a text button beside the filled choice.
TEST(FormatSelectionDialogTest, TheCheckMarkStandsAtTheChosenCardsEnd)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        QWidget page;
        page.setLayoutDirection(direction);
        FormatSelectionDialog dialog(&page, "Export Data", "Choose the format for exporting your database tables:");
        dialog.show();
        QCoreApplication::processEvents();
        for (const FileFormat format : {FileFormat::excel, FileFormat::csv}) {
            // Each round moves the choice, so both cards are seen chosen and not chosen, and the
            // mark must follow.
            dialog.select(format);
            for (const char* name : {"excelCard", "csvCard"}) {
                auto* card = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
                ASSERT_TRUE(card);
                EXPECT_FALSE(card->text().contains(QChar(0x2714))) << name;
                auto* check = card->findChild<QLabel*>(QStringLiteral("formatCheck"));
                ASSERT_TRUE(check) << name;
                EXPECT_EQ(check->isVisible(), card->isChecked()) << name;
                if (!card->isChecked()) continue;
                // Applies the card's layout now, so that the geometry read next has the check mark
                // in its final place.
                card->layout()->activate();
                const QRect at = check->geometry();
                // The mark must lie within 30 pixels of the card's end: near x = 0 from right to
                // left, near the card's width otherwise.
                if (direction == Qt::RightToLeft) EXPECT_LT(at.left(), 30) << name;
                else EXPECT_GT(at.right(), card->width() - 30) << name;
            }
        }
        EXPECT_EQ(dialog.findChild<QPushButton*>("formatCancel")->property("variant").toString(), QStringLiteral("text"));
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

    // Never shown: it is there to hand its right-to-left direction to the dialog built on it.
    QWidget rtl;
    rtl.setLayoutDirection(Qt::RightToLeft);
    // The locale is Arabic only while the dialog is constructed. The Arabic texts checked after
    // the switch back show that the dialog takes its words at construction and keeps them.
    AppLocalizations::setActiveLocale(QStringLiteral("ar"));
    FormatSelectionDialog arabic(&rtl, QString::fromUtf8("تصدير البيانات"),
                                 QString::fromUtf8("اختر تنسيق تصدير جداول قاعدة البيانات:"));
    AppLocalizations::setActiveLocale(QStringLiteral("en"));
    arabic.show();
    EXPECT_EQ(arabic.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(arabic.findChild<QPushButton*>("formatConfirm")->text(), QString::fromUtf8("اختيار التنسيق"));
    EXPECT_EQ(arabic.findChild<QPushButton*>("formatCancel")->text(), QString::fromUtf8("إلغاء"));
    EXPECT_TRUE(arabic.findChild<QPushButton*>("csvCard")->text().contains(QString::fromUtf8("تنسيق القيم المفصولة بفواصل")));
    // The dialog built earlier keeps its English words through the locale switch.
    EXPECT_EQ(english.findChild<QPushButton*>("formatConfirm")->text(), "Select Format");
    test::grabToPng(&arabic, "format_dialog_ar");
}

TEST(TableExportTransferTest, ExportWithoutASignedInUserFailsClearly)
{
    TableExportTransfer transfer(test::programImports());
    std::optional<TransferOutcome<ExportedTables>> outcome;
    // No progress callback is given; the failure must still arrive through the answer callback,
    // with an empty list of paths.
    transfer.exportAllTables(TransferFormat::csv, {}, [&](TransferOutcome<ExportedTables> o) { outcome = o; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }));
    ASSERT_TRUE(outcome->error.has_value());
    EXPECT_TRUE(outcome->error->contains("No user is signed in"));
    EXPECT_TRUE(outcome->value.paths.isEmpty());
}


// Progress arrives on the UI thread, one report per table in order, and all of
// it before the answer that names the ten files.
TEST(TableExportTransferTest, ReportsEachTableOnTheUiThreadThenTheFiles)
{
    QTemporaryDir home;
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing; the restore at the end relies on that difference.
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldLocal = qgetenv("LOCALAPPDATA");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // Set before the user's database is opened and the export starts, so that the paths they work
    // out from the environment fall inside the temporary directory.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    qputenv("LOCALAPPDATA", QFile::encodeName(home.filePath("local")));
    AppDatabase::reinitializeForUser(QStringLiteral("transfer"));

    TableExportTransfer transfer(test::programImports());
    QList<int> done;
    bool offThread = false;
    std::optional<TransferOutcome<ExportedTables>> outcome;
    // Starts at -1 so that an answer without any report, which would store 0, can be told from no
    // answer.
    qsizetype reportsBeforeAnswer = -1;
    transfer.exportAllTables(
        TransferFormat::excel,
        [&](int tables, int total) {
            // Or-ed together, so one report from another thread is enough to fail the check,
            // whatever thread the later ones come on.
            offThread |= QThread::currentThread() != qApp->thread();
            EXPECT_EQ(total, 10);
            done << tables;
        },
        [&](TransferOutcome<ExportedTables> o) {
            // Taken at the moment of the answer: a report arriving later would still lengthen done
            // but not this count.
            reportsBeforeAnswer = done.size();
            outcome = o;
        });
    // Thirty seconds in place of Qt's default of five, as this run writes all ten tables.
    EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 30000));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(outcome->error.has_value());
    EXPECT_EQ(outcome->value.paths.size(), 10);
    // Only the start of the directory is compared, since the name goes on after "export_".
    EXPECT_TRUE(outcome->value.directory.startsWith(home.filePath("Documents/zibbo_exports/export_")));
    EXPECT_EQ(done, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(reportsBeforeAnswer, 10);
    EXPECT_FALSE(offThread);

    // Closed before home goes out of scope and deletes the directory.
    AppDatabase::closeDatabase();
    qputenv("HOME", oldHome);
    for (const auto& [name, old] : {std::pair{"LOCALAPPDATA", oldLocal}, std::pair{"XDG_CONFIG_HOME", oldConfig}}) {
        // A variable that was not set before is removed again, not left behind as an empty one.
        if (old.isNull()) qunsetenv(name);
        else qputenv(name, old);
    }
}

}  // namespace
}  // namespace orvo
