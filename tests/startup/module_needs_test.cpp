// A feature's pages are made from the file their module's Needs hand over:
// with no signed-in file open in the process, each route still opens on the
// file the test hands in, and writes there.
#include "app/data/app_database.h"
#include "app/features/contacts/contacts_module.h"
#include "app/features/documents/documents_registration.h"
#include "app/features/expenses/expenses_module.h"
#include "app/features/expenses/services/expense_service.h"
#include "app/features/inventory/inventory_module.h"
#include "app/features/kitchen_display/kitchen_display_module.h"
#include "app/features/nursery/nursery_module.h"
#include "app/features/nursery/services/contact_attendance_reads.h"
#include "app/features/warehouse/warehouse_module.h"
#include "app/pages/page_registry.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/support/unavailable_chat_road.h"
#include "tests/pages/page_test_theme.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace orvo {
namespace {

// Runs feature modules against a database file passed in by the test, while AppDatabase has no
// process-wide instance. The route test walks a table of cases: each builds a module with the
// fixture's file, registers its pages, creates one page through PageRegistry, then takes the
// registrations back so the next case starts without them. The expense test calls the service
// directly on the same file. PageRegistry is shared by the whole process, so clean-up order
// matters: page first, then registrations, then deferred deletes, all while the fixture's database
// is still open.
class ModuleNeedsTest : public test::DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        test::applyTheme();
    }
    void TearDown() override
    {
        // No event loop runs between tests, so objects given to deleteLater() would linger. They
        // are destroyed here, before the base fixture tears down, because their destructors may
        // still use the file.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DataServiceFixture::TearDown();
    }
    // The lambda keeps `this` and dereferences db at each call, not when it is made. Pages built
    // from it must therefore be gone before the fixture is.
    [[nodiscard]] Required<AppDatabase&()> handedFile()
    {
        return [this]() -> AppDatabase& { return *db; };
    }
};

// One row of the route test: the page to open, how to register its module, and what to unregister
// afterwards.
struct ModuleRouteCase {
    const char* name;
    Route route;
    // Registers the module's pages with the test's file; returns what to take back.
    std::function<std::vector<Route>(const Required<AppDatabase&()>&)> registerPages;
    // Logical page keys to unregister. They are listed by hand because registerPages returns
    // routes only; a module that gains a key needs it added to its rows here.
    std::vector<PageKey> keys;
};

// The warehouse stock page's export: none is started here.
std::function<void()> noStockExport(QWidget*, bool, std::function<void(bool)>)
{
    // Returns a callable that does nothing, not an empty std::function, so calling the result does
    // not throw.
    return [] {};
}

// A product's stock adjustment: none is saved here.
void noStockAdjust(QWidget*, AppDatabase&, const QString&, const QString&, const QString&, std::function<void(bool)> done)
{
    // Answers at once with false, so a caller waiting on the callback is not left hanging.
    done(false);
}

// A student's parent contact: none is picked here.
void noParentContact(QWidget*, AppDatabase&, std::vector<Contact>, std::optional<Contact>, std::function<void(const Contact&)>)
{
}

// Adapts makeContactDetailsScreen to the three-argument shape the nursery module takes, filling in
// the attendance reads itself.
QWidget* contactDetails(AppDatabase& db, ContactDetailsRequest request, QWidget* parent)
{
    return makeContactDetailsScreen(attendanceForContacts(), db, std::move(request), parent);
}

// The module passed in is a temporary that dies when the calling lambda returns, before the page
// is created. What registerPages() stores must therefore not refer back to the module object.
std::vector<Route> registeredByModule(const FeatureModule& module)
{
    module.registerPages();
    return module.routes();
}

