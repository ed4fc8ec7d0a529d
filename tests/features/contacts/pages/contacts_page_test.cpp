// The contacts page offscreen: the filter, paging, keys, taps, header widths,
// the side panel's figures and money, and where a chat starts.
#include "tests/support/unavailable_chat_road.h"
#include "app/features/contacts/pages/contact_card_delegate.h"
#include "app/features/contacts/services/contact_chat_road.h"
#include "app/features/contacts/services/contact_notes_service.h"
#include "app/features/contacts/pages/contact_deletion.h"
#include "app/features/contacts/pages/contact_list_filter.h"
#include "app/features/contacts/pages/contact_list_model.h"
#include "app/features/contacts/pages/contact_notes_section.h"
#include "app/features/contacts/pages/contacts_page.h"
#include "app/features/contacts/widgets/add_contact_page.h"
#include "app/features/contacts/widgets/contact_details_page.h"
#include "app/features/shared_contacts/widgets/contact_formats.h"
#include "app/pages/unsaved_changes_page.h"
#include "app/widgets/card_tab_strip.h"
#include "app/l10n/locale_service.h"
#include "app/models/invoice.h"
#include "app/pages/busy_spinner.h"
#include "app/pages/page_registry.h"
#include "app/services/money/currency_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/theme/theme_style_sheet.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/support/screenshot.h"
#include "tests/features/contacts/widgets/scripted_contact_prompts.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"

#include <QApplication>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QHelpEvent>
#include <QToolTip>
#include <QFrame>
#include <QToolButton>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTest>

#include <algorithm>

namespace orvo {
namespace {

Contact person(const QString& id, const QString& name, const QString& type = QStringLiteral("individual"))
{
    Contact c;
    c.id = id;
    c.name = name;
    c.type = type;
    return c;
}

std::vector<Contact> many(int n)
{
    std::vector<Contact> out;
    for (int i = 0; i < n; ++i) out.push_back(person(QString::number(i + 1), QStringLiteral("Contact %1").arg(i + 1)));
    return out;
}

// A figure's colour: its tile's tone, deepened to read on the tinted tile.
QColor tileFigureTone(const QColor& tone)
{
    return readableTone(tone, toneOver(QColor(tone.red(), tone.green(), tone.blue(), 20), AppTheme::current().components.card.color), 5.2);
}

TEST(ContactListFilterTest, SearchesNameUserNameAndPhoneOnly)
{
    Contact a = person("1", "Rana Haddad");
    a.username = "RHaddad";
    a.phoneNumber = "+96170123456";
    a.email = "rana@example.com";
    a.company = "Cedar";
    Contact b = person("2", "Student Sam", "student");
    Contact c = person("3", "Acme", "business");
    const std::vector<Contact> all{a, b, c};
    struct Case {
        const char* search;
        const char* type;
        QStringList ids;
    } cases[] = {
        {"", "all", {"1", "2", "3"}},     {"had", "all", {"1"}},      {"rhad", "all", {"1"}},
        {"70123", "all", {"1"}},          {"example", "all", {}},     {"cedar", "all", {}},
        {"", "student", {"2"}},           {"", "business", {"3"}},    {"", "individual", {"1"}},
        {"", "deleted", {"1", "2", "3"}}, {"ACME", "all", {"3"}},
        // The number as the card shows it, and typed with Arabic digits.
        {"+961 70123456", "all", {"1"}},  {"70 123", "all", {"1"}}, {"\u0667\u0660\u0661", "all", {"1"}},
    };
    for (const auto& k : cases) {
        QStringList got;
        for (const Contact* x : ContactListFilter::apply(all, QString::fromUtf8(k.search), k.type)) got << *x->id;
        EXPECT_EQ(got, k.ids) << k.search << " / " << k.type;
    }
}

// A number is typed as people dial it at home (the trunk 0, no country code)
// or from abroad (00 for the "+"); the contact is stored in international form.
TEST(ContactListFilterTest, FindsANumberTypedInItsNationalOrDialledForm)
{
    Contact iraq = person("1", "Ali");
    iraq.phoneNumber = "+9647701234567";
    Contact lebanon = person("2", "Rana");
    lebanon.phoneNumber = "+961 70123456";
    Contact unknown = person("3", "Sami");
    unknown.phoneNumber = "07801112222";
    const std::vector<Contact> all{iraq, lebanon, unknown};
    struct Case {
        const char* search;
        QStringList ids;
    } cases[] = {
        {"07701234567", {"1"}},     {"0770 123 4567", {"1"}}, {"0770", {"1"}},   {"٠٧٧٠", {"1"}},
        {"009647701234567", {"1"}}, {"00964 770", {"1"}},     {"070123", {"2"}}, {"00961 70", {"2"}},
        {"0780", {"3"}},            {"0771", {}},             {"0961", {}},      {"00964 780", {}},
    };
    for (const auto& k : cases) {
        QStringList got;
        for (const Contact* x : ContactListFilter::apply(all, QString::fromUtf8(k.search), "all")) got << *x->id;
        EXPECT_EQ(got, k.ids) << k.search;
    }
}

// An Arabic name is found as people type it, without the hamza or the marks.
TEST(ContactListFilterTest, FindsAnArabicNameTypedWithoutItsHamza)
{
    const std::vector<Contact> all{person("1", QString::fromUtf16(u"\u0623\u062D\u0645\u062F \u0633\u0639\u064A\u062F"))};
    EXPECT_EQ(ContactListFilter::apply(all, QString::fromUtf16(u"\u0627\u062D\u0645\u062F"), "all").size(), 1u);
}

TEST(ContactListModelTest, Pages40ThenTheRestWithAProgressRow)
{
    ContactListModel model;
    model.setSource(many(45));
    EXPECT_EQ(model.rowCount(), 41);
    EXPECT_TRUE(model.data(model.index(40), ContactListModel::progressRole).toBool());
    ASSERT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 45);
    EXPECT_FALSE(model.canFetchMore({}));
    model.setSearch(QStringLiteral("contact"));
    EXPECT_EQ(model.displayedCount(), 40);
}

TEST(ContactChatRoadTest, AuthErrorMessagesByStatus)
{
    struct Case {
        std::optional<int> status;
        const char* text;
        const char* message;
    } cases[] = {
        {400, "Invalid login credentials",
         "Invalid password. Your Supabase password may be different from your database password."},
        {400, "invalid_credentials",
         "Invalid password. Your Supabase password may be different from your database password."},
        {400, "other", "Invalid credentials. Please check your username and password."},
        {429, "", "Too many login attempts. Please try again later."},
        {500, "", "Authentication failed"},
        {std::nullopt, "", "Authentication failed"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(ContactChatRoad::authErrorMessage(k.status, k.text), QString::fromUtf8(k.message)) << k.text;
}

// A sign-in with the stored login that failed says why: a refusal by its
// status, a backend that did not answer by its error, an answer without a
// user as invalid credentials.
TEST(ContactChatRoadTest, AFailedSignInIsWordedByHowItFailed)
{
    using Refusal = ContactChatRoad::SignInRefusal;
    using Failure = ContactChatResult::Failure;
    const struct {
        const char* what;
        std::optional<Refusal> refusal;
        const char* skipped;
        const char* message;
        Failure failure;
        bool plain;
    } cases[] = {
        {"wrong password", Refusal{400, QStringLiteral("Invalid login credentials invalid_credentials")}, "",
         "Invalid password. Your Supabase password may be different from your database password.",
         Failure::signInRefused, false},
        {"too many attempts", Refusal{429, QStringLiteral("Rate limit exceeded")}, "",
         "Too many login attempts. Please try again later.", Failure::signInRefused, false},
        {"backend down", Refusal{0, QStringLiteral("Connection refused")}, "",
         "Failed to authenticate for messaging: Connection refused", Failure::signInFailed, false},
        {"no user in the answer", std::nullopt, "", "Authentication failed - invalid credentials",
         Failure::signInRefused, false},
        {"not configured", std::nullopt, "the hosted backend is not configured",
         "Unexpected error: the hosted backend is not configured", Failure::signInFailed, true},
    };
    for (const auto& c : cases) {
        const ContactChatResult r = ContactChatRoad::signInFailure(c.refusal, QString::fromUtf8(c.skipped));
        EXPECT_FALSE(r.conversationId) << c.what;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.what;
        EXPECT_EQ(r.failure, c.failure) << c.what;
        EXPECT_EQ(r.plainMessage, c.plain) << c.what;
    }
}

TEST(ContactCardDelegateTest, MessageOnlyWithAUserNameAndRestoreUnderDeleted)
{
    using A = ContactCardDelegate::Action;
    Contact c = person("1", "A");
    EXPECT_EQ(ContactCardDelegate::actionsOf(c, false), (std::vector<A>{A::edit, A::remove}));
    c.username = "a1";
    EXPECT_EQ(ContactCardDelegate::actionsOf(c, true), (std::vector<A>{A::message, A::edit, A::restore}));
}

class ContactsPageTest : public test::DataServiceFixture {
protected:
    struct PendingFigures {
        QString id;
        std::function<void(ContactFigures)> done;
    };

    std::unique_ptr<ContactsPage> makePage(std::vector<Contact> contacts,
                                           std::shared_ptr<ContactChatRoad> road = test::UnavailableChatRoad::make())
    {
        ContactsPageOptions o{.chatRoad = std::move(road), .users = SupabaseUserService(nullptr)};
        o.contacts = std::move(contacts);
        if (withFile) o.db = db.get();
        o.clock = [this] { return now; };
        o.loadDeletedContacts = loadDeleted;
        o.figures = [this](const QString& id, std::function<void(ContactFigures)> done) {
            pending.push_back({id, std::move(done)});
        };
        auto page = std::make_unique<ContactsPage>(std::move(o));
        page->resize(1100, 700);
        page->show();
        return page;
    }

    // A contact kept in the business file.
    Contact storedContact(const QString& name)
    {
        Contact contact;
        contact.name = name;
        contact.id = ds().contacts().addContact(contact);
        return contact;
    }

    qint64 now = 1000;
    // The business file behind the contact form and the details page.
    bool withFile = false;
    std::vector<PendingFigures> pending;
    std::function<std::vector<Contact>()> loadDeleted;
};

// The two tabs are card-like buttons in their own accents: the chosen one
// takes over its look within the 200 ms change, and draws its accent bar.
TEST_F(ContactsPageTest, TheTabsAreCardsAndTheChosenOneCarriesItsAccent)
{
    auto page = makePage({});
    auto* strip = page->findChild<CardTabStrip*>(QStringLiteral("contactsTabs"));
    ASSERT_TRUE(strip);
    ASSERT_EQ(strip->count(), 2);
    EXPECT_NE(strip->accentOf(0).rgb(), strip->accentOf(1).rgb());
    for (const int chosen : {1, 0}) {
        strip->setCurrentIndex(chosen);
        const int other = 1 - chosen;
        EXPECT_TRUE(QTest::qWaitFor([&] { return strip->chosenShare(chosen) == 1.0 && strip->chosenShare(other) == 0.0; }, 5000))
            << chosen;
        const QImage image = strip->grab().toImage();
        auto barInk = [&](int index) {
            const QRect r = strip->tabRect(index);
            const qreal ratio = image.devicePixelRatio();
            for (int x = r.left() + 12; x < r.left() + 20; ++x)
                if (image.pixelColor(QPointF(QPointF(x, r.center().y()) * ratio).toPoint()).rgb() == strip->accentOf(index).rgb())
                    return true;
            return false;
        };
        EXPECT_TRUE(barInk(chosen)) << chosen;
        EXPECT_FALSE(barInk(other)) << chosen;
    }
}

// The side panel's notes section turns a progress indicator while a
// contact's notes load, and drops it when the load ends.
TEST_F(ContactsPageTest, TheNotesSectionShowsProgressWhileItLoads)
{
    ContactNotesSection section(db.get(), nullptr);
    section.show();
    section.showContact(QStringLiteral("c-1"));
    ASSERT_TRUE(section.isLoading());
    auto* wait = section.findChild<BusySpinner*>(QStringLiteral("notesLoading"));
    ASSERT_TRUE(wait);
    EXPECT_TRUE(wait->isVisibleTo(&section));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !section.isLoading(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    wait = section.findChild<BusySpinner*>(QStringLiteral("notesLoading"));
    EXPECT_TRUE(!wait || !wait->isVisibleTo(&section));
}

// Under the program's style the header's note count stays a small badge on
// the row's middle, not a bar as tall as the Add chip.
TEST_F(ContactsPageTest, TheNotesCountIsASmallBadgeBesideTheTitle)
{
    qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
    const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    Contact rana = person({}, QStringLiteral("Rana"));
    rana.id.reset();
    const QString id = ds().contacts().addContact(rana);
    ContactNotesService(*db).addNote(id, QStringLiteral("amal"), QStringLiteral("Call back on Monday."));
    ContactNotesSection section(db.get(), nullptr);
    section.resize(380, 300);
    section.show();
    section.showContact(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !section.isLoading(); }));
    QApplication::processEvents();
    auto* count = section.findChild<QLabel*>(QStringLiteral("notesCount"));
    auto* add = section.findChild<QPushButton*>(QStringLiteral("addNoteChip"));
    ASSERT_TRUE(count && add);
    ASSERT_TRUE(count->isVisible());
    EXPECT_EQ(count->text(), QStringLiteral("1"));
    EXPECT_LE(count->height(), count->sizeHint().height() + 1) << count->height();
    EXPECT_LE(std::abs(count->geometry().center().y() - add->geometry().center().y()), 1);
}

TEST_F(ContactsPageTest, ThemeOrLocaleChangesRefreshAtMostEveryTwoSeconds)
{
    int refreshes = 0;
    int studentReads = 0;
    ContactsPageOptions o{.chatRoad = test::UnavailableChatRoad::make(), .users = SupabaseUserService(nullptr)};
    o.contacts = many(3);
    o.clock = [this] { return now; };
    o.onRefresh = [&] { ++refreshes; };
    o.loadStudentIds = [&] {
        ++studentReads;
        return QSet<QString>();
    };
    ContactsPage page(std::move(o));
    page.resize(1100, 700);
    page.show();
    // The refresh after the first frame.
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshes == 1; }));
    const int readsAtStart = studentReads;
    // Milliseconds after the start, the change, and the refreshes counted after it.
    const struct {
        qint64 at;
        QEvent::Type change;
        int refreshes;
    } steps[] = {
        {1999, QEvent::PaletteChange, 1},          // under two whole seconds: nothing
        {2000, QEvent::LocaleChange, 2},           // two seconds: refreshed
        {3500, QEvent::FontChange, 2},             // 1.5 s after that one
        {4000, QEvent::LayoutDirectionChange, 3},  // two seconds after it
        {9000, QEvent::PaletteChange, 4},
    };
    const qint64 start = now;
    for (const auto& step : steps) {
        now = start + step.at;
        QEvent change(step.change);
        QCoreApplication::sendEvent(&page, &change);
        // The refresh runs after the next frame: deliver what is queued.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(refreshes, step.refreshes) << step.at;
    }
    EXPECT_EQ(studentReads - readsAtStart, 3);  // the student links are read again with each refresh
    // A page no longer shown is not refreshed.
    page.hide();
    now += 5000;
    QEvent change(QEvent::PaletteChange);
    QCoreApplication::sendEvent(&page, &change);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes, 4);
    page.show();
    now += 2000;
    QCoreApplication::sendEvent(&page, &change);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(refreshes, 5);
}

