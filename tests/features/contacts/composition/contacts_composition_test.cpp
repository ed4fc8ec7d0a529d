// The contact screens as the program composes them, over a signed-in user's
// real business file, with that user's hosted backend session on the backend
// stand-in and a second chat user in a process of its own: user names come
// from the hosted directory, "Message" opens a direct conversation whose text
// reaches the other user, a deletion asks, offers Undo and leaves the cart,
// "Edit" on a quotation rewrites it from a till tab, a vendor made on the
// contact form starts a purchase order from the purchase list, and the side
// panel shows and adds a contact's notes.
#include "app/core/app_logger.h"
#include "app/core/env_config.h"
#include "app/data/app_database.h"
#include "app/data/data_service.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/data/data_service/document_reader.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/features/chat/pages/chat_screen.h"
#include "app/features/chat/widgets/composer.h"
#include "app/features/contacts/pages/contact_notes_section.h"
#include "app/features/contacts/pages/contact_side_panel.h"
#include "app/features/contacts/services/contact_notes_service.h"
#include "app/features/documents/pages/invoice_details_page.h"
#include "app/features/contacts/pages/contacts_page.h"
#include "app/features/contacts/pages/groups_tab.h"
#include "app/features/contacts/services/group_service.h"
#include "app/features/contacts/widgets/add_contact_page.h"
#include "app/features/nursery/pages/create_event_page.h"
#include "app/features/nursery/pages/students_page.h"
#include "app/features/nursery/services/attendance_subject_service.h"
#include "app/features/nursery/widgets/inline_calendar_picker.h"
#include "app/features/contacts/widgets/contact_details_page.h"
#include "app/features/pos/pos_registration.h"
#include "app/features/pos/services/cart_tabs.h"
#include "app/features/pos/widgets/till_page.h"
#include "app/features/purchases/pages/purchase_page.h"
#include "app/features/purchases/widgets/vendor_picker_dialog.h"
#include "app/features/shared_contacts/widgets/student_note_dialog.h"
#include "app/features/shared_contacts/widgets/username_autocomplete.h"
#include "app/widgets/document_list/orders_proxy_model.h"
#include "app/features/sales_orders/pages/sales_orders_page.h"
#include "app/l10n/locale_service.h"
#include "app/pages/home_content_area.h"
#include "app/pages/home_controller.h"
#include "app/pages/home_page_pane.h"
#include "app/pages/page_registry.h"
#include "app/pages/pos_home_page.h"
#include "app/core/routes.h"
#include "app/providers/auth_provider.h"
#include "app/services/backend/chat_startup.h"
#include "app/services/backend/hosted_backend.h"
#include "app/services/layout/sidebar_settings_service.h"
#include "app/services/layout/split_view_service.h"
#include "app/models/money_settings.h"
#include "app/startup/composition.h"
#include "app/theme/theme_manager.h"
#include "app/widgets/bidi_text_field.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/navigator.h"
#include "app/widgets/notification_card.h"
#include "base/workers/worker_pool.h"
#include "chat/services/chat_session.h"
#include "tests/backend/standin_process.h"
#include "tests/chat/support/chat_peer_process.h"
#include "tests/services/credentials/file_secure_store.h"
#include "tests/support/temp_env.h"
#include "tests/support/temp_preferences.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

namespace orvo::test {
namespace {

// One signed-in world for the whole suite: the stand-in, the clerk signed in
// to it with the chat running, and the composition built once as the program does.
struct ContactsWorld {
    StandinProcess server;
    StandinProcess::User clerk;
    StandinProcess::User zaynab;
    QTemporaryDir data;
    QTemporaryDir secrets;
    // Set in start() and held by the world, so that the variable stays in force for the tests that
    // run after start() has returned.
    std::unique_ptr<ScopedEnv> localData;
    std::unique_ptr<FileSecureStore> store;
    TempPreferences preferences;
    // Why start() gave up; SetUp() prints it as the reason for skipping.
    QString error;
    bool ready = false;

