#include "app/startup/composition.h"

#include "app/core/sync_triggers.h"
#include "app/core/switch_ids.h"
#include "app/startup/program_notice.h"
#include "app/startup/session_people_context.h"
#include "app/services/sync/rows_waiting_on_device.h"
#include "app/l10n/app_localizations.h"
#include "app/services/connectivity/connectivity_service.h"
#include "app/services/credentials/keychain_secure_store.h"

#include "app/services/backend/chat_startup.h"

#include "app/core/app_logger.h"
#include "app/core/app_version.h"
#include "app/core/env_config.h"
#include "app/data/app_database.h"
#include "app/features/assistant/assistant_module.h"
#include "app/features/assistant/pages/assistant_screens.h"
#include "app/features/assistant/services/zibbo_service.h"
#include "app/features/calendar/calendar_module.h"
#include "app/features/calendar/services/calendar_highlight_request.h"
#include "app/features/chat/chat_module.h"
#include "app/features/contacts/contacts_module.h"
#include "app/features/contacts/services/hosted_user_directory.h"
#include "app/features/shared_contacts/services/supabase_user_service.h"
#include "app/features/core/feature_manager.h"
#include "app/features/documents/documents_module.h"
#include "app/features/ecommerce/ecommerce_module.h"
#include "app/features/expenses/expenses_module.h"
#include "app/features/hr/hr_module.h"
#include "app/features/inventory/inventory_module.h"
#include "app/features/kitchen_display/kitchen_display_module.h"
#include "app/features/nursery/nursery_module.h"
#include "app/features/nursery/services/contact_attendance_reads.h"
#include "app/features/nursery/services/group_attendance_stats_service.h"
#include "app/features/packaging/packaging_module.h"
#include "app/services/numbering/order_numbers.h"
#include "app/providers/auth_provider.h"
#include "app/services/kitchen/kitchen_display_launcher.h"
#include "app/services/layout/split_view_service.h"
#include "app/features/pos/pos_module.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/widgets/customer_selection_dialog.h"
#include "app/features/pos/widgets/pos_sessions_view.h"
#include "app/features/pos/widgets/till_page.h"
#include "app/features/purchases/purchases_module.h"
#include "app/features/recurring/recurring_module.h"
#include "app/features/recurring/services/subscription_alert_service.h"
#include "app/features/restaurant/services/restaurant_table_settings_service.h"
#include "app/features/reports/reports_module.h"
#include "app/features/restaurant/pages/embedded_tables_view.h"
#include "app/features/restaurant/restaurant_module.h"
#include "app/features/sales_orders/sales_orders_module.h"
#include "app/features/settings/settings_module.h"
#include "app/features/statements/statements_module.h"
#include "app/features/sync_screens/sync_screens_module.h"
#include "app/features/table_export/services/import_list_refresh.h"
#include "app/features/table_export/services/import_result.h"
#include "app/features/table_export/table_export_module.h"
#include "app/features/table_export/widgets/warehouse_stock_export_flow.h"
#include "app/features/warehouse/warehouse_module.h"
#include "app/features/warehouse/widgets/stock_adjustment_dialog.h"
#include "app/features/zibbo/zibbo_module.h"
#include "app/l10n/locale_service.h"
#include "app/pages/home_page_catalog.h"
#include "app/pages/page_registry.h"
#include "app/pages/pos_home_page.h"
#include "app/core/routes.h"
#include "app/widgets/navigator.h"
#include "app/services/backend/hosted_backend.h"
#include "app/services/printing/printer_service.h"
#include "app/services/printing/printing_module.h"
#include "app/services/remote/postgres_service.h"
#include "app/services/startup/injection_container.h"
#include "app/services/sync/auto_sync_change_check.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/sync_connection.h"
#include "app/services/sync/core_synced_tables.h"
#include "app/services/sync/sync_order.h"
#include "app/services/sync/sync_completion_service.h"
#include "app/services/sync/sync_progress_service.h"
#include "app/services/sync/sync_status_service.h"
#include "app/services/sync/sync_conflict_store.h"
#include "app/services/sync/sync_conflict_words.h"
#include "app/services/update/update_check_controller.h"
#include "app/services/update/update_settings.h"
#include "app/startup/till_composition.h"
#include "app/startup/session_chat_road.h"
#include "app/startup/till_purchase_order.h"
#include "app/startup/till_quotation_editing.h"
#include "app/startup/till_table_order.h"
#include "app/startup/wheel_focus_filter.h"
#include "app/widgets/button_tone_filter.h"
#include "app/widgets/field_reading_side.h"
#include "app/widgets/dialog_screen_fit.h"
#include "app/widgets/accessible_names.h"
#include "app/widgets/enter_presses_button.h"
#include "app/widgets/focus_return.h"
#include "app/widgets/focus_ring.h"
#include "app/widgets/tooltip_fit.h"

