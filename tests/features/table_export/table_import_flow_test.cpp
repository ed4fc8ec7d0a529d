// The import the sync page runs, offscreen: picked files one after another
// through the column and currency choices and the worker, files passed over
// or refused with their reasons, the report, and a cancel that keeps nothing.
#include "app/data/app_database.h"
#include "app/features/table_export/widgets/import_report_dialog.h"
#include "app/features/table_export/spreadsheet/xls_child_reader.h"
#include "app/features/table_export/widgets/table_import_flow.h"
#include "base/sqlite/connection.h"
#include "tests/support/screenshot.h"
#include "tests/support/program_imports.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Runs the import from picked files to the closing report by finding each dialog by its object
// name among the visible top-level windows and clicking its buttons. The fixture gives each test a
// temporary folder and database, feeds the flow a fixed file list, and keeps both the finished run
// and the results announced on the way. Tests must answer the dialogs in the order the flow opens
// them, then wait for the run before checking statuses, counts, table contents and report text.
// The last two tests build the report dialog directly from hand-made results.
QWidget* shownImportDialog(const char* objectName)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(objectName)) return w;
    return nullptr;
}

// Polls while events are processed, so the flow can go on and open the dialog meanwhile. On a
// timeout it records a failure and returns null, so callers assert on the result before using it.
// It matches by object name alone: a dialog of the same name that is still open satisfies it at
// once.
template <typename T>
T* waitForChild(const char* dialog, const char* name)
{
    T* found = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QWidget* d = shownImportDialog(dialog);
        found = d ? d->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        return found != nullptr;
    })) << dialog;
    return found;
}

// The .xls reader's process, as built beside these tests.
[[maybe_unused]] const bool kXlsHelperSet = (XlsChildReader::setHelperPath(QStringLiteral(ORVO_XLS_READER)), true);

