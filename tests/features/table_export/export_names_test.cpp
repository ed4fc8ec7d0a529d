/*
 * Runs lists of warehouse names through ExportNames, one object per test, and checks the sheet
 * names and CSV file names it gives back. An object remembers the names it has given out, so a
 * result depends on the ones taken before it and the order of each input list matters. Inside the
 * loops stand the rules for any name; the exact expectations follow by index.
 */
#include "app/features/table_export/spreadsheet/export_names.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Reserved names block a match in any case: "PRODUCTS" at the end of the CSV test cannot become
// PRODUCTS.csv.
const QStringList kReservedFiles{"products.csv", "contacts.csv", "Total_Products.csv"};

TEST(ExportNamesTest, WarehouseNamesBecomeDistinctValidSheets)
{
    const QString forty = QString(40, QLatin1Char('W'));
    const QString arabic = QString::fromUtf8("المستودع الرئيسي");
    const QStringList warehouses{"Sheet1", "Total Products", "Main Store: East", forty, forty + "x", "A/B", "A:B",
                                 "products", "../../x", "", QString(300, QLatin1Char('n')), arabic, "sheet1",
                                 "'quoted'"};
    ExportNames names(ExportNames::Kind::sheet, {"Total Products"});
    QSet<QString> seen;
    QStringList got;
    for (const QString& w : warehouses) {
        const QString sheet = names.take(w);
        got << sheet;
        EXPECT_FALSE(sheet.isEmpty());
        EXPECT_LE(sheet.size(), 31) << sheet.toStdString();
        for (QChar c : QStringLiteral("[]:*?/\\")) EXPECT_FALSE(sheet.contains(c)) << sheet.toStdString();
        EXPECT_FALSE(sheet.startsWith('\'') || sheet.endsWith('\'')) << sheet.toStdString();
        EXPECT_FALSE(seen.contains(sheet.toCaseFolded())) << sheet.toStdString();
        seen.insert(sheet.toCaseFolded());
    }
    EXPECT_EQ(got[0], "Sheet1");
    // The reserved name counts as taken, so even the first request for it gets a number.
    EXPECT_EQ(got[1], "Total Products (2)");
    EXPECT_EQ(got[2], "Main Store_ East");
    EXPECT_EQ(got[3], QString(31, QLatin1Char('W')));
    // The suffix counts towards the 31 characters: 27 letters and the 4 of " (2)".
    EXPECT_EQ(got[4], QString(27, QLatin1Char('W')) + " (2)");
    EXPECT_EQ(got[5], "A_B");
    EXPECT_EQ(got[6], "A_B (2)");
    EXPECT_EQ(got[9], "Warehouse");
    EXPECT_EQ(got[11], arabic);
    EXPECT_EQ(got[12], "sheet1 (2)");
    EXPECT_EQ(got[13], "quoted");
}

TEST(ExportNamesTest, WarehouseNamesBecomeOneSafeCsvFileEach)
{
    // The literal is split after \x01 because the escape would otherwise take the b as another hex
    // digit. The 300 Arabic letters need two bytes each in UTF-8, which is why the length check
    // counts bytes.
    const QStringList warehouses{"Main Store: East", "products", "Total Products", "../../x", "..", "", "a\x01" "b",
                                 QString(300, QChar(0x0645)), "A/B", "A:B", "PRODUCTS"};
    ExportNames names(ExportNames::Kind::csvFile, kReservedFiles);
    QSet<QString> seen;
    QStringList got;
    for (const QString& w : warehouses) {
        const QString file = names.take(w);
        got << file;
        EXPECT_TRUE(file.endsWith(".csv"));
        EXPECT_LE(file.toUtf8().size(), 255) << file.toStdString();
        EXPECT_FALSE(file.contains('/') || file.contains('\\')) << file.toStdString();
        EXPECT_NE(file, "..");
        for (QChar c : file) EXPECT_NE(c.category(), QChar::Other_Control);
        EXPECT_FALSE(seen.contains(file.toCaseFolded())) << file.toStdString();
        seen.insert(file.toCaseFolded());
    }
    EXPECT_EQ(got[0], "Main_Store__East.csv");
    EXPECT_EQ(got[1], "products_2.csv");
    EXPECT_EQ(got[2], "Total_Products_2.csv");
    EXPECT_EQ(got[3], ".._.._x.csv");
    EXPECT_EQ(got[4], "Warehouse.csv");
    EXPECT_EQ(got[5], "Warehouse_2.csv");
    EXPECT_EQ(got[6], "a_b.csv");
    // "a_b.csv" is taken already, whatever the case.
    EXPECT_EQ(got[8], "A_B_2.csv");
    // a_b.csv and A_B_2.csv are both taken by now, so the third name gets 3.
    EXPECT_EQ(got[9], "A_B_3.csv");
    EXPECT_EQ(got[10], "PRODUCTS_3.csv");
}

}  // namespace
}  // namespace orvo
