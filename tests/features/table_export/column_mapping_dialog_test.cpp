// The column choice on screen: what it starts from, what the lists offer,
// and "Import" held back until every required field has a column.
#include "app/features/table_export/widgets/column_mapping_dialog.h"
#include "tests/support/screenshot.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Finds a field's list by its object name, "field_" plus the lower-case field key. findChild gives
// null for an unknown name and the callers use the result directly, so a renamed widget crashes
// the test instead of failing it.
QComboBox* box(const ColumnMappingDialog& dialog, const char* key)
{
    return dialog.findChild<QComboBox*>(QStringLiteral("field_") + QLatin1String(key));
}

TEST(ColumnMappingDialogTest, ImportWaitsForEveryRequiredField)
{
    // "Product Name" comes first, yet the exact header "name" wins the name field. "Qty" fits no
    // required field, which leaves barcode open.
    ColumnMappingDialog dialog(nullptr, ImportKind::products, {"Product Name", "name", "Cost Price", "Qty"});
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Map CSV Columns to Product Fields");
    EXPECT_EQ(box(dialog, "name")->currentText(), "name");
    EXPECT_EQ(box(dialog, "price")->currentText(), "Cost Price");
    EXPECT_EQ(box(dialog, "barcode")->currentIndex(), -1);
    EXPECT_EQ(box(dialog, "barcode")->placeholderText(), "Select CSV column...");
    // Four headers plus the skip entry at 0, so the header of column i sits at entry i + 1.
    ASSERT_EQ(box(dialog, "barcode")->count(), 5);
    EXPECT_EQ(box(dialog, "barcode")->itemText(0), "Skip this field");

    auto* import = dialog.findChild<QPushButton*>("mappingImport");
    auto* error = dialog.findChild<QLabel*>("mappingError");
    import->click();
    EXPECT_TRUE(dialog.isVisible());
    // isVisible() is true only when the parents are shown as well, which is why show() has to come
    // first.
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), "Please map all required fields: Barcode *");
    test::grabToPng(&dialog, "column_mapping_missing_en");
    // Both required fields carry the lock; the others none.
    EXPECT_EQ(dialog.findChildren<QLabel*>("requiredLock").size(), 2);

    // Qt emits activated when a user picks an entry, not when code sets the index. Emitting it by
    // hand moves nothing in the list, so the index change checked next is the dialog's own doing.
    emit box(dialog, "name")->activated(0);  // "Skip this field" on a required field
    EXPECT_EQ(box(dialog, "name")->currentIndex(), -1);
    // The message is renewed without another click, and it names the fields in their fixed order,
    // not in the order they were emptied.
    EXPECT_EQ(error->text(), "Please map all required fields: Product Name *, Barcode *");

    // Entry 1 is "Product Name" and entry 4 is "Qty". Filling the last gap hides the error before
    // Import is clicked again.
    emit box(dialog, "name")->activated(1);
    emit box(dialog, "barcode")->activated(4);
    EXPECT_FALSE(error->isVisible());
    import->click();
    ASSERT_TRUE(dialog.choice().has_value());
    // Keys are field keys and values are header texts. The price was never touched here; it comes
    // from the preselection.
    EXPECT_EQ(*dialog.choice(), ColumnMapping::Mapping({{"name", "Product Name"}, {"barcode", "Qty"},
                                                        {"price", "Cost Price"}}));
}

TEST(ColumnMappingDialogTest, EqualHeadersShowTheFirstAndCancelGivesNothing)
{
    ColumnMappingDialog dialog(nullptr, ImportKind::contacts, {"Name", "Phone Number", "Name"});
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Map CSV Columns to Contact Fields");
    // The mapping is already filled before any answer, while choice() depends on how the dialog
    // was closed.
    EXPECT_EQ(dialog.mapping(), ColumnMapping::Mapping({{"name", "Name"}}));
    EXPECT_EQ(box(dialog, "name")->currentIndex(), 1);
    EXPECT_EQ(box(dialog, "phonenumber")->currentIndex(), -1);
    // Entry 3 is column 2. The mapping holds the header's text and not its position, so the list
    // goes back to entry 1, the first column with that text.
    emit box(dialog, "name")->activated(3);  // the second "Name" still reads the first column
    EXPECT_EQ(box(dialog, "name")->currentIndex(), 1);
    test::grabToPng(&dialog, "column_mapping_contacts_en");
    dialog.findChild<QPushButton*>("mappingCancel")->click();
    // Cancel must give no choice even though the mapping still holds the preselected name.
    EXPECT_FALSE(dialog.choice().has_value());
}

// In Arabic every text of the dialog is Arabic and it lays out right to left;
// the headers stay as the file has them and the message names the Arabic labels.
TEST(ColumnMappingDialogTest, ArabicTextsAndMessage)
{
    struct Case {
        ImportKind kind;
        QStringList headers;
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        {ImportKind::products, {"Qty"}, "ربط أعمدة CSV بحقول المنتجات",
         "يرجى ربط كل الحقول المطلوبة: اسم المنتج *، الباركود *"},
        {ImportKind::contacts, {"Phone Number"}, "ربط أعمدة CSV بحقول جهات الاتصال",
         "يرجى ربط كل الحقول المطلوبة: اسم جهة الاتصال *"},
    };
    for (const Case& c : cases) {
        // The last argument switches the dialog to Arabic; the tests above leave it out and get
        // English.
        ColumnMappingDialog dialog(nullptr, c.kind, c.headers, true);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(dialog.layoutDirection(), Qt::RightToLeft);
        QComboBox* name = box(dialog, "name");
        EXPECT_EQ(name->placeholderText(), QString::fromUtf8("اختر عمود CSV..."));
        EXPECT_EQ(name->itemText(0), QString::fromUtf8("تخطَّ هذا الحقل"));
        EXPECT_EQ(name->itemText(1), c.headers.first());
        EXPECT_EQ(dialog.findChild<QPushButton*>("mappingImport")->text(), QString::fromUtf8("استيراد"));
        EXPECT_EQ(dialog.findChild<QPushButton*>("mappingCancel")->text(), QString::fromUtf8("إلغاء"));
        // The single header of each case fits no required field, so the click is refused and the
        // message lists them all.
        dialog.findChild<QPushButton*>("mappingImport")->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.findChild<QLabel*>("mappingError")->text(), QString::fromUtf8(c.message));
        test::grabToPng(&dialog, c.kind == ImportKind::products ? QStringLiteral("column_mapping_missing_ar")
                                                                : QStringLiteral("column_mapping_contacts_ar"));
    }
}

}  // namespace
}  // namespace orvo
