// The column choice made from a file's headers, and what still blocks an import.
#include "app/features/table_export/services/column_mapping.h"

#include <gtest/gtest.h>

namespace orvo {
namespace {

using Mapping = ColumnMapping::Mapping;

// One header list and the full mapping expected from it: field key to header text, exactly as the
// file spells it.
struct PreselectCase {
    const char* name;
    ImportKind kind;
    QStringList headers;
    Mapping expected;
};

TEST(ColumnMappingTest, PreselectsFromTheHeaders)
{
    // An exact match ignores case and outer spaces: " BARCODE " finds barcode but is stored with
    // its spaces, since the column is later looked up by that text. Inner spaces count, so "Phone
    // Number" does not equal phonenumber. A match on a word inside the header is weaker: it fills
    // an empty field, as "Item Name" does, and then "Short Name" cannot take it over, while an
    // exact "name" replaces "Product Name". Headers without a field, such as updatedAt, are left
    // out.
    const PreselectCase cases[] = {
        {"phone number has no key", ImportKind::contacts, {"Name", "Phone Number"}, {{"name", "Name"}}},
        {"exported contacts", ImportKind::contacts,
         {"id", "name", "username", "phoneNumber", "address", "type", "businessType", "email", "company", "position",
          "avatar_base64"},
         {{"name", "name"}, {"username", "username"}, {"phonenumber", "phoneNumber"}, {"address", "address"},
          {"type", "type"}, {"businesstype", "businessType"}, {"email", "email"}, {"company", "company"},
          {"position", "position"}, {"avatar_base64", "avatar_base64"}, {"id", "id"}}},
        {"exported products", ImportKind::products,
         {"id", "barcode", "qrCode", "name", "price", "cost", "stockqty", "image_base64", "category", "isActive",
          "customFields", "vendor_ids", "updatedAt", "deletedAt", "isPushed"},
         {{"barcode", "barcode"}, {"qrcode", "qrCode"}, {"name", "name"}, {"price", "price"}, {"cost", "cost"},
          {"stockqty", "stockqty"}, {"image_base64", "image_base64"}, {"category", "category"},
          {"isactive", "isActive"}, {"id", "id"}}},
        {"exact match replaces a word match", ImportKind::products, {"Product Name", "name"}, {{"name", "name"}}},
        {"price is tried before cost", ImportKind::products, {"Cost Price"}, {{"price", "Cost Price"}}},
        {"words only fill empty fields", ImportKind::products, {"Item Name", "Short Name", " BARCODE "},
         {{"name", "Item Name"}, {"barcode", " BARCODE "}}},
        {"no price field for contacts", ImportKind::contacts, {"Price"}, {}},
        {"repeated header", ImportKind::products, {"Unit Price", "Unit Price"}, {{"price", "Unit Price"}}},
        {"no headers", ImportKind::products, {}, {}},
    };
    // Whole mappings are compared, so a field filled by mistake fails just as a missing one does.
    for (const PreselectCase& c : cases)
        EXPECT_EQ(ColumnMapping::preselect(c.headers, ColumnMapping::fields(c.kind)), c.expected) << c.name;
}

TEST(ColumnMappingTest, NamesTheRequiredFieldsStillWithoutAColumn)
{
    const auto& products = ColumnMapping::fields(ImportKind::products);
    EXPECT_EQ(ColumnMapping::missingMessage({}, products),
              "Please map all required fields: Product Name *, Barcode *");
    EXPECT_EQ(ColumnMapping::missingMessage({{"name", "Name"}}, products),
              "Please map all required fields: Barcode *");
    // An empty text means that nothing required is missing and the import may go on.
    EXPECT_EQ(ColumnMapping::missingMessage({{"name", "Name"}, {"barcode", "Code"}}, products), QString());
    // A mapped optional field does not make up for the required one.
    EXPECT_EQ(ColumnMapping::missingMessage({{"email", "Mail"}}, ColumnMapping::fields(ImportKind::contacts)),
              "Please map all required fields: Contact Name *");
    EXPECT_EQ(ColumnMapping::columnOf({"Price", "Name", "Price"}, "Price"), 0) << "equal headers read the first";
    // Unlike the preselection, this lookup is case-sensitive. That works because the mapping keeps
    // each header unchanged.
    EXPECT_EQ(ColumnMapping::columnOf({"Price"}, "price"), -1);
}

TEST(ColumnMappingTest, FileKindFromItsName)
{
    // The word may stand anywhere in the name and in any case. With both words present products
    // wins, and with neither there is no guess, so the kind stays open.
    const std::pair<const char*, std::optional<ImportKind>> cases[] = {
        {"Products_2024.xlsx", ImportKind::products},
        {"my_contacts.csv", ImportKind::contacts},
        {"products_and_contacts.csv", ImportKind::products},
        {"CONTACTS.CSV", ImportKind::contacts},
        {"clients.csv", std::nullopt},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(ColumnMapping::kindOfFile(name), kind) << name;
}

}  // namespace
}  // namespace orvo