TEST_F(ContactsPageTest, ArrowKeysStopAtTheEnds)
{
    auto page = makePage(many(3));
    ASSERT_EQ(page->selectedContact()->id, QStringLiteral("1"));
    QTest::keyClick(page.get(), Qt::Key_Up);
    EXPECT_EQ(page->selectedContact()->id, QStringLiteral("1"));
    QTest::keyClick(page.get(), Qt::Key_Down);
    QTest::keyClick(page.get(), Qt::Key_Down);
    QTest::keyClick(page.get(), Qt::Key_Down);
    EXPECT_EQ(page->selectedContact()->id, QStringLiteral("3"));
}

// With nothing listed the arrows are not the page's: they go on to whoever
// holds the page.
TEST_F(ContactsPageTest, ArrowKeysPassOnWhenNothingIsListed)
{
    struct KeyCatcher : QWidget {
        int arrows = 0;
        void keyPressEvent(QKeyEvent* event) override
        {
            if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) ++arrows;
        }
    };
    struct Case {
        std::vector<Contact> contacts;
        int passedOn;
    };
    const Case cases[] = {{{}, 2}, {many(2), 0}};
    for (const Case& c : cases) {
        KeyCatcher holder;
        auto page = makePage(c.contacts);
        page->setParent(&holder);
        holder.resize(1100, 700);
        holder.show();
        QTest::keyClick(page.get(), Qt::Key_Down);
        QTest::keyClick(page.get(), Qt::Key_Up);
        EXPECT_EQ(holder.arrows, c.passedOn) << c.contacts.size();
        page->setParent(nullptr);
    }
}

// The details page steps through the listed contacts from the opened one's
// place; a contact the list does not hold (a deleted one) stands before the
// first, so Next shows the first listed contact.
TEST_F(ContactsPageTest, TheDetailsPageCountsFromTheOpenedContactsPlace)
{
    withFile = true;
    loadDeleted = [] { return std::vector<Contact>{person("d1", "Gone")}; };
    struct Case {
        const char* filter;
        int tapped;  // row of the filtered list
        QString chip;
        QString afterNext;
    };
    const Case cases[] = {{"all", 1, QStringLiteral("2 / 3"), QStringLiteral("3")},
                          {"deleted", 0, QStringLiteral("0 / 3"), QStringLiteral("1")}};
    for (const Case& c : cases) {
        auto page = makePage(many(3));
        page->chooseFilter(QString::fromLatin1(c.filter));
        const Contact tapped = *page->model().filtered()[std::size_t(c.tapped)];
        page->handleCardTap(tapped);
        now += 100;
        page->handleCardTap(tapped);
        ASSERT_TRUE(page->fullDetailsShown()) << c.filter;
        auto* details = page->findChild<ContactDetailsPage*>();
        ASSERT_TRUE(details) << c.filter;
        EXPECT_EQ(details->positionText(), c.chip) << c.filter;
        details->navigateToNext();
        EXPECT_EQ(details->currentContact().id, c.afterNext) << c.filter;
        now += 1000;
    }
}

