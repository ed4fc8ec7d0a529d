// The messages page offscreen over a real chat database: the arrangement by
// the page's own width, picks and their keys, the pending selection, the
// list's batched user reads and message search, and the new chat and new
// group sheets over a directory the test answers.
#include "app/features/chat/pages/chat_list_screen.h"
#include "app/features/chat/pages/chat_screen.h"
#include "app/features/chat/pages/messages_page_host.h"
#include "app/features/chat/pages/messages_page.h"
#include "app/features/chat/pages/messages_page_session.h"
#include "app/features/chat/pages/new_chat_sheet.h"
#include "app/features/chat/pages/new_group_sheet.h"

#include "chat/state/avatar_refresh_notifier.h"
#include "chat/state/chat_navigation_service.h"
#include "chat/state/pending_chat_selection.h"

#include "tests/features/chat/messages_fixture.h"
#include "tests/support/english_left.h"

#include "app/services/backend/chat_startup.h"
#include "app/theme/app_theme.h"
#include "app/widgets/navigator.h"

#include <QAction>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QDialog>
#include <QPushButton>
#include <QRegion>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <cstdlib>

using namespace orvo;
using namespace orvo::test;

namespace {

// Drives the messages page through its public calls and its widgets, then reads back which
// conversation it holds, what its list shows and which full pages it asked for. The fixture's
// page() makes the page under test and hooks its openers, so whatever the page wants opened lands
// in members the tests inspect. List tests seed the database first, then make the page, then wait,
// because rows and user names arrive through the event loop. The last tests need no page: they
// cover the host's status text, the directory search patterns and the deferred navigation
// requests.
class MessagesPageTest : public MessagesFixture {
protected:
    // The page at `width`, shown, its full pages and sheets caught.
    MessagesPage& page(int width)
    {
        // The new page is built before the assignment destroys the one held so far. A test that
        // calls page() more than once, as the compose sheet test does in its loop, must not use
        // references or widget pointers from an earlier call.
        page_ = std::make_unique<MessagesPage>(*services_);
        // The opener takes ownership of the widget it is handed. Full pages are appended, so
        // fullPages_ also counts the openings, while a new sheet replaces the one before.
        page_->setFullPageOpener([this](QWidget* p) { fullPages_.emplace_back(p); });
        page_->setSheetOpener([this](QWidget* s) { sheet_.reset(s); });
        page_->resize(width, 640);
        page_->show();
        return *page_;
    }
    void waitForList()
    {
        // An empty list ends this wait as much as a filled one, so tests that need certain rows or
        // names wait for those afterwards. On a timeout ASSERT_TRUE leaves just this helper, and
        // the calling test runs on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return page_->list()->state() != ChatListScreen::State::loading; }));
    }
    // at() throws when too few pages were opened and the cast gives null for another type of page,
    // so the tests assert the size of fullPages_ first.
    ChatScreen* fullPage(size_t n) const { return qobject_cast<ChatScreen*>(fullPages_.at(n).get()); }

    // Members are destroyed in reverse order, so the page goes first, while the vector and the
    // pointer its openers write to still exist.
    std::vector<std::unique_ptr<QWidget>> fullPages_;
    std::unique_ptr<QWidget> sheet_;
    std::unique_ptr<MessagesPage> page_;
};

TEST_F(MessagesPageTest, ThePagesOwnWidthPicksOneOrTwoPanes)
{
    // The widths 700 and 699 stand on both sides of the switch: 700 still gives two panes, 699
    // gives one.
    MessagesPage& p = page(700);
    EXPECT_TRUE(p.showsTwoPanes());
    EXPECT_EQ(p.list()->width(), MessagesPage::listPaneWidth);
    // The first field of a pick is the chat id, the second the title, the third the contact id and
    // the last the message to jump to.
    p.select({QStringLiteral("x"), QStringLiteral("X"), {}, true, {}});
    ASSERT_TRUE(p.openConversation());
    p.resize(699, 640);
    EXPECT_FALSE(p.showsTwoPanes());
    // Leaving two panes forgets the selection and its views.
    EXPECT_FALSE(p.openConversation());
    EXPECT_EQ(p.knownKeys(), 0);
    // Widening brings back the second pane but not the conversation, which stays forgotten until
    // the next pick.
    p.resize(1000, 640);
    EXPECT_TRUE(p.showsTwoPanes());
    EXPECT_FALSE(p.openConversation());
}

TEST_F(MessagesPageTest, AKeyKeepsItsFirstInputsAndItsScreenIsMadeWhenShown)
{
    MessagesPage& p = page(900);
    p.select({QStringLiteral("chat-a"), QStringLiteral("Alpha"), {}, false, {}});
    // A QPointer turns null when its object is destroyed, so it proves below that the screen of
    // chat-a was really deleted and not just hidden.
    QPointer<ChatScreen> first = p.openConversation();
    p.select({QStringLiteral("chat-b"), QStringLiteral("Beta"), {}, false, {}});
    EXPECT_EQ(p.openConversation()->title(), QStringLiteral("Beta"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }));  // left: closed
    // The key chat-a is known from the first pick, so the title Renamed is dropped and the new
    // screen is built from the inputs stored then. Three picks have used two distinct keys, hence
    // the count of 2.
    p.select({QStringLiteral("chat-a"), QStringLiteral("Renamed"), {}, false, {}});
    ASSERT_TRUE(p.openConversation());
    EXPECT_EQ(p.openConversation()->title(), QStringLiteral("Alpha"));
    EXPECT_EQ(p.openConversation()->objectName(), QStringLiteral("chat_chat-a"));
    EXPECT_EQ(p.selectedKey(), QStringLiteral("chat-a"));
    EXPECT_EQ(p.knownKeys(), 2);