#include "base/workers/worker_pool.h"
#include "chat/services/active_chat_manager.h"
#include "chat/services/badge_service.h"
#include "chat/state/chat_navigation_service.h"
#include "chat/state/provider_memory_manager.h"
#include "chat/voice/voice_message_manager.h"

#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrent>
#include <QApplication>
#include <QPointer>

#include <functional>

namespace orvo {

namespace {

// A finished sync of the module switches re-reads them. The open lists need
// nothing here: the sync worker carries the tables its commits touched over
// to this thread's connection, and the lists watching them read again.
void refreshAfterSync(HomeController& home, const SyncCompletionEvent& event)
{
    if (!event.success || event.entityType != QLatin1String("schemaFeatures")) return;
    AppLogger::i(QStringLiteral("Schema features synced, refreshing UI"));
    home.refreshFeatureStates();
}

// The signed-in user's file the feature pages read, asked for as each page is made.
AppDatabase& signedInDatabase() { return AppDatabase::getInstance(); }

// What the import tells the main window's lists: one for the program.
ImportBroadcaster& importBroadcaster()
{
    static auto* broadcaster = new ImportBroadcaster;  // never destroyed: receivers may outlive statics
    return *broadcaster;
}

// What a sign-out sends the unsent rows with first: the sync queue, the unsent rows and the run's reports.
SignOutSyncServices signOutSyncServices()
{
    return {AutoSyncService::instance(), SyncStatusService::instance(), SyncProgressService::instance()};
}

HomeServices homeServices(const CompositionServices& services)
{
    HomeServices home{services.auth,   services.sidebar, services.theme, services.locale,
                      &Composition::readHomeFeatureFlags, AppVersion::current()};
    home.makeUpdateCheck = [](QObject* parent) {
        return new UpdateCheckController(UpdateSettings::fromEnv(EnvConfig::current()), AppVersion::current(), parent);
    };
    home.signOutSync.emplace(signOutSyncServices());
    home.watchImports = [](QObject* frame) {
        ImportListRefresh::attach(frame, importBroadcaster(), &signedInDatabase, [](const QString& table) {
            AutoSyncService::instance().triggerSyncAfterImport(table);
        });
    };
    home.watchSync = [](QObject* frame, HomeController& home) {
        QPointer<HomeController> controller(&home);
        QObject::connect(&SyncCompletionService::instance(), &SyncCompletionService::completed, frame,
                         [controller](const SyncCompletionEvent& event) {
                             if (controller) refreshAfterSync(*controller, event);
                         });
    };
    return home;
}

// A completed or cancelled scheduled order moved stock: the till shows it.
QFuture<void> reloadTillAfterScheduledOrders()
{
    if (TillPage* till = currentTill()) {
        till->reloadWarehouseStock();
        till->refresh();
    }
    return QtFuture::makeReadyFuture();
}

// The conflict records of the signed-in file, for the sync page: a failed
// read is logged and shows none.
std::vector<SyncConflict> signedInConflicts()
{
    if (!AppDatabase::hasInstance()) return {};
    try {
        // In the words of the people who work on the records, in the program's language.
        auto& connection = AppDatabase::getInstance().connection();
        const bool arabic = AppLocalizations::of().localeName() == QLatin1String("ar");
        std::vector<SyncConflict> records = SyncConflictStore(connection).all(50);
        for (SyncConflict& c : records) c = SyncConflictWords::inWords(connection, std::move(c), arabic);
        return records;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Could not read the sync conflict records"), error);
        return {};
    }
}

void markSignedInConflictSeen(const QString& id)
{
    if (!AppDatabase::hasInstance()) return;
    try {
        SyncConflictStore(AppDatabase::getInstance().connection()).markSeen(id);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Could not mark the conflict record seen"), error);
    }
}

// The installation's table options: one for the program.
RestaurantTableSettingsService& tableSettings()
{
    static RestaurantTableSettingsService settings;
    return settings;
}

// What the settings pages read and change: the signed-in user's file, asked
// at each use, and the program's services.
SettingsServices settingsServices(const CompositionServices& services)
{
    return {[]() -> AppDatabase& { return AppDatabase::getInstance(); },
            FeatureManager::instance(),
            PostgresService::instance(),
            PrinterService::instance(),
            tableSettings(),
            services.locale ? *services.locale : LocaleService::instance(),
            signOutSyncServices()};
}

// The rows the sync parked in the signed-in file: a failed read is logged
// and shows none.
std::vector<ParkedRow> signedInParkedRows()
{
    if (!AppDatabase::hasInstance()) return {};
    try {
        return ParkedRows(AppDatabase::getInstance().connection()).all();
    } catch (const std::exception& error) {
        AppLogger::d(QStringLiteral("Could not read the parked sync rows: %1").arg(QString::fromUtf8(error.what())));
        return {};
    }
}

// A deleted contact leaves the till's active cart tab.
void forgetTillCustomer(const QString& contactId)
{
    TillPage* till = currentTill();
    if (!till) return;
    const CartTab tab = till->tabs().active();
    if (!tab || !tab->customer || tab->customer->id != contactId) return;
    till->tabs().editActive([](CartSession& s) { s.customer.reset(); });
    till->refresh();
}

bool isFeatureOn(const QString& id) { return FeatureManager::instance().isFeatureEnabled(id); }

bool orderDisplayOn() { return isFeatureOn(switches::kitchenDisplay.name()); }

// The kitchen's order display in its own window; when that cannot start, a
// page of this window, closed by its back arrow (as from Settings).
void openOrderDisplay(QWidget* from)
{
    KitchenDisplayLauncher::openKitchenDisplayOnSeparateScreen(from, [] {
        Navigator* navigator = Navigator::root();
        if (!navigator || !PageRegistry::has(routes::kitchenDisplay)) {
            AppLogger::w(QStringLiteral("No order display page to open in this window"));
            return;
        }
        navigator->push(PageRegistry::create(routes::kitchenDisplay));
    });
}

// What "Show in Calendar" at the till hands the calendar page: one for the main window.
CalendarHighlightRequest& calendarHighlight()
{
    static auto* request = new CalendarHighlightRequest;
    return *request;
}

// The program's assistant: one for its life, over whoever is signed in.
ZibboService& assistantService()
{
    static auto* service = new ZibboService({&signedInDatabase, &isFeatureOn});
    return *service;
}

// A student's parent is linked through the till's customer picker, over the page's file.
void pickParentContact(QWidget* parent, AppDatabase& db, std::vector<Contact> contacts, std::optional<Contact> selected,
                       std::function<void(const Contact&)> chosen)
{
    auto* dialog = new CustomerSelectionDialog(std::move(contacts), std::move(selected), db, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, chosen = std::move(chosen)] {
        if (dialog->outcome() == CustomerSelectionDialog::Outcome::chosen && dialog->contact()) chosen(*dialog->contact());
    });
    dialog->open();
}

// A product's stock is corrected through the warehouse's adjustment dialog, over the page's file.
void adjustProductStock(QWidget* page, AppDatabase& db, const QString& productId, const QString& productName,
                        const QString& warehouseId, std::function<void(bool)> done)
{
    auto* dialog = new StockAdjustmentDialog(db, productId, productName, warehouseId, page);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [done = std::move(done)](int result) { done(result == QDialog::Accepted); });
    dialog->open();
}