    // The part of the address before the "@". The same name picks the user's business file, signs
    // in to the backend and is looked up in the directory, so the tests must take it from here.
    [[nodiscard]] static QString username(const StandinProcess::User& user) { return user.email.section(QLatin1Char('@'), 0, 0); }
    [[nodiscard]] EnvConfig env() const
    {
        return EnvConfig::fromText(QStringLiteral("SUPABASE_URL=%1\nSUPABASE_ANON_KEY=%2\nAUTH_EMAIL_DOMAIN=%3\n")
                                       .arg(server.url(), QString::fromUtf8(server.anonKey()),
                                            clerk.email.section(QLatin1Char('@'), 1)));
    }
    // Brings the world up in the order the parts depend on each other: server and users, data
    // directory and secrets, logger and business file, settings, backend sign-in, chat,
    // composition. Returns false with `error` filled at the first step that is checked and fails.
    bool start()
    {
        if (!server.start({}, &error)) return false;
        clerk = server.createUser(QStringLiteral("clerk"));
        zaynab = server.createUser(QStringLiteral("zaynab"));
        // Comes before the logger and the database are started, so that whatever they keep under
        // this directory lands in the temporary one and not in the real profile.
        localData = std::make_unique<ScopedEnv>("LOCALAPPDATA", data.path().toUtf8());
        store = std::make_unique<FileSecureStore>(secrets.filePath(QStringLiteral("secrets.json")));
        AppLogger::resetForTesting();
        AppLogger::initialize();
        AppDatabase::reinitializeForUser(username(clerk));
        // Starts from the current settings and changes two of them, so the rest keep their values.
        MoneySettings money = MoneySettings::current();
        money.mainCurrency = QStringLiteral("USD");
        money.exchangeRate = 89500;
        MoneySettings::load(money);
        EnvConfig::setCurrent(env());
        HostedBackend::instance().reset();
        HostedBackend::instance().configure(env(), *store);
        // Empty until the callback has run, which keeps "no answer yet" apart from a refusal.
        // Waiting with qWaitFor keeps the event loop turning, so the answer can arrive.
        std::optional<bool> signedIn;
        HostedBackend::instance().signInAfterLogin(username(clerk), clerk.password, [&](bool ok) { signedIn = ok; });
        if (!QTest::qWaitFor([&] { return signedIn.has_value(); }, 60000) || !*signedIn) {
            error = QStringLiteral("the clerk's backend sign-in failed");
            return false;
        }
        // The chat starts on the signed-in session, so this cannot move above the sign-in.
        // Starting takes a while, and the registry's running state is what shows that it has
        // finished.
        ChatStartup::instance().startAfterSignIn();
        if (!QTest::qWaitFor([] { return ChatStartup::instance().messagingRegistry().isRunning(); }, 60000)) {
            error = QStringLiteral("the clerk's chat did not start: ") + ChatStartup::instance().startError();
            return false;
        }
        // The composition receives these as pointers and is itself never deleted, so they are made
        // with new and left alive as well.
        static auto* auth = new AuthProvider;
        static auto* theme = new ThemeManager(AppThemeOption::lightOceanBlue);
        static auto* sidebar = new SidebarSettingsService(SidebarStyle::drawer, SidebarDisplayMode::compact);
        // Kept for the process, never destroyed at exit.
        static auto* composition = new Composition({auth, theme, &LocaleService::instance(), sidebar});
        (void)composition;
        return true;
    }
};

ContactsWorld& world()
{
    // Built on the first call, which is the first test's SetUp(), and never deleted.
    static auto* made = new ContactsWorld;
    // A function's static is initialised once, so start() runs a single time. If it fails it is
    // not tried again: `ready` stays false and each later test is skipped with the same error.
    static const bool started = made->ready = made->start();
    (void)started;
    return *made;
}

// Lets background work finish and reach the widgets. The order matters: the workers are waited for
// first, so that the results they post are already queued when the events are delivered. It makes
// one round only; work that those events start is not waited for.
void settleContactLoads()
{
    orvo::workerPool()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

QString shownMessage()
{
    // With no card on screen the list stays empty and so does the text, so callers can print it in
    // a failure message at any time. With a card, its labels are joined by "|", which is why the
    // tests look for a part of the text and not for equality.
    NotificationCard* card = EnhancedSnackBar::current();
    QStringList texts;
    if (card)
        for (auto* label : card->findChildren<QLabel*>()) texts << label->text();
    return texts.join(QLatin1Char('|'));
}

// Rows of a chat file, read beside the process that writes it.
int storedTexts(const QString& chatFile, const QString& text)
{
    // Uses the sqlite3 command-line program, which has to be on the path, and opens the file
    // read-only so that looking cannot change what the peer is writing.
    QProcess read;
    QString quoted = text;
    // A quote inside an SQL string is written twice: "child's" becomes "child''s". Without this
    // the text of the parent test would end the string early.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    read.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), QStringLiteral("-json"), chatFile,
                                           QStringLiteral("SELECT id FROM messages WHERE content = '%1'").arg(quoted)});
    // A file that is not there yet, is busy or has no table counts as no rows. Callers poll, so a
    // failed read simply means "not yet".
    if (!read.waitForFinished(15000) || read.exitCode() != 0) return 0;
    // Output without a JSON array, such as none at all, gives an empty array and so 0.
    return int(QJsonDocument::fromJson(read.readAllStandardOutput()).array().size());
}

// The tests share one world and one business file, and nothing is cleared between them. Names and
// product ids therefore have to differ from test to test, and row counts are taken for a given
// name or id, never for a whole table.
class ContactsCompositionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first call to world() does the whole start here. A failed start skips the tests
        // instead of failing each of them.
        if (!world().ready) GTEST_SKIP() << world().error.toStdString();
    }
    // Runs after the test's own windows are destroyed, so that work they left behind is finished
    // before the next test begins.
    void TearDown() override { settleContactLoads(); }

    static AppDatabase& db() { return AppDatabase::getInstance(); }
    // Stores a contact straight through the data service, without the form and its check of the
    // user name, and returns it with the id it was given. Callers may therefore dereference `id`.
    static Contact storedContact(const QString& name, const std::optional<QString>& username = std::nullopt)
    {
        Contact c;
        c.name = name;
        c.type = QStringLiteral("individual");
        c.username = username;
        c.id = ContactDataService(db()).addContact(c);
        return c;
    }
    // The other user's own chat client, signed in as Zaynab over `file`.
    static bool startZaynabPeer(ChatPeerProcess& peer, const QString& file, QString* error)
    {
        return peer.start(QStringLiteral(ORVO_CHAT_USER_PEER),
                          {world().server.url(), QString::fromLatin1(world().server.anonKey()), world().zaynab.email,
                           world().zaynab.password, file},
                          error);
    }
    // Types `text` into the conversation's composer and sends it with Return.
    static void sendOnChat(ChatScreen& screen, const QString& text)
    {
        // Only the text is set directly. The Return key goes through the field's own key handling,
        // so the test covers the way a user sends.
        screen.composer().field().setPlainText(text);
        QTest::keyClick(&screen.composer().field(), Qt::Key_Return);
    }
    // A stored product at `price` and a document line of `quantity` of it.
    static InvoiceLine storedProductLine(const QString& productId, const QString& name, double price, int quantity)
    {
        (void)db().products().insert(db::ProductsCompanion::insert(productId, name, price, 1));
        // The product row is inserted before the line is built from the same id, name and price,
        // so the document refers to a product that exists.
        InvoiceLine line;
        line.product.id = productId;
        line.product.name = name;
        line.quantity = quantity;
        line.price = price;
        return line;
    }
    // The main window as the composition makes it, on the root navigator.
    POSHomePage* openHome(Navigator& root)
    {
        // An unknown route or a page of another type ends in a null pointer, which the tests check
        // with ASSERT_TRUE.
        QWidget* home = PageRegistry::create(routes::home);
        if (!home) return nullptr;
        root.push(home);
        root.resize(1280, 760);
        // The window has to be on screen: shown() waits for isVisible(), and a child of a hidden
        // window is never visible.
        root.show();
        return qobject_cast<POSHomePage*>(home);
    }
    // Finds a page by its type anywhere under `root` and waits up to 30 s until it is visible, as
    // pages may be made only when they are navigated to. Returns null if that does not happen.
    template <class Page>
    static Page* shown(QWidget& root)
    {
        Page* page = nullptr;
        const bool found = QTest::qWaitFor([&] { return (page = root.findChild<Page*>()) != nullptr && page->isVisible(); }, 30000);
        return found ? page : nullptr;
    }
    // The main window on `root` moved by the rail to `key`, and the page shown there.
    template <class Page>
    Page* openOnRail(Navigator& root, const QString& key)
    {
        // Opens the window afresh for the calling test, so the window lives exactly as long as the
        // caller's navigator.
        POSHomePage* home = openHome(root);
        if (!home) return nullptr;
        home->controller()->navigate(key, HomeController::Source::rail);
        return shown<Page>(root);
    }
};