// The members' order matters: they are destroyed from last to first, so the database is closed
// before dir_ removes the folder that holds it.
class TableImportFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        databasePath_ = dir_.filePath("business.db");
        db_ = AppDatabase::open(databasePath_);
        db_->connection().exec("SELECT count(*) FROM products");  // created before the worker opens it
        // page_ is the context object, so the connection ends when it is destroyed and the lambda
        // cannot run on a fixture that is gone. The broadcaster is the same one start() hands to
        // the flow.
        results_ = QObject::connect(&test::programImports(), &ImportBroadcaster::importCompleted, &page_,
                                    [this](const ImportResult& r) { announced_.append(r); });
    }
    // Top-level windows are shared by all tests in the process, so a report left open would be
    // found by the next test, for instance the one that expects none.
    void TearDown() override
    {
        if (QWidget* report = shownImportDialog("importReportDialog")) report->close();
    }

    // Writes the bytes as given, without text mode, so "\r\n" and "\n" reach the reader unchanged.
    // The file is closed on return, before the caller uses the path.
    QString write(const char* name, const QByteArray& bytes)
    {
        QFile file(dir_.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // Starts the flow without waiting for it. The picker is replaced by one that returns the given
    // list, and run_ stays empty until the flow hands over its result, which is what the tests
    // wait for.
    void start(const QStringList& files, bool arabic = false, FileFormat format = FileFormat::csv)
    {
        TableImportFlow::Options options;
        options.pickFiles = [files](QWidget*, FileFormat) { return files; };
        options.databasePath = databasePath_;
        options.lbpPerUsd = 89500;
        options.arabic = arabic;
        TableImportFlow::importFromFiles(&page_, format, test::programImports(), options,
                                         [this](ImportRun r) { run_ = r; });
    }
    // Gives an empty string for no row, for NULL and for empty text alike, so a comparison with ""
    // cannot tell these apart.
    QString value(const char* sql)
    {
        const auto v = db_->connection().queryValue(sql);
        return v && !v->isNull() ? v->text() : QString();
    }
    qint64 count(const char* table)
    {
        // A count query always returns one row, so the value is used without a check; the table
        // has to exist.
        return db_->connection().queryValue(std::string("SELECT count(*) FROM ") + table)->integer();
    }

    QTemporaryDir dir_;
    QString databasePath_;
    std::unique_ptr<AppDatabase> db_;
    QWidget page_;
    QList<ImportResult> announced_;
    QMetaObject::Connection results_;
    // Empty until the flow's callback has run, so has_value() is the sign that the import is over.
    std::optional<ImportRun> run_;
};

TEST_F(TableImportFlowTest, EachFileIsImportedPassedOverOrRefusedAndReported)
{
    using S = ImportFileReport::Status;
    // Four of the six files open a column dialog: both good products files, the broken one and the
    // contacts. clients.csv and the empty file are passed over without one. Only the first file
    // has a price column, and only there is a currency answered.
    start({write("products.csv", "Product Name,barcode,price\nTea,12345,\"150,000\"\nCoffee,777,89500\nTea,12345,1\n"),
           write("clients.csv", "name\nA\n"), write("empty_contacts.csv", ""),
           write("products_broken.csv", "name,barcode\nA,1\n\"B,2\n"),
           write("my_contacts.csv", "Name,Phone Number\r\nAli,03123456\r\nSara,+9613123456\r\n"),
           write("more_products.csv", "name,barcode\nJuice,999\nCoffee,777\n")});

    ASSERT_NE(waitForChild<QPushButton>("columnMappingDialog", "mappingImport"), nullptr);
    EXPECT_EQ(shownImportDialog("columnMappingDialog")->windowTitle(), "Map CSV Columns to Product Fields");
    shownImportDialog("columnMappingDialog")->findChild<QPushButton*>("mappingImport")->click();
    auto* currency = waitForChild<QComboBox>("currencySelectionDialog", "currencyCombo");
    ASSERT_NE(currency, nullptr);
    // Looked up by the entry's data, not by its visible label, so the wording of the list can
    // change.
    currency->setCurrentIndex(currency->findData("LBP"));
    shownImportDialog("currencySelectionDialog")->findChild<QPushButton*>("currencyContinue")->click();

    // The broken products file is mapped, then refused whole by the worker.
    ASSERT_NE(waitForChild<QPushButton>("columnMappingDialog", "mappingImport"), nullptr);
    shownImportDialog("columnMappingDialog")->findChild<QPushButton*>("mappingImport")->click();
    // Waits for the title and not just the object name, since the products dialog answered a
    // moment ago has the same name and could still be found.
    ASSERT_TRUE(QTest::qWaitFor([] {
        QWidget* d = shownImportDialog("columnMappingDialog");
        return d && d->windowTitle() == "Map CSV Columns to Contact Fields";
    }));
    // Phone Number is chosen by hand.
    auto* phone = shownImportDialog("columnMappingDialog")->findChild<QComboBox*>("field_phonenumber");
    // setCurrentIndex would not do here: Qt emits activated only for a choice by the user, so the
    // signal is sent by hand. Index 2 is Phone Number, the second of the file's two columns, as
    // one entry stands before them.
    emit phone->activated(2);
    shownImportDialog("columnMappingDialog")->findChild<QPushButton*>("mappingImport")->click();
    ASSERT_NE(waitForChild<QPushButton>("columnMappingDialog", "mappingImport"), nullptr);
    shownImportDialog("columnMappingDialog")->findChild<QPushButton*>("mappingImport")->click();

    // A longer limit than for the dialogs, since the worker has to read and write the remaining
    // files first.
    ASSERT_TRUE(QTest::qWaitFor([this] { return run_.has_value(); }, 30000));
    ASSERT_EQ(run_->files.size(), 6);
    // In the order picked: passed-over and refused files keep their place in the list, so an index
    // here is the index in start().
    const QList<S> statuses{S::imported, S::passedOver, S::passedOver, S::refused, S::imported, S::imported};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(run_->files[i].status, statuses[i]) << run_->files[i].fileName.toStdString();
    EXPECT_EQ(run_->files[0].report.imported, 2);
    EXPECT_EQ(run_->files[0].report.unchanged, 0);
    ASSERT_EQ(run_->files[0].report.refused.size(), 1) << "Tea twice in one file";
    // Rows are counted from the first one after the header: Tea is 1, Coffee 2 and the second Tea
    // 3, on the file's fourth line.
    EXPECT_EQ(run_->files[0].report.refused[0].row, 3);
    EXPECT_EQ(run_->files[5].report.unchanged, 1) << "Coffee is there as the second file holds it";
    EXPECT_TRUE(run_->files[1].reason.contains("neither")) << run_->files[1].reason.toStdString();
    EXPECT_EQ(run_->files[2].reason, "the file has no rows");
    EXPECT_TRUE(run_->files[3].reason.contains("never closed")) << run_->files[3].reason.toStdString();
    // A second products file adds to the first's counts.
    EXPECT_EQ(run_->counts["products"], (QVariantMap{{"imported", 3}, {"updated", 0}, {"skipped", 1}}));
    EXPECT_EQ(run_->counts["contacts"], (QVariantMap{{"imported", 2}, {"updated", 0}, {"skipped", 0}}));
    // One announcement for each imported file, in the order picked, and none for those passed over
    // or refused. The two products files stay separate here, though their counts are added up in
    // the run.
    EXPECT_EQ(announced_, (QList<ImportResult>{{"products", 2, 0, FileFormat::csv},
                                               {"contacts", 2, 0, FileFormat::csv},
                                               {"products", 1, 1, FileFormat::csv}}));

    EXPECT_EQ(count("products"), 3);
    // The barcode 12345 is stored padded with zeros to twelve digits. The price was given in
    // pounds and is stored in dollars: 150000 / 89500 is about 1.676.
    EXPECT_DOUBLE_EQ(db_->connection().queryValue("SELECT price FROM products WHERE barcode = '000000012345'")->real(),
                     150000.0 / 89500);
    // The inner query sorts by name, so Ali's number comes before Sara's. The leading zero and the
    // plus sign show that numbers are kept as text.
    EXPECT_EQ(value("SELECT group_concat(phone_number, ' ') FROM (SELECT phone_number FROM contacts ORDER BY name)")
                  .toStdString(),
              "03123456 +9613123456");
    // The broken file's first row, A with barcode 1, is well formed on its own. It must be absent
    // too, because a refused file writes nothing.
    EXPECT_EQ(value("SELECT name FROM products WHERE barcode = '000000000001'").toStdString(), "");

    QWidget* report = shownImportDialog("importReportDialog");
    ASSERT_NE(report, nullptr);
    // One summary for each file, including those passed over, so index 3 below is the broken
    // products file.
    const QList<QLabel*> summaries = report->findChildren<QLabel*>("reportSummary");
    ASSERT_EQ(summaries.size(), 6);
    EXPECT_EQ(summaries[0]->text(), "Products: 2 imported, 0 updated, 0 unchanged, 1 rows refused");
    EXPECT_TRUE(summaries[3]->text().startsWith("Refused, nothing written: ")) << summaries[3]->text().toStdString();
    test::grabToPng(report, "import_report_en");
}

// Older binary workbooks picked as workbooks: read like any other file, and
// one in a format older than Excel 97 refused before any dialog.
TEST_F(TableImportFlowTest, XlsWorkbooksAreImportedOrRefusedByName)
{
    const auto sample = [](const char* name) { return QStringLiteral(ORVO_TABLE_SAMPLES "/") + QLatin1String(name); };
    const QString older = dir_.filePath("old_products.xls");
    ASSERT_TRUE(QFile::copy(sample("products_biff5.xls"), older));
    // The older workbook stands between two readable ones, so the run must go on after refusing
    // it.
    start({sample("products.xls"), older, sample("contacts.xls")}, false, FileFormat::excel);

    ASSERT_NE(waitForChild<QPushButton>("columnMappingDialog", "mappingImport"), nullptr);
    shownImportDialog("columnMappingDialog")->findChild<QPushButton*>("mappingImport")->click();
    ASSERT_NE(waitForChild<QPushButton>("currencySelectionDialog", "currencyContinue"), nullptr);
    shownImportDialog("currencySelectionDialog")->findChild<QPushButton*>("currencyContinue")->click();
    // The contacts dialog follows the products one directly, as the older workbook opens none. The
    // title says CSV for workbooks as well.
    ASSERT_TRUE(QTest::qWaitFor([] {
        QWidget* d = shownImportDialog("columnMappingDialog");
        return d && d->windowTitle() == "Map CSV Columns to Contact Fields";
    }));
    shownImportDialog("columnMappingDialog")->findChild<QPushButton*>("mappingImport")->click();

    ASSERT_TRUE(QTest::qWaitFor([this] { return run_.has_value(); }, 30000));
    ASSERT_EQ(run_->files.size(), 3);
    EXPECT_EQ(run_->files[0].status, ImportFileReport::Status::imported);
    EXPECT_EQ(run_->files[0].report.imported, 3);
    EXPECT_EQ(run_->files[1].status, ImportFileReport::Status::refused);
    EXPECT_TRUE(run_->files[1].reason.contains("older than Excel 97")) << run_->files[1].reason.toStdString();
    EXPECT_EQ(run_->files[2].status, ImportFileReport::Status::imported);
    EXPECT_EQ(announced_, (QList<ImportResult>{{"products", 3, 0, FileFormat::excel},
                                               {"contacts", 2, 0, FileFormat::excel}}));
    // Thirteen digits, stored as they are, and a name with an accented letter that must come
    // through the reader whole.
    EXPECT_EQ(value("SELECT name FROM products WHERE barcode = '0012345678905'"), "Café Latte");
    QWidget* report = shownImportDialog("importReportDialog");
    ASSERT_NE(report, nullptr);
    test::grabToPng(report, "import_report_xls_en");
}

// A comma is accepted where it groups thousands, as in the "150,000" of the first test, but "12,5"
// is refused rather than read as 12.5 or 125. Only that row is dropped: the other two are written,
// and the report names the refused one by its number, column and text.
TEST_F(TableImportFlowTest, ReportListsRefusedRowsWithTheirNumbers)
{
    start({write("products.csv", "name,barcode,price\nA,1,12\nB,2,\"12,5\"\nC,3,x\n")});
    ASSERT_NE(waitForChild<QPushButton>("columnMappingDialog", "mappingImport"), nullptr);
    shownImportDialog("columnMappingDialog")->findChild<QPushButton*>("mappingImport")->click();
    ASSERT_NE(waitForChild<QPushButton>("currencySelectionDialog", "currencyContinue"), nullptr);
    shownImportDialog("currencySelectionDialog")->findChild<QPushButton*>("currencyContinue")->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return run_.has_value(); }, 30000));
    auto* rows = waitForChild<QLabel>("importReportDialog", "reportRefusedRows");
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->text().toStdString(), "Row 2: Price \"12,5\" is not an amount");
    EXPECT_EQ(count("products"), 2);  // "x" holds no digits and reads 0
}