// The main window asks the page it replaces about unsaved edits: those of
// the details page shown in the contacts page's area count, and "Save"
// stores them, so leaving for another page does not drop them unasked.
TEST_F(ContactsPageTest, TheDetailsPageEditsCountAsThePagesUnsavedChanges)
{
    withFile = true;
    Contact rana;
    rana.name = QStringLiteral("Rana");
    rana.id = ds().contacts().addContact(rana);
    auto page = makePage({rana});
    UnsavedChangesPage* guarded = UnsavedChangesPage::of(page.get());
    ASSERT_NE(guarded, nullptr);
    EXPECT_FALSE(guarded->hasUnsavedChanges()) << "the list alone holds no edits";
    page->handleCardTap(rana);
    now += 100;
    page->handleCardTap(rana);
    auto* details = page->findChild<ContactDetailsPage*>();
    ASSERT_TRUE(details);
    details->enableEditing();
    EXPECT_FALSE(guarded->hasUnsavedChanges()) << "editing without a change";
    details->setText(ContactDetailsPage::emailField, QStringLiteral("rana@example.com"));
    EXPECT_TRUE(guarded->hasUnsavedChanges());
    std::optional<bool> saved;
    guarded->saveChanges([&saved](bool ok) { saved = ok; });
    EXPECT_EQ(saved, true);
    EXPECT_EQ(ds().contacts().loadContact(*rana.id)->email, QStringLiteral("rana@example.com"));
    EXPECT_FALSE(guarded->hasUnsavedChanges());
}

// What a card offers to the pointer the keyboard reaches too: the menu key
// (or Shift+F10) lists the selected card's actions, and Return opens its
// details as a double tap does.
TEST_F(ContactsPageTest, TheKeyboardReachesTheSelectedCardsActionsAndDetails)
{
    withFile = true;
    auto page = makePage({storedContact(QStringLiteral("Rana"))});
    ASSERT_TRUE(page->selectedContact());
    const auto shownForm = [] {
        const auto all = QApplication::topLevelWidgets();
        return std::any_of(all.begin(), all.end(), [](QWidget* w) { return qobject_cast<AddContactPage*>(w) && w->isVisible(); });
    };
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } menuKeys[] = {{"the menu key", Qt::Key_Menu, Qt::NoModifier}, {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier}};
    for (const auto& k : menuKeys) {
        SCOPED_TRACE(k.what);
        page->listView()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(page->listView(), k.key, k.modifiers);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "no list of the card's actions";
        QStringList texts;
        for (QAction* action : menu->actions()) texts << action->text();
        EXPECT_EQ(texts, (QStringList{QStringLiteral("Edit"), QStringLiteral("Delete")}));
        menu->actions().first()->trigger();
        menu->close();
        ASSERT_TRUE(QTest::qWaitFor(shownForm)) << "Edit from the list opened no form";
        // Gone before the business file is: the form's loads use it.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<AddContactPage*>(w)) delete w;
    }
    page->listView()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page->listView(), Qt::Key_Return);
    EXPECT_TRUE(page->fullDetailsShown()) << "Return did not open the selected contact";
}

TEST_F(ContactsPageTest, TapsOpenDetailsOnlyWithin300Ms)
{
    auto page = makePage(many(3));
    const Contact two = page->model().source()[1];
    page->handleCardTap(two);
    now += 350;
    page->handleCardTap(two);
    EXPECT_FALSE(page->fullDetailsShown());
    EXPECT_EQ(page->selectedContact()->id, QStringLiteral("2"));
    now += 250;
    page->handleCardTap(two);
    // Without a business file the details page is not made; the tap was taken
    // as the second of a pair, so a third quick tap selects again.
    now += 100;
    page->handleCardTap(two);
    EXPECT_EQ(page->selectedContact()->id, QStringLiteral("2"));
}

TEST_F(ContactsPageTest, SearchSelectsTheFirstMatchAndNoMatchClosesThePanel)
{
    auto page = makePage(many(12));
    page->setSearchText(QStringLiteral("contact 1"));
    EXPECT_EQ(page->selectedContact()->id, QStringLiteral("1"));
    EXPECT_EQ(page->countBadge()->text(), QStringLiteral("4"));
    page->setSearchText(QStringLiteral("zzz"));
    EXPECT_FALSE(page->selectedContact());
    EXPECT_FALSE(page->sidePanel()->isVisible());
    test::grabToPng(page.get(), QStringLiteral("contacts_page_empty_search"));
}

// A new list keeps the selection, with the selected contact's new values or
// without them; a list that no longer holds it (the contact was deleted)
// closes the panel rather than leave a deleted contact open with its actions.
TEST_F(ContactsPageTest, ANewListClosesThePanelOfADeletedContactOnly)
{
    auto page = makePage(many(3));
    page->show();
    ASSERT_EQ(page->selectedContact()->id, QStringLiteral("1"));
    std::vector<Contact> renamed = many(3);
    renamed[0].name = QStringLiteral("Renamed");
    page->setContacts(renamed);
    ASSERT_TRUE(page->selectedContact());
    EXPECT_EQ(page->selectedContact()->id, QStringLiteral("1"));
    EXPECT_TRUE(page->sidePanel()->isVisible());
    std::vector<Contact> rest = many(3);
    rest.erase(rest.begin());
    page->setContacts(rest);
    EXPECT_FALSE(page->selectedContact());
    EXPECT_FALSE(page->sidePanel()->isVisible());
}

TEST_F(ContactsPageTest, TypingOnKeepsTheFirstMatchsFiguresAndReadsANewOnesOnce)
{
    auto page = makePage(many(12));
    ContactFigures four;
    four.orderCount = 4;
    pending.back().done(four);
    const struct {
        const char* search;
        const char* selected;
        bool readsFigures;
    } keys[] = {
        {"c", "1", false},          {"co", "1", false},          {"contact 1", "1", false},
        {"contact 11", "11", true}, {"contact 1", "1", true},    {"zzz", nullptr, false},
        {"contact 1", "1", true},
    };
    for (const auto& k : keys) {
        const std::size_t before = pending.size();
        page->setSearchText(QString::fromLatin1(k.search));
        EXPECT_EQ(pending.size() > before, k.readsFigures) << k.search;
        if (!k.selected) {
            EXPECT_FALSE(page->selectedContact()) << k.search;
            continue;
        }
        ASSERT_TRUE(page->selectedContact()) << k.search;
        EXPECT_EQ(page->selectedContact()->id, QString::fromLatin1(k.selected)) << k.search;
        EXPECT_TRUE(page->sidePanel()->isVisible()) << k.search;
        if (!k.readsFigures) { EXPECT_EQ(page->sidePanel()->figures().orderCount, 4) << k.search; }
    }
    // From another view the first match is shown afresh, back on its details.
    page->sidePanel()->setView(ContactSidePanel::View::statement);
    const std::size_t before = pending.size();
    page->setSearchText(QStringLiteral("contact"));
    EXPECT_EQ(page->sidePanel()->view(), ContactSidePanel::View::details);
    EXPECT_GT(pending.size(), before);
}

TEST_F(ContactsPageTest, HeaderFollowsItsWidth)
{
    auto page = makePage(many(2));
    page->openSearch(true);
    page->resize(650, 600);
    QApplication::processEvents();
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("Contacts & Groups"));
    EXPECT_FALSE(page->countBadge()->isVisible());
    EXPECT_EQ(page->searchField()->width(), 150);
    EXPECT_EQ(page->searchField()->placeholderText(), QStringLiteral("Search"));
    // Compact, the add button is its icon alone; its tooltip still names it.
    EXPECT_TRUE(page->addButton()->text().isEmpty());
    EXPECT_FALSE(page->addButton()->icon().isNull());
    EXPECT_EQ(page->addButton()->toolTip(), QStringLiteral("Add Contact"));
    page->resize(1100, 600);
    QApplication::processEvents();
    EXPECT_EQ(page->addButton()->text(), QStringLiteral("Add Contact"));
    page->resize(450, 600);
    QApplication::processEvents();
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("Contacts"));
}

// The one search field asks for what the shown tab lists, in both languages.
// Under the program's style, opening the search keeps the header's height,
// so the list under it does not move.
TEST_F(ContactsPageTest, OpeningTheSearchKeepsTheHeadersHeight)
{
    qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
    const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    auto page = makePage(many(3));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    auto* header = page->findChild<QWidget*>(QStringLiteral("contactsHeader"));
    auto* list = page->findChild<QListView*>(QStringLiteral("contactList"));
    auto* button = page->findChild<QToolButton*>(QStringLiteral("searchButton"));
    ASSERT_TRUE(header && list && button);
    QApplication::processEvents();
    const int height = header->height();
    const int listTop = list->mapTo(page.get(), QPoint(0, 0)).y();
    button->click();
    auto* field = page->findChild<QLineEdit*>(QStringLiteral("contactSearch"));
    ASSERT_TRUE(field);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->isVisible(); }));
    QApplication::processEvents();
    EXPECT_EQ(header->height(), height);
    EXPECT_EQ(list->mapTo(page.get(), QPoint(0, 0)).y(), listTop);
}