TEST_F(ContactsCompositionTest, TwoLettersOfAUserNameOfferItAndOnlyKnownNamesSave)
{
    const QString zaynab = ContactsWorld::username(world().zaynab);
    // The page is not pushed onto a navigator, so the test owns it and deletes it at the end.
    std::unique_ptr<QWidget> made(PageRegistry::create(routes::addContact));
    auto* form = qobject_cast<AddContactPage*>(made.get());
    ASSERT_TRUE(form);
    form->resize(1100, 720);
    form->show();
    // Typed key by key rather than set, because QLineEdit reports typed text and text set by code
    // through different signals.
    QTest::keyClicks(form->usernameField(), zaynab.left(2));
    // The directory may offer other users with the same two letters, so her name is looked for
    // among the suggestions instead of expecting a single one.
    const auto offered = [&] {
        for (const UserProfile& p : form->usernameField()->suggestions())
            if (p.username == zaynab) return true;
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor(offered, 30000));

    form->nameField()->setText(QStringLiteral("Zaynab Khalil"));
    // Puts in a name the directory never offered, so the refusal has to come from the check made
    // on saving.
    form->usernameField()->selectSuggestion(QStringLiteral("nobody.at.all"));
    form->saveContact();
    // The check asks the backend, so the message and the row count mean something only after
    // saving has ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isSaving(); }, 30000));
    EXPECT_TRUE(shownMessage().contains(QStringLiteral("Username does not exist in Supabase"))) << shownMessage().toStdString();
    EXPECT_EQ(db().connection().queryValue("SELECT COUNT(*) FROM contacts WHERE name = 'Zaynab Khalil'")->integer(), 0);

    // The same form is saved again, which also shows that a refusal leaves it usable.
    form->usernameField()->selectSuggestion(zaynab);
    form->saveContact();
    // Waits on the stored row itself, and for exactly one, as that is the result that counts.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return db().connection().queryValue("SELECT COUNT(*) FROM contacts WHERE username = ?", {zaynab})->integer() == 1;
        },
        30000));
}

TEST_F(ContactsCompositionTest, MessageOpensTheDirectConversationAndATextReachesTheOtherUser)
{
    // Declared before the peer so that it is destroyed after it; the peer's file lies in this
    // directory.
    QTemporaryDir peerFiles;
    const QString peerFile = peerFiles.filePath(QStringLiteral("zaynab.db"));
    ChatPeerProcess peer;
    QString error;
    ASSERT_TRUE(startZaynabPeer(peer, peerFile, &error)) << error.toStdString();

    // The contact naming her (the directory test may have stored it already).
    const QString username = ContactsWorld::username(world().zaynab);
    // Looked up first so that the test works alone as well as after the directory test, without a
    // second contact under the same user name.
    const auto existing = db().connection().queryValue("SELECT id FROM contacts WHERE username = ?", {username});
    const Contact contact = existing ? *ContactDataService(db()).loadContact(existing->text())
                                     : storedContact(QStringLiteral("Zaynab Chat"), username);
    Navigator root;
    ContactsPage* page = openOnRail<ContactsPage>(root, QStringLiteral("contacts"));
    ASSERT_TRUE(page);
    page->startChatWithContact(contact);
    ChatScreen* screen = nullptr;
    // The conversation is set up with the backend, hence the long wait. It is looked for inside
    // the side panel, since it must open beside the contact list and not over the window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (screen = page->sidePanel()->findChild<ChatScreen*>()) != nullptr; }, 60000))
        << shownMessage().toStdString();

    const QString text = QStringLiteral("Your order is ready, Zaynab");
    sendOnChat(*screen, text);
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedTexts(peerFile, text) == 1; }, 120000));
}

TEST_F(ContactsCompositionTest, DeletingAContactAsksOffersUndoAndLeavesTheActiveCart)
{
    const Contact contact = storedContact(QStringLiteral("Hadi Saab"));
    Navigator root;
    POSHomePage* home = openHome(root);
    ASSERT_TRUE(home);
    // The till is visited first because the customer has to be on a cart tab before the contact is
    // deleted; currentTill() can be null until the page has been made.
    home->controller()->navigate(QStringLiteral("pos"), HomeController::Source::rail);
    ASSERT_TRUE(QTest::qWaitFor([] { return currentTill() && currentTill()->isLoaded(); }, 60000));
    TillPage* till = currentTill();
    // A till may open without a tab, and editActive() below needs one to put the customer on.
    if (!till->tabs().active()) till->tabs().createNewSession();
    till->tabs().editActive([&](CartSession& s) { s.customer = contact; });

    home->controller()->navigate(QStringLiteral("contacts"), HomeController::Source::rail);
    ContactsPage* page = shown<ContactsPage>(root);
    ASSERT_TRUE(page);
    // A delete keeps the row and fills in deleted_at, so the query still finds it, and Undo can be
    // seen as the column becoming NULL again.
    const auto deleted = [&] {
        return db().connection().queryValue("SELECT deleted_at IS NOT NULL FROM contacts WHERE id = ?", {*contact.id})->integer() == 1;
    };
    // Waits for the page's question and presses the button with the given text. deleteContact()
    // returns while the box is still open, which is why the answer can follow as a separate step.
    // Returns false if no box appears within 10 s.
    const auto answer = [&](bool yes) {
        QMessageBox* box = nullptr;
        if (!QTest::qWaitFor([&] { return (box = page->findChild<QMessageBox*>()) != nullptr && box->isVisible(); }, 10000))
            return false;
        const QString wanted = yes ? QStringLiteral("Delete") : QStringLiteral("Cancel");
        for (QAbstractButton* b : box->buttons())
            if (b->text() == wanted) b->click();
        return true;
    };
    // Cancel keeps it; Delete deletes it and frees the cart tab.
    page->deleteContact(contact);
    ASSERT_TRUE(answer(false));
    // Gives a delete that was started by mistake the time to reach the file; checked at once, the
    // row could still look untouched.
    settleContactLoads();
    EXPECT_FALSE(deleted());
    page->deleteContact(contact);
    ASSERT_TRUE(answer(true));
    ASSERT_TRUE(QTest::qWaitFor(deleted, 10000));
    // Checked without a further wait: the tab must already be free when the delete can be seen in
    // the file.
    EXPECT_FALSE(till->tabs().active()->customer.has_value());
    // Said, with its undo, once the disk confirmed the delete.
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownMessage().contains(QStringLiteral("Hadi Saab deleted")); }, 10000))
        << shownMessage().toStdString();

    // Undo brings it back (not onto the cart).
    QPushButton* undo = nullptr;
    // The card may be replaced while this waits, so it is asked for again on each round, and a
    // missing card gives null instead of a crash.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return (undo = EnhancedSnackBar::current() ? EnhancedSnackBar::current()->findChild<QPushButton*>() : nullptr) != nullptr;
    }, 10000));
    undo->click();
    // Undo writes in the background too, so the row is polled until deleted_at is empty again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !deleted(); }, 10000));
    // The till the main window holds now (the one read before may have been made again meanwhile).
    if (TillPage* now = currentTill(); now && now->tabs().active())
        EXPECT_FALSE(now->tabs().active()->customer.has_value());

    // The walk-in customer, however it is written, is never deleted.
    for (const char* name : {" Walk-in Customer ", "WALK IN CUSTOMER", "walk-in customer"}) {
        // The three spellings differ in case, in the hyphen and in spaces at the ends; each is
        // stored as a real contact, so that there is a row that could be deleted.
        SCOPED_TRACE(name);
        const Contact walkIn = storedContact(QString::fromLatin1(name));
        page->deleteContact(walkIn);
        EXPECT_TRUE(shownMessage().contains(QStringLiteral("Cannot delete system contact"))) << shownMessage().toStdString();
        // The refusal has to come before the question: no box may be on screen.
        for (const QMessageBox* box : page->findChildren<QMessageBox*>()) EXPECT_FALSE(box->isVisible());
        EXPECT_EQ(db().connection().queryValue("SELECT deleted_at IS NULL FROM contacts WHERE id = ?", {*walkIn.id})->integer(), 1);
    }
}