    // By contact first, then by its chat id: two keys, two views.
    p.select({std::nullopt, QStringLiteral("Bob"), kBob, false, {}});
    // Without a chat id the key is the contact id behind a contact_ prefix. With a chat id that id
    // alone is the key, even when a contact id comes along, so the same person raises the count
    // from 2 to 4.
    EXPECT_EQ(p.selectedKey(), QStringLiteral("contact_") + kBob);
    p.select({kFixtureChat, QStringLiteral("Bob"), kBob, false, {}});
    EXPECT_EQ(p.selectedKey(), kFixtureChat);
    EXPECT_EQ(p.knownKeys(), 4);
    // Neither id: nothing to open.
    p.select({std::nullopt, QStringLiteral("Nobody"), std::nullopt, false, {}});
    // A pick without a key leaves the former selection standing instead of clearing it.
    EXPECT_EQ(p.selectedKey(), kFixtureChat);
}

TEST_F(MessagesPageTest, APendingSelectionWaitsForThePageAndIsTakenOnce)
{
    chat::PendingChatSelection& holder = screens_->viewState().pendingChatSelection();
    // This page shares the services, and so the holder, with the one shown later. If it used up
    // the pending selection unseen, the page the user opens would find nothing.
    MessagesPage hidden(*services_);
    hidden.resize(900, 600);
    holder.set(QVariantMap{{"chatId", chatUuid(1)}, {"contactName", "Bob"}, {"contactId", kBob}});
    // A short turn of the event loop lets a deferred reaction to the write run, so the next checks
    // show that the hidden page left the value alone and was not merely late.
    QTest::qWait(1);
    EXPECT_TRUE(holder.value());
    EXPECT_FALSE(hidden.openConversation());

    MessagesPage& p = page(900);
    // The holder was filled before this page existed, so the page has to look at it on its own
    // when shown; a change signal alone would come too early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.openConversation() != nullptr; }));
    EXPECT_EQ(p.selectedKey(), chatUuid(1));
    EXPECT_FALSE(holder.value());
    EXPECT_FALSE(hidden.openConversation());  // never shown

    // A later write while shown opens at once; a group keeps its kind.
    holder.set(QVariantMap{{"chatId", chatUuid(2)}, {"contactName", "Team"}, {"isGroup", true}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.selectedKey() == chatUuid(2); }));
    EXPECT_FALSE(holder.value());
}

TEST_F(MessagesPageTest, TheSingleListOpensAFullPageAndAHitScrollsOnlyThere)
{
    MessagesPage& p = page(650);
    p.select({QStringLiteral("chat-a"), QStringLiteral("Alpha"), kBob, false, QStringLiteral("msg-1")});
    // At 650 the page has one pane, so the pick leaves through the full page opener and
    // openConversation() stays null.
    ASSERT_EQ(fullPages_.size(), 1u);
    EXPECT_EQ(fullPage(0)->title(), QStringLiteral("Alpha"));
    EXPECT_FALSE(p.openConversation());
    // The same pick beside the list opens at the newest messages (no jump).
    p.resize(800, 640);
    p.select({QStringLiteral("chat-a"), QStringLiteral("Alpha"), kBob, false, QStringLiteral("msg-1")});
    // Still 1: with two panes the pick fills the right pane and the opener is not called again.
    EXPECT_EQ(fullPages_.size(), 1u);
    EXPECT_TRUE(p.openConversation()->highlightedMessageId().isEmpty());
}

