// One device deletes a product or a contact while the other, offline, edits
// it. The later of the two wins (an edit after the deletion brings the row
// back), the edit stays on the row either way, both devices and the server
// read the same row, and the side that lost is on record on both devices. A
// product brought back by a later edit comes back whole: what its deletion
// took with it (its packages, the package products built on it, its price
// plans) comes back too, while a plan deleted on its own before stays deleted.
#include "app/data/data_service/product_data_service.h"
#include "app/services/sync/sync_conflict_store.h"
#include "tests/services/sync/school_test_support.h"

namespace orvo::test {
namespace {

struct DeletedRow {
    const char* table;
    const char* insert;  // one unsent row on A, its id bound
    const char* column;  // the field B edits
    const char* value;   // what B types
};

const DeletedRow kProduct{"products",
                          "INSERT INTO products (id, name, price, cost, updated_at, is_pushed) VALUES (?, 'Tea', 3, 1, "
                          "strftime('%s','now') - 600, 0)",
                          "name", "Green tea"};
const DeletedRow kContact{"contacts",
                          "INSERT INTO contacts (id, name, phone_number, updated_at, is_pushed) VALUES (?, 'Rima', '555', "
                          "strftime('%s','now') - 600, 0)",
                          "phone_number", "777"};

struct DeletionCase {
    const char* name;
    const DeletedRow* row;
    bool editLater;    // B's edit is later than A's deletion
    bool editorFirst;  // B syncs before A
};

void PrintTo(const DeletionCase& c, std::ostream* out)
{
    *out << c.name;
}

class TwoDeviceDeletionTest : public SchoolSyncTest, public ::testing::WithParamInterface<DeletionCase> {
protected:
    void SetUp() override
    {
        SchoolSyncTest::SetUp();
        remoteExec("TRUNCATE public.products CASCADE");
        remoteExec("DO $$ BEGIN IF to_regclass('public.sync_conflicts') IS NOT NULL THEN "
                   "TRUNCATE public.sync_conflicts; END IF; END $$");
    }
    static QString conflictsOn(const Device& d, const char* table, const QString& id)
    {
        QStringList out;
        d.run([&](AppDatabase& db) {
            for (const SyncConflict& c : SyncConflictStore(db.connection()).forRow(QString::fromLatin1(table), id))
                out << c.column;
        });
        return out.join(QLatin1Char(','));
    }
};

TEST_P(TwoDeviceDeletionTest, TheLaterWinsTheEditStaysAndTheLoserIsOnRecord)
{
    const DeletionCase& c = GetParam();
    const DeletedRow& r = *c.row;
    const std::string table = r.table;
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const QString id = newUuid();
    localExec(a, r.insert, {id});
    sync(a, r.table);
    sync(b, r.table);
    ASSERT_EQ(localText(b, "SELECT count(*) FROM " + table + " WHERE id = ?", {id}), QStringLiteral("1"));

    const qint64 now = nowSecs();
    const qint64 deletedAt = c.editLater ? now - 20 : now - 10;
    const qint64 editedAt = c.editLater ? now - 10 : now - 20;
    localExec(a, "UPDATE " + table + " SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
              {sql::SqlValue(deletedAt), sql::SqlValue(deletedAt), id});
    localExec(b, "UPDATE " + table + " SET " + r.column + " = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
              {QString::fromLatin1(r.value), sql::SqlValue(editedAt), id});
    const Device& first = c.editorFirst ? b : a;
    const Device& second = c.editorFirst ? a : b;
    for (int round = 0; round < 2; ++round) {
        sync(first, r.table);
        sync(second, r.table);
    }

    // Read alike on both sides, and printed as text when they differ.
    const std::string state = std::string("SELECT ") + r.column +
                              " || (CASE WHEN deleted_at IS NULL THEN ' live' ELSE ' deleted' END) FROM ";
    const std::string server =
        remote(state + "public." + table + " WHERE id = '" + id.toStdString() + "'").toStdString();
    EXPECT_EQ(localText(a, state + table + " WHERE id = ?", {id}).toStdString(), server) << "A";
    EXPECT_EQ(localText(b, state + table + " WHERE id = ?", {id}).toStdString(), server) << "B";
    // The later of the two wins; the edit stays on the row either way.
    EXPECT_EQ(server, std::string(r.value) + (c.editLater ? " live" : " deleted"));
    for (const Device* d : {&a, &b}) {
        const char* name = d == &a ? "A" : "B";
        EXPECT_EQ(localText(*d, "SELECT count(*) FROM " + table + " WHERE is_pushed = 0"), QStringLiteral("0")) << name;
        // The side that lost is on record on both devices.
        EXPECT_EQ(conflictsOn(*d, r.table, id).toStdString(), "deleted_at") << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TwoDeviceDeletionTest,
    ::testing::Values(DeletionCase{"product_edited_after_its_deletion_deleter_first", &kProduct, true, false},
                      DeletionCase{"product_edited_after_its_deletion_editor_first", &kProduct, true, true},
                      DeletionCase{"product_deleted_after_its_edit_deleter_first", &kProduct, false, false},
                      DeletionCase{"product_deleted_after_its_edit_editor_first", &kProduct, false, true},
                      DeletionCase{"contact_edited_after_its_deletion_deleter_first", &kContact, true, false},
                      DeletionCase{"contact_edited_after_its_deletion_editor_first", &kContact, true, true},
                      DeletionCase{"contact_deleted_after_its_edit_deleter_first", &kContact, false, false},
                      DeletionCase{"contact_deleted_after_its_edit_editor_first", &kContact, false, true}),
    [](const ::testing::TestParamInfo<DeletionCase>& info) { return std::string(info.param.name); });

class ProductRevivalTest : public TwoDeviceDeletionTest {};

TEST_P(ProductRevivalTest, AProductBroughtBackByALaterEditComesBackWithWhatItsDeletionTook)
{
    const bool editorFirst = GetParam().editorFirst;
    const Device a = account_->newDevice();
    const Device b = account_->newDevice();
    const QString tea = newUuid(), box = newUuid(), plan = newUuid(), oldPlan = newUuid();
    const qint64 made = nowSecs() - 600;
    for (const QString& id : {tea, box})
        localExec(a, "INSERT INTO products (id, name, price, cost, updated_at, is_pushed) VALUES (?, ?, 3, 1, ?, 0)",
                  {id, id == tea ? QStringLiteral("Tea") : QStringLiteral("Tea box"), sql::SqlValue(made)});
    localExec(a, "INSERT INTO product_packages (package_product_id, base_product_id, quantity, updated_at, is_pushed) "
                 "VALUES (?, ?, 12, ?, 0)",
              {box, tea, sql::SqlValue(made)});
    localExec(a, "INSERT INTO recurring_prices (id, product_id, period_value, period_unit, price_list, price, updated_at, "
                 "deleted_at, is_pushed) VALUES (?, ?, 1, 'months', 'Monthly', 30, ?, NULL, 0), "
                 "(?, ?, 1, 'years', 'Yearly', 300, ?, ?, 0)",
              {plan, tea, sql::SqlValue(made), oldPlan, tea, sql::SqlValue(made), sql::SqlValue(made)});
    const auto syncAll = [](const Device& d) {
        sync(d, "products");
        sync(d, "product_packages");
    };
    syncAll(a);
    syncAll(b);
    ASSERT_EQ(localText(b, "SELECT count(*) FROM product_packages WHERE deleted_at IS NULL"), QStringLiteral("1"));

    a.run([&](AppDatabase& db) { ProductDataService(db).softDeleteProduct(tea); });
    ASSERT_EQ(localText(a, "SELECT count(*) FROM products WHERE deleted_at IS NULL"), QStringLiteral("0"));
    localExec(b, "UPDATE products SET name = 'Green tea', updated_at = ?, is_pushed = 0 WHERE id = ?",
              {sql::SqlValue(nowSecs() + 1), tea});
    for (int round = 0; round < 2; ++round)
        for (const Device* d : editorFirst ? std::initializer_list<const Device*>{&b, &a} : std::initializer_list<const Device*>{&a, &b})
            syncAll(*d);

    // Live or deleted, read alike on the server and both devices.
    const std::string state =
        "SELECT (SELECT group_concat(name || (deleted_at IS NULL), ',') FROM (SELECT * FROM products ORDER BY name)) "
        "|| ' ' || (SELECT group_concat(quantity || (deleted_at IS NULL)) FROM product_packages) || ' ' || "
        "(SELECT group_concat(price_list || (deleted_at IS NULL), ',') FROM (SELECT * FROM recurring_prices ORDER BY price_list))";
    EXPECT_EQ(remote("SELECT (SELECT string_agg(name || (deleted_at IS NULL)::int, ',' ORDER BY name) FROM public.products) "
                     "|| ' ' || (SELECT string_agg(quantity || '' || (deleted_at IS NULL)::int, ',') FROM public.product_packages) "
                     "|| ' ' || (SELECT string_agg(price_list || (deleted_at IS NULL)::int, ',' ORDER BY price_list) FROM "
                     "public.recurring_prices)")
                  .toStdString(),
              "Green tea1,Tea box1 121 Monthly1,Yearly0");
    for (const Device* d : {&a, &b}) {
        const char* name = d == &a ? "A" : "B";
        EXPECT_EQ(localText(*d, state).toStdString(), "Green tea1,Tea box1 121 Monthly1,Yearly0") << name;
        EXPECT_EQ(localText(*d, "SELECT (SELECT count(*) FROM products WHERE is_pushed = 0) + (SELECT count(*) FROM "
                                "product_packages WHERE is_pushed = 0) + (SELECT count(*) FROM recurring_prices WHERE "
                                "is_pushed = 0)"),
                  QStringLiteral("0"))
            << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ProductRevivalTest,
    ::testing::Values(DeletionCase{"deleter_first", &kProduct, true, false}, DeletionCase{"editor_first", &kProduct, true, true}),
    [](const ::testing::TestParamInfo<DeletionCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvo::test