TEST_F(ContactsCompositionTest, EditOnAQuotationRewritesItFromATillTab)
{
    const QString productId = QStringLiteral("product-cardamom");
    const InvoiceLine line = storedProductLine(productId, QStringLiteral("Cardamom"), 5.0, 2);
    const Contact buyer = storedContact(QStringLiteral("Quote Buyer"));
    // Stored directly as an unpaid quotation with a quantity of 2, the value that the edit below
    // has to replace.
    const qint64 quoteId = DataService(db()).documents().addInvoice(QDateTime::currentDateTime(), buyer, {line},
                                                                    OrderType::quotation, PaymentStatus::unpaid, {});
    Navigator root;
    POSHomePage* home = openHome(root);
    ASSERT_TRUE(home);
    home->controller()->navigate(QStringLiteral("sales"), HomeController::Source::rail);
    SalesOrdersPage* sales = shown<SalesOrdersPage>(root);
    ASSERT_TRUE(sales);
    // The page is given the stored document with its payments, read back from the file, not the
    // values the test put together.
    sales->editQuotation(*DocumentReader(db()).loadInvoiceWithPayments(quoteId));

    ASSERT_TRUE(QTest::qWaitFor([] { return currentTill() && currentTill()->isLoaded(); }, 60000));
    // Editing leads from the sales page to the till, and the controller has to know about the
    // change as well as the screen.
    EXPECT_EQ(home->controller()->currentPage(), QStringLiteral("pos"));
    TillPage* till = currentTill();
    // editingInvoiceId ties the tab to the quotation. It is what lets the checkout below rewrite
    // document `quoteId` instead of adding a new one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return till->tabs().active() && till->tabs().active()->editingInvoiceId == quoteId; }, 30000));
    // Must hold before the next line, which takes the cart's first line without looking.
    ASSERT_EQ(till->tabs().active()->cart.size(), 1u);
    till->tabs().editActive([](CartSession& s) { s.cart.front()->quantity = 7; });
    till->quickCheckout();
    // One line with 7 shows that the old line was replaced; had the edit been added to it, there
    // would be two lines, 2 and 7.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto stored = DocumentReader(db()).loadInvoiceWithPayments(quoteId);
            return stored && stored->lines.size() == 1 && stored->lines.front().quantity == 7;
        },
        30000));
    // The document page shows the stored lines.
    std::unique_ptr<QWidget> made(PageRegistry::open(routes::invoiceDetails, routes::InvoiceDetailsArgs{quoteId}));
    auto* details = qobject_cast<InvoiceDetailsPage*>(made.get());
    // The page is read right after it is opened, so it must have its document loaded by then.
    ASSERT_TRUE(details);
    ASSERT_EQ(details->currentInvoice().lines.size(), 1u);
    EXPECT_EQ(details->currentInvoice().lines.front().quantity, 7);
    EXPECT_EQ(details->currentInvoice().lines.front().product.id, productId);
}

// A contact's documents, from the details page's Orders card and from the
// side panel's orders view: both list exactly the contact's documents and
// open one.
TEST_F(ContactsCompositionTest, AContactsOrdersListItsDocumentsAndOpenOne)
{
    const QString productId = QStringLiteral("product-sumac");
    const InvoiceLine line = storedProductLine(productId, QStringLiteral("Sumac"), 3.0, 1);
    const Contact buyer = storedContact(QStringLiteral("Orders Buyer"));
    const Contact other = storedContact(QStringLiteral("Someone Else"));
    // Both customers get the same line and the same kind of document, so the customer is the only
    // thing a list can tell them apart by. A list without that filter would show two.
    const auto store = [&](const Contact& customer) {
        return DataService(db()).documents().addInvoice(QDateTime::currentDateTime(), customer, {line}, OrderType::salesOrder,
                                                        PaymentStatus::unpaid, {});
    };
    const qint64 mine = store(buyer);
    (void)store(other);
    // Compares what the list shows after filtering, by count and by id. A null list gives false,
    // so the check can be used on a lookup that failed.
    const auto listsOnlyMine = [&](SalesOrdersPage* list) {
        if (!list) return false;
        const auto shown = list->proxy()->invoices();
        return shown.size() == 1 && shown.front().id == mine;
    };

    Navigator root;
    root.resize(1280, 760);
    root.show();
    // No main window is needed here: the details page is opened with its contact's id and pushed
    // onto a bare navigator.
    QWidget* details = PageRegistry::open(routes::contactDetails, routes::ContactDetailsArgs{*buyer.id, 0});
    auto* detailsPage = qobject_cast<ContactDetailsPage*>(details);
    ASSERT_TRUE(detailsPage);
    root.push(details);
    detailsPage->showContactOrders();
    SalesOrdersPage* list = nullptr;
    // The pushed page holds the list (and follows the contact's documents).
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The search starts from the navigator's top page and goes by object name, so a sales
            // list elsewhere in the window cannot be taken for the contact's.
            QWidget* pushed = root.currentPage();
            list = pushed && pushed->objectName() == QLatin1String("contactOrdersPanel")
                       ? pushed->findChild<SalesOrdersPage*>(QStringLiteral("contactOrdersPage"))
                       : nullptr;
            return list != nullptr;
        },
        10000));
    EXPECT_TRUE(listsOnlyMine(list));
    list->navigateToSalesOrder(mine);
    // Opening one of the listed documents shows its details inside the same list page.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->detailsPage() != nullptr; }, 10000));

    // A panel on its own, outside the contacts page. Its source of figures answers at once with
    // empty ones, so this part depends on the documents alone.
    ContactSidePanel panel([](const QString&, std::function<void(ContactFigures)> done) { done(ContactFigures{}); }, &db());
    panel.resize(300, 700);
    panel.showContact(buyer);
    panel.show();
    // The details fit the panel's width (a contact's long id cut it on the right).
    auto* scroll = panel.findChild<QScrollArea*>();
    // Both pointers are needed for the width check below.
    ASSERT_TRUE(scroll && scroll->widget());
    // Layout changes are posted as events; until they are delivered the widths are still those
    // from before the panel was shown.
    QCoreApplication::processEvents();
    // Content wider than the viewport would be cut off or need scrolling sideways.
    EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
    // A tap on the attendance card opens the contact's attendance history.
    QWidget* below = root.currentPage();
    // The panel is not a child of `root`, yet the history has to open there: the page on top
    // before the tap is remembered in `below` and must no longer be on top afterwards.
    auto* attendance = panel.findChild<QWidget*>(QStringLiteral("attendanceCard"));
    ASSERT_TRUE(attendance);
    QTest::mouseClick(attendance, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return root.currentPage() != below; }, 10000));
    panel.setView(ContactSidePanel::View::orders);
    SalesOrdersPage* embedded = panel.findChild<SalesOrdersPage*>();
    // The orders view makes its list at once, so the list is looked up and read without waiting.
    ASSERT_TRUE(embedded);
    EXPECT_TRUE(listsOnlyMine(embedded));
    embedded->navigateToSalesOrder(mine);
    EXPECT_TRUE(QTest::qWaitFor([&] { return embedded->detailsPage() != nullptr; }, 10000));
}