// The POS settings list the till's cash sessions.
QWidget* makePosSessionsView(AppDatabase& db, QWidget* parent) { return new PosSessionsView(db, parent); }

// The warehouse stock page exports through the table export's flow, a child of the page.
std::function<void()> makeStockExport(QWidget* page, bool arabic, std::function<void(bool)> exportingChanged)
{
    QPointer<WarehouseStockExportFlow> flow = new WarehouseStockExportFlow(page, arabic);
    flow->exportingChanged = std::move(exportingChanged);
    return [flow] {
        if (flow) flow->start();
    };
}

// What a registration added to the registry.
QStringList added(const QStringList& before, const QStringList& after)
{
    QStringList names;
    for (const QString& name : after)
        if (!before.contains(name)) names << name;
    return names;
}

// The main window's switches as `on` answers for each module's switch id.
HomeFeatureFlags flagsFor(const std::function<bool(const QString&)>& on)
{
    HomeFeatureFlags flags;
    flags.pos = on(switches::pos.name());
    flags.nursery = on(switches::nursery.name());
    flags.recurring = on(switches::recurringSubscriptions.name());
    flags.expenses = on(switches::expenses.name());
    flags.hr = on(switches::hr.name());
    flags.warehouse = on(switches::warehouse.name());
    flags.tables = on(switches::tablesManagement.name());
    flags.kitchenDisplay = on(switches::kitchenDisplay.name());
    return flags;
}