// Cancel while the worker waits for the business file: the file is rolled
// back, the next picked file is not read, and the report says so.
TEST_F(TableImportFlowTest, CancelKeepsNothingAndStopsTheRun)
{
    // Fifty products, P1 to P50, with barcodes 1 to 50. With no price column the run goes from the
    // column choice straight to the progress dialog.
    QByteArray rows = "name,barcode\n";
    for (int i = 1; i <= 50; ++i) rows += "P" + QByteArray::number(i) + "," + QByteArray::number(i) + "\n";
    // Another writer holds the file, so the import cannot finish before Cancel.
    std::unique_ptr<AppDatabase> other = AppDatabase::open(databasePath_);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, and a database has only one writer at a
    // time, so the worker is held up until the ROLLBACK below.
    other->connection().exec("BEGIN IMMEDIATE");
    start({write("products.csv", rows), write("contacts.csv", "name\nA\n")}, true);
    ASSERT_NE(waitForChild<QPushButton>("columnMappingDialog", "mappingImport"), nullptr);
    // The flow's language reaches the column choice too.
    EXPECT_EQ(shownImportDialog("columnMappingDialog")->layoutDirection(), Qt::RightToLeft);
    shownImportDialog("columnMappingDialog")->findChild<QPushButton*>("mappingImport")->click();
    auto* cancel = waitForChild<QPushButton>("importProgressDialog", "importCancel");
    ASSERT_NE(cancel, nullptr);
    test::grabToPng(shownImportDialog("importProgressDialog"), "import_progress_ar");
    cancel->click();
    // The click only asks for the cancel. The worker is still held up, so the progress dialog
    // stays open with its button disabled until the run really ends.
    EXPECT_FALSE(cancel->isEnabled());
    test::grabToPng(shownImportDialog("importProgressDialog"), "import_progress_cancelling_ar");
    // Frees the worker, and must come after the click: released earlier, the import could finish
    // before it was cancelled.
    other->connection().exec("ROLLBACK");

    ASSERT_TRUE(QTest::qWaitFor([this] { return run_.has_value(); }, 30000));
    ASSERT_EQ(run_->files.size(), 2);
    EXPECT_EQ(run_->files[0].status, ImportFileReport::Status::cancelled);
    // The second file was never started, yet it is listed as cancelled and not left out.
    EXPECT_EQ(run_->files[1].status, ImportFileReport::Status::cancelled);
    EXPECT_TRUE(run_->counts.isEmpty());
    EXPECT_TRUE(announced_.isEmpty());
    EXPECT_EQ(count("products"), 0);
    EXPECT_EQ(count("contacts"), 0);
    EXPECT_EQ(shownImportDialog("importProgressDialog"), nullptr);
    QWidget* report = shownImportDialog("importReportDialog");
    ASSERT_NE(report, nullptr);
    // The Arabic text says that the import was cancelled and nothing was written.
    EXPECT_EQ(report->findChildren<QLabel*>("reportSummary")[0]->text(), "أُلغي، لم يُكتب شيء");
    test::grabToPng(report, "import_report_cancelled_ar");
}

