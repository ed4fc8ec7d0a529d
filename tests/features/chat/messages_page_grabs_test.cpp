// Grabs of the messages page (ORVO_SCREENSHOTS) over a real chat database:
// the list alone, two panes with a chat open, the empty states, the new chat
// and new group sheets, and the list right to left with Arabic names. Each
// also checks what it shows.
#include "app/features/chat/pages/chat_list_screen.h"
#include "app/features/chat/pages/chat_screen.h"
#include "app/features/chat/pages/messages_page.h"
#include "app/features/chat/pages/new_chat_sheet.h"
#include "app/features/chat/pages/new_group_sheet.h"

#include "tests/features/chat/messages_fixture.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace orvo;
using namespace orvo::test;

namespace {

// Seeds chats, users and messages, opens the page at a size that gives one pane or two, checks
// what it shows and saves a picture at each stage. fill() has to run before shown(), which builds
// the page and returns once its list has settled; a test that skips fill() gets the empty list.
// The page hands its full pages and sheets to the fixture, which owns them, and all of these are
// destroyed before the base fixture's services and database that they use.
class MessagesGrabsTest : public MessagesFixture {
protected:
    // The layout direction belongs to the whole application, so without this the right-to-left
    // test would turn the layout of tests that run after it.
    void TearDown() override { QApplication::setLayoutDirection(Qt::LeftToRight); }

    void fill(bool arabic)
    {
        const QStringList names = arabic ? QStringList{"سارة أحمد", "خالد", "مكتب الطلبات", "ليلى حسن", "عمر"}
                                         : QStringList{"Sara Ahmed", "Khalid", "Order desk", "Laila Hassan", "Omar"};
        const QStringList texts = arabic ? QStringList{"هل وصلت الفاتورة؟", "شكراً، تم الاستلام", "الاجتماع غداً الساعة العاشرة",
                                                       "INV-2041 مرحبا", "👍"}
                                         : QStringList{"Did the invoice arrive?", "Thanks, received", "Meeting tomorrow at ten",
                                                       "Sending the delivery list now, it is a long one this week", "👍"};
        for (int n = 1; n <= 5; ++n) {
            static const char* usernames[] = {"sara", "khalid", "", "laila", "omar"};
            if (n != 3) addUser(n, QLatin1String(usernames[n - 1]), names[n - 1]);
            // Chat 3 is the group, so it has no peer and carries its own name; the others take
            // theirs from the user row. The squares spread the last messages out to 25, 100, 225,
            // 400 and 625 minutes ago, which fixes the list order as 1 to 5. The unread counts
            // cover a small number, a three-digit one and none.
            addChat(n, n == 3 ? 0 : n, n == 3 ? names[2] : QString(), qint64(n) * n * 1500, texts[n - 1],
                    n == 1 ? 3 : n == 3 ? 120 : 0);
        }
        addChat(6, 0, {}, std::nullopt);  // an unnamed group without messages
        std::vector<chat::Message> stored;
        // One message in each of the first three chats, all with "invoice" in their text for the
        // search to find. The third is a document from user 4 in the group, whose file name
        // matches as well, and the first holds the word twice with different capitals.
        for (int n = 1; n <= 3; ++n) {
            chat::Message m = messageRow(n, n == 3 ? QStringLiteral("document") : QStringLiteral("text"), -1);
            m.conversationId = chatUuid(n);
            m.senderId = n == 3 ? userUuid(4) : userUuid(n);
            m.content = n == 1 ? QStringLiteral("Did the invoice arrive? The Invoice number is 2041") : QStringLiteral("invoice sent");
            if (n == 3) m.originalFilename = QStringLiteral("invoice-2041.pdf");
            stored.push_back(m);
        }
        storeMessages(*db_, stored);
        // Alice's own last message in chat 2, read.
        db_->run([](chat::ChatDatabaseBase& db) {
               chat::ChatsCompanion change;
               change.lastMessageSenderId = std::optional<QString>(kAlice);
               change.lastMessageStatus = std::optional<QString>(QStringLiteral("read"));
               db.chats().update(change, QStringLiteral("\"id\" = ?"), {chatUuid(2)});
               chat::ChatsCompanion delivered;
               delivered.lastMessageSenderId = std::optional<QString>(kAlice);
               delivered.lastMessageStatus = std::optional<QString>(QStringLiteral("delivered"));
               db.chats().update(delivered, QStringLiteral("\"id\" = ?"), {chatUuid(4)});
           }).waitForFinished();
    }
    MessagesPage& shown(QSize size)
    {
        // Replaces the page of an earlier call, so a reference returned before is dead from here
        // on.
        page_ = std::make_unique<MessagesPage>(*services_);
        page_->setFullPageOpener([this](QWidget* p) { pages_.emplace_back(p); });
        // Only one sheet is kept: opening another destroys the one before it.
        page_->setSheetOpener([this](QWidget* s) { sheet_.reset(s); });
        page_->resize(size);
        page_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page_.get()));
        // The list is ready when it is empty, or when it has rows and none is still a loading
        // placeholder. A grab taken sooner would show the placeholders.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            ChatListScreen* list = page_->list();
            if (list->state() == ChatListScreen::State::empty) return true;
            for (int r = 0; r < list->model().rowCount(); ++r)
                if (list->model().kindAt(r) == ChatListModel::Kind::loading) return false;
            return list->model().rowCount() > 0;
        }));
        QCoreApplication::processEvents();
        return *page_;
    }

    std::unique_ptr<MessagesPage> page_;
    std::vector<std::unique_ptr<QWidget>> pages_;
    std::unique_ptr<QWidget> sheet_;
};