// On a shared till each user's rows go up only under that user's sign-in:
// the one who signs in is told whose rows still wait here (read on a worker).
void tellRowsWaitingOnThisComputer()
{
    static const QRegularExpression kUserFile(QStringLiteral("^app_(.+)\\.db$"));
    const QFileInfo file(AppDatabase::getInstance().connection().path());
    const auto match = kUserFile.match(file.fileName());
    if (!match.hasMatch()) return;
    const QString folder = file.absolutePath(), path = file.absoluteFilePath(), user = match.captured(1);
    auto* watcher = new QFutureWatcher<std::vector<UserRowsWaiting>>(qApp);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, path] {
        watcher->deleteLater();
        const auto waiting = watcher->result();
        // Told only while the same user is still signed in.
        if (waiting.empty() || !AppDatabase::hasInstance() ||
            QFileInfo(AppDatabase::getInstance().connection().path()).absoluteFilePath() != path)
            return;
        const bool arabic = AppLocalizations::of().localeName() == QLatin1String("ar");
        showProgramNotice(QStringLiteral("rows-waiting-on-this-computer"),
                          arabic ? QString::fromUtf8("بيانات مستخدمين آخرين لم تُرسل") : QStringLiteral("Other users' rows not sent"),
                          RowsWaitingOnDevice::noticeText(waiting, arabic));
    });
    watcher->setFuture(QtConcurrent::run(orvo::workerPool(), [folder, user] { return RowsWaitingOnDevice::find(folder, user); }));
}

// The sign-in went on, but its password was not kept: the user hears why,
// and that the next start will ask for it.
void tellCredentialsNotSaved(const QString& reason)
{
    const bool arabic = AppLocalizations::of().localeName() == QLatin1String("ar");
    const bool locked = reason == QLatin1String(KeychainSecureStore::kLockedText);
    QString body;
    if (locked)
        body = arabic ? QString::fromUtf8("حلقة المفاتيح مقفلة، لذا لم تُحفظ كلمة المرور: سيُطلب منك تسجيل الدخول "
                                          "مرة أخرى عند التشغيل التالي.")
                      : QStringLiteral("The keyring is locked, so your password was not saved: you will be asked to "
                                       "sign in again at the next start.");
    else
        body = arabic ? QString::fromUtf8("تعذر حفظ كلمة المرور (%1): سيُطلب منك تسجيل الدخول مرة أخرى عند التشغيل "
                                          "التالي.")
                            .arg(reason)
                      : QStringLiteral("Your password could not be saved (%1): you will be asked to sign in again at "
                                       "the next start.")
                            .arg(reason);
    showProgramNotice(QStringLiteral("credentials-not-saved"),
                      arabic ? QString::fromUtf8("لم تُحفظ كلمة المرور") : QStringLiteral("Password not saved"), body);
}