// The conversation over the single list covers the window: its arrow takes
// it off the navigator, back to the list.
TEST_F(MessagesPageTest, TheFullPageConversationGoesBackToTheList)
{
    Navigator navigator;
    MessagesPage* p = nullptr;
    {
        auto owned = std::make_unique<MessagesPage>(*services_);
        p = owned.get();
        // release() gives the page up to the navigator, and p stays behind as a plain handle for
        // the later checks.
        navigator.push(owned.release());
    }
    // Full pages go to this navigator and not to the fixture's vector, since the way back can be
    // tested only with the conversation lying on top of the list. Depth 2 is the list page plus
    // the conversation.
    p->setFullPageOpener([&navigator](QWidget* screen) { navigator.push(screen); });
    navigator.resize(650, 640);
    navigator.show();
    p->select({QStringLiteral("chat-a"), QStringLiteral("Alpha"), kBob, false, std::nullopt});
    ASSERT_EQ(navigator.depth(), 2);
    auto* screen = qobject_cast<ChatScreen*>(navigator.currentPage());
    ASSERT_TRUE(screen);
    auto* arrow = screen->findChild<QToolButton*>(QStringLiteral("chatBack"));
    ASSERT_TRUE(arrow);
    arrow->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return navigator.depth() == 1; }));
    EXPECT_EQ(navigator.currentPage(), p);
}

// The list's glyphs are drawn icons, not characters of text: the two-pane
// header's chat icon, the search field's icon in front, the compose
// button's edit icon, and the compose menu's message and group-add icons.
TEST_F(MessagesPageTest, TheListsGlyphsAreDrawnIcons)
{
    MessagesPage& p = page(900);
    waitForList();
    ChatListScreen* list = p.list();
    auto* header = list->findChild<QLabel*>(QStringLiteral("chat_list_header_icon"));
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->text().isEmpty());
    // The raw pixel size grows with the device pixel ratio, for example to 48 by 48 at a ratio of
    // 2, so the size is compared in device-independent pixels.
    EXPECT_EQ(header->pixmap().deviceIndependentSize().toSize(), QSize(24, 24));
    auto* search = list->findChild<QLineEdit*>(QStringLiteral("chat_list_search"));
    ASSERT_TRUE(search);
    auto* lens = search->findChild<QAction*>(QStringLiteral("chat_list_search_icon"));
    ASSERT_TRUE(lens);
    EXPECT_FALSE(lens->icon().isNull());
    EXPECT_TRUE(search->actions().contains(lens));
    auto* compose = list->findChild<QToolButton*>(QStringLiteral("chat_list_compose"));
    ASSERT_TRUE(compose);
    EXPECT_TRUE(compose->text().isEmpty());
    EXPECT_FALSE(compose->icon().isNull());
    // The compose button opens a sheet rising from the bottom of the window,
    // its two entries with their drawn icons; "New group" closes it and asks
    // for the group.
    QSignalSpy group(list, &ChatListScreen::newGroupRequested);
    compose->click();
    QDialog* sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The lookup is repeated at each poll because the sheet may not exist yet, or may exist
        // before it is visible.
        sheet = p.window()->findChild<QDialog*>(QStringLiteral("chat_list_compose_sheet"));
        return sheet && sheet->isVisible();
    }));
    EXPECT_FALSE(p.window()->findChild<QMenu*>()) << "no popup menu";
    const QRect window = p.window()->geometry();
    EXPECT_EQ(sheet->geometry().bottom(), window.bottom());
    EXPECT_EQ(sheet->geometry().center().x(), window.center().x());
    EXPECT_LE(sheet->width(), 560);
    for (const char* entry : {"compose_new_chat", "compose_new_group"}) {
        auto* row = sheet->findChild<QPushButton*>(QString::fromLatin1(entry));
        ASSERT_TRUE(row) << entry;
        auto* icon = row->findChild<QLabel*>(QString::fromLatin1(entry) + QStringLiteral("_icon"));
        ASSERT_TRUE(icon) << entry;
        EXPECT_EQ(icon->pixmap().deviceIndependentSize().toSize(), QSize(24, 24)) << entry;
    }
    // The sheet is deleted after it closes, so this QPointer tells when it is gone and the raw
    // pointer must not be used past that point. The request itself is counted right after the
    // click, without a wait.
    QPointer<QDialog> open(sheet);
    sheet->findChild<QPushButton*>(QStringLiteral("compose_new_group"))->click();
    EXPECT_EQ(group.count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !open; }));

    // Closed otherwise, it asks for nothing.
    QSignalSpy chat(list, &ChatListScreen::newChatRequested);
    compose->click();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        sheet = p.window()->findChild<QDialog*>(QStringLiteral("chat_list_compose_sheet"));
        return sheet && sheet->isVisible();
    }));
    open = sheet;
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !open; }));
    EXPECT_EQ(chat.count(), 0);
    EXPECT_EQ(group.count(), 1);
}