// An empty choice still calls the flow's callback, with no files, no counts and no error. A caller
// waiting for the result is therefore always answered, and no report opens.
TEST_F(TableImportFlowTest, NothingPickedGivesNoCountsAndNoReport)
{
    start({});
    ASSERT_TRUE(QTest::qWaitFor([this] { return run_.has_value(); }));
    EXPECT_TRUE(run_->files.isEmpty());
    EXPECT_TRUE(run_->counts.isEmpty());
    EXPECT_FALSE(run_->error.has_value());
    EXPECT_EQ(shownImportDialog("importReportDialog"), nullptr);
}

// Fills in only the name, kind and status. The row counts keep their defaults, so each test sets
// just those it wants to see in the text.
ImportFileReport importedFile(const char* name, ImportKind kind)
{
    ImportFileReport file;
    file.fileName = QString::fromUtf8(name);
    file.kind = kind;
    file.status = ImportFileReport::Status::imported;
    return file;
}

// The report says of each merged row what it changed, in both languages.
TEST(ImportReportDialogTest, EachUpdatedRowSaysWhatItChanged)
{
    ImportFileReport file = importedFile("products.xlsx", ImportKind::products);
    file.report.updated = 2;
    file.report.unchanged = 1;
    using K = ImportedChange::Kind;
    // Each entry holds the row's number, its name and the changed fields, and each field its
    // label, kind, old value and new value. The kind decides the quoting: text such as "Ric" is
    // shown in quotes, numbers are not.
    file.report.changed = {{2, QStringLiteral("Tea"), {{QStringLiteral("Price"), K::number, QStringLiteral("2.5"), QStringLiteral("2.75")}}},
                           {4, QStringLiteral("Rice"),
                            {{QStringLiteral("Name"), K::text, QStringLiteral("Ric"), QStringLiteral("Rice")},
                             {QStringLiteral("Stock"), K::number, QStringLiteral("3"), QStringLiteral("9")}}}};
    for (const bool arabic : {false, true}) {
        ImportReportDialog dialog(nullptr, {file}, arabic);
        auto* summary = dialog.findChild<QLabel*>(QStringLiteral("reportSummary"));
        auto* changes = dialog.findChild<QLabel*>(QStringLiteral("reportChangedRows"));
        // Stops the test here, since both labels are used through their pointers below.
        ASSERT_TRUE(summary && changes);
        if (!arabic) {
            // With nothing refused, the summary ends at the unchanged count; the part about
            // refused rows, seen in the import test above, is left out.
            EXPECT_EQ(summary->text(), QStringLiteral("Products: 0 imported, 2 updated, 1 unchanged"));
            EXPECT_EQ(changes->text(), QStringLiteral("Row 2 (Tea): Price: 2.5 → 2.75\nRow 4 (Rice): Name: \"Ric\" → \"Rice\"; Stock: 3 → 9"));
        } else {
            // The arrow is turned round because the line reads from right to left, so it still
            // leads from the old value to the new. Row and field labels are translated, the values
            // from the file are not.
            EXPECT_EQ(changes->text(), QStringLiteral("الصف 2 (Tea): السعر: 2.5 ← 2.75\nالصف 4 (Rice): الاسم: \"Ric\" ← \"Rice\"; المخزون: 3 ← 9"));
        }
        dialog.show();
        test::grabToPng(&dialog, arabic ? QStringLiteral("import_report_changes_ar") : QStringLiteral("import_report_changes_en"));
    }
}

// A contacts file says which rows it found already here and which had no name.
TEST(ImportReportDialogTest, AContactsSummaryCountsRowsAlreadyHereAndRowsWithoutAName)
{
    ImportFileReport file = importedFile("contacts.csv", ImportKind::contacts);
    file.report.imported = 1;
    file.report.unchanged = 2;
    file.report.blankNames = 1;
    // Contacts have their own wording: unchanged rows are "already here", rows without a name get
    // a count of their own, and no updated count is shown.
    for (const auto& [arabic, text] : {std::pair{false, "Contacts: 1 imported, 2 already here, 1 without a name"},
                                       std::pair{true, "جهات الاتصال: 1 مستورد, 2 موجودة مسبقاً, 1 بلا اسم"}}) {
        ImportReportDialog dialog(nullptr, {file}, arabic);
        auto* summary = dialog.findChild<QLabel*>(QStringLiteral("reportSummary"));
        ASSERT_TRUE(summary);
        EXPECT_EQ(summary->text(), QString::fromUtf8(text));
    }
}

}  // namespace
}  // namespace orvo