// Contacts name users of the hosted backend: the program's directory reads
// its profiles through the signed-in backend session. One for the program,
// handed to whatever looks a user name up.
SupabaseUserService programUsers()
{
    static const auto directory =
        std::make_shared<HostedUserDirectory>([] { return HostedBackend::instance().session(); });
    return SupabaseUserService(directory);
}

// A contact's details page for the school's and the people's pages, with the
// school's attendance figures.
QWidget* contactDetailsScreen(AppDatabase& db, ContactDetailsRequest request, QWidget* parent)
{
    return makeContactDetailsScreen(attendanceForContacts(), db, std::move(request), parent);
}

// The contact form other features open for a new contact.
QWidget* newContactScreen(AppDatabase& db, std::function<void(std::optional<Contact>)> onClose, QWidget* parent)
{
    return makeNewContactScreen(db, programUsers(), std::move(onClose), parent);
}

// Root-level ports that several features call through a process-wide service.
void bindProcessPorts()
{
    // Receipts, documents, labels and tickets reach the system print dialog through it.
    PdfPrintDialog::setHandler(&printing::chooseSystemPrintTarget);
    // Attendance writes ask it for their group figures and never wait.
    GroupStatsQueue::setCurrent(new GroupStatsQueue(&signedInDatabase, qApp));
    PageRegistry::setDueSubscriptionsProbe(
        [] { return SubscriptionAlertService::hasDueSubscriptions(&signedInDatabase); });
    AutoSyncService::instance().setClashDialogs(syncClashDialogs(programUsers()));
    assistantService().setNavigator(&assistantNavigator());
    static const bool credentialsNoticeBound = [] {
        QObject::connect(&ConnectivityService::instance(), &ConnectivityService::credentialsNotSaved, qApp,
                         &tellCredentialsNotSaved);
        return true;
    }();
    (void)credentialsNoticeBound;
    POSHomePage::setFrameHook([](POSHomePage* frame, QWidget* header, QWidget* pageArea) {
        attachAssistant(assistantService(), frame, header, pageArea);
    });
}

}  // namespace