// The compose sheet rests on the window's bottom edge through the shared
// placement: centred, at most 560 wide or the window's width, its upper
// corners rounded, and still there after the window is resized under it.
TEST_F(MessagesPageTest, TheComposeSheetStaysOnTheWindowsBottomEdge)
{
    struct Case {
        QSize window;
        QSize resized;
        int width;
    };
    // At 900 and 1100 the cap of 560 applies, while at 500 the sheet takes the window's whole
    // width. The second case changes the height alone, from 600 to 420, so the bottom edge moves
    // up under an unchanged width.
    for (const Case& c : {Case{{900, 640}, {1100, 700}, 560}, Case{{500, 600}, {500, 420}, 500}}) {
        MessagesPage& p = page(c.window.width());
        p.resize(c.window);
        waitForList();
        auto* compose = p.list()->findChild<QToolButton*>(QStringLiteral("chat_list_compose"));
        ASSERT_TRUE(compose);
        compose->click();
        QDialog* sheet = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            sheet = p.window()->findChild<QDialog*>(QStringLiteral("chat_list_compose_sheet"));
            return sheet && sheet->isVisible();
        }));
        const auto onEdge = [&](const char* when) {
            const QRect window = p.window()->geometry();
            const QRect at = sheet->geometry();
            EXPECT_EQ(at.bottom(), window.bottom()) << when << " " << c.window.width();
            // center() is rounded to whole pixels, so the two centres may differ by one.
            EXPECT_LE(std::abs(at.center().x() - window.center().x()), 1) << when << " " << c.window.width();
            EXPECT_EQ(at.width(), c.width) << when;
            EXPECT_GE(at.height(), 2 * 56) << when << ": both entries";
            // The mask decides which pixels belong to the sheet: a point at the upper left must
            // lie outside it, one on the lowest row inside it.
            const QRegion mask = sheet->mask();
            EXPECT_FALSE(mask.contains(QPoint(1, 1))) << when << ": a square upper corner";
            EXPECT_TRUE(mask.contains(QPoint(1, at.height() - 1))) << when << ": the lower corner cut";
        };
        onEdge("opened");
        p.resize(c.resized);
        // The sheet follows the window through the event loop, so its bottom edge is awaited
        // before the full set of checks runs again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->geometry().bottom() == p.window()->geometry().bottom(); }))
            << "the sheet stayed at " << sheet->geometry().y() << " after the window became " << c.resized.height();
        onEdge("resized");
        QPointer<QDialog> open(sheet);
        QTest::keyClick(sheet, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !open; }));
    }
}

// The empty list and the empty right pane show a drawn chat bubble, not an
// emoji: no text, a picture in the muted colour.
TEST_F(MessagesPageTest, TheEmptyStatesShowADrawnChatBubble)
{
    MessagesPage& p = page(900);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.list()->state() == ChatListScreen::State::empty; }));
    for (const char* name : {"chat_list_empty_icon", "messages_empty_icon"}) {
        auto* icon = p.findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_TRUE(icon) << name;
        EXPECT_TRUE(icon->text().isEmpty()) << name;
        ASSERT_FALSE(icon->pixmap().isNull()) << name;
        EXPECT_EQ(icon->pixmap().deviceIndependentSize().toSize(), QSize(64, 64)) << name;
        // The glyph's strokes are drawn in the muted text colour.
        const QImage drawn = icon->pixmap().toImage();
        // The scan ends at the first fully opaque pixel of exactly the muted colour. Antialiased
        // edges have a lower alpha, so asking for 255 keeps blended pixels out of the comparison.
        bool muted = false;
        for (int y = 0; y < drawn.height() && !muted; ++y)
            for (int x = 0; x < drawn.width() && !muted; ++x) {
                const QColor c = drawn.pixelColor(x, y);
                muted = c.alpha() == 255 && c.rgb() == AppTheme::current().colors.textSecondary.rgb();
            }
        EXPECT_TRUE(muted) << name;
    }
    for (QLabel* label : p.findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("💬"))) << label->objectName().toStdString();
}