TEST_F(ModuleNeedsTest, EachRouteOpensOnTheFileItsModuleIsHanded)
{
    // With an instance open, a page that reached for the global file instead of the handed one
    // would go unnoticed.
    ASSERT_FALSE(AppDatabase::hasInstance()) << "the process has no signed-in file here";
    const auto noFeatures = [](const QString&) { return false; };
    const std::vector<ModuleRouteCase> cases{
        {"warehouse stock", routes::warehouseStock,
         [](const auto& file) { return registeredByModule(WarehouseModule(WarehouseModule::Needs{file, &noStockExport})); },
         {pageKeys::warehouseStock, pageKeys::warehouseManagement, pageKeys::transferOrders}},
        {"warehouse management", routes::warehouseManagement,
         [](const auto& file) { return registeredByModule(WarehouseModule(WarehouseModule::Needs{file, &noStockExport})); },
         {pageKeys::warehouseStock, pageKeys::warehouseManagement, pageKeys::transferOrders}},
        {"transfer orders", routes::transferOrders,
         [](const auto& file) { return registeredByModule(WarehouseModule(WarehouseModule::Needs{file, &noStockExport})); },
         {pageKeys::warehouseStock, pageKeys::warehouseManagement, pageKeys::transferOrders}},
        {"new product", routes::addProduct,
         [noFeatures](const auto& file) {
             return registeredByModule(InventoryModule(InventoryModule::Needs{file, noFeatures, &noStockAdjust}));
         },
         {pageKeys::inventory, pageKeys::productDetails}},
        {"new expense", routes::addExpense,
         [](const auto& file) { return registeredByModule(ExpensesModule(ExpensesModule::Needs{file})); },
         {pageKeys::expenses}},
        {"kitchen board", routes::kitchenDisplay,
         [](const auto& file) { return registeredByModule(KitchenDisplayModule(KitchenDisplayModule::Needs{file})); },
         {}},
        {"new contact", routes::addContact,
         [](const auto& file) {
             return registeredByModule(ContactsModule(
                 ContactsModule::Needs{file, test::UnavailableChatRoad::make(), [](const QString&) {},
                                       SupabaseUserService(nullptr), attendanceForContacts()}));
         },
         {pageKeys::contacts}},
        {"new student", routes::studentForm,
         [](const auto& file) {
             return registeredByModule(NurseryModule(NurseryModule::Needs{test::UnavailableChatRoad::make(), file,
                                                                  [] { return false; },
                                                                  [] { return QList<QVariantMap>{}; },
                                                                  [](const QString&) { return false; },
                                                                  &makeDocumentDetailsPage, &contactDetails,
                                                                  &noParentContact}));
         },
         {pageKeys::students, pageKeys::attendance}},
        {"new event", routes::createEvent,
         [](const auto& file) {
             // Same needs as the student case, since both routes belong to the nursery module;
             // only the route opened differs.
             return registeredByModule(NurseryModule(NurseryModule::Needs{test::UnavailableChatRoad::make(), file,
                                                                  [] { return false; },
                                                                  [] { return QList<QVariantMap>{}; },
                                                                  [](const QString&) { return false; },
                                                                  &makeDocumentDetailsPage, &contactDetails,
                                                                  &noParentContact}));
         },
         {pageKeys::students, pageKeys::attendance}},
    };
    for (const ModuleRouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Route> routes = c.registerPages(handedFile());
        std::unique_ptr<QWidget> page(PageRegistry::create(c.route));
        // EXPECT, not ASSERT: a missing page must not return early, or this case's registrations
        // would stay in the registry and the remaining cases would be skipped.
        EXPECT_TRUE(page) << "no page made";
        page.reset();
        // Needed between cases: the three warehouse rows, for example, register the same module
        // again.
        for (const Route& route : routes) PageRegistry::unregisterPage(route);
        for (const PageKey& key : c.keys) PageRegistry::unregisterLogicalPage(key);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Checked again at the end, as building a page could itself have opened the global instance.
    EXPECT_FALSE(AppDatabase::hasInstance());
}

// What a page writes goes to the handed file: the expense service is handed it too.
TEST_F(ModuleNeedsTest, TheExpenseServiceWritesToTheFileItIsHanded)
{
    ASSERT_FALSE(AppDatabase::hasInstance());
    Expense expense;
    expense.title = QStringLiteral("Paper");
    expense.amount = 12.5;
    expense.category = QStringLiteral("Office");
    expense.dateTime = QDateTime::currentDateTime();
    const QString id = ExpenseService::addExpense(*db, expense);
    // ASSERT because front() on the next line is undefined on an empty list.
    ASSERT_EQ(ExpenseService::getAllExpenses(*db).size(), 1U);
    EXPECT_EQ(ExpenseService::getAllExpenses(*db).front().id, id);
    ExpenseService::deleteExpenseById(*db, id);
    EXPECT_TRUE(ExpenseService::getAllExpenses(*db).empty());
    // Deleting is soft: the live list goes from 1 to 0 while the deleted list holds 1, and
    // restoring by the same id brings the live list back to 1.
    ASSERT_EQ(ExpenseService::getDeletedExpenses(*db).size(), 1U);
    ExpenseService::restoreExpenseById(*db, id);
    EXPECT_EQ(ExpenseService::getAllExpenses(*db).size(), 1U);
}

}  // namespace
}  // namespace orvo