FeatureModules Composition::modules(const CompositionServices& services)
{
    // Listed in the order the apps page shows their switches; a module whose
    // registration builds on another's comes after it (the restaurant's tables
    // wrap the till's page, the settings hub shows the sync page).
    const auto chatRoad = std::make_shared<SessionChatRoad>(programUsers());
    FeatureModules list;
    list.push_back(std::make_unique<NurseryModule>(NurseryModule::Needs{
        chatRoad, &signedInDatabase, [] { return PostgresService::instance().isMainUser(); },
        [] { return PostgresService::instance().getUsersInSameDatabase(); }, &isFeatureOn, &makeDocumentDetailsPage,
        &contactDetailsScreen, &pickParentContact}));
    list.push_back(std::make_unique<ExpensesModule>(ExpensesModule::Needs{&signedInDatabase}));
    list.push_back(std::make_unique<RecurringModule>(RecurringModule::Needs{
        &signedInDatabase, [](AppDatabase& db, ProductDetailsOptions options) {
            options.adjustStock = &adjustProductStock;
            return makeProductDetailsPage(db, std::move(options), &isFeatureOn);
        }}));
    list.push_back(std::make_unique<PosModule>(
        PosModule::Needs{&signedInDatabase,
                         [](const QString& orderId, const QDateTime& date) {
                             calendarHighlight().request(orderId, date, true);
                         },
                         TillComposition::ports(tableSettings())}));
    list.push_back(
        std::make_unique<EcommerceModule>(EcommerceModule::Needs{&signedInDatabase, PostgresService::instance()}));
    list.push_back(std::make_unique<PackagingModule>(PackagingModule::Needs{&signedInDatabase}));
    list.push_back(std::make_unique<WarehouseModule>(WarehouseModule::Needs{&signedInDatabase, &makeStockExport}));
    list.push_back(
        std::make_unique<InventoryModule>(InventoryModule::Needs{&signedInDatabase, &isFeatureOn, &adjustProductStock}));
    list.push_back(std::make_unique<RestaurantModule>(
        RestaurantModule::Needs{&signedInDatabase, tableSettings(), tablesTillPorts(), &orderDisplayOn, &openOrderDisplay}));
    list.push_back(std::make_unique<HrModule>(
        HrModule::Needs{&signedInDatabase, &sessionPeopleContext, &showProgramNotice,
                        {&contactDetailsScreen, &newContactScreen}}));
    list.push_back(std::make_unique<ZibboModule>(ZibboModule::Needs{[] { assistantService().initialize(); }}));
    list.push_back(std::make_unique<AssistantModule>(
        AssistantModule::Needs{assistantService(), FeatureManager::instance(), SplitViewService::instance()}));
    list.push_back(std::make_unique<ContactsModule>(
        ContactsModule::Needs{&signedInDatabase, chatRoad, &forgetTillCustomer, programUsers(), attendanceForContacts()}));
    list.push_back(std::make_unique<ReportsModule>());
    list.push_back(std::make_unique<CalendarModule>(
        CalendarModule::Needs{&signedInDatabase,
                              &calendarHighlight,
                              [] { return PostgresService::instance().isMainUser(); }, &TillComposition::openCashSessionId,
                              &reloadTillAfterScheduledOrders}));
    list.push_back(std::make_unique<DocumentsModule>(DocumentsModule::Needs{&signedInDatabase, &editQuotationInTill}));
    list.push_back(std::make_unique<StatementsModule>(StatementsModule::Needs{&signedInDatabase}));
    // The voice player asks the open conversation screen which note plays next.
    const auto nextVoice = std::make_shared<NextVoiceProvider>();
    chat::VoiceMessageManager::instance().setGetNextVoiceMessageCallback(
        [nextVoice](const QString& messageId) { return nextVoice->next(messageId); });
    list.push_back(std::make_unique<ChatModule>(ChatModule::Needs{
        &ChatStartup::instance(), nextVoice, chat::VoiceMessageManager::instance(), chat::ProviderMemoryManager::instance(),
        chat::BadgeService::instance(), chat::ChatNavigationService::instance(), chat::ActiveChatManager::instance()}));
    list.push_back(std::make_unique<KitchenDisplayModule>(KitchenDisplayModule::Needs{&signedInDatabase}));
    list.push_back(std::make_unique<SalesOrdersModule>(SalesOrdersModule::Needs{
        &editQuotationInTill, &signedInDatabase,
        [] { return FeatureManager::instance().isFeatureEnabled(switches::ecommerce.name()); },
        &makeDocumentDetailsPage}));
    list.push_back(std::make_unique<PurchasesModule>(PurchasesModule::Needs{&signedInDatabase, &startPurchaseOrderInTill,
                                                                                 &makeDocumentDetailsPage}));
    list.push_back(std::make_unique<TableExportModule>(
        TableExportModule::Needs{&setTableTransfer, importBroadcaster()}));
    list.push_back(std::make_unique<SyncScreensModule>(SyncScreensModule::Needs{
        &signedInConflicts, &markSignedInConflictSeen, &signedInParkedRows,
        {AutoSyncService::instance(), SyncStatusService::instance(), SyncProgressService::instance(),
         SyncCompletionService::instance(), PostgresService::instance(),
         services.locale ? *services.locale : LocaleService::instance()}}));
    list.push_back(std::make_unique<SettingsModule>(
        SettingsModule::Needs{services.auth, services.theme, services.sidebar, settingsServices(services),
                              &openTableOrderInTill, &makeEmbeddedTablesView, &makePosSessionsView}));
    return list;
}


std::vector<SyncedTable> Composition::syncedTables(const FeatureModules& modules)
{
    std::vector<SyncedTable> all = coreSyncedTables();
    for (const auto& module : modules)
        for (SyncedTable& table : module->syncedTables()) all.push_back(std::move(table));
    return all;
}

SyncOrder Composition::syncOrder(const FeatureModules& modules)
{
    return SyncOrder::of(syncedTables(modules));
}

Composition::Composition(const CompositionServices& services) : Composition(services, modules(services)) {}

Composition::Composition(const CompositionServices& services, FeatureModules modules) : modules_(std::move(modules))
{
    build(services);
}

