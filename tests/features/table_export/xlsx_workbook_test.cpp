/*
 * Writes workbooks into a temporary folder and checks both the cells that come back through
 * readXlsx() and the files left on disk. A workbook takes its sheets in order, and rows go to the
 * sheet added last. The file appears under its name once close() succeeds; a workbook that fails
 * or is dropped before that must leave nothing behind. Reading back therefore always follows
 * close().
 */
#include "app/features/table_export/spreadsheet/xlsx_workbook.h"
#include "tests/features/table_export/xlsx_read_back.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvo {
namespace {

TEST(XlsxWorkbookTest, SheetsInOrderWithStringCellsAndNoFormula)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("book.xlsx");
    const QString arabic = QString::fromUtf8("المستودع");
    XlsxWorkbook book(path);
    book.addSheet("Sheet1");
    book.addRow({"Product ID", "Price"});
    // Both cells invite conversion: the first looks like a formula and the second like a number
    // that would lose its ".0". They must be stored and read back as the same texts.
    book.addRow({"=SUM(A1)", "12.0"});
    book.addRow({"", "x\x01y"});
    book.addSheet(arabic);
    book.addRow({"+961 3 123456", "<&>"});
    // A sheet without rows is still written, and must keep its place and name in the workbook.
    book.addSheet("Total Products");
    book.close();

    const QList<test::ReadSheet> sheets = test::readXlsx(path);
    ASSERT_EQ(sheets.size(), 3);
    EXPECT_EQ(sheets[0].name, "Sheet1");
    EXPECT_EQ(sheets[1].name, arabic);
    EXPECT_EQ(sheets[2].name, "Total Products");
    for (const auto& sheet : sheets) EXPECT_TRUE(sheet.onlyStrings) << sheet.name.toStdString();
    ASSERT_EQ(sheets[0].rows.size(), 3);
    EXPECT_EQ(sheets[0].rows[0], QStringList({"Product ID", "Price"}));
    EXPECT_EQ(sheets[0].rows[1], QStringList({"=SUM(A1)", "12.0"}));
    EXPECT_EQ(sheets[0].rows[2].value(0), "");
    EXPECT_EQ(sheets[1].rows.value(0), QStringList({"+961 3 123456", "<&>"}));
    EXPECT_TRUE(sheets[2].rows.isEmpty());
    // Neither the temporary file beside the target nor anything else may remain after a successful
    // close.
    EXPECT_FALSE(QFile::exists(path + ".part"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"book.xlsx"}));
}

TEST(XlsxWorkbookTest, TextLongerThanACellHoldsIsLeftEmptyAndCounted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.xlsx");
    XlsxWorkbook book(path);
    book.addSheet("Products");
    // The two texts sit on either side of the limit: the longest that fits must come back whole,
    // and one character more must give an empty cell, not a shortened text.
    const QString fits(XlsxWorkbook::kMaxCellChars, QLatin1Char('A'));
    const QString tooLong(XlsxWorkbook::kMaxCellChars + 1, QLatin1Char('B'));
    book.addRow({"1", fits, tooLong});
    book.addRow({"2", tooLong});
    book.close();
    // Two cells were too long, one in each row, so the count runs over the whole workbook.
    EXPECT_EQ(book.oversizedCells(), 2);
    const QList<test::ReadSheet> sheets = test::readXlsx(path);
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0].rows[0].value(1), fits);
    EXPECT_EQ(sheets[0].rows[0].value(2), "");
    EXPECT_EQ(sheets[0].rows[1].value(1), "");
}

TEST(XlsxWorkbookTest, UnwritableFolderFailsAndLeavesNothing)
{
    QTemporaryDir dir;
    // The folder "missing" is never created, so the file cannot be made there.
    const QString path = dir.filePath("missing/book.xlsx");
    EXPECT_THROW(
        {
            XlsxWorkbook book(path);
            book.addSheet("Products");
            book.addRow({"1"});
            book.close();
        },
        std::runtime_error);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(XlsxWorkbookTest, AbandonedWorkbookLeavesNoFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("book.xlsx");
    {
        // The inner scope ends without close(), so it is the destructor that has to clear away
        // what was written.
        XlsxWorkbook book(path);
        book.addSheet("Products");
        book.addRow({"1"});
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

}  // namespace
}  // namespace orvo