TEST_F(MessagesGrabsTest, ListAloneAndTwoPanes)
{
    fill(false);
    MessagesPage& narrow = shown({420, 640});
    EXPECT_FALSE(narrow.showsTwoPanes());
    ChatListModel& model = narrow.list()->model();
    // Five seeded chats and the unnamed group.
    ASSERT_EQ(model.rowCount(), 6);
    // The group without messages sorts by its creation, just now.
    EXPECT_EQ(model.titleAt(0), QStringLiteral("Group Chat"));
    EXPECT_EQ(model.titleAt(1), QStringLiteral("Sara Ahmed"));
    grabToPng(&narrow, QStringLiteral("messages_list_alone"));

    MessagesPage& wide = shown({1100, 700});
    ASSERT_TRUE(wide.showsTwoPanes());
    grabToPng(&wide, QStringLiteral("messages_two_panes_empty"));
    // Row 0 is the unnamed group and row 1 Sara, so row 2 is Khalid.
    wide.list()->pickRow(2);
    ASSERT_TRUE(wide.openConversation());
    EXPECT_EQ(wide.openConversation()->title(), QStringLiteral("Khalid"));
    // The conversation opens at once but fills later. The spy is attached after the pick, so this
    // counts on the signal coming from the event loop and not from within pickRow().
    QSignalSpy ready(wide.openConversation(), &ChatScreen::initialized);
    EXPECT_TRUE(ready.wait(3000));
    QCoreApplication::processEvents();
    grabToPng(&wide, QStringLiteral("messages_two_panes_open"));

    // Taken without waiting for the search to settle, to catch the state in between.
    wide.list()->searchField().setText(QStringLiteral("a"));
    QCoreApplication::processEvents();
    grabToPng(&wide, QStringLiteral("messages_search_pending"));
    // The spy has to exist before the text changes, or a quick signal could be missed.
    QSignalSpy settled(wide.list(), &ChatListScreen::searchSettled);
    wide.list()->searchField().setText(QStringLiteral("invoice"));
    ASSERT_TRUE(settled.wait(3000));
    // The last row must be a message hit, which shows that the search reached message text and not
    // just chat names.
    ASSERT_EQ(wide.list()->model().kindAt(wide.list()->model().rowCount() - 1), ChatListModel::Kind::hit);
    QCoreApplication::processEvents();
    grabToPng(&wide, QStringLiteral("messages_search_hits"));
}

TEST_F(MessagesGrabsTest, EmptyListAndSheets)
{
    MessagesPage& page = shown({1000, 640});
    EXPECT_EQ(page.list()->state(), ChatListScreen::State::empty);
    grabToPng(&page, QStringLiteral("messages_empty"));

    page.openNewChat();
    auto* chooser = qobject_cast<NewChatSheet*>(sheet_.get());
    ASSERT_TRUE(chooser);
    chooser->resize(420, 520);
    chooser->show();
    chooser->searchField().setText(QStringLiteral("sa"));
    // Nothing is waited for in between, so typing must already have asked the directory by now;
    // otherwise answer() would throw. The second user has no display name, to show how a row looks
    // with the username alone.
    services_->answer(0, {{userUuid(1), QStringLiteral("sara"), QStringLiteral("Sara Ahmed")},
                          {userUuid(2), QStringLiteral("sami"), QString()},
                          {userUuid(3), QStringLiteral("hassan"), QStringLiteral("Hassan Ali")}});
    // The answer reaches the sheet through its future, so the rows may appear only after events
    // have run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chooser->results().size() == 3; }));
    QCoreApplication::processEvents();
    grabToPng(chooser, QStringLiteral("messages_new_chat"));

    // Replaces sheet_, so chooser must not be used after this line.
    page.openNewGroup();
    auto* group = qobject_cast<NewGroupSheet*>(sheet_.get());
    ASSERT_TRUE(group);
    group->resize(460, 560);
    group->show();
    group->nameField().setText(QStringLiteral("Order desk"));
    group->searchField().setText(QStringLiteral("a"));
    // Both sheets share one service and its list of answers, so the group sheet's first read is
    // the second overall, index 1. Unlike above, the test waits for the request before answering
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return services_->answers.size() == 2; }));
    services_->answer(1, {{userUuid(1), QStringLiteral("sara"), QStringLiteral("Sara Ahmed")},
                          {userUuid(4), QStringLiteral("laila"), QStringLiteral("Laila Hassan")},
                          {userUuid(5), QStringLiteral("omar"), QStringLiteral("Omar")}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return group->results().size() == 3; }));
    // Picks the first and third results. With the name typed above, the group then has what it
    // needs and the create button must be enabled.
    group->toggleRow(0);
    group->toggleRow(2);
    EXPECT_TRUE(group->createButton().isEnabled());
    QCoreApplication::processEvents();
    grabToPng(group, QStringLiteral("messages_new_group"));
}

TEST_F(MessagesGrabsTest, ArabicRightToLeft)
{
    // Set before any widget is built, so the page is laid out right to left from the start.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    fill(true);
    MessagesPage& narrow = shown({420, 640});
    // The unnamed group again takes row 0, so the first seeded chat is at row 1.
    EXPECT_EQ(narrow.list()->model().titleAt(1), QStringLiteral("سارة أحمد"));
    grabToPng(&narrow, QStringLiteral("messages_list_arabic"));
    // Destroys the narrow page; only wide may be used from here.
    MessagesPage& wide = shown({1100, 700});
    wide.list()->pickRow(1);
    ASSERT_TRUE(wide.openConversation());
    QSignalSpy ready(wide.openConversation(), &ChatScreen::initialized);
    EXPECT_TRUE(ready.wait(3000));
    QCoreApplication::processEvents();
    grabToPng(&wide, QStringLiteral("messages_two_panes_arabic"));
}

}  // namespace