void Composition::build(const CompositionServices& services)
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        WheelFocusFilter::install(*app);
        ButtonToneFilter::install(*app);
        FieldReadingSide::install(*app);
        FocusRing::install(*app);
        FocusReturn::install(*app);
        EnterPressesButton::install(*app);
        AccessibleNames::install(*app);
        DialogScreenFit::install(*app);
        TooltipFit::install(*app);
    }
    // The sync runs a module's tables only while it is switched on, and hands
    // the switches it pulled to the modules.
    AutoSyncService::instance().setFeatureGate(
        [](const QString& featureId) { return FeatureManager::instance().isFeatureEnabled(featureId); });
    AutoSyncService::instance().setFeatureRefresher([] { FeatureManager::instance().refreshAfterSync(); });
    bindSync();
    std::vector<const FeatureModule*> switched;
    for (const auto& module : modules_) switched.push_back(module.get());
    FeatureManager::instance().setSwitchMaker([switched] {
        FeatureSwitches all;
        for (const FeatureModule* module : switched)
            for (auto& feature : module->makeSwitches()) all.push_back(std::move(feature));
        return all;
    });

    // A kitchen display shows one user's orders: it ends with that user's
    // session, not only with the program.
    if (services.auth) {
        QObject::connect(services.auth, &AuthProvider::signedOut, services.auth, [] { KitchenDisplayLauncher::closeAll(); });
        // Nor does a sync connection resting between runs outlive it.
        QObject::connect(services.auth, &AuthProvider::signedOut, services.auth, [] { SyncConnection::closeResting(); });
    }

    const QStringList routesBefore = PageRegistry::routes();
    const QStringList keysBefore = PageRegistry::logicalPageKeys();
    POSHomePage::registerRoutes(homeServices(services));
    bindProcessPorts();
    for (const auto& module : modules_) {
        const QStringList routes = PageRegistry::routes();
        const QStringList keys = PageRegistry::logicalPageKeys();
        module->registerPages();
        registered_.push_back({added(routes, PageRegistry::routes()), added(keys, PageRegistry::logicalPageKeys())});
    }
    routes_ = added(routesBefore, PageRegistry::routes());
    keys_ = added(keysBefore, PageRegistry::logicalPageKeys());
    PageRegistry::setComplete(true);
}

void Composition::bindSync()
{
    // Every committed write of the signed-in file asks for its sync through this one binding.
    (void)SyncTriggers::bind(&AutoSyncService::instance());
    try {
        const SyncOrder order = syncOrder(modules_);
        AutoSyncService::instance().setExecutorMaker(
            [order](AutoSyncService& scheduler) { return makeSyncExecutor(order, scheduler); });
        // Its thread starts at the first look, which comes after a sign-in:
        // the login window runs one thread, its stack and its arena fewer.
        AutoSyncService::instance().setChangeCheck([this](AutoSyncService::ChangeMarkAnswer answer) {
            if (!changeCheck_) changeCheck_ = std::make_unique<ServerChangeCheck>();
            changeCheck_->ask(std::move(answer));
        });
    } catch (const SyncOrderError& error) {
        syncOrderError_ = QString::fromUtf8(error.what());
        AppLogger::e(QStringLiteral("The synced tables have no order"), error);
    }
}

Composition::~Composition()
{
    PageRegistry::setComplete(false);
    for (const Route& route : routes::all)
        if (routes_.contains(route.name())) PageRegistry::unregisterPage(route);
    for (const PageKey& key : pageKeys::all)
        if (keys_.contains(key.name())) PageRegistry::unregisterLogicalPage(key);
    FeatureManager::instance().setSwitchMaker({});
    AutoSyncService::instance().setFeatureGate({});
    AutoSyncService::instance().setFeatureRefresher({});
    AutoSyncService::instance().setExecutorMaker({});
    AutoSyncService::instance().setChangeCheck({});
    if (SyncTriggers::bound() == &AutoSyncService::instance()) (void)SyncTriggers::bind(nullptr);
}