// A vendor's documents are purchases: its orders view lists them under "All",
// as the Orders figure counts them, rather than an empty list beside "2".
TEST_F(ContactsCompositionTest, AVendorsOrdersViewListsItsPurchases)
{
    const InvoiceLine line = storedProductLine(QStringLiteral("product-cumin"), QStringLiteral("Cumin"), 2.0, 4);
    // storedContact() sets no vendor role, so it is the two purchase documents below that stand
    // for the vendor's business here.
    const Contact vendor = storedContact(QStringLiteral("Bekaa Mills"));
    // One purchase order and one purchase return: both kinds belong in the list, so it must come
    // to 2.
    for (const OrderType type : {OrderType::purchaseOrder, OrderType::purchaseReturn}) {
        (void)DataService(db()).documents().addInvoice(QDateTime::currentDateTime(), vendor, {line}, type,
                                                       PaymentStatus::unpaid, {});
    }
    ContactSidePanel panel([](const QString&, std::function<void(ContactFigures)> done) { done(ContactFigures{}); }, &db());
    panel.resize(360, 700);
    panel.showContact(vendor);
    panel.show();
    panel.setView(ContactSidePanel::View::orders);
    SalesOrdersPage* embedded = panel.findChild<SalesOrdersPage*>();
    ASSERT_TRUE(embedded);
    // matchCount() is the number of documents that pass the list's filter; a view limited to sales
    // would give 0 here.
    EXPECT_EQ(embedded->proxy()->matchCount(), 2);
}

// A supplier made on the contact form is stored as a vendor; the purchase
// list's "New Purchase Order" offers it, and the till tab it opens stores a
// purchase order from that vendor.
TEST_F(ContactsCompositionTest, AVendorMadeOnTheFormStartsAPurchaseOrderFromThePurchaseList)
{
    const QString vendorName = QStringLiteral("Litani Spices");
    {
        // The block destroys the form before the main window is opened.
        std::unique_ptr<QWidget> made(PageRegistry::create(routes::addContact));
        auto* form = qobject_cast<AddContactPage*>(made.get());
        ASSERT_TRUE(form);
        form->show();
        form->nameField()->setText(vendorName);
        // The role is chosen by a click on the form, and the query below on is_vendor shows that
        // it reached the row.
        form->vendorRole()->click();
        form->saveContact();
    }
    // Read without waiting: a form with no user name has to be saved by the time saveContact()
    // returns. The id is used further down to recognise the vendor on the tab and on the document.
    const auto vendorId = db().connection().queryValue("SELECT id FROM contacts WHERE name = ? AND is_vendor = 1", {vendorName});
    ASSERT_TRUE(vendorId) << shownMessage().toStdString();

    Navigator root;
    PurchasePage* purchases = openOnRail<PurchasePage>(root, QStringLiteral("purchase"));
    ASSERT_TRUE(purchases);
    ASSERT_TRUE(purchases->newOrderButton()->isVisible());
    QStringList offered;
    // Takes the place of showing the dialog, which would block the test until someone answered it.
    // The runner works the picker itself and returns its result as if the user had closed it.
    purchases->setDialogRunner([&](QDialog& dialog) {
        auto* picker = qobject_cast<VendorPickerDialog*>(&dialog);
        // Any other dialog is turned down, which leaves `offered` empty and fails the size check
        // below.
        if (!picker) return int(QDialog::Rejected);
        // In lower case, so the vendor is found only if the search ignores case. The list is read
        // straight after, so the filter has to apply at once.
        picker->searchField()->setText(QStringLiteral("litani"));
        for (int i = 0; i < picker->list()->count(); ++i) offered << picker->list()->item(i)->text();
        // Picks the first row that is left, which the check after the click confirms to be the
        // only one.
        picker->choose(0);
        return dialog.result();
    });
    purchases->newOrderButton()->click();
    ASSERT_EQ(offered.size(), 1);
    // Compares only the start, since a row may show more than the name.
    EXPECT_TRUE(offered.front().startsWith(vendorName)) << offered.front().toStdString();

    ASSERT_TRUE(QTest::qWaitFor([] { return currentTill() && currentTill()->isLoaded(); }, 60000));
    TillPage* till = currentTill();
    // The till can be loaded before the new tab is ready, so this waits for the tab's kind and its
    // vendor together.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const CartTab tab = till->tabs().active();
            return tab && tab->orderType == OrderType::purchaseOrder && tab->customer && tab->customer->id == vendorId->text();
        },
        30000));
    // The price and the cost differ on purpose in the cart's product, and its row is stored before
    // it is added to the cart.
    Product saffron;
    saffron.id = QStringLiteral("product-saffron");
    saffron.name = QStringLiteral("Saffron");
    saffron.price = 9;
    saffron.cost = 6;
    (void)db().products().insert(db::ProductsCompanion::insert(saffron.id, saffron.name, saffron.price, 1));
    till->addToCart(saffron);
    till->quickCheckout();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // A purchase keeps its vendor in customer_id, the column that holds the buyer on a
            // sale.
            return db().connection()
                       .queryValue("SELECT COUNT(*) FROM invoices WHERE order_type = 'purchaseOrder' AND customer_id = ?",
                                   {vendorId->text()})
                       ->integer() == 1;
        },
        30000))
        << shownMessage().toStdString();
}