TEST_F(MessagesPageTest, UsersAreReadInOneBatchForTheRowsInSight)
{
    for (int n = 1; n <= 40; ++n) {
        addUser(n, QStringLiteral("user%1").arg(n), QStringLiteral("User %1").arg(n));
        // Chat n is n hours old, so chat 1 lands in row 0 and chat 40 in row 39. Only chat 1
        // starts with unread messages.
        addChat(n, n, {}, 3600 * n, QStringLiteral("hello %1").arg(n), n == 1 ? 3 : 0);
    }
    MessagesPage& p = page(650);
    waitForList();
    ChatListScreen& list = *p.list();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.userReads() == 1 && list.model().titleAt(0) == "User 1"; }));
    // The extra 20 ms give a second read time to start; a count that is still 1 shows that the
    // visible rows shared one batch.
    QTest::qWait(20);
    EXPECT_EQ(list.userReads(), 1);
    // Rows far below are not read yet.
    EXPECT_EQ(list.model().titleAt(39), QStringLiteral("Loading..."));
    EXPECT_EQ(list.model().data(list.model().index(0), ChatListModel::UnreadRole).toInt(), 3);
    EXPECT_EQ(list.model().data(list.model().index(0), ChatListModel::TimeRole).toString(), QStringLiteral("1h ago"));
    list.view().scrollToBottom();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.model().titleAt(39) == "User 40"; }));
    EXPECT_EQ(list.userReads(), 2);
    // A live change below keeps the reader's place.
    const int place = list.view().verticalScrollBar()->value();
    // At place 0 a jump to the top could not be noticed, so the list must really be scrolled
    // before the change.
    ASSERT_GT(place, 0);
    chat::ChatQueries(*db_).incrementUnreadCount(chatUuid(40)).waitForFinished();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return list.model().data(list.model().index(39), ChatListModel::UnreadRole).toInt() == 1; }));
    EXPECT_EQ(list.view().verticalScrollBar()->value(), place);
}

TEST_F(MessagesPageTest, ANewMessageLiftsItsChatWithItsBadgeAndTheMarkStaysOnTheSelection)
{
    addUser(1, QStringLiteral("bobby"), QStringLiteral("Bob"));
    addUser(2, QStringLiteral("carol"), QStringLiteral("Carol"));
    addChat(1, 1, {}, 600, QStringLiteral("older"));
    addChat(2, 2, {}, 60, QStringLiteral("newer"));
    MessagesPage& p = page(900);
    waitForList();
    ChatListModel& model = p.list()->model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.titleAt(0) == "Carol" && model.titleAt(1) == "Bob"; }));
    p.select(*model.pickAt(1));
    EXPECT_EQ(p.selectedKey(), chatUuid(1));

    chat::ChatQueries(*db_)
        .updateChatLastMessage(chatUuid(1), QStringLiteral("m9"), QStringLiteral("are you there?"), userUuid(1),
                               sql::DateTime::currentDateTime())
        .waitForFinished();
    // The message and the badge are two writes, so the model may show Bob on top before his count
    // has changed. The wait therefore asks for both at once.
    chat::ChatQueries(*db_).incrementUnreadCount(chatUuid(1)).waitForFinished();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return model.titleAt(0) == "Bob" && model.data(model.index(0), ChatListModel::UnreadRole).toInt() == 1;
    }));
    EXPECT_EQ(model.data(model.index(0), ChatListModel::PreviewRole).toString(), QStringLiteral("are you there?"));
    // The mark follows the chat and not the row: Bob was picked in row 1 and is now in row 0, and
    // Carol, who slid into row 1, must not inherit it.
    EXPECT_TRUE(model.data(model.index(0), ChatListModel::SelectedRole).toBool());
    EXPECT_FALSE(model.data(model.index(1), ChatListModel::SelectedRole).toBool());
    EXPECT_EQ(p.list()->userReads(), 1);  // both users known: no read again
}