void Composition::bindServicePorts()
{
    // Each user's file carries its own module switches: re-read them all.
    setFeatureRefreshAfterUserChange([] {
        auto& modules = FeatureManager::instance();
        modules.initialize();
        modules.refreshAllFeatureStates();
        // Documents stored before every kind was numbered get their number
        // once, as the user's file opens, before any page lists them.
        try {
            const int numbered = OrderNumbers(AppDatabase::getInstance()).numberStoredDocuments();
            if (numbered > 0) AppLogger::i(QStringLiteral("Numbered %1 stored documents").arg(numbered));
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Could not number the stored documents"), error);
        }
        tellRowsWaitingOnThisComputer();
        // The unsent rows are counted from here on, not only once a sync screen was shown.
        SyncStatusService::instance().watchCurrentFile();
    });
}

ZibboService& Composition::assistant() { return assistantService(); }

HomeFeatureFlags Composition::readHomeFeatureFlags()
{
    auto& modules = FeatureManager::instance();
    modules.initialize();
    return flagsFor([&modules](const QString& id) { return modules.isFeatureEnabled(id); });
}

QStringList Composition::switchIds() const
{
    QStringList ids;
    for (const auto& module : modules_)
        for (const auto& feature : module->makeSwitches()) ids << feature->featureId();
    return ids;
}

QStringList Composition::railKeys() const
{
    const QStringList ids = switchIds();
    return HomePageCatalog::compactList(flagsFor([&ids](const QString& id) { return ids.contains(id); }));
}

QStringList Composition::homeKeys() const
{
    QStringList keys = railKeys();
    for (const PageGroup& group : HomePageCatalog::navigationGroups(keys))
        for (const QString& key : group.keys)
            if (!keys.contains(key)) keys << key;
    // Opened by pages rather than the navigation: the till's "Manage" tables
    // link, the inventory's stock and transfer cards.
    for (const auto& module : modules_)
        for (const PageKey& key : module->pageKeys())
            if (!keys.contains(key.name())) keys << key.name();
    return keys;
}

std::vector<PortNote> Composition::absentPorts()
{
    return {
        {QStringLiteral("chat push source"), QStringLiteral("none"),
         QStringLiteral("this desktop has no push client; the chat polls and listens on its own connection")},
        {QStringLiteral("incoming-call screen"), QStringLiteral("none"),
         QStringLiteral("this desktop has no system call screen; calls are not offered")},
    };
}

QStringList Composition::selfCheck() const
{
    QStringList findings;
    QStringList declaredRoutes{routes::home.name()};
    QStringList declaredKeys{pageKeys::apps.name()};
    for (std::size_t i = 0; i < modules_.size(); ++i) {
        const FeatureModule& module = *modules_[i];
        const Registered& done = registered_[i];
        const QString who = module.id() + QStringLiteral(": ");
        for (const Route& route : module.routes()) {
            declaredRoutes << route.name();
            if (!PageRegistry::has(route) || !done.routes.contains(route.name()))
                findings << who + QStringLiteral("route not registered under its constant: ") + route.name();
        }
        for (const PageKey& key : module.pageKeys()) {
            declaredKeys << key.name();
            if (!PageRegistry::logicalPage(key.name())) findings << who + QStringLiteral("page not registered: ") + key.name();
        }
        for (const QString& route : done.routes)
            if (!declaredRoutes.contains(route)) findings << who + QStringLiteral("registers an undeclared route: ") + route;
        for (const QString& key : done.keys)
            if (!declaredKeys.contains(key)) findings << who + QStringLiteral("registers an undeclared page: ") + key;
        for (const QString& need : module.unboundNeeds()) findings << who + QStringLiteral("need unbound: ") + need;
    }
    if (!PageRegistry::has(routes::home)) findings << QStringLiteral("route without a page: ") + routes::home.name();
    for (const QString& key : homeKeys())
        if (!PageRegistry::logicalPage(key)) findings << QStringLiteral("home key without a factory: ") + key;
    for (const QString& twice : PageRegistry::registrationErrors())
        findings << QStringLiteral("registered twice: ") + twice;
    if (!syncOrderError_.isEmpty()) findings << QStringLiteral("synced tables: ") + syncOrderError_;
    if (!assistantService().hasNavigator())
        findings << QStringLiteral("port unbound: the assistant's navigator");
    return findings;
}

}  // namespace orvo