// The side panel's notes: the three newest of the selected contact with the
// count and "View All (+n)" past three, "No notes yet" without any; "Add"
// stores a note through the note editor with the signed-in user as its author,
// and "View All" opens the contact's details on the Notes tab.
TEST_F(ContactsCompositionTest, TheSidePanelShowsTheThreeNewestNotesAddsOneAndViewsAll)
{
    Navigator root;
    ContactsPage* page = openOnRail<ContactsPage>(root, QStringLiteral("contacts"));
    ASSERT_TRUE(page);
    ContactNotesService notes(db());
    // Stores a contact with `count` notes and returns it. Only the last note has no author, so
    // "Unknown" on the top entry also shows that the newest comes first.
    const auto noted = [&](const char* name, int count) {
        const Contact c = storedContact(QString::fromLatin1(name));
        // The note just added has the highest id, and its time is moved back by (count - i + 1)
        // minutes. With five notes, note 1 ends up 300 s in the past and note 5 only 60 s. Without
        // this they could all carry the same second, and their order would be left to chance.
        for (int i = 1; i <= count; ++i) {
            (void)notes.addNote(*c.id, i == count ? std::nullopt : std::optional<QString>(QStringLiteral("clerk")),
                                QStringLiteral("Note %1 of %2").arg(i).arg(QString::fromLatin1(name)));
            // A minute apart and in the past, so the newest is known and one added now is newer.
            db().connection().execute("UPDATE contact_notes SET created_at = created_at - ? WHERE id = "
                                      "(SELECT MAX(id) FROM contact_notes)",
                                      {(count - i + 1) * 60});
        }
        return c;
    };
    // `notes` is how many are stored and `items` how many are shown, at most three; an empty
    // `viewAll` means that the button is hidden.
    struct Case {
        const char* name;
        int notes;
        int items;
        QString viewAll;
    };
    const std::vector<Case> cases{{"Notes None", 0, 0, {}},
                                  {"Notes Three", 3, 3, {}},
                                  {"Notes Four", 4, 3, QStringLiteral("View All (+1)")},
                                  {"Notes Five", 5, 3, QStringLiteral("View All (+2)")}};
    // The same section serves all the cases, so each one also checks that nothing of the contact
    // before it is left over.
    ContactNotesSection* section = page->sidePanel()->notesSection();
    ASSERT_TRUE(section);
    Contact five;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Contact contact = noted(c.name, c.notes);
        // The contact with five notes is kept, because the part after the loop adds a sixth to it.
        if (c.notes == 5) five = contact;
        // The notes are stored before this call, as it is what starts the load that has to find
        // them.
        page->showContactDetails(contact);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !section->isLoading(); }, 10000));
        EXPECT_EQ(section->shownItems(), c.items);
        // isVisibleTo() asks about the button's own state inside the section, whether or not the
        // window around it is visible.
        EXPECT_EQ(section->viewAllButton()->isVisibleTo(section), !c.viewAll.isEmpty());
        EXPECT_EQ(section->viewAllButton()->text(), c.viewAll);
        EXPECT_EQ(section->countBadge()->isVisibleTo(section), c.notes > 0);
        if (c.notes == 0) {
            EXPECT_TRUE(section->findChild<QLabel*>(QStringLiteral("notesEmpty")));
            // Without notes there is no badge text, no first note and no author to look at.
            continue;
        }
        EXPECT_EQ(section->countBadge()->text(), QString::number(c.notes));
        // Newest first; the newest has no author.
        const auto texts = section->findChildren<QLabel*>(QStringLiteral("noteText"));
        // The next line takes the first element, which must exist.
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.front()->text(), QStringLiteral("Note %1 of %2").arg(c.notes).arg(QString::fromLatin1(c.name)));
        EXPECT_EQ(section->findChildren<QLabel*>(QStringLiteral("noteAuthor")).front()->text(), QStringLiteral("Unknown"));
    }

    // "Add" through the note editor.
    section->addButton()->click();
    StudentNoteDialog* editor = nullptr;
    // Looked for under the whole window, as the editor need not be a child of the section.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (editor = root.findChild<StudentNoteDialog*>()) != nullptr && editor->isVisible(); }, 10000));
    auto* field = editor->findChild<QPlainTextEdit*>();
    ASSERT_TRUE(field);
    field->setPlainText(QStringLiteral("Prefers delivery after five"));
    editor->trySave();
    // Going from 5 to 6 shows that the section reloaded itself after the save.
    ASSERT_TRUE(QTest::qWaitFor([&] { return section->countBadge()->text() == QStringLiteral("6"); }, 10000));
    EXPECT_EQ(section->viewAllButton()->text(), QStringLiteral("View All (+3)"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownMessage().contains(QStringLiteral("Note added")); }, 10000))
        << shownMessage().toStdString();
    // The earlier notes were all moved into the past, so a note stamped now has to come first.
    EXPECT_EQ(section->findChildren<QLabel*>(QStringLiteral("noteText")).front()->text(),
              QStringLiteral("Prefers delivery after five"));
    const auto author = db().connection().queryValue(
        "SELECT created_by FROM contact_notes WHERE contact_id = ? AND note = 'Prefers delivery after five'", {*five.id});
    ASSERT_TRUE(author);
    // A NULL column is turned into "no name" before the comparison, because the current user name
    // is optional too.
    EXPECT_EQ(author->isNull() ? std::optional<QString>() : std::optional<QString>(author->text()), AppDatabase::currentUsername());

    section->viewAllButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->fullDetailsShown(); }, 10000));
    auto* details = page->findChild<ContactDetailsPage*>();
    ASSERT_TRUE(details);
    // The index picks the tab that opened and the text on the next line proves which one it is, so
    // a change in the order of the tabs fails here.
    EXPECT_EQ(details->tabs()->currentIndex(), 2);
    EXPECT_EQ(details->tabs()->tabText(2), QStringLiteral("Notes"));
}