TEST_F(ContactsPageTest, TheSearchHintNamesTheShownTabsList)
{
    struct Case {
        const char* locale;
        int tab;
        int width;
        const char* hint;
    };
    const Case cases[] = {
        {"en", 0, 1100, "Search contacts..."}, {"en", 1, 1100, "Search groups"}, {"en", 1, 650, "Search"},
        {"ar", 0, 1100, "البحث في جهات الاتصال..."}, {"ar", 1, 1100, "بحث في المجموعات"}, {"ar", 1, 650, "بحث"},
    };
    for (const Case& c : cases) {
        LocaleService::instance().setLocale(QString::fromLatin1(c.locale), false);
        auto page = makePage(many(2));
        page->showTab(c.tab);
        page->openSearch(true);
        page->resize(c.width, 600);
        QApplication::processEvents();
        EXPECT_EQ(page->searchField()->placeholderText(), QString::fromUtf8(c.hint))
            << c.locale << " tab " << c.tab << " width " << c.width;
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

// The search field leads with its search icon on the reading side.
TEST_F(ContactsPageTest, TheSearchIconLeadsTheFieldOnTheReadingSide)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QGuiApplication::setLayoutDirection(direction);
        auto page = makePage(many(2));
        page->openSearch(true);
        QApplication::processEvents();
        QLineEdit* field = page->searchField();
        const QToolButton* icon = nullptr;
        for (const auto* b : field->findChildren<QToolButton*>())
            if (b->isVisible()) icon = b;
        ASSERT_TRUE(icon) << direction;
        const bool onRight = icon->geometry().center().x() > field->width() / 2;
        EXPECT_EQ(onRight, direction == Qt::RightToLeft) << direction;
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(ContactsPageTest, PanelShowsTheBalanceInTheMainCurrencyAndDropsLateFigures)
{
    auto page = makePage(many(2));
    ASSERT_EQ(pending.size(), 1u);
    const auto a = pending.back();
    page->showContactDetails(page->model().source()[1]);
    const auto b = pending.back();
    ContactFigures late;
    late.orderCount = 99;
    ContactFigures mine;
    mine.orderCount = 4;
    mine.balanceUsd = -12.5;
    mine.attendance = {{QStringLiteral("present"), 3}, {QStringLiteral("total"), 4}};
    b.done(mine);
    a.done(late);
    EXPECT_EQ(page->sidePanel()->figures().orderCount, 4);
    auto* balance = page->sidePanel()->findChild<QLabel*>(QStringLiteral("balanceTileValue"));
    ASSERT_TRUE(balance);
    EXPECT_EQ(balance->text(), QStringLiteral("$12.50"));
    EXPECT_TRUE(balance->styleSheet().contains(tileFigureTone(AppTheme::current().scheme.error).name()));
    // The down arrow of the icon font (arrow_downward).
    EXPECT_EQ(page->sidePanel()->findChild<QLabel*>(QStringLiteral("balanceTileIcon"))->property("glyph").toInt(), 0xe5db);
    EXPECT_EQ(page->sidePanel()->findChild<QLabel*>(QStringLiteral("attendanceValue"))->text(), QStringLiteral("3/4"));
    test::grabToPng(page.get(), QStringLiteral("contacts_page_panel"));

    CurrencyService::updateSettings(QStringLiteral("LBP"), 89500);
    EXPECT_EQ(ContactSidePanel::balanceText(-12.5), CurrencyService::formatCurrency(QStringLiteral("LBP"), 1119000));
    EXPECT_TRUE(ContactSidePanel::balanceText(-12.5).contains(QStringLiteral("1,119,000")));
}

// The "#" id chip beside the type chip: a short id shows whole, a long one
// (the ids are UUIDs) ends in an ellipsis and never widens the panel.
TEST_F(ContactsPageTest, TheIdChipShowsTheIdWithinThePanelsWidth)
{
    const QString uuid = QStringLiteral("3f2c9a1e-7b4d-4e8a-9c1f-0d2b6e5a4c3b");
    auto page = makePage({person("7", "Short"), person(uuid, "Long")});
    ContactSidePanel* panel = page->sidePanel();
    QApplication::processEvents();
    const int panelWidth = panel->width();
    auto* chip = panel->findChild<QLabel*>(QStringLiteral("idChip"));
    ASSERT_TRUE(chip);
    for (const QString& id : {QStringLiteral("7"), uuid}) {
        page->showContactDetails(person(id, "x"));
        QApplication::processEvents();
        EXPECT_EQ(chip->text(), QStringLiteral("#") + id);
        EXPECT_TRUE(chip->isVisible());
        EXPECT_GT(chip->width(), chip->fontMetrics().horizontalAdvance(QStringLiteral("#\u2026"))) << id.toStdString();
        EXPECT_LE(chip->geometry().right(), chip->parentWidget()->rect().right()) << id.toStdString();
        EXPECT_EQ(panel->width(), panelWidth) << id.toStdString();
        if (id.size() < 3) EXPECT_GE(chip->width(), chip->sizeHint().width()) << "a short id shows whole";
    }
}

// A page as narrow as half the window (a split pane) gives the panel the
// width its cards need rather than cutting them at the page's edge.
TEST_F(ContactsPageTest, APanelOnANarrowPageKeepsItsCardsWhole)
{
    const QString uuid = QStringLiteral("3f2c9a1e-7b4d-4e8a-9c1f-0d2b6e5a4c3b");
    for (const int width : {1100, 610, 480}) {
        SCOPED_TRACE(width);
        auto page = makePage({person(uuid, "Rania Haddad", "business")});
        page->resize(width, 700);
        page->showContactDetails(person(uuid, "Rania Haddad", "business"));
        QApplication::processEvents();
        ContactSidePanel* panel = page->sidePanel();
        auto* scroll = panel->findChild<QScrollArea*>();
        ASSERT_TRUE(scroll && scroll->widget());
        QWidget* body = scroll->widget();
        EXPECT_LE(body->width(), scroll->viewport()->width()) << "the body fits the panel: nothing past its edge";
        EXPECT_LE(panel->mapTo(page.get(), QPoint(panel->width(), 0)).x(), page->width());
        for (const char* name : {"ordersTile", "tasksTile", "balanceTile"}) {
            auto* tile = panel->findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_TRUE(tile) << name;
            const QRect inView(tile->mapTo(scroll->viewport(), QPoint(0, 0)), tile->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(QRect(inView.x(), 0, inView.width(), 1)))
                << name << " " << inView.x() << "+" << inView.width() << " in " << scroll->viewport()->width();
        }
    }
}

// A card's name and badges end before its buttons however narrow the list:
// in a half pane the type chip ran on into the edit button. The gap before
// the first button shows nothing but the card's face, in both directions.
TEST_F(ContactsPageTest, ACardsBadgesStopBeforeItsButtons)
{
    Contact rania = person(QStringLiteral("1"), "Rania Haddad Al-Khoury", "individual");
    rania.isCustomer = true;
    rania.isVendor = true;
    Contact sam = person(QStringLiteral("2"), "Sam", "business");
    sam.isCustomer = true;
    sam.username = QStringLiteral("sam");
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft})
        for (const int width : {1100, 610, 480}) {
            const bool rtl = direction == Qt::RightToLeft;
            SCOPED_TRACE(std::to_string(width) + (rtl ? " right to left" : " left to right"));
            auto page = makePage({rania, sam});
            page->setLayoutDirection(direction);
            page->resize(width, 700);
            QListView* view = page->listView();
            // Opened as a user does, by a tap on the card.
            QApplication::processEvents();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(view->model()->index(0, 0)).topLeft() + QPoint(rtl ? 200 : 60, 20));
            ASSERT_TRUE(QTest::qWaitFor([&] { return page->sidePanel()->isVisible(); }, 10000));
            // The list lays its cards out again for its new width a moment later.
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return view->visualRect(view->model()->index(0, 0)).width() <= view->viewport()->width();
            }, 10000)) << view->visualRect(view->model()->index(0, 0)).width() << " in " << view->viewport()->width();
            const QImage shown = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const qreal k = shown.width() / qreal(view->viewport()->width());
            const auto pixel = [&](int x, int y) { return shown.pixelColor(int(x * k), int(y * k)); };
            for (int row = 0; row < 2; ++row) {
                const Contact& c = row == 0 ? rania : sam;
                const QRect card = view->visualRect(view->model()->index(row, 0))
                                       .adjusted(8, ContactCardDelegate::kGap / 2, -8, -ContactCardDelegate::kGap / 2);
                const auto actions = ContactCardDelegate::actionsOf(c, false);
                const QRect first = ContactCardDelegate::buttonRectOf(card, c, false, actions.front(), direction);
                ASSERT_FALSE(first.isEmpty());
                // The 6 px before the first button (its antialiased edge aside), over the name's line.
                const int from = rtl ? first.right() + 2 : first.left() - 7;
                const QColor face = pixel(from, card.top() + 6);
                QStringList touched;
                for (int x = from; x < from + 6; ++x)
                    for (int y = card.top() + 12; y <= card.top() + 36; ++y) {
                        const QColor p = pixel(x, y);
                        if (std::abs(p.red() - face.red()) + std::abs(p.green() - face.green()) +
                                std::abs(p.blue() - face.blue()) > 24)
                            touched << QStringLiteral("%1,%2 %3").arg(x).arg(y).arg(p.name());
                    }
                EXPECT_TRUE(touched.isEmpty()) << c.name.toStdString() << " on a " << card.width() << " px card: "
                                               << touched.mid(0, 4).join(QStringLiteral("; ")).toStdString();
            }
            test::grabToPng(view, QStringLiteral("contacts_cards_%1_%2").arg(width).arg(rtl ? "rtl" : "ltr"));
        }
}