TEST_F(MessagesPageTest, TheMessageSearchRunsOnceForTheTrimmedTextAndNamesItsHits)
{
    addUser(1, QStringLiteral("bobby"), QStringLiteral("Bob"));
    addChat(1, 1, {}, 60, QStringLiteral("see you"));
    // Both texts contain "bo", in bolts and in bonus, so both are hits. No chat row exists for
    // conversation 77, so the second hit falls back to the name Chat.
    storeMessages(*db_, [] {
        std::vector<chat::Message> rows;
        chat::Message here = messageRow(1);
        here.conversationId = chatUuid(1);
        here.senderId = userUuid(1);
        here.content = QStringLiteral("the bolts arrived");
        chat::Message gone = messageRow(2);
        gone.conversationId = chatUuid(77);  // its chat was deleted
        gone.content = QStringLiteral("bonus for the old order");  // " bo" is not in it, "bo" is
        rows = {here, gone};
        return rows;
    }());
    MessagesPage& p = page(650);
    waitForList();
    ChatListScreen& list = *p.list();
    QSignalSpy settled(&list, &ChatListScreen::searchSettled);
    // The texts follow each other without a return to the event loop, so the delayed search runs
    // for the last one alone.
    for (const char* typed : {" b", " bo"}) list.searchField().setText(QLatin1String(typed));
    EXPECT_TRUE(list.model().searchMode());
    ASSERT_TRUE(settled.wait(3000));
    EXPECT_EQ(list.messageSearches(), 1);
    ChatListModel& model = list.model();
    // " bo" filters names with its blank (no chat matches), the messages with "bo".
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.kindAt(0), ChatListModel::Kind::header);
    QStringList chats;
    for (int r = 1; r < 3; ++r) chats << model.data(model.index(r), ChatListModel::HitChatRole).toString();
    // The order of the two hits is not under test, so they are sorted here and the row of the
    // second is looked up again below.
    chats.sort();
    EXPECT_EQ(chats, QStringList({"in Bob", "in Chat"}));
    // A hit's round mark is a drawn chat bubble, not a character of text.
    QCoreApplication::processEvents();
    const QStringList painted = test::detail::paintedTexts(&list.view());
    // An empty record would let the loop below pass without checking anything.
    EXPECT_FALSE(painted.isEmpty());
    for (const QString& run : painted)
        EXPECT_FALSE(run.contains(QChar(0x2709)) || run.contains(QChar(0x25A4))) << run.toStdString();
    const int goneRow = model.data(model.index(1), ChatListModel::HitChatRole).toString() == "in Chat" ? 1 : 2;
    list.pickRow(goneRow);
    ASSERT_EQ(fullPages_.size(), 1u);
    EXPECT_EQ(fullPage(0)->title(), QStringLiteral("Chat"));

    // Clearing the field ends the search mode at once.
    list.searchField().clear();
    // No wait stands here: the mode has ended and the chat rows are back when clear() returns.
    EXPECT_FALSE(model.searchMode());
    EXPECT_EQ(model.titleAt(0), QStringLiteral("Bob"));
}

TEST_F(MessagesPageTest, RowPicturesLoadOnceAndAgainAfterTheirStampChanges)
{
    addUser(1, QStringLiteral("bobby"), QStringLiteral("Bob"));
    addChat(1, 1, {}, 60, QStringLiteral("hi"));
    // This chat has no single contact, so its row asks for a picture under the chat id, where
    // Bob's row uses his user id.
    addChat(2, 0, QStringLiteral("Team"), 120, QStringLiteral("hello"));
    QImage red(64, 64, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString file = dir_.filePath(QStringLiteral("bob.png"));
    ASSERT_TRUE(red.save(file));
    MessagesPage& p = page(650);
    waitForList();
    QStringList asked;
    p.list()->setAvatarSource(
        [&](const QString& id) {
            asked << id;
            return QtFuture::makeReadyFuture(id == userUuid(1) ? std::optional(file) : std::nullopt);
        },
        &screens_->viewState().avatarRefresh());
    // The rows may have been painted before the source was set, so a new paint gives them the
    // chance to ask for their pictures.
    p.list()->view().viewport()->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.list()->hasPicture(userUuid(1)); }));
    // repaint() paints at once, so three more paints are done when the counts are read. The answer
    // that there is no picture must be remembered too, or the group's count would grow with them.
    for (int i = 0; i < 3; ++i) p.list()->view().viewport()->repaint();
    // The group's id has no picture: asked once, never again.
    EXPECT_EQ(asked.count(userUuid(1)), 1);
    EXPECT_EQ(asked.count(chatUuid(2)), 1);
    screens_->viewState().avatarRefresh().refreshAvatar(userUuid(1));
    // The refresh drops the picture at once, and the list then loads it again, which makes Bob's
    // count 2.
    EXPECT_FALSE(p.list()->hasPicture(userUuid(1)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.list()->hasPicture(userUuid(1)); }));
    EXPECT_EQ(asked.count(userUuid(1)), 2);
}