// The event editor somewhere under `root` (it declares no meta-object of its own).
CreateEventPage* openEditor(QWidget& root)
{
    // findChildren() can only pick out classes with a meta-object of their own, so all widgets are
    // walked and tested with dynamic_cast. Returns null if no editor is open.
    for (QWidget* w : root.findChildren<QWidget*>())
        if (auto* editor = dynamic_cast<CreateEventPage*>(w)) return editor;
    return nullptr;
}

// "Create Event" on a group: the event editor of the program opens, and the
// event it saves has every member of the group linked.
TEST_F(ContactsCompositionTest, AGroupsCreateEventLinksEveryMember)
{
    const qint64 groupId =
        GroupService(db()).createGroup(QStringLiteral("Morning Swimmers"), std::nullopt, GroupType::custom, std::nullopt, std::nullopt);
    QStringList memberIds;
    for (const char* name : {"Lina Member", "Omar Member", "Rima Member"}) {
        // The helper knows nothing of groups, so the membership is set on the stored contact and
        // written with a second call.
        Contact c = storedContact(QString::fromLatin1(name));
        c.groupId = groupId;
        ContactDataService(db()).updateContact(c);
        memberIds << *c.id;
    }
    Navigator root;
    ContactsPage* page = openOnRail<ContactsPage>(root, QStringLiteral("contacts"));
    ASSERT_TRUE(page);
    page->showTab(1);
    GroupsTab* groups = page->groupsTab();
    // The groups are read on the next lines without waiting, so loadGroups() must have filled the
    // list when it returns.
    groups->loadGroups();
    Group group;
    for (const Group& g : groups->groups())
        if (g.id == groupId) group = g;
    // `group` has no id unless the loop found the new group, so this also catches a group that is
    // missing from the list.
    ASSERT_EQ(group.id, std::optional<qint64>(groupId));
    // Each group's button carries the group's id in its object name, which keeps groups from
    // earlier tests out of the way.
    auto* createEvent = groups->findChild<QToolButton*>(QStringLiteral("createEventButton_%1").arg(groupId));
    ASSERT_TRUE(createEvent);
    createEvent->click();
    CreateEventPage* editor = nullptr;
    // On the navigator that holds the contacts page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (editor = openEditor(root)) != nullptr && editor->isVisible(); }, 10000));
    editor->nameField()->setText(QStringLiteral("Swim practice"));
    // A one-time event on a day: the first calendar of the editor is the event's date.
    for (QWidget* w : editor->findChildren<QWidget*>())
        if (auto* picker = dynamic_cast<InlineCalendarPicker*>(w)) {
            // Tomorrow, so the event does not lie in the past; the loop stops here so that later
            // calendars in the editor stay untouched.
            picker->choose(QDate::currentDate().addDays(1));
            break;
        }
    // Makes sure the calendar chosen was the event's own; without a date the save below would be a
    // different case.
    ASSERT_TRUE(editor->eventDate());
    // The editor may be deleted once it has saved. The QPointer then turns null, whereas `editor`
    // would point at freed memory, so only `editing` is used from here on.
    QPointer<QWidget> editing(editor);
    editor->saveEvent();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editing || !editing->isVisible(); }, 30000)) << shownMessage().toStdString();
    const auto event = db().connection().queryValue("SELECT id FROM attendance_events WHERE name = 'Swim practice'");
    ASSERT_TRUE(event);
    QStringList linked;
    for (const AttendanceSubject& subject : AttendanceSubjectService(db()).getSubjectsForEvent(event->integer()))
        if (subject.individualContact && subject.individualContact->id) linked << *subject.individualContact->id;
    // The order in which members are linked does not matter, so both lists are sorted. Comparing
    // them whole also catches a member linked twice or a contact that is not in the group.
    linked.sort();
    memberIds.sort();
    EXPECT_EQ(linked, memberIds);
    EXPECT_TRUE(QTest::qWaitFor([] { return shownMessage().contains(QStringLiteral("3 group members linked")); }, 10000))
        << shownMessage().toStdString();
}

// The contact form leaves the screen as the contacts page opens it: Escape
// on an untouched form and Save on a filled one both pop it, and the list
// shows the saved contact.
// The month's attendance a contact was recorded with, as the school keeps
// it, comes through to the side panel's card and to the details page.
TEST_F(ContactsCompositionTest, AContactsAttendanceOfTheMonthShowsOnThePanelAndTheDetailsPage)
{
    const Contact pupil = storedContact(QStringLiteral("Attendance Pupil"));
    auto& c = db().connection();
    // The rows are written with plain SQL, in the order they refer to each other: subject, event,
    // link, record.
    c.execute("INSERT INTO attendance_subjects (individual_contact_id) VALUES (?)", {*pupil.id});
    // last_insert_rowid() gives the latest insert on this connection, so it has to be read before
    // the next insert.
    const qint64 subject = c.queryValue("SELECT last_insert_rowid()")->integer();
    // Midnight today in local time, as seconds; today always falls in the month being counted.
    const qint64 today = QDate::currentDate().startOfDay().toSecsSinceEpoch();
    // One event for each status, both on the same day: present at one of two, which is where "1/2"
    // comes from.
    for (const char* status : {"present", "absent"}) {
        c.execute("INSERT INTO attendance_events (name) VALUES (?)", {QStringLiteral("Class %1").arg(QString::fromLatin1(status))});
        const qint64 event = c.queryValue("SELECT last_insert_rowid()")->integer();
        c.execute("INSERT INTO event_subject_links (event_id, subject_id) VALUES (?, ?)", {event, subject});
        c.execute("INSERT INTO attendance_records (event_id, subject_id, attendance_date, status) VALUES (?, ?, ?, ?)",
                  {event, subject, today, QString::fromLatin1(status)});
    }

    Navigator root;
    ContactsPage* page = openOnRail<ContactsPage>(root, QStringLiteral("contacts"));
    ASSERT_TRUE(page);
    page->showContactDetails(pupil);
    auto* value = page->sidePanel()->findChild<QLabel*>(QStringLiteral("attendanceValue"));
    ASSERT_TRUE(value);
    // The figure arrives after the contact is shown, so the label is polled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return value->text() == QStringLiteral("1/2"); }, 10000)) << value->text().toStdString();

    std::unique_ptr<QWidget> details(PageRegistry::open(routes::contactDetails, routes::ContactDetailsArgs{*pupil.id, 0}));
    auto* detailsPage = qobject_cast<ContactDetailsPage*>(details.get());
    ASSERT_TRUE(detailsPage);
    detailsPage->resize(1200, 760);
    detailsPage->show();
    // The page loads in the background; its figures are complete only when no load is pending.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !detailsPage->loadsPending(); }, 10000));
    EXPECT_EQ(detailsPage->attendanceStats().value(QStringLiteral("present")), 1);
    EXPECT_EQ(detailsPage->attendanceStats().value(QStringLiteral("total")), 2);
    const QStringList texts = detailsPage->statCardTexts();
    // The card texts are read by position up to index 5.
    ASSERT_GE(texts.size(), 6);
    EXPECT_EQ(texts[4], QStringLiteral("1/2"));
    // Only the end is compared, so whatever stands before the number of events is left open.
    EXPECT_TRUE(texts[5].endsWith(QStringLiteral(" • 2 events"))) << texts[5].toStdString();
}