// The panel's widgets outlive a selection: each one shows only what the
// selected contact has, and taps act on that contact, not an earlier one.
TEST_F(ContactsPageTest, PanelShowsOnlyTheSelectedContactsRowsAndFigures)
{
    std::vector<Contact> list = many(3);
    list[0].type = QStringLiteral("business");
    list[0].username = QStringLiteral("rana");
    list[0].phoneNumber = QStringLiteral("+96170123456");
    list[0].email = QStringLiteral("r@example.com");
    list[0].address = QStringLiteral("Beirut");
    list[0].position = QStringLiteral("Owner");
    list[2].username = QStringLiteral("sam");
    auto page = makePage(list);
    ContactSidePanel* panel = page->sidePanel();
    auto* name = panel->findChild<QLabel*>(QStringLiteral("panelName"));
    ASSERT_TRUE(name);
    const QStringList rowNames{"usernameRow", "phoneRow", "emailRow", "addressRow", "positionRow"};
    const struct {
        int index;
        double balanceUsd;
        const char* type;
        QStringList rows;
        int glyph;
    } steps[] = {
        {0, -5, "BUSINESS", rowNames, 0xe5db},
        {1, 3, "INDIVIDUAL", {}, 0xe850},
        {2, -1, "INDIVIDUAL", {"usernameRow"}, 0xe5db},
        {0, 0, "BUSINESS", rowNames, 0xe850},
    };
    for (const auto& step : steps) {
        const Contact& c = list[std::size_t(step.index)];
        // From another view, as after a tap on the balance.
        panel->setView(ContactSidePanel::View::statement);
        page->showContactDetails(c);
        ContactFigures f;
        f.balanceUsd = step.balanceUsd;
        pending.back().done(f);
        EXPECT_EQ(panel->view(), ContactSidePanel::View::details);
        EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("panelName")), name) << "the labels are kept";
        EXPECT_TRUE(name->isVisible()) << step.index;
        EXPECT_EQ(name->text(), c.name);
        EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("typeChip"))->text(), QString::fromLatin1(step.type));
        EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("idChip"))->text(), QStringLiteral("#") + *c.id);
        QStringList shown;
        for (const QString& row : rowNames)
            if (panel->findChild<QPushButton*>(row)->isVisible()) shown << row;
        EXPECT_EQ(shown, step.rows) << step.index;
        // Laid out in this frame: shown rows neither overlap nor leave their card.
        QRect above;
        for (const QString& row : step.rows) {
            const QWidget* line = panel->findChild<QPushButton*>(row);
            EXPECT_TRUE(line->parentWidget()->rect().contains(line->geometry())) << row.toStdString();
            EXPECT_FALSE(line->geometry().intersects(above)) << row.toStdString();
            above = line->geometry();
        }
        EXPECT_EQ(panel->findChild<QWidget*>(QStringLiteral("infoCard"))->isVisible(), !step.rows.isEmpty());
        EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("balanceTileIcon"))->property("glyph").toInt(), step.glyph);
        const QColor sign = step.balanceUsd < 0 ? AppTheme::current().scheme.error : AppTheme::current().colors.success;
        EXPECT_TRUE(
            panel->findChild<QLabel*>(QStringLiteral("balanceTileValue"))->styleSheet().contains(tileFigureTone(sign).name()))
            << step.index;
    }
    QStringList usernameRowText;
    for (auto* l : panel->findChild<QPushButton*>(QStringLiteral("usernameRow"))->findChildren<QLabel*>())
        usernameRowText << l->text();
    EXPECT_TRUE(usernameRowText.contains(QStringLiteral("rana")));
    test::grabToPng(page.get(), QStringLiteral("contacts_page_panel_rows"));

    // The user-name row of the third contact starts a chat with the third.
    page->showContactDetails(list[2]);
    std::optional<Contact> asked;
    QObject::connect(panel, &ContactSidePanel::chatRequested, panel, [&](const Contact& c) { asked = c; });
    panel->findChild<QPushButton*>(QStringLiteral("usernameRow"))->click();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->id, QStringLiteral("3"));
}

// A road that finds every user name and answers its conversation at once.
class FoundChatRoad : public ContactChatRoad {
public:
    void start(const QString& username, std::function<void(ContactChatResult)> done) override
    {
        asked << username;
        ContactChatResult found;
        found.conversationId = QStringLiteral("conversation-") + username;
        found.displayName = username;
        done(std::move(found));
    }
    QStringList asked;
};

// Under the program's style sheet: a card's envelope opens the chat in the
// panel (its release is no tap on the card, which would show the details
// again); the panel's rows read on the card, not as filled buttons; a
// contact without a user name has no envelope and the panel says why.
TEST_F(ContactsPageTest, TheEnvelopeOpensTheChatAndAContactWithoutAUserNameSaysWhy)
{
    qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
    const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    routes::ChatArgs chatArguments;
    ASSERT_TRUE(PageRegistry::registerPage(
        routes::chat, [&](const routes::ChatArgs& arguments) { chatArguments = arguments; return new QWidget; },
        PageRegistry::Registration::replaces));
    const auto unregister = qScopeGuard([] { PageRegistry::unregisterPage(routes::chat); });
    std::vector<Contact> list = many(3);
    list[1].username = QStringLiteral("sam");
    list[1].phoneNumber = QStringLiteral("+96170123456");
    auto road = std::make_shared<FoundChatRoad>();
    auto page = makePage(list, road);
    QListView* view = page->listView();
    const auto cardOf = [&](int row) {
        return view->visualRect(view->model()->index(row, 0))
            .adjusted(8, ContactCardDelegate::kGap / 2, -8, -ContactCardDelegate::kGap / 2);
    };
    const QRect card = cardOf(1);
    std::optional<QPoint> envelope;
    for (int x = card.left(); x <= card.right() && !envelope; ++x)
        if (ContactCardDelegate::actionAt(card, list[1], false, QPoint(x, card.center().y()), view->layoutDirection()) ==
            ContactCardDelegate::Action::message)
            envelope = QPoint(x + ContactCardDelegate::kButton / 2, card.center().y());
    ASSERT_TRUE(envelope);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, *envelope);
    EXPECT_EQ(road->asked.value(0), QStringLiteral("sam"));
    ASSERT_TRUE(page->selectedContact());
    EXPECT_EQ(page->selectedContact()->id, QStringLiteral("2"));
    EXPECT_EQ(page->sidePanel()->view(), ContactSidePanel::View::chat) << "the click on the card took the chat away";
    EXPECT_EQ(chatArguments.conversationId, QStringLiteral("conversation-sam"));
    // The conversation's own way back (Escape, Alt+Left, the mouse) leaves the chat view as the header's does.
    const auto back = chatArguments.onBack;
    ASSERT_TRUE(back);
    back();
    EXPECT_EQ(page->sidePanel()->view(), ContactSidePanel::View::details);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, *envelope);
    EXPECT_EQ(page->sidePanel()->view(), ContactSidePanel::View::chat);

    // The next tap on a card is a tap again.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cardOf(1).topLeft() + QPoint(40, 20));
    EXPECT_EQ(page->sidePanel()->view(), ContactSidePanel::View::details);
    ContactSidePanel* panel = page->sidePanel();
    auto* note = panel->findChild<QLabel*>(QStringLiteral("noUsernameNote"));
    ASSERT_TRUE(note);
    EXPECT_FALSE(note->isVisible());
    for (const char* name : {"usernameRow", "phoneRow"}) {
        auto* line = panel->findChild<QPushButton*>(QLatin1String(name));
        ASSERT_TRUE(line && line->isVisible()) << name;
        QStringList texts;
        for (auto* l : line->findChildren<QLabel*>())
            if (l->isVisible() && !l->text().isEmpty()) texts << l->text();
        EXPECT_FALSE(texts.isEmpty()) << name;
        const QImage shown = line->grab().toImage();
        EXPECT_NE(shown.pixelColor(shown.width() - 3, shown.height() / 2).rgb(), AppTheme::current().scheme.primary.rgb())
            << name << " is drawn as a filled button";
    }

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cardOf(0).topLeft() + QPoint(40, 20));
    EXPECT_EQ(page->selectedContact()->id, QStringLiteral("1"));
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains(QStringLiteral("No Orvo username"))) << note->text().toStdString();
    EXPECT_EQ(ContactCardDelegate::actionsOf(list[0], false).front(), ContactCardDelegate::Action::edit);
    test::grabToPng(page.get(), QStringLiteral("contacts_page_no_username"));
}

TEST_F(ContactsPageTest, ChatWithoutBackendSaysUnexpectedErrorAndReturnsToDetails)
{
    std::vector<Contact> list = many(2);
    list[1].username = QStringLiteral("sam");
    auto page = makePage(list);
    page->startChatWithContact(list[1]);
    EXPECT_EQ(page->selectedContact()->id, QStringLiteral("2"));
    EXPECT_EQ(page->sidePanel()->view(), ContactSidePanel::View::details);
}

TEST_F(ContactsPageTest, TheStatementGoesBackToTheDetailsAndOpensATappedDocument)
{
    // A stand-in statement page that keeps the callbacks the panel hands it.
    std::function<void()> back;
    routes::ContactStatementArgs::InvoiceTap tap;
    routes::InvoiceDetailsArgs opened;
    PageRegistry::registerPage(routes::contactStatement, [&](const routes::ContactStatementArgs& args) -> QWidget* {
        back = args.onBack;
        tap = args.onInvoiceTap;
        return new QWidget;
    });
    PageRegistry::registerPage(routes::invoiceDetails, [&](const routes::InvoiceDetailsArgs& args) -> QWidget* {
        opened = args;
        return new QWidget;
    });
    auto page = makePage(many(2));
    ContactSidePanel* panel = page->sidePanel();
    panel->setView(ContactSidePanel::View::statement);
    ASSERT_TRUE(back && tap);
    Invoice document;
    document.id = 42;
    tap(document, {document}, 0);
    EXPECT_EQ(panel->view(), ContactSidePanel::View::document);
    EXPECT_EQ(opened.invoiceId, 42);
    panel->findChild<QPushButton*>(QStringLiteral("panelBack"))->click();
    EXPECT_EQ(panel->view(), ContactSidePanel::View::statement);
    back();
    EXPECT_EQ(panel->view(), ContactSidePanel::View::details);
    PageRegistry::unregisterPage(routes::contactStatement);
    PageRegistry::unregisterPage(routes::invoiceDetails);
}