// Signed in to the business but not to the chat (no backend session could be
// made): the page says the chat is off and why, until the next sign-in.
TEST(MessagesPageHostTest, SaysTheChatIsOffAndWhyUntilTheNextSignIn)
{
    MessagesPageHost host(ChatStartup::instance(), [] { return static_cast<QWidget*>(nullptr); });
    EXPECT_EQ(host.statusText(), QString::fromUtf8(MessagesPageHost::kSignedOutText));
    // The startup instance is shared by the process, so this report changes the text of a host
    // that already exists. The logout below brings the signed-out text back.
    ChatStartup::instance().reportOff(QStringLiteral("No saved session; the stored password could not be read"));
    EXPECT_EQ(host.statusText(), QStringLiteral("The chat is off: No saved session; the stored password could not be read\n"
                                                "Sign out and sign in again to start it."));
    ChatStartup::instance().disposeOnLogout();
    EXPECT_EQ(host.statusText(), QString::fromUtf8(MessagesPageHost::kSignedOutText));
}

TEST(DirectoryPattern, TypedTextIsLiteral)
{
    // The outer stars match any surroundings, and a typed %, _, * or backslash gets a backslash in
    // front. So a_b becomes *a\_b*; the C++ literals double each backslash once more.
    const std::pair<const char*, const char*> cases[] = {
        {"abc", "*abc*"}, {"%", "*\\%*"}, {"a_b", "*a\\_b*"}, {"x*y", "*x\\*y*"}, {"c:\\d", "*c:\\\\d*"}};
    for (const auto& [typed, pattern] : cases) EXPECT_EQ(directoryPattern(QLatin1String(typed)), QLatin1String(pattern));
}

TEST(DirectoryPattern, AnswersKeepOnlyLiteralMatches)
{
    // For a typed %, ab%cd and B% contain it and stay. The name abXcd would match if % were a
    // wildcard, so it must go, and the last row is dropped for having no id although its name
    // matches.
    const QJsonArray rows{QJsonObject{{"id", "1"}, {"username", "ab%cd"}, {"display_name", "Ann"}},
                          QJsonObject{{"id", "2"}, {"username", "abXcd"}, {"display_name", "Bo"}},
                          QJsonObject{{"id", "3"}, {"username", "B%"}, {"display_name", QJsonValue::Null}},
                          QJsonObject{{"username", "x%"}}};
    const std::vector<DirectoryUser> users = directoryUsers(rows, QStringLiteral("%"));
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0].id, QStringLiteral("1"));
    EXPECT_EQ(users[1].displayName, QStringLiteral("B%"));  // no display name: the username
    // The text ABX finds abXcd, so the comparison ignores case.
    EXPECT_EQ(directoryUsers(rows, QStringLiteral("ABX")).size(), 1u);
}

TEST(ChatNavigation, RequestsArriveLaterInTheirOrder)
{
    auto& service = chat::ChatNavigationService::instance();
    QStringList seen;
    QObject listener;
    // The connection ends with listener, which is destroyed before seen, so the service, which
    // outlives this test, cannot write to a dead list.
    QObject::connect(&service, &chat::ChatNavigationService::navigationRequested, &listener,
                     [&](const chat::ChatNavigationRequest& r) { seen << r.conversationId + ':' + r.chatName; });
    service.navigateToChat(QStringLiteral("c1"), QStringLiteral("Bob"));
    service.navigateToChat(QStringLiteral("c2"), QStringLiteral("Chat"));
    // Both calls have returned and nothing has arrived yet: listeners run from the event loop, not
    // inside navigateToChat().
    EXPECT_TRUE(seen.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, QStringList({"c1:Bob", "c2:Chat"}));
}

}  // namespace