TEST_F(ContactsCompositionTest, TheContactFormClosesOnEscapeAndOnSave)
{
    Navigator root;
    POSHomePage* home = openHome(root);
    ASSERT_TRUE(home);
    home->controller()->navigate(QStringLiteral("contacts"), HomeController::Source::rail);
    ContactsPage* page = shown<ContactsPage>(root);
    ASSERT_TRUE(page);
    // Presses the page's add button and returns the form if it is now on top of the navigator,
    // otherwise null.
    const auto openForm = [&]() -> AddContactPage* {
        page->addButton()->click();
        return qobject_cast<AddContactPage*>(root.currentPage());
    };
    // A window must be active before its fields can hold the focus, and Escape should reach the
    // form the way it does for a user.
    root.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
    AddContactPage* form = openForm();
    ASSERT_TRUE(form);
    form->nameField()->setFocus();
    QTest::keyClick(form->nameField(), Qt::Key_Escape);
    // The contacts page lives inside the main window, so the navigator is back on `home`, not on
    // `page`.
    EXPECT_TRUE(QTest::qWaitFor([&] { return root.currentPage() == home; }, 10000));

    form = openForm();
    ASSERT_TRUE(form);
    form->nameField()->setText(QStringLiteral("Nour Form"));
    form->saveContact();
    // The form is not touched after the save, since closing may have deleted it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return root.currentPage() == home; }, 10000)) << shownMessage().toStdString();
    EXPECT_EQ(db().connection().queryValue("SELECT COUNT(*) FROM contacts WHERE name = 'Nour Form'")->integer(), 1);
}

// In a split window the form opened from the contacts pane stays in that
// pane, beside the other page, and its Escape and Save close it there; with
// the split closed it covers the window again.
TEST_F(ContactsCompositionTest, InASplitWindowTheContactFormOpensAndClosesInsideItsPane)
{
    // The split state belongs to the process, so it must not reach the next test. The guard also
    // runs when an ASSERT leaves early, and being declared first it runs last, after the window is
    // gone.
    const auto unsplit = qScopeGuard([] { SplitViewService::instance().resetForTesting(); });
    Navigator root;
    POSHomePage* home = openHome(root);
    ASSERT_TRUE(home);
    home->controller()->navigate(QStringLiteral("contacts"), HomeController::Source::rail);
    ContactsPage* page = shown<ContactsPage>(root);
    ASSERT_TRUE(page);
    // The contacts page stays in the first pane and the sales page opens in the second.
    home->controller()->startSplit(Qt::Horizontal, QStringLiteral("sales"));
    HomePagePane* pane = home->contentArea()->firstPane();
    ASSERT_TRUE(home->contentArea()->splitView());
    // The split must keep the very page object that was open; `page` is used throughout the rest
    // of the test.
    ASSERT_EQ(pane->page(), page);
    root.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&root));

    // Looks at the pane's own stack and not at the window's navigator, so a form that covered the
    // whole window would give null here.
    const auto openForm = [&]() -> AddContactPage* {
        page->addButton()->click();
        return qobject_cast<AddContactPage*>(pane->stack()->currentPage());
    };
    AddContactPage* form = openForm();
    ASSERT_TRUE(form) << "the form went to " << (root.currentPage() ? root.currentPage()->metaObject()->className() : "nothing");
    // The window's navigator must not have moved at all.
    EXPECT_EQ(root.currentPage(), home);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->isVisible(); }, 10000));
    EXPECT_TRUE(home->contentArea()->secondPane()->isVisible()) << "the other pane stays beside the form";
    form->nameField()->setFocus();
    QTest::keyClick(form->nameField(), Qt::Key_Escape);
    // The pane's stack holds the contacts page itself at the bottom, so closing the form leads
    // back to `page`.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane->stack()->currentPage() == page; }, 10000));

    form = openForm();
    ASSERT_TRUE(form);
    form->nameField()->setText(QStringLiteral("Nour Pane"));
    form->saveContact();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane->stack()->currentPage() == page; }, 10000)) << shownMessage().toStdString();
    EXPECT_EQ(db().connection().queryValue("SELECT COUNT(*) FROM contacts WHERE name = 'Nour Pane'")->integer(), 1);

    home->controller()->closeSplit();
    ASSERT_FALSE(home->contentArea()->splitView());
    // With the split closed the same button has to use the window's navigator again.
    page->addButton()->click();
    EXPECT_TRUE(qobject_cast<AddContactPage*>(root.currentPage())) << "without a split the form covers the window";
}

// The students page's Message on a parent takes the same road: the
// conversation opens over the page and a text sent there reaches the parent.
TEST_F(ContactsCompositionTest, MessageOnAStudentsParentOpensTheConversationThatReachesThem)
{
    QTemporaryDir peerFiles;
    const QString peerFile = peerFiles.filePath(QStringLiteral("zaynab-parent.db"));
    ChatPeerProcess peer;
    QString error;
    ASSERT_TRUE(startZaynabPeer(peer, peerFile, &error)) << error.toStdString();
    // This parent is not stored and has no id, so the user name alone has to be enough to start
    // the conversation.
    Contact parent;
    parent.name = QStringLiteral("Zaynab Parent");
    parent.username = ContactsWorld::username(world().zaynab);

    Navigator root;
    StudentsPage* students = openOnRail<StudentsPage>(root, QStringLiteral("students"));
    ASSERT_TRUE(students);
    students->startChatWithContact(parent);
    ChatScreen* screen = nullptr;
    // Here the conversation is itself the top page of the window's navigator, unlike on the
    // contacts page, where it sits in the side panel.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (screen = qobject_cast<ChatScreen*>(root.currentPage())) != nullptr; }, 60000))
        << shownMessage().toStdString();
    // The text differs from the one in the other chat test, and its apostrophe passes through the
    // quoting in storedTexts().
    const QString text = QStringLiteral("Your child's class starts at nine");
    sendOnChat(*screen, text);
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedTexts(peerFile, text) == 1; }, 120000));
}

}  // namespace
}  // namespace orvo::test