// A page pushed in the panel (the orders, the statement, a document) goes
// back with Escape and Alt+Left as with its arrow.
TEST_F(ContactsPageTest, EscapeAndAltLeftLeadBackFromThePanelsPages)
{
    routes::ContactStatementArgs::InvoiceTap tap;
    const auto field = [](const char* name) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QLatin1String(name));
        return edit;
    };
    PageRegistry::registerPage(routes::contactOrders, [&](const routes::ContactOrdersArgs&) -> QWidget* { return field("orders"); });
    PageRegistry::registerPage(routes::contactStatement, [&](const routes::ContactStatementArgs& args) -> QWidget* {
        tap = args.onInvoiceTap;
        return field("statement");
    });
    PageRegistry::registerPage(routes::invoiceDetails, [&](const routes::InvoiceDetailsArgs&) -> QWidget* { return field("document"); });
    auto page = makePage(many(2));
    page->show();
    QApplication::setActiveWindow(page.get());
    ContactSidePanel* panel = page->sidePanel();
    const auto press = [&](const char* shown, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* focus = panel->findChild<QLineEdit*>(QLatin1String(shown));
        ASSERT_TRUE(focus) << shown;
        focus->setFocus();
        QTest::keyClick(focus, key, modifiers);
    };
    panel->setView(ContactSidePanel::View::orders);
    press("orders", Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(panel->view(), ContactSidePanel::View::details);
    panel->setView(ContactSidePanel::View::orders);
    press("orders", Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(panel->view(), ContactSidePanel::View::details);

    panel->setView(ContactSidePanel::View::statement);
    ASSERT_TRUE(tap);
    Invoice document;
    document.id = 42;
    tap(document, {document}, 0);
    press("document", Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(panel->view(), ContactSidePanel::View::statement);
    press("statement", Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(panel->view(), ContactSidePanel::View::details);
    for (const Route route : std::initializer_list<Route>{routes::contactOrders, routes::contactStatement, routes::invoiceDetails})
        PageRegistry::unregisterPage(route);
}

// A card without a photo shows the icon of its contact's type, never a letter
// of the name: two people with different initials look alike, a business not.
TEST_F(ContactsPageTest, AvatarsWithoutPhotoShowTheTypesIconWhateverTheName)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        const bool rtl = direction == Qt::RightToLeft;
        LocaleService::instance().setLocale(rtl ? QStringLiteral("ar") : QStringLiteral("en"), false);
        QGuiApplication::setLayoutDirection(direction);
        auto page = makePage({person("1", "Adam"), person("2", "Zed"), person("3", "Acme", QStringLiteral("business"))});
        page->closeContactDetails();
        QApplication::processEvents();
        QListView* list = page->listView();
        const QImage shown = list->viewport()->grab().toImage();
        auto avatar = [&](int row) {
            const QRect item = list->visualRect(list->model()->index(row, 0));
            const int size = 44;
            const int x = rtl ? item.right() - 8 - 12 - size : item.left() + 8 + 12;
            return shown.copy(QRect(x, item.center().y() - size / 2, size, size).intersected(shown.rect()));
        };
        EXPECT_EQ(avatar(0), avatar(1)) << (rtl ? "right to left" : "left to right");
        EXPECT_NE(avatar(0), avatar(2)) << (rtl ? "right to left" : "left to right");
        test::grabToPng(page.get(), rtl ? QStringLiteral("contacts_page_cards_ar") : QStringLiteral("contacts_page_cards"));
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}


// A paint engine that keeps where each run of text was drawn: the runs read
// from left to right show the order a person sees.
class PlacedTextRecorder : public QPaintEngine {
public:
    PlacedTextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform) transform_ = state.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        runs.push_back({transform_.map(at), item.text()});
    }
    [[nodiscard]] Type type() const override { return QPaintEngine::User; }
    struct Run {
        QPointF at;
        QString text;
    };
    std::vector<Run> runs;

private:
    QTransform transform_;
};

class PlacedTextDevice : public QPaintDevice {
public:
    explicit PlacedTextDevice(const QSize& size) : size_(size) {}
    [[nodiscard]] QPaintEngine* paintEngine() const override { return &engine_; }
    [[nodiscard]] const std::vector<PlacedTextRecorder::Run>& runs() const { return engine_.runs; }

protected:
    [[nodiscard]] int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return size_.width() * 254 / 960;
        case PdmHeightMM: return size_.height() * 254 / 960;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize size_;
    mutable PlacedTextRecorder engine_;
};

// The runs of text drawn on `widget` (within `band` when given) as a person
// meets them from left to right: sorted by where they start.
std::vector<PlacedTextRecorder::Run> runsLeftToRight(QWidget* widget, const QRect& band = {})
{
    PlacedTextDevice device(widget->size());
    QPainter painter(&device);
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    std::vector<PlacedTextRecorder::Run> runs;
    for (const auto& run : device.runs())
        if (band.isNull() || band.contains(run.at.toPoint())) runs.push_back(run);
    std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.at.x() < b.at.x(); });
    return runs;
}

// The digits drawn on `widget` as a person reads them from left to right.
QString digitsLeftToRight(QWidget* widget, const QRect& band = {})
{
    QString digits;
    for (const auto& run : runsLeftToRight(widget, band))
        for (const QChar c : run.text)
            if (c.isDigit()) digits += c;
    return digits;
}

// A phone number reads as typed in either language: on a card after an
// Arabic position, and alone on the side panel's and the details page's
// rows, the bidirectional algorithm took its groups for right-to-left
// figures and drew "222 111 03".
TEST_F(ContactsPageTest, ThePhoneReadsAsTypedOnTheCardThePanelAndTheDetails)
{
    withFile = true;
    struct Case {
        const char* locale;
        Qt::LayoutDirection direction;
        const char* position;
    };
    const Case cases[] = {
        {"ar", Qt::RightToLeft, "مدير المبيعات"},
        {"ar", Qt::RightToLeft, "Sales manager"},
        {"en", Qt::LeftToRight, "مدير المبيعات"},
        {"en", Qt::LeftToRight, "Sales manager"},
    };
    for (const Case& c : cases) {
        LocaleService::instance().setLocale(QString::fromLatin1(c.locale), false);
        QGuiApplication::setLayoutDirection(c.direction);
        Contact contact = person("1", "Adam");
        contact.position = QString::fromUtf8(c.position);
        contact.phoneNumber = QStringLiteral("03 111 222");
        contact.email = QStringLiteral("adam@example.com");
        auto page = makePage({contact});
        page->closeContactDetails();
        QApplication::processEvents();
        const std::string typed = "03111222";
        const std::string at = std::string(c.locale) + " " + c.position;
        QListView* list = page->listView();
        EXPECT_EQ(digitsLeftToRight(list->viewport(), list->visualRect(list->model()->index(0, 0))).toStdString(), typed)
            << "card, " << at;
        if (c.direction == Qt::RightToLeft && QString::fromUtf8(c.position).front().script() == QChar::Script_Arabic)
            test::grabToPng(list, QStringLiteral("contacts_card_phone_ar"));

        page->showContactDetails(contact);
        QApplication::processEvents();
        auto* row = page->sidePanel()->findChild<QWidget*>(QStringLiteral("phoneRow"));
        ASSERT_TRUE(row && row->isVisible()) << at;
        EXPECT_EQ(digitsLeftToRight(row).toStdString(), typed) << "panel, " << at;

        page->handleCardTap(contact);
        now += 100;
        page->handleCardTap(contact);
        ASSERT_TRUE(page->fullDetailsShown()) << at;
        now += 1000;
        auto* details = page->findChild<ContactDetailsPage*>();
        ASSERT_TRUE(details) << at;
        QApplication::processEvents();
        QLabel* phoneBox = nullptr;
        for (auto* box : details->findChildren<QLabel*>(QStringLiteral("valueBox")))
            if (box->text().contains(QStringLiteral("111"))) phoneBox = box;
        ASSERT_TRUE(phoneBox) << at;
        EXPECT_EQ(digitsLeftToRight(phoneBox).toStdString(), typed) << "details, " << at;
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

// The header of a page pushed in the panel leads with the icon font's back
// arrow pointing to the reading start, and its Latin title stands beside it
// in Arabic too (a text "←" pointed away, and the title sat at the far side).
TEST_F(ContactsPageTest, ThePanelPagesBackArrowAndTitleLeadFromTheReadingStart)
{
    const auto restore = qScopeGuard([] {
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        LocaleService::instance().setLocale(QStringLiteral("en"), false);
    });
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "ar" : "en");
        LocaleService::instance().setLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"), false);
        QGuiApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        const Contact adam = person("1", "Adam Stone");
        auto page = makePage({adam});
        page->showContactDetails(adam);
        ContactSidePanel* panel = page->sidePanel();
        panel->setView(ContactSidePanel::View::document);
        QApplication::processEvents();
        auto* back = panel->findChild<QPushButton*>(QStringLiteral("panelBack"));
        auto* title = panel->findChild<QLabel*>(QStringLiteral("panelTitle"));
        ASSERT_TRUE(back && title);
        EXPECT_TRUE(back->text().isEmpty());
        // The arrow's head is on the reading-start side of its glyph.
        const QImage arrow = back->icon().pixmap(back->iconSize()).toImage();
        ASSERT_FALSE(arrow.isNull());
        int firstInk = arrow.width(), lastInk = -1;
        for (int x = 0; x < arrow.width(); ++x)
            for (int y = 0; y < arrow.height(); ++y)
                if (qAlpha(arrow.pixel(x, y)) > 128) firstInk = std::min(firstInk, x), lastInk = std::max(lastInk, x);
        ASSERT_GE(lastInk, 0) << "no arrow drawn";
        const auto columnHeight = [&](int x) {
            int top = -1, bottom = -1;
            for (int y = 0; y < arrow.height(); ++y)
                if (qAlpha(arrow.pixel(x, y)) > 128) bottom = y, top = top < 0 ? y : top;
            return top < 0 ? 0 : bottom - top;
        };
        // The head is the tall end of the arrow.
        const int leftEnd = columnHeight(firstInk + 1), rightEnd = columnHeight(lastInk - 1);
        if (arabic)
            EXPECT_GT(rightEnd, leftEnd);
        else
            EXPECT_GT(leftEnd, rightEnd);
        // The title's ink starts at the back arrow's side.
        const QImage face = title->grab().toImage();
        const QRgb ground = face.pixel(face.width() / 2, 0);
        qint64 sum = 0, inked = 0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                if (face.pixel(x, y) != ground) sum += x, ++inked;
        ASSERT_GT(inked, 0);
        EXPECT_EQ(sum / inked > face.width() / 2, arabic);
    }
}

// A Latin name and its phone stand at the reading start of the side panel
// in Arabic, beside the avatar and the row's icon (a label aligns by its
// text's own direction and drew them at the far side).
TEST_F(ContactsPageTest, ALatinNameAndPhoneStandAtThePanelsReadingStart)
{
    withFile = true;
    for (const bool arabic : {false, true}) {
        LocaleService::instance().setLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"), false);
        QGuiApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        Contact contact = person("1", "Adam Stone");
        contact.phoneNumber = QStringLiteral("03 111 222");
        auto page = makePage({contact});
        page->showContactDetails(contact);
        QApplication::processEvents();
        for (const char* name : {"panelName", "phoneRow"}) {
            QWidget* holder = page->sidePanel()->findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_TRUE(holder) << name;
            QLabel* label = qobject_cast<QLabel*>(holder);
            if (!label)
                for (QLabel* inside : holder->findChildren<QLabel*>())
                    if (inside->text().contains(QStringLiteral("111"))) label = inside;
            ASSERT_TRUE(label && label->isVisible()) << name;
            // Where the painted text lies in its label: its middle on the reading-start half.
            const QImage shot = label->grab().toImage();
            const QColor ground = shot.pixelColor(shot.width() - 1, 0);
            int first = shot.width(), last = -1;
            for (int x = 0; x < shot.width(); ++x)
                for (int y = 0; y < shot.height(); ++y)
                    if (toneContrast(shot.pixelColor(x, y), ground) > 2.0) {
                        first = std::min(first, x);
                        last = std::max(last, x);
                    }
            ASSERT_GE(last, first) << name;
            const bool onRight = (first + last) / 2 > shot.width() / 2;
            EXPECT_EQ(onRight, arabic) << name << (arabic ? " in Arabic" : " in English");
        }
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

// The attendance card: its figure ("—" before any record) under the caption
// at the reading start, and a drawn chevron at the reading end, pointing on.
// In Arabic the bare dash stood at the far side, and the chevron was a text
// "›" about 10 px high.
TEST_F(ContactsPageTest, TheAttendanceCardsFigureAndChevronFollowTheReadingDirection)
{
    withFile = true;
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        LocaleService::instance().setLocale(arabic ? QStringLiteral("ar") : QStringLiteral("en"), false);
        QGuiApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        Contact contact = person("1", "Adam Stone");
        auto page = makePage({contact});
        page->showContactDetails(contact);
        QApplication::processEvents();
        auto* value = page->sidePanel()->findChild<QLabel*>(QStringLiteral("attendanceValue"));
        auto* chevron = page->sidePanel()->findChild<QLabel*>(QStringLiteral("attendanceChevron"));
        ASSERT_TRUE(value && value->isVisible());
        ASSERT_TRUE(chevron && chevron->isVisible());
        const QImage shot = value->grab().toImage();
        const QColor ground = shot.pixelColor(shot.width() / 2, 0);
        int first = shot.width(), last = -1;
        for (int x = 0; x < shot.width(); ++x)
            for (int y = 0; y < shot.height(); ++y)
                if (toneContrast(shot.pixelColor(x, y), ground) > 2.0) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        ASSERT_GE(last, first);
        EXPECT_EQ((first + last) / 2 > shot.width() / 2, arabic) << "the figure at the reading start";
        EXPECT_FALSE(chevron->pixmap().isNull()) << "a drawn chevron";
        EXPECT_GE(chevron->pixmap().deviceIndependentSize().height(), 20);
        QWidget* card = chevron->parentWidget();
        const int middle = chevron->geometry().center().x();
        EXPECT_EQ(middle < card->width() / 2, arabic) << "the chevron at the reading end";
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

// The profile card's id chip in Arabic reads from its "#" on, the cut-off
// mark at the id's end: the bidirectional algorithm set the mark and the
// last dash before the "#", at the far left.
TEST_F(ContactsPageTest, TheProfileIdChipReadsFromItsHashInArabic)
{
    withFile = true;
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    const auto restore = qScopeGuard([] {
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        LocaleService::instance().setLocale(QStringLiteral("en"), false);
    });
    const Contact contact = person("8b7d1b9a-e17d-4b06-8c23-8bd2463e424a", "Adam");
    auto page = makePage({contact});
    page->handleCardTap(contact);
    now += 100;
    page->handleCardTap(contact);
    ASSERT_TRUE(page->fullDetailsShown());
    auto* details = page->findChild<ContactDetailsPage*>();
    ASSERT_TRUE(details);
    details->resize(1200, 760);
    QApplication::processEvents();
    auto* chip = details->findChild<QLabel*>(QStringLiteral("profileIdChip"));
    ASSERT_TRUE(chip);
    QString latin;
    for (const auto& run : runsLeftToRight(chip))
        if (std::none_of(run.text.begin(), run.text.end(), [](QChar c) { return c.script() == QChar::Script_Arabic; }))
            latin += run.text;
    latin.remove(QChar(0x2066)).remove(QChar(0x2069));
    EXPECT_TRUE(latin.startsWith(QStringLiteral("#8b7d1b9a-e17d"))) << latin.toStdString();
    EXPECT_TRUE(latin.endsWith(QChar(0x2026))) << latin.toStdString();
}

// The side panel's "View All" count keeps its sign before its figure after
// the Arabic words: drawn as "2+" it read as a figure with a trailing plus.
TEST(ContactNotesSectionTest, TheViewAllCountKeepsItsSignInArabic)
{
    for (const bool arabic : {false, true}) {
        QLabel shown(ContactFormats::viewAllText(5, arabic));
        shown.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        shown.resize(shown.sizeHint());
        QString figures;
        for (const auto& run : runsLeftToRight(&shown))
            for (const QChar c : run.text)
                if (c.isDigit() || c == QLatin1Char('+')) figures += c;
        EXPECT_EQ(figures.toStdString(), "+2") << (arabic ? "arabic" : "english");
    }
}

// The type filter through its popup: the rows narrow the list and the count,
// the tuning icon is tinted while a filter is set, "DELETED" lists the deleted
// contacts under a chip that stays on the Groups tab and whose close mark
// goes back to all. The popup hangs 4 px below the button, flush with its end.
TEST_F(ContactsPageTest, TheTypeFilterPopupNarrowsTheListAndDeletedShowsTheChip)
{
    int deletedLoads = 0;
    loadDeleted = [&] {
        ++deletedLoads;
        return std::vector<Contact>{person("d1", "Gone 1"), person("d2", "Gone 2")};
    };
    auto page = makePage({person("1", "Ann"), person("2", "Acme", QStringLiteral("business")),
                          person("3", "Sami", QStringLiteral("student"))});
    auto* button = page->findChild<QToolButton*>(QStringLiteral("filterButton"));
    auto* chip = page->findChild<QPushButton*>(QStringLiteral("deletedChip"));
    ASSERT_TRUE(button && chip);
    auto choose = [&](const char* value) {
        button->click();
        QFrame* popup = nullptr;
        for (auto* shown : page->findChildren<QFrame*>(QStringLiteral("filterPopup")))
            if (shown->isVisible()) popup = shown;
        EXPECT_TRUE(popup);
        if (!popup) return;
        const QRect b(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_EQ(popup->width(), 200);
        EXPECT_EQ(popup->geometry().top(), b.bottom() + 1 + 4);
        if (page->layoutDirection() == Qt::RightToLeft)
            EXPECT_EQ(popup->geometry().left(), b.left());
        else
            EXPECT_EQ(popup->geometry().right(), b.right());
        test::grabToPng(popup, page->layoutDirection() == Qt::RightToLeft ? QStringLiteral("contacts_filter_popup_rtl")
                                                                          : QStringLiteral("contacts_filter_popup"));
        // The rows' labels start on the reading side.
        for (auto* shown : popup->findChildren<QPushButton*>()) {
            const QImage face = shown->grab().toImage();
            const QRgb ground = face.pixel(face.width() - 1, 0) == face.pixel(0, 0) ? face.pixel(0, 0) : face.pixel(1, 1);
            qint64 sum = 0, inked = 0;
            for (int y = 0; y < face.height(); ++y)
                for (int x = 0; x < face.width(); ++x)
                    if (face.pixel(x, y) != ground) sum += x, ++inked;
            ASSERT_GT(inked, 0) << shown->objectName().toStdString();
            const bool startsRight = sum / inked > face.width() / 2;
            EXPECT_EQ(startsRight, page->layoutDirection() == Qt::RightToLeft) << shown->objectName().toStdString();
        }
        auto* row = popup->findChild<QPushButton*>(QStringLiteral("filter_") + QLatin1String(value));
        ASSERT_TRUE(row);
        row->click();
        QApplication::processEvents();
    };
    struct Case {
        const char* filter;
        int listed;
        bool tinted;
        bool chipShown;
    };
    const Case cases[] = {{"business", 1, true, false}, {"student", 1, true, false},
                          {"deleted", 2, true, true},   {"all", 3, false, false}};
    for (const Case& c : cases) {
        choose(c.filter);
        EXPECT_EQ(int(page->model().filtered().size()), c.listed) << c.filter;
        EXPECT_EQ(page->countBadge()->text(), QString::number(c.listed)) << c.filter;
        EXPECT_EQ(page->filterButtonTinted(), c.tinted) << c.filter;
        EXPECT_EQ(chip->isVisible(), c.chipShown) << c.filter;
    }
    EXPECT_EQ(deletedLoads, 1);

    // A second opening replaces the first popup; closing it keeps the filter.
    button->click();
    button->click();
    QApplication::processEvents();
    int open = 0;
    for (auto* shown : page->findChildren<QFrame*>(QStringLiteral("filterPopup"))) open += shown->isVisible() ? 1 : 0;
    EXPECT_EQ(open, 1);
    for (auto* shown : page->findChildren<QFrame*>(QStringLiteral("filterPopup"))) shown->close();
    QApplication::processEvents();
    EXPECT_EQ(int(page->model().filtered().size()), 3);
    EXPECT_FALSE(page->filterButtonTinted());

    choose("deleted");
    EXPECT_EQ(deletedLoads, 2);  // read again at every choice
    {
        // The chip is a pill tinted in the error colour, not only outlined.
        QApplication::processEvents();
        const QImage face = chip->grab().toImage();
        const QColor fill = face.pixelColor(QPointF(QPointF(6, chip->height() / 2.0) * face.devicePixelRatio()).toPoint());
        const QColor ground = page->palette().color(QPalette::Window);
        EXPECT_NE(fill.rgb(), ground.rgb());
        EXPECT_GT(fill.red() - fill.blue(), ground.red() - ground.blue());
        // Rounded at its ends: a corner does not take the outline of the top edge.
        const QRgb outline = face.pixel(face.width() / 2, 0);
        for (const QPoint corner : {QPoint(0, 0), QPoint(face.width() - 1, face.height() - 1)})
            EXPECT_NE(face.pixel(corner), outline) << "corner " << corner.x() << "," << corner.y();
    }
    page->showTab(1);
    QApplication::processEvents();
    EXPECT_TRUE(chip->isVisible());
    page->showTab(0);
    chip->click();
    QApplication::processEvents();
    EXPECT_FALSE(chip->isVisible());
    EXPECT_FALSE(page->filterButtonTinted());
    EXPECT_EQ(int(page->model().filtered().size()), 3);

    // In Arabic, right to left as the program runs it, the popup starts at
    // the button's left edge and its rows on the right.
    page.reset();
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    page = makePage({person("1", "Ann"), person("2", "Acme", QStringLiteral("business"))});
    button = page->findChild<QToolButton*>(QStringLiteral("filterButton"));
    choose("business");
    EXPECT_EQ(int(page->model().filtered().size()), 1);
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

// Each of a card's buttons names itself in a tooltip, in the active
// language; the card between the buttons has none.
TEST_F(ContactsPageTest, TheCardButtonsNameThemselvesInTooltips)
{
    using A = ContactCardDelegate::Action;
    struct Case {
        const char* locale;
        bool deletedFilter;
        A action;
        const char* label;
    };
    const Case cases[] = {
        {"en", false, A::message, "Message"}, {"en", false, A::edit, "Edit"},   {"en", false, A::remove, "Delete"},
        {"en", true, A::restore, "Restore"},  {"ar", false, A::message, "رسالة"}, {"ar", false, A::edit, "تعديل"},
        {"ar", false, A::remove, "حذف"},      {"ar", true, A::restore, "استعادة"},
    };
    loadDeleted = [] {
        Contact gone = person("9", "Gone");
        gone.username = QStringLiteral("gone");
        return std::vector<Contact>{gone};
    };
    for (const Case& c : cases) {
        LocaleService::instance().setLocale(QString::fromLatin1(c.locale), false);
        Contact rana = person("1", "Rana");
        rana.username = QStringLiteral("rana");
        auto page = makePage({rana});
        if (c.deletedFilter) page->chooseFilter(QStringLiteral("deleted"));
        QApplication::processEvents();
        QListView* list = page->listView();
        const QRect card = list->visualRect(list->model()->index(0, 0)).adjusted(8, ContactCardDelegate::kGap / 2, -8,
                                                                                   -ContactCardDelegate::kGap / 2);
        const Contact& shown = *page->model().filtered().front();
        const QRect button = ContactCardDelegate::buttonRectOf(card, shown, c.deletedFilter, c.action, Qt::LeftToRight);
        ASSERT_FALSE(button.isEmpty()) << c.label;
        QHelpEvent help(QEvent::ToolTip, button.center(), list->viewport()->mapToGlobal(button.center()));
        QApplication::sendEvent(list->viewport(), &help);
        EXPECT_EQ(QToolTip::text(), QString::fromUtf8(c.label)) << c.locale << " " << c.label;
        QHelpEvent between(QEvent::ToolTip, card.center(), list->viewport()->mapToGlobal(card.center()));
        QApplication::sendEvent(list->viewport(), &between);
        EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::text().isEmpty(); }, 10000)) << c.label;
    }
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

// The empty list: a large person icon, the text, and the dimmer hint only
// while no search is typed; a search that finds nothing quotes itself.
TEST_F(ContactsPageTest, TheEmptyListShowsItsIconTextAndHint)
{
    auto page = makePage({});
    QApplication::processEvents();
    auto* icon = page->findChild<QLabel*>(QStringLiteral("contactsEmptyIcon"));
    ASSERT_TRUE(icon);
    EXPECT_TRUE(icon->isVisible());
    EXPECT_GE(icon->pixmap().deviceIndependentSize().height(), 48.0);
    EXPECT_EQ(page->emptyTitle()->text(), QStringLiteral("No contacts found"));
    EXPECT_TRUE(page->emptyHint()->isVisible());
    EXPECT_EQ(page->emptyHint()->text(), QStringLiteral("Add your first contact to get started"));
    const QColor title = page->emptyTitle()->palette().color(QPalette::WindowText);
    const QColor hint = page->emptyHint()->palette().color(QPalette::WindowText);
    const QColor ground = page->palette().color(QPalette::Window);
    EXPECT_LT(toneContrast(hint, ground), toneContrast(title, ground)) << "the hint is dimmer";
    EXPECT_GE(toneContrast(hint, ground), 4.5) << "yet readable";

    page->openSearch(true);
    page->setSearchText(QStringLiteral("zz"));
    QApplication::processEvents();
    EXPECT_EQ(page->emptyTitle()->text(), QStringLiteral("No contacts found matching \"zz\""));
    EXPECT_FALSE(page->emptyHint()->isVisible());
    test::grabToPng(page.get(), QStringLiteral("contacts_page_empty"));
}

TEST_F(ContactsPageTest, FortyFiveContactsGrab)
{
    std::vector<Contact> list = many(45);
    list[0].isCustomer = true;
    list[0].isVendor = true;
    list[0].phoneNumber = QStringLiteral("+96170123456");
    list[0].email = QStringLiteral("c1@example.com");
    list[1].type = QStringLiteral("business");
    auto page = makePage(list);
    EXPECT_EQ(page->listView()->model()->rowCount(), 41);
    test::grabToPng(page.get(), QStringLiteral("contacts_page_list"));
}

}  // namespace

// A delete the file refuses is said, not passed over in silence: the contact
// stays listed and the page is told why.
TEST_F(ContactsPageTest, ADeleteTheFileRefusesIsReported)
{
    Contact c;
    c.name = QStringLiteral("Hadi Saab");
    c.id = ds().contacts().addContact(c);
    db->connection().exec(
        "CREATE TRIGGER refuse_contacts BEFORE UPDATE ON contacts BEGIN SELECT RAISE(ABORT, 'disk refused'); END");
    QWidget page;
    page.resize(800, 600);
    page.show();
    auto prompts = std::make_shared<test::ScriptedContactPrompts>();
    prompts->confirmAnswers = {true};
    int reloads = 0;
    auto* deletion = new ContactDeletion(*db, {prompts, {}, [&reloads] { ++reloads; }}, &page);
    deletion->remove(c);
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(db->connection().queryValue("SELECT deleted_at IS NULL FROM contacts WHERE id = ?", {*c.id})->integer(), 1);
    NotificationCard* card = EnhancedSnackBar::current();
    ASSERT_TRUE(card);
    QStringList texts;
    for (auto* l : card->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.join(QLatin1Char('|')).contains(QStringLiteral("Error deleting contact: disk refused")))
        << texts.join(QLatin1Char('|')).toStdString();
}

}  // namespace orvo
