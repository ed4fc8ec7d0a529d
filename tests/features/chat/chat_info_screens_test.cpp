// The screens around a conversation, offscreen over a real chat file: the
// contact's status, About, details, starred shortcut and block tile; the
// group's header, members, removal and leaving; a message's receipts and
// reactions; the starred list and its jump; and, on the conversation screen,
// the screens pushed on its own page stack, reporting and clearing. Grabs in
// English and Arabic (ORVO_SCREENSHOTS).
#include "app/features/chat/models/chat_info_texts.h"
#include "app/features/chat/pages/chat_screen.h"
#include "app/features/chat/pages/contact_info_screen.h"
#include "app/features/chat/pages/group_info_screen.h"
#include "app/features/chat/pages/message_info_screen.h"
#include "app/features/chat/pages/message_preview_bubble.h"
#include "app/features/chat/pages/report_dialog.h"
#include "app/features/chat/pages/destructive_question.h"
#include "app/features/chat/pages/starred_messages_screen.h"
#include "app/features/chat/widgets/chat_glyphs.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/theme/readable_tone.h"
#include "app/theme/theme_style_sheet.h"
#include "app/widgets/navigator.h"

#include "chat/database/chat_queries.h"
#include "chat/services/active_chat_manager.h"
#include "chat/services/clear_chat_tombstone.h"
#include "chat/services/media_path_resolver.h"
#include "chat/state/pending_messages.h"

#include "tests/features/chat/arabic_texts.h"
#include "tests/features/chat/fake_info_services.h"
#include "tests/features/chat/fake_screen_services.h"
#include "tests/support/app_look_guard.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_preferences.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QProxyStyle>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

using namespace orvo;
using namespace orvo::chat;
using namespace orvo::test;

namespace {

// Ids for group members beyond the shared fixture's people. No test stores a user row for kDave,
// so he stands for a member the chat file knows nothing about; his row then falls back to the name
// "Member".
const QString kCarol = QStringLiteral("cccccccc-0000-4000-8000-00000000000c");
const QString kDave = QStringLiteral("cccccccc-0000-4000-8000-00000000000d");

// Reads the first label of that object name anywhere below root. An absent label and an empty one
// both give an empty string, so a test that has to tell them apart asks has() as well.
QString textOf(const QWidget* root, const char* name)
{
    const auto* label = root->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QString();
}

// The same lookup for names that several labels share, such as one "groupMemberName" per row.
// Nothing is sorted here: the texts come in the order findChildren returns the labels.
QStringList textsOf(const QWidget* root, const char* name)
{
    QStringList out;
    for (const QLabel* l : root->findChildren<QLabel*>(QLatin1String(name))) out << l->text();
    return out;
}

// The screen's periodic re-read stopped: what shows next can only come from
// what the test does, however long the machine takes.
void stopTheTick(InfoPageFrame& screen, int refreshMs)
{
    int ticking = 0;
    // The re-read timer is recognised by what it is, a direct child of the screen that is running
    // at the given interval. Timers of nested widgets are left out of the search and keep running.
    for (QTimer* timer : screen.findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (timer->interval() != refreshMs || !timer->isActive()) continue;
        timer->stop();
        ++ticking;
    }
    // Exactly one match is demanded. Were the interval changed without the test knowing, no timer
    // would be stopped, and the check that follows could pass thanks to the tick instead of the
    // action under test.
    EXPECT_EQ(ticking, 1) << "the screen's re-read timer";
}

// Tells whether a widget of that name exists below root, whether or not it is visible. The screens
// leave out a panel they have no data for, so existence is what the panel tests compare.
bool has(const QWidget* root, const char* name) { return root->findChild<QWidget*>(QLatin1String(name)) != nullptr; }

// Gives each test its own chat file in a temporary directory, with the fake services on top of it.
// A test shows either a single screen through show(), owned by page_, or a conversation with a
// page stack through conversation(), owned by navigator_. Messages, users and chats are written to
// the file first, because the screens read them from there.
class ChatInfoScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The active chat is held by one instance for the whole process, so a chat left by an
        // earlier test would still count here. TearDown clears it once more for the test that
        // follows.
        ActiveChatManager::instance().clear();
        db_ = std::make_unique<ChatDatabase>(dir_.filePath(QStringLiteral("orvo_chat.db")));
        info_ = std::make_unique<FakeInfoServices>(*db_);
        MediaPathResolver::initialize(dir_.filePath(QStringLiteral("documents")), dir_.filePath(QStringLiteral("tmp")));
        screens_ = std::make_unique<FakeScreenServices>(*db_);
        // A plain pointer, so info_ has to outlive screens_. TearDown resets screens_ itself, and
        // info_ goes later with the fixture's members.
        screens_->infoServices = info_.get();
    }
    void TearDown() override
    {
        // Several tests switch to right-to-left inside a loop, and a failed ASSERT there returns
        // before any line that would switch back. Restoring it here covers those returns too.
        QApplication::setLayoutDirection(Qt::LeftToRight);
        MediaPathResolver::reset();
        // The widgets go before the services they were built with: page_ and navigator_ first,
        // then screens_. The database and info_ are destroyed after that, by the fixture's own
        // destructor.
        page_.reset();
        navigator_.reset();
        screens_.reset();
        ActiveChatManager::instance().clear();
    }
    // Writes one user and waits until the row is in the file, so a screen made on the next line
    // reads it. Being an upsert, it may be called again for the same id, as the status test does
    // for Bob in each case. The callback sets further columns before the row is written.
    void storeUser(const QString& id, const QString& name, const std::function<void(UsersCompanion&)>& more = {})
    {
        UsersCompanion row = UsersCompanion::insert(id, name.toLower(), name, QStringLiteral("system"));
        if (more) more(row);
        ChatQueries(*db_).upsertUser(row).waitForFinished();
    }
    // Writes one chat row. Participants and admins are passed as raw text and not as lists, which
    // lets a test store something that is not JSON. A direct chat gets Bob as its other person; a
    // group gets none.
    void storeChat(const QString& id, const QString& participants, const QString& admins = QStringLiteral("[]"),
                   const std::optional<QString>& name = std::nullopt, bool direct = false)
    {
        auto row = ChatsCompanion::insert(id, direct ? QStringLiteral("direct") : QStringLiteral("group"), participants,
                                          QStringLiteral("{}"), admins, QStringLiteral("{}"));
        row.name = name;
        if (direct) row.participantId = kBob;
        // Three unread, pinned and a last message are set on purpose: the clearing test later
        // checks that the first two survive and that the last text is replaced.
        row.unreadCount = 3;
        row.isPinned = true;
        row.lastMessageText = QStringLiteral("message 4");
        (void)ChatQueries(*db_).createChat(row).result();
    }
    // A screen shown alone, after its first read.
    template <class Screen>
    Screen& show(Screen* screen, QSize size = {480, 760})
    {
        // Takes ownership and deletes the screen shown before, so a reference returned by an
        // earlier show() is dead from here on. Tests that call show() in a loop take a new
        // reference on each pass.
        page_.reset(screen);
        screen->resize(size);
        screen->show();
        // EXPECT and not ASSERT, since ASSERT needs a function returning void. A screen that does
        // not finish loading within 5 s is therefore reported, and the test still goes on with it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->isLoading(); }, 5000));
        // Lets the events posted by the first read run, so layout and newly made widgets are
        // settled before the caller looks at them.
        QCoreApplication::processEvents();
        return *screen;
    }
    // The conversation on a page stack of its own, its messages loaded.
    ChatScreen& conversation(bool group, int messages = 4)
    {
        // Builds messages numbered from 1, odd ones by Bob and even ones by Alice, all starred.
        // With the default of 4, messages 1 and 3 are Bob's and 2 and 4 are Alice's, which the
        // starred list test relies on for its own and foreign bubbles.
        std::vector<Message> rows;
        for (int n = 1; n <= messages; ++n) {
            Message m = messageRow(n, QStringLiteral("text"), -1, n % 2 ? kBob : kAlice);
            m.isStarred = true;
            rows.push_back(m);
        }
        storeMessages(*db_, rows);
        for (const Message& m : rows) {
            // The star is set again by a direct update, so the column ends at 1 whatever
            // storeMessages writes for it. The id is captured by value, and each write is waited
            // for before the screen exists.
            db_->run([id = m.id](ChatDatabaseBase& base) {
                   (void)base.connection().execute("UPDATE messages SET is_starred = 1 WHERE id = ?", {id});
               })
                .waitForFinished();
        }
        // Replaces the page stack of an earlier call, which is what lets the reporting test open
        // one conversation per case.
        navigator_ = std::make_unique<Navigator>();
        navigator_->resize(480, 760);
        // A group gets no other person's id, a direct chat gets Bob's. That id is what the contact
        // screen and a report need: without it the title opens nothing.
        screen_ = new ChatScreen(ChatScreenArgs{group ? QStringLiteral("Team") : QStringLiteral("Bob"), kFixtureChat,
                                                group ? std::nullopt : std::optional(kBob), std::nullopt, group, std::nullopt},
                                 *screens_);
        navigator_->push(screen_);
        navigator_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(navigator_.get()));
        // Waits until the loaded rows match the number stored. With 0 messages this is true at
        // once, before anything is loaded, so a test that needs the conversation's chat id waits
        // for currentChatId() itself.
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen_->entries().rowCount() == messages; }, 5000));
        // Connected after loading, so the list starts with what the test causes. It grows over the
        // whole test; those that run several cases clear it before each one.
        QObject::connect(screen_, &ChatScreen::noticeShown, [this](const QString& text, const QColor&, int) { notices << text; });
        return *screen_;
    }
    template <class Screen>
    Screen* top()
    {
        // Null when the page on top is of another type, so one check on the result tells both that
        // something was opened and that it is the expected screen.
        return qobject_cast<Screen*>(navigator_->currentPage());
    }

    // Declared first and so destroyed last: the directory is removed after the database object
    // that keeps its file there.
    QTemporaryDir dir_;
    std::unique_ptr<ChatDatabase> db_;
    std::unique_ptr<FakeInfoServices> info_;
    TempPreferences preferences_;  // the clear's time goes to the program's own preferences
    std::unique_ptr<FakeScreenServices> screens_;
    // Owner of the screen shown alone. It is a QWidget pointer because each test puts a different
    // screen class in it.
    std::unique_ptr<QWidget> page_;
    std::unique_ptr<Navigator> navigator_;
    // The conversation made by the latest conversation() call. The fixture does not delete it
    // through this pointer, and it must not be used after navigator_ has been reset.
    ChatScreen* screen_ = nullptr;
    QStringList notices;
};

TEST(ChatInfoTextsTest, LastSeenCountsAndReportPreviews)
{
    const QDateTime now(QDate(2024, 3, 15), QTime(12, 0));
    // Both times are passed to lastSeen, so the machine's clock plays no part. 59 minutes, 23
    // hours and 6 days are each the last whole count before the next larger unit takes over; past
    // a week the date and time stand instead.
    struct Seen {
        qint64 secsAgo;
        QString text;
    } seen[] = {{30, QStringLiteral("just now")}, {59 * 60, QStringLiteral("59m ago")}, {23 * 3600, QStringLiteral("23h ago")},
                {6 * 86400, QStringLiteral("6d ago")}, {8 * 86400 + 2 * 3600 + 55 * 60, QStringLiteral("2024-03-07 09:05")}};
    for (const Seen& s : seen) EXPECT_EQ(ChatInfoTexts::lastSeen(now.addSecs(-s.secsAgo), now), s.text) << s.secsAgo;
    // Two spaces separate date and time here, while lastSeen writes its date with one. The
    // receipts show this form, so a test comparing them calls fullDateTime and does not spell the
    // text out.
    EXPECT_EQ(ChatInfoTexts::fullDateTime(QDateTime(QDate(2024, 3, 7), QTime(9, 5))), QStringLiteral("2024-03-07  09:05"));

    // A participants text that cannot be read counts as nobody and does not fail: broken JSON and
    // an object both give 0. In a readable list the entries that are not strings are skipped, so
    // ["a", 7, "b"] has 2 members. Zero takes the plural, one the singular.
    struct Count {
        QString participants;
        QString text;
    } counts[] = {{QStringLiteral("[\"a\"]"), QStringLiteral("Group · 1 member")},
                  {QStringLiteral("[]"), QStringLiteral("Group · 0 members")},
                  {QStringLiteral("not JSON"), QStringLiteral("Group · 0 members")},
                  {QStringLiteral("{\"a\":1}"), QStringLiteral("Group · 0 members")},
                  {QStringLiteral("[\"a\", 7, \"b\"]"), QStringLiteral("Group · 2 members")}};
    for (const Count& c : counts)
        EXPECT_EQ(ChatInfoTexts::memberCount(int(ChatInfoTexts::decodeIdList(c.participants).size())), c.text)
            << qPrintable(c.participants);

    // Fifty characters is the longest preview kept whole. The case with 51 loses its last letter
    // and gets three dots, 53 characters in all. Types without a text of their own, here sticker
    // and gif, come out as "Message".
    const QString fifty(50, QLatin1Char('a'));
    struct Preview {
        QString type;
        QString content;
        QString text;
    } previews[] = {{QStringLiteral("text"), fifty, fifty},
                    {QStringLiteral("text"), fifty + QLatin1Char('b'), fifty + QStringLiteral("...")},
                    {QStringLiteral("voice"), {}, QStringLiteral("🎤 Voice message")},
                    {QStringLiteral("audio"), {}, QStringLiteral("🎤 Voice message")},
                    {QStringLiteral("image"), {}, QStringLiteral("📷 Image")},
                    {QStringLiteral("document"), {}, QStringLiteral("📄 Document")},
                    {QStringLiteral("sticker"), {}, QStringLiteral("Message")},
                    {QStringLiteral("gif"), {}, QStringLiteral("Message")}};
    for (const Preview& p : previews) EXPECT_EQ(ChatInfoTexts::reportPreview(p.type, p.content), p.text) << qPrintable(p.type);

    // The heading counts people and the chips count emojis: two for the thumb and one for the
    // heart give "Reactions (3)" over 2 chips. An emoji with an empty list gets no chip. Unlike
    // the participants list, a number among the ids is not skipped: ["a", 3] yields no chip at
    // all.
    struct Reactions {
        QString json;
        QString heading;  // empty: no section
        int chips;
    } reactions[] = {{QStringLiteral("{\"👍\":[\"a\",\"b\"],\"❤️\":[\"c\"]}"), QStringLiteral("Reactions (3)"), 2},
                     {QStringLiteral("{\"👍\":[],\"❤️\":[]}"), {}, 0},
                     {QStringLiteral("not JSON"), {}, 0},
                     {QStringLiteral("{\"👍\":[\"a\", 3]}"), {}, 0},
                     {QStringLiteral("{\"👍\":\"a\"}"), {}, 0},
                     {QStringLiteral("{}"), {}, 0}};
    for (const Reactions& r : reactions) {
        const std::vector<ReactionCount> counted = ChatInfoTexts::reactions(r.json);
        EXPECT_EQ(int(counted.size()), r.chips) << qPrintable(r.json);
        if (!r.heading.isEmpty()) {
            EXPECT_EQ(ChatInfoTexts::reactionsHeading(counted), r.heading);
        }
    }
    // The laughing face has one person and comes first in the text, the thumb has two and the
    // lower code point. Sorting by count or by character would both put the thumb first, so this
    // input tells the text's order from either.
    const std::vector<ReactionCount> ordered = ChatInfoTexts::reactions(QStringLiteral("{\"😂\":[\"a\"],\"👍\":[\"b\",\"c\"]}"));
    ASSERT_EQ(ordered.size(), 2u);
    EXPECT_EQ(ordered[0].emoji, QStringLiteral("😂"));  // the text's order, not sorted
}

// Runs the status line through each unit of "last seen", then through being online and never
// having been seen. Being online wins over an old time, and a user without a time gets an empty
// line.
TEST_F(ChatInfoScreensTest, ContactStatusLine)
{
    // Taken once and used for the stored times, the screen's clock and the expected date, so a
    // slow run cannot push a case over into the next minute or hour.
    const QDateTime now = QDateTime::currentDateTime();
    struct Case {
        const char* name;
        bool online;
        std::optional<qint64> secsAgo;
        QString status;
    } cases[] = {
        {"30 s", false, 30, QStringLiteral("last seen just now")},
        {"59 min", false, 59 * 60, QStringLiteral("last seen 59m ago")},
        {"23 h", false, 23 * 3600, QStringLiteral("last seen 23h ago")},
        {"6 d", false, 6 * 86400, QStringLiteral("last seen 6d ago")},
        {"8 d", false, 8 * 86400, QStringLiteral("last seen ") + now.addSecs(-8 * 86400).toString(QStringLiteral("yyyy-MM-dd HH:mm"))},
        {"online wins", true, 8 * 86400, QStringLiteral("online")},
        {"never seen", false, std::nullopt, QString()},
    };
    for (const Case& c : cases) {
        storeUser(kBob, QStringLiteral("Bob"), [&](UsersCompanion& row) {
            row.isOnline = c.online;
            row.lastSeen = c.secsAgo ? std::optional(sql::DateTime::fromQDateTime(now.addSecs(-*c.secsAgo))) : std::nullopt;
        });
        auto& screen = show(new ContactInfoScreen(*info_, kBob, QStringLiteral("Bobby"), kFixtureChat));
        // The read done by show() still used the screen's default clock. With the clock pinned, a
        // second read is needed before the line can be compared.
        screen.setClock([now] { return now; });
        screen.refresh();
        // Created after refresh(), which relies on the answer arriving through the event loop. If
        // refresh() ever emitted shown before returning, this spy would miss it and the wait would
        // run out.
        QSignalSpy read(&screen, &ContactInfoScreen::shown);
        ASSERT_TRUE(read.wait(5000)) << c.name;
        EXPECT_EQ(textOf(&screen, "contactStatus"), c.status) << c.name;
    }
}

// Each panel depends on its own piece of data: About on a bio with visible text, the starred
// shortcut on a chat id, details and the block tile on a local user record. The record's name is
// "Bob" and the screen is given "Bobby", so the name shown tells which of the two was used.
TEST_F(ChatInfoScreensTest, ContactPanelsFollowTheRecord)
{
    struct Case {
        const char* name;
        bool record;
        QString bio;
        std::optional<QString> chatId;
        bool about, details, starred, block;
        QString shownName;
    } cases[] = {
        {"a full record", true, QStringLiteral("  Baker  "), kFixtureChat, true, true, true, true, QStringLiteral("Bob")},
        {"a bio of spaces", true, QStringLiteral("   "), kFixtureChat, false, true, true, true, QStringLiteral("Bob")},
        {"no chat id", true, QStringLiteral("Baker"), std::nullopt, true, true, false, true, QStringLiteral("Bob")},
        {"no local record: header only", false, {}, std::nullopt, false, false, false, false, QStringLiteral("Bobby")},
    };
    for (const Case& c : cases) {
        // Empties the table, so that the case without a record does not find Bob from the case
        // before it.
        db_->run([](ChatDatabaseBase& base) { (void)base.connection().execute("DELETE FROM users"); }).waitForFinished();
        if (c.record) {
            storeUser(kBob, QStringLiteral("Bob"), [&](UsersCompanion& row) {
                row.bio = c.bio;
                // A phone number with spaces round it and an email made of spaces: the details
                // then hold exactly one line, the trimmed number. A blank field gives no line of
                // its own.
                row.phoneNumber = QStringLiteral(" +44 20 7946 0000 ");
                row.email = QStringLiteral("   ");
            });
        }
        auto& screen = show(new ContactInfoScreen(*info_, kBob, QStringLiteral("Bobby"), c.chatId));
        EXPECT_EQ(has(&screen, "contactAbout"), c.about) << c.name;
        EXPECT_EQ(has(&screen, "contactDetails"), c.details) << c.name;
        EXPECT_EQ(has(&screen, "contactStarred"), c.starred) << c.name;
        EXPECT_EQ(has(&screen, "contactBlock"), c.block) << c.name;
        EXPECT_EQ(textOf(&screen, "contactName"), c.shownName) << c.name;
        EXPECT_EQ(has(&screen, "contactUsername"), c.record) << c.name;
        if (c.about) {
            EXPECT_EQ(textOf(&screen, "contactBio"), c.bio.trimmed()) << c.name;
        }
        if (c.details) {
            EXPECT_EQ(textsOf(&screen, "contactDetail"), QStringList{QStringLiteral("+44 20 7946 0000")}) << c.name;
        }
    }
}

// The click is handed to the service and the flag lands in the chat file; the tile's text then
// comes from the next read of that file.
TEST_F(ChatInfoScreensTest, BlockWritesTheLocalFlagAndTheTileFollowsTheNextRead)
{
    storeUser(kBob, QStringLiteral("Bob"));
    auto& screen = show(new ContactInfoScreen(*info_, kBob, QStringLiteral("Bob"), kFixtureChat));
    auto* block = screen.findChild<QPushButton*>(QStringLiteral("contactBlock"));
    ASSERT_TRUE(block);
    EXPECT_EQ(InfoPageFrame::tileText(block), QStringLiteral("Block"));
    block->click();
    // Checked right after the click without waiting, so the request has to leave inside the click
    // itself, with no question before it. The flag in the file is waited for, as it may arrive
    // later.
    EXPECT_EQ(info_->blocks, QStringList{kBob + QStringLiteral("=1")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return ChatQueries(*db_).getUserById(kBob).result()->isBlocked; }, 5000));
    QSignalSpy read(&screen, &ContactInfoScreen::shown);
    screen.refresh();
    ASSERT_TRUE(read.wait(5000));
    // Looked up again because a re-read builds the page's content anew; the pointer from before
    // may belong to a deleted button.
    block = screen.findChild<QPushButton*>(QStringLiteral("contactBlock"));
    EXPECT_EQ(InfoPageFrame::tileText(block), QStringLiteral("Unblock"));
}

// The info screens' marks are icons of the icon font drawn in their tile's
// colour (the block and leave tiles' error red), the chevron and the back
// arrow pointing the reading way; no emoji or text symbol stands in for one
// (a colour emoji ignores the error colour, and a text symbol is a few pixels).
TEST_F(ChatInfoScreensTest, TheInfoScreensMarksAreDrawnIconsInTheirTilesColours)
{
    const QFontMetrics iconFont{QFont(QString::fromLatin1(MaterialIcons::kFamily))};
    ASSERT_TRUE(MaterialIcons::ensureLoaded());
    // The drawn marks carry their code point in a dynamic property called "glyph". A null widget
    // and a mark without the property both give 0, which equals none of the expected glyphs.
    const auto glyphOf = [](const QWidget* w) { return w ? w->property("glyph").toInt() : 0; };
    // The colour of a drawn mark's most opaque pixel.
    const auto inkOf = [](const QLabel* mark) {
        // The edges of a drawn glyph are smoothed and partly transparent, so the most opaque pixel
        // is the one that carries the full colour. The image is converted to a format whose
        // colours are not multiplied by their alpha, and the alpha is dropped at the end so that
        // colours compare by name.
        const QImage image = mark->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        QColor best;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (!best.isValid() || c.alpha() > best.alpha()) best = c;
            }
        best.setAlpha(255);
        return best;
    };
    const auto textColourOf = [](const QWidget* tile) {
        auto* text = tile->findChild<QLabel*>(QStringLiteral("infoTileText"));
        // Polishing applies the style first; otherwise the palette could still hold the colour
        // from before the style sheet was taken into account.
        text->ensurePolished();
        return text->palette().color(QPalette::WindowText);
    };
    // Collects offenders as "object name: text" instead of answering yes or no. The callers join
    // the list and compare it with an empty string, so a failure prints which label or button
    // still uses a symbol.
    const auto noStandIns = [](const QWidget* root) {
        const QString standIns[] = {QStringLiteral("\u2605"), QStringLiteral("\u26D4"), QStringLiteral("\U0001F513"),
                                    QStringLiteral("\u260E"), QStringLiteral("\U0001F4DD"), QStringLiteral("\u203A"),
                                    QStringLiteral("\u21AA"), QStringLiteral("\u2296"), QStringLiteral("\u2190"),
                                    QStringLiteral("\u2192")};
        QStringList found;
        for (const QLabel* l : root->findChildren<QLabel*>())
            for (const QString& s : standIns)
                if (l->text().contains(s)) found << l->objectName() + QStringLiteral(": ") + l->text();
        // A tool button showing text without an icon counts as an offender whatever the text is,
        // since these screens draw their buttons' marks as icons.
        for (const QToolButton* b : root->findChildren<QToolButton*>())
            if (!b->text().isEmpty() && b->icon().isNull()) found << b->objectName() + QStringLiteral(": ") + b->text();
        return found;
    };
    struct Tile {
        const char* name;
        char16_t glyph;
        bool errorColour;
    };
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        const bool rtl = direction == Qt::RightToLeft;
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        QApplication::setLayoutDirection(direction);
        for (const bool blocked : {false, true}) {
            db_->run([](ChatDatabaseBase& base) { (void)base.connection().execute("DELETE FROM users"); }).waitForFinished();
            storeUser(kBob, QStringLiteral("Bob"), [&](UsersCompanion& row) {
                // Phone, email and notes are all filled in, so the details have three rows. Their
                // icons are compared as a list further down, which checks the order as well as the
                // glyphs.
                row.phoneNumber = QStringLiteral("+44 20 7946 0000");
                row.email = QStringLiteral("bob@example.com");
                row.notes = QStringLiteral("Bakes on Fridays");
                row.isBlocked = blocked;
            });
            auto& screen = show(new ContactInfoScreen(*info_, kBob, QStringLiteral("Bob"), kFixtureChat));
            EXPECT_EQ(noStandIns(&screen).join(QStringLiteral(", ")).toStdString(), "");
            // The block tile changes its glyph with the state, an open lock once the contact is
            // blocked, but keeps the error colour in both states.
            const Tile tiles[] = {{"contactStarred", chat_glyphs::star, false},
                                  {"contactBlock", blocked ? chat_glyphs::lockOpen : chat_glyphs::block, true}};
            for (const Tile& t : tiles) {
                SCOPED_TRACE(t.name);
                auto* tile = screen.findChild<QPushButton*>(QLatin1String(t.name));
                ASSERT_TRUE(tile);
                auto* mark = tile->findChild<QLabel*>(QStringLiteral("infoTileIcon"));
                ASSERT_TRUE(mark);
                EXPECT_EQ(glyphOf(mark), int(t.glyph));
                // A code point absent from the icon font would be drawn as an empty box or taken
                // from another font, while the property would still hold the right number.
                EXPECT_TRUE(iconFont.inFontUcs4(t.glyph));
                EXPECT_EQ(inkOf(mark).name(), textColourOf(tile).name());
                if (t.errorColour) {
                    // The comparison above shows that icon and text share one colour, not which
                    // one. Red exceeding green by more than 60 rules out both of them being grey
                    // or black.
                    EXPECT_GT(inkOf(mark).red(), inkOf(mark).green() + 60) << "the block tile's icon is red";
                }
            }
            auto* chevron = screen.findChild<QLabel*>(QStringLiteral("infoChevron"));
            ASSERT_TRUE(chevron);
            // The chevron means "further on", so it points left when reading goes right to left.
            EXPECT_EQ(glyphOf(chevron), int(rtl ? chat_glyphs::chevronLeft : chat_glyphs::chevronRight));
            QList<int> details;
            for (const QLabel* l : screen.findChildren<QLabel*>(QStringLiteral("contactDetailIcon"))) details << glyphOf(l);
            EXPECT_EQ(details, (QList<int>{chat_glyphs::phone, chat_glyphs::atSign, chat_glyphs::notes}));
            auto* back = screen.findChild<QToolButton*>(QStringLiteral("infoBack"));
            ASSERT_TRUE(back);
            EXPECT_FALSE(back->icon().isNull());
        }

        storeUser(kCarol, QStringLiteral("Carol"));
        // Alice is the one looking, as the fake service's own user, and she is the admin here.
        // Without that no remove button would exist and the wait below would run out.
        storeChat(kFixtureChat, QStringLiteral("[\"%1\",\"%2\"]").arg(kAlice, kCarol), QStringLiteral("[\"%1\"]").arg(kAlice),
                  QStringLiteral("Team"));
        info_->members = {kAlice, kCarol};
        auto& group = show(new GroupInfoScreen(*info_, kFixtureChat, QStringLiteral("Team")));
        // show() waits for the chat row; the member tiles come with a load of their own, so a
        // remove button is waited for separately.
        ASSERT_TRUE(QTest::qWaitFor([&] { return has(&group, "groupRemove"); }, 5000));
        EXPECT_EQ(noStandIns(&group).join(QStringLiteral(", ")).toStdString(), "");
        const Tile tiles[] = {{"groupStarred", chat_glyphs::star, false}, {"groupLeave", chat_glyphs::exitToApp, true}};
        for (const Tile& t : tiles) {
            SCOPED_TRACE(t.name);
            auto* tile = group.findChild<QPushButton*>(QLatin1String(t.name));
            ASSERT_TRUE(tile);
            auto* mark = tile->findChild<QLabel*>(QStringLiteral("infoTileIcon"));
            ASSERT_TRUE(mark);
            EXPECT_EQ(glyphOf(mark), int(t.glyph));
            EXPECT_EQ(inkOf(mark).name(), textColourOf(tile).name());
        }
        auto* remove = group.findChild<QToolButton*>(QStringLiteral("groupRemove"));
        EXPECT_EQ(glyphOf(remove), int(chat_glyphs::removeCircleOutline));
        EXPECT_FALSE(remove->icon().isNull());
        // The second direction inserts the same chat id again, so the row has to go first.
        ChatQueries(*db_).deleteChatById(kFixtureChat).waitForFinished();
    }
}

// The header is built from the chat row alone. A participants text that cannot be read gives 0
// members and no error, and a name of spaces falls back to the name the screen was opened with,
// whose first letter becomes the capital initial: "bakers" gives "B".
TEST_F(ChatInfoScreensTest, GroupHeaderCountsAndFallbackName)
{
    struct Case {
        const char* name;
        QString participants;
        std::optional<QString> chatName;
        QString count, shownName, initial;
    } cases[] = {
        {"one member", QStringLiteral("[\"%1\"]").arg(kAlice), QStringLiteral("Team"), QStringLiteral("Group · 1 member"),
         QStringLiteral("Team"), QStringLiteral("T")},
        {"an empty list", QStringLiteral("[]"), QStringLiteral("Team"), QStringLiteral("Group · 0 members"),
         QStringLiteral("Team"), QStringLiteral("T")},
        {"not JSON", QStringLiteral("oops"), QStringLiteral("Team"), QStringLiteral("Group · 0 members"),
         QStringLiteral("Team"), QStringLiteral("T")},
        {"a name of spaces", QStringLiteral("[]"), QStringLiteral("   "), QStringLiteral("Group · 0 members"),
         QStringLiteral("bakers"), QStringLiteral("B")},
    };
    for (const Case& c : cases) {
        db_->run([](ChatDatabaseBase& base) { (void)base.connection().execute("DELETE FROM chats"); }).waitForFinished();
        storeChat(kFixtureChat, c.participants, QStringLiteral("[]"), c.chatName);
        auto& screen = show(new GroupInfoScreen(*info_, kFixtureChat, QStringLiteral("bakers")));
        EXPECT_EQ(textOf(&screen, "groupCount"), c.count) << c.name;
        EXPECT_EQ(textOf(&screen, "groupName"), c.shownName) << c.name;
        EXPECT_EQ(textOf(&screen, "groupPicture"), c.initial) << c.name;
    }
    // A picture at an http(s) address is fetched under the chat's id.
    db_->run([](ChatDatabaseBase& base) {
           (void)base.connection().execute("UPDATE chats SET avatar_url = 'https://example.com/g.png'");
       })
        .waitForFinished();
    auto& pictured = show(new GroupInfoScreen(*info_, kFixtureChat, QStringLiteral("bakers")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !info_->pictures.isEmpty(); }, 5000));
    EXPECT_EQ(info_->pictures.value(0), kFixtureChat + QStringLiteral(" https://example.com/g.png"));
    // Once the chat has a picture address, the label that carried the initial is gone.
    EXPECT_FALSE(pictured.findChild<QLabel*>(QStringLiteral("groupPicture")));
}

// Four members cover the combinations: oneself, another admin, a plain member and one without a
// user record. One does not get a button on one's own row, while the other admin can be removed
// like anybody else.
TEST_F(ChatInfoScreensTest, AdminSeesRemoveOnEveryOtherMember)
{
    storeUser(kBob, QStringLiteral("Bob"));
    // The stored name has spaces round it and the row shows it trimmed. The wait below looks for
    // exactly "Carol", so it also proves the trimming.
    storeUser(kCarol, QStringLiteral("  Carol  "));
    storeChat(kFixtureChat, QStringLiteral("[\"%1\",\"%2\",\"%3\",\"%4\"]").arg(kAlice, kBob, kCarol, kDave),
              QStringLiteral("[\"%1\",\"%2\"]").arg(kAlice, kBob), QStringLiteral("Team"));
    info_->members = {kAlice, kBob, kCarol, kDave};
    auto& screen = show(new GroupInfoScreen(*info_, kFixtureChat, QStringLiteral("Team")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return textsOf(&screen, "groupMemberName").contains(QStringLiteral("Carol")); }, 5000));
    struct Row {
        QString id, name;
        bool admin, remove;
    } rows[] = {{kAlice, QStringLiteral("You"), true, false},
                {kBob, QStringLiteral("Bob"), true, true},
                {kCarol, QStringLiteral("Carol"), false, true},
                {kDave, QStringLiteral("Member"), false, true}};
    for (const Row& r : rows) {
        // Each row's object name ends in the member's id, and the checks stay inside that row. A
        // search over the whole screen would find another member's badge or button.
        auto* tile = screen.findChild<QWidget*>(QStringLiteral("groupMember_") + r.id);
        ASSERT_TRUE(tile) << qPrintable(r.name);
        EXPECT_EQ(textOf(tile, "groupMemberName"), r.name);
        EXPECT_EQ(has(tile, "groupAdminBadge"), r.admin) << qPrintable(r.name);
        EXPECT_EQ(has(tile, "groupRemove"), r.remove) << qPrintable(r.name);
    }

    // Not an admin by the local list: no remove buttons at all.
    info_->me = kCarol;
    screen.refresh();
    QSignalSpy read(&screen, &GroupInfoScreen::shown);
    ASSERT_TRUE(read.wait(5000));
    EXPECT_TRUE(screen.findChildren<QToolButton*>(QStringLiteral("groupRemove")).isEmpty());
}

// The group and contact screens read their record again every few seconds:
// a reader scrolled down to a member or to the block tile stays there.
TEST_F(ChatInfoScreensTest, ARereadKeepsTheReadersPlace)
{
    QStringList members{kAlice};
    QString participants = QStringLiteral("\"%1\"").arg(kAlice);
    for (int n = 0; n < 30; ++n) {
        // The number is padded to two digits, so 7 gives an id ending in 000000000107 and each id
        // has the full length. With Alice the group has 31 members, more than a short window can
        // show.
        const QString id = QStringLiteral("cccccccc-0000-4000-8000-0000000001%1").arg(n, 2, 10, QLatin1Char('0'));
        storeUser(id, QStringLiteral("Member %1").arg(n));
        members << id;
        participants += QStringLiteral(",\"%1\"").arg(id);
    }
    storeChat(kFixtureChat, u'[' + participants + u']', QStringLiteral("[\"%1\"]").arg(kAlice), QStringLiteral("Team"));
    info_->members = members;
    storeUser(kBob, QStringLiteral("Bob"), [](UsersCompanion& row) {
        // The long bio, notes and phone number are there for height: the contact page too must be
        // taller than its window to have a place worth keeping.
        row.bio = QStringLiteral("Runs the night shift at the bakery. ").repeated(3);
        row.notes = QStringLiteral("Orders flour on Mondays and rye on Thursdays.");
        row.phoneNumber = QStringLiteral("+44 20 7946 0000");
    });
    // Both screens go through the same steps. The re-read is given per screen because the shown
    // signal belongs to the concrete class, hence the casts. A failed ASSERT inside these lambdas
    // leaves the lambda and not the test.
    const struct {
        const char* name;
        std::function<InfoPageFrame*()> make;
        std::function<void(InfoPageFrame&)> reread;
    } screens[] = {
        {"group", [&]() -> InfoPageFrame* { return new GroupInfoScreen(*info_, kFixtureChat, QStringLiteral("Team")); },
         [](InfoPageFrame& s) {
             auto& group = static_cast<GroupInfoScreen&>(s);
             QSignalSpy read(&group, &GroupInfoScreen::shown);
             group.refresh();
             ASSERT_TRUE(read.wait(5000));
         }},
        {"contact", [&]() -> InfoPageFrame* { return new ContactInfoScreen(*info_, kBob, QStringLiteral("Bob"), kFixtureChat); },
         [](InfoPageFrame& s) {
             auto& contact = static_cast<ContactInfoScreen&>(s);
             QSignalSpy read(&contact, &ContactInfoScreen::shown);
             contact.refresh();
             ASSERT_TRUE(read.wait(5000));
         }},
    };
    for (const auto& c : screens) {
        SCOPED_TRACE(c.name);
        // Short enough that the page scrolls.
        InfoPageFrame& screen = show(c.make(), QSize(480, 320));
        // The group page grows again when its members arrive. Without waiting for the last row to
        // be visible, the bar's range would change for that reason during the test.
        if (auto* group = qobject_cast<GroupInfoScreen*>(&screen))
            ASSERT_TRUE(QTest::qWaitFor([&] {
                const auto* row = group->findChild<QWidget*>(QStringLiteral("groupMember_") + members.last());
                return row && row->isVisible();
            }, 5000));
        auto* area = screen.findChild<QScrollArea*>();
        ASSERT_TRUE(area);
        QScrollBar* bar = area->verticalScrollBar();
        // A range over 100 makes sure that "20 above the end" is well away from the top; with a
        // range of 400 the reader sits at 380. Close to the end is also the hardest place to keep,
        // since a page that becomes shorter during the rebuild makes the bar cut its value down.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 100; }, 5000));
        bar->setValue(bar->maximum() - 20);
        const int place = bar->value();
        c.reread(screen);
        // Whatever comes first after the re-read, a layout pass or the turn
        // that shows new widgets (a loaded machine took the layout first and
        // the reader was thrown to the top), the bar stays where the reader left it.
        // A pass reaches the scroll area through the holder and the viewport.
        for (int hop = 0; hop < 4; ++hop) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(bar->value(), place) << "after a layout pass";
        // Now the remaining posted events run as well, among them those that show the new widgets.
        // The place is compared once more, as it must hold at both moments and not just at the
        // end.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(bar->value(), place);
        EXPECT_GE(bar->maximum(), place);
    }
}

// Follows one removal through its four outcomes on the same screen: the question declined, the
// service refusing, success, and afterwards a member list that cannot be loaded.
TEST_F(ChatInfoScreensTest, RemovalConfirmedRefusedAndCancelled)
{
    storeChat(kFixtureChat, QStringLiteral("[\"%1\",\"%2\"]").arg(kAlice, kCarol), QStringLiteral("[\"%1\"]").arg(kAlice),
              QStringLiteral("Team"));
    info_->members = {kAlice, kCarol};
    auto& screen = show(new GroupInfoScreen(*info_, kFixtureChat, QStringLiteral("Team")));
    QStringList asked;
    bool answer = false;
    // Stands in for the dialog, which would block the test. It records title, text and button, and
    // answers with the variable above, which the test switches from no to yes.
    screen.setConfirm([&](const ConfirmText& t, const QString& action) {
        asked << t.title + QLatin1Char('|') + t.text + QLatin1Char('|') + action;
        return answer;
    });
    QStringList shownNotices;
    QObject::connect(&screen, &InfoPageFrame::noticeShown, [&](const QString& t) { shownNotices << t; });

    screen.removeMember(kCarol);  // cancelled
    EXPECT_EQ(asked, QStringList{QStringLiteral("Remove member?|They will lose access to this group.|Remove")});
    // Checked directly after the call: a declined question must not reach the service at all.
    EXPECT_TRUE(info_->removed.isEmpty());

    answer = true;
    info_->removeRefusal = QStringLiteral("Only group admins can remove members");
    screen.removeMember(kCarol);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownNotices.isEmpty(); }, 5000));
    // The service's reason is shown word for word after "Could not remove: ", and the count
    // checked below is still 2 members.
    EXPECT_EQ(shownNotices, QStringList{QStringLiteral("Could not remove: Only group admins can remove members")});

    info_->removeRefusal.clear();
    EXPECT_EQ(textOf(&screen, "groupCount"), QStringLiteral("Group · 2 members"));
    // The removal writes the local row too; the header follows it at once, not at the next re-read.
    ChatQueries(*db_).updateGroupParticipantIds(kFixtureChat, {kAlice}).waitForFinished();
    QSignalSpy members(&screen, &GroupInfoScreen::membersShown);
    // A removal reports back twice, once for the member list and once for the header, in no fixed
    // order. Both spies exist before the removal, and the header's may already have fired while
    // the test waited for the members, so its count is looked at before waiting again.
    QSignalSpy reread(&screen, &GroupInfoScreen::shown);
    // With the periodic re-read running, the header would be corrected within seconds anyway.
    // Stopping it leaves the removal as the cause of the new count.
    stopTheTick(screen, GroupInfoScreen::refreshMs);
    screen.removeMember(kCarol);
    ASSERT_TRUE(members.wait(5000));
    EXPECT_EQ(info_->removed, QStringList{kCarol});
    EXPECT_EQ(screen.findChild<QWidget*>(QStringLiteral("groupMember_") + kCarol), nullptr);
    ASSERT_TRUE(!reread.isEmpty() || reread.wait(30000));
    EXPECT_EQ(textOf(&screen, "groupCount"), QStringLiteral("Group · 1 member"));

    // A failed member load replaces the list by an error line and leaves the header as it was.
    info_->membersError = QStringLiteral("network down");
    screen.reloadMembers();
    ASSERT_TRUE(QTest::qWaitFor([&] { return has(&screen, "groupMembersError"); }, 5000));
    EXPECT_EQ(textOf(&screen, "groupMembersError"), QStringLiteral("Could not load members: network down"));
    EXPECT_EQ(textOf(&screen, "groupName"), QStringLiteral("Team"));  // the rest of the body stays
}

// Rename is offered to an admin only; a cancel or the same name asks
// nothing of the server, a refusal is told, and a rename shows at once.
TEST_F(ChatInfoScreensTest, AnAdminRenamesTheGroupAMemberIsNotOffered)
{
    // Carol is the admin at first and Alice is looking, so the rename button must be absent. The
    // file is then changed to name Alice, and a second screen is opened to see the other case.
    storeChat(kFixtureChat, QStringLiteral("[\"%1\",\"%2\"]").arg(kAlice, kCarol), QStringLiteral("[\"%1\"]").arg(kCarol),
              QStringLiteral("Team"));
    info_->members = {kAlice, kCarol};
    {
        auto& member = show(new GroupInfoScreen(*info_, kFixtureChat, QStringLiteral("Team")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return has(&member, "groupName"); }, 5000));
        EXPECT_FALSE(has(&member, "groupRename"));
    }
    ChatQueries(*db_).updateGroupAdminIds(kFixtureChat, {kAlice}).waitForFinished();
    auto& screen = show(new GroupInfoScreen(*info_, kFixtureChat, QStringLiteral("Team")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return has(&screen, "groupRename"); }, 5000));
    QStringList asked;
    // An empty optional stands for a cancelled question, which is different from an answer with an
    // empty name.
    std::optional<QString> answer;
    screen.setAskName([&](const QString& current) {
        asked << current;
        return answer;
    });
    QStringList shownNotices;
    QObject::connect(&screen, &InfoPageFrame::noticeShown, [&](const QString& t) { shownNotices << t; });

    screen.findChild<QAbstractButton*>(QStringLiteral("groupRename"))->click();  // cancelled
    // Compared after trimming: " Team " is the present name, so nothing is sent. The first attempt
    // goes through the button and this one through rename(), and both asked with the current name.
    answer = QStringLiteral(" Team ");
    screen.rename();  // the same name
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Team"), QStringLiteral("Team")}));
    EXPECT_TRUE(info_->renames.isEmpty());

    answer = QStringLiteral("Ovens");
    info_->renameRefusal = QStringLiteral("Only group admins can rename the group");
    screen.rename();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownNotices.isEmpty(); }, 5000));
    EXPECT_EQ(shownNotices, QStringList{QStringLiteral("Could not rename: Only group admins can rename the group")});
    // A refused name must not show up in the header, not even until the next read.
    EXPECT_EQ(textOf(&screen, "groupName"), QStringLiteral("Team"));

    info_->renameRefusal.clear();
    QSignalSpy reread(&screen, &GroupInfoScreen::shown);
    stopTheTick(screen, GroupInfoScreen::refreshMs);
    screen.rename();
    ASSERT_TRUE(reread.wait(30000));
    // A single entry: the cancelled, unchanged and refused attempts left nothing in this list, and
    // the successful one was sent once.
    EXPECT_EQ(info_->renames, QStringList{kFixtureChat + QStringLiteral("=Ovens")});
    EXPECT_EQ(textOf(&screen, "groupName"), QStringLiteral("Ovens"));
}

// The page is built again by each re-read, the tile of the pressed remove
// button included: a re-read that lands while the question is open removes
// the member the button named, once.
TEST_F(ChatInfoScreensTest, ARereadWhileTheRemoveQuestionIsOpenRemovesTheNamedMember)
{
    storeChat(kFixtureChat, QStringLiteral("[\"%1\",\"%2\",\"%3\"]").arg(kAlice, kBob, kCarol),
              QStringLiteral("[\"%1\"]").arg(kAlice), QStringLiteral("Team"));
    info_->members = {kAlice, kBob, kCarol};
    auto& screen = show(new GroupInfoScreen(*info_, kFixtureChat, QStringLiteral("Team")));
    // Finds the row afresh by member id on each call, because a row pointer does not survive a
    // re-read.
    auto rowOf = [&](const QString& id) { return screen.findChild<QWidget*>(QStringLiteral("groupMember_") + id); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(kCarol) && rowOf(kCarol)->isVisible(); }, 5000));
    // Waiting for the signal runs the event loop inside the question, so the whole page is rebuilt
    // while the click on the old button is still being handled. The member's id must therefore be
    // taken before asking and not read from the button afterwards.
    screen.setConfirm([&](const ConfirmText&, const QString&) {
        QSignalSpy read(&screen, &GroupInfoScreen::shown);
        screen.refresh();
        EXPECT_TRUE(read.wait(5000));
        return true;
    });
    // A QPointer turns null when its button is deleted. The check after the click uses this to
    // prove that the rebuild really destroyed the button; otherwise the test would pass without
    // having met the case.
    QPointer<QToolButton> remove = rowOf(kCarol)->findChild<QToolButton*>(QStringLiteral("groupRemove"));
    ASSERT_TRUE(remove);
    QSignalSpy members(&screen, &GroupInfoScreen::membersShown);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_FALSE(remove);  // its tile was built again meanwhile
    ASSERT_TRUE(members.wait(5000));
    EXPECT_EQ(info_->removed, QStringList{kCarol});
}

// A read slower than the 3 s tick: the tick waits for it instead of
// dropping its answer, so a slow chat file still shows the receipts.
TEST_F(ChatInfoScreensTest, MessageInfoShowsReadsSlowerThanItsTick)
{
    Message m = messageRow(1, QStringLiteral("text"), -1, kAlice);
    m.content = QStringLiteral("Are the invoices out?");
    storeMessages(*db_, {m});
    info_->holdMessageReads = true;
    // Made directly and not through show(), which waits for loading to end, while here the read
    // stays open until the test answers it. The constructor already sends the first read, so one
    // is held at once.
    MessageInfoScreen screen(*info_, m.id, false);
    ASSERT_EQ(info_->heldMessageReads.size(), size_t(1));
    screen.refresh();  // a tick while the first read is out
    // Still one: the second request is remembered and not sent while the first is out.
    EXPECT_EQ(info_->heldMessageReads.size(), size_t(1));

    QSignalSpy shown(&screen, &MessageInfoScreen::shown);
    // Set on the copy in memory after the row was stored, so the file has no read time. A time on
    // the "Read" row can then have come through the held answer.
    m.readAt = sql::DateTime::fromQDateTime(QDateTime::currentDateTime());
    info_->heldMessageReads[0]->addResult(std::optional(m));
    info_->heldMessageReads[0]->finish();
    ASSERT_TRUE(shown.wait(5000));
    const QWidget* read = screen.findChild<QWidget*>(QStringLiteral("receiptRead"));
    ASSERT_TRUE(read);
    EXPECT_NE(textOf(read, "receiptTime"), QStringLiteral("\u2014"));
    // The tick's read follows the answered one.
    ASSERT_EQ(info_->heldMessageReads.size(), size_t(2));
    info_->heldMessageReads[1]->addResult(std::optional(m));
    info_->heldMessageReads[1]->finish();
    EXPECT_TRUE(shown.wait(5000));
}

// A receipt written while the screen is open shows as the chat file
// announces it, also while the screen's own read never answers (the tick
// waits for a read that is out, so it cannot bring it).
TEST_F(ChatInfoScreensTest, MessageInfoFollowsTheFilesChangesWhileItsReadIsOut)
{
    Message m = messageRow(1, QStringLiteral("text"), -1, kAlice);
    m.content = QStringLiteral("Are the invoices out?");
    storeMessages(*db_, {m});
    info_->holdMessageReads = true;
    // Not opened through show(), which waits for the first read to finish; in this test that read
    // is held and stays unanswered.
    auto* screen = new MessageInfoScreen(*info_, m.id, false);
    page_.reset(screen);
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen));
    ASSERT_EQ(info_->heldMessageReads.size(), size_t(1));
    // Empty while the row does not exist yet, a dash when it exists without a time. Waiting for
    // the dash thus proves that the row was built from the file although the screen's own read is
    // still out.
    auto readTime = [&] {
        const QWidget* row = screen->findChild<QWidget*>(QStringLiteral("receiptRead"));
        return row ? textOf(row, "receiptTime") : QString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return readTime() == QStringLiteral("\u2014"); }, 5000));

    const QDateTime readAt = QDateTime::currentDateTime();
    // Written through the messages table's own update, and the screen is not told to refresh.
    // Where these tests change rows by plain SQL instead, they refresh the screen or open a new
    // one afterwards.
    db_->run([id = m.id, readAt](ChatDatabaseBase& base) {
           MessagesCompanion change;
           change.status = QStringLiteral("read");
           change.readAt = sql::DateTime::fromQDateTime(readAt);
           (void)base.messages().update(change, QStringLiteral("\"id\" = ?"), {id});
       })
        .waitForFinished();
    ASSERT_TRUE(QTest::qWaitFor([&] { return readTime() == ChatInfoTexts::fullDateTime(readAt); }, 30000));
    EXPECT_EQ(info_->heldMessageReads.size(), size_t(1));  // the tick waited for the read that is out
}

// Takes one message from unsent receipts to read and then to deleted, with the same screen open
// throughout. "Sent" shows the creation time even though the status is still "sending"; the other
// two rows show a dash until the row has a time.
TEST_F(ChatInfoScreensTest, MessageReceiptsFollowTheRow)
{
    Message m = messageRow(1, QStringLiteral("text"), -1, kAlice);
    m.status = QStringLiteral("sending");
    m.content = QStringLiteral("Are the invoices out?");
    // The first placeholder occurs twice, so Alice reacts with both emojis and Bob with one: three
    // reactions on two chips.
    m.reactions = QStringLiteral("{\"👍\":[\"%1\",\"%2\"],\"❤️\":[\"%1\"]}").arg(kAlice, kBob);
    storeMessages(*db_, {m});
    auto& screen = show(new MessageInfoScreen(*info_, m.id, true));
    const QString sent = ChatInfoTexts::fullDateTime(m.createdAt.toQDateTime());
    // Looks for the time inside the named row, because the three receipts share the label name
    // "receiptTime".
    auto timeOf = [&](const char* row) {
        const QWidget* w = screen.findChild<QWidget*>(QLatin1String(row));
        return w ? textOf(w, "receiptTime") : QString();
    };
    EXPECT_EQ(timeOf("receiptSent"), sent);
    EXPECT_EQ(timeOf("receiptDelivered"), QStringLiteral("\u2014"));
    EXPECT_EQ(timeOf("receiptRead"), QStringLiteral("\u2014"));
    EXPECT_TRUE(has(&screen, "groupReceiptNote"));
    EXPECT_EQ(textOf(&screen, "reactionsHeading"), QStringLiteral("Reactions (3)"));
    EXPECT_EQ(screen.findChildren<QLabel*>(QStringLiteral("reactionChip")).size(), 2);
    auto* bubble = screen.findChild<MessagePreviewBubble*>();
    ASSERT_TRUE(bubble);
    // The preview does not grow with the window: it stays within 280 wide on a screen of 480. It
    // counts as one's own because the message is Alice's.
    EXPECT_LE(bubble->bubbleRect().width(), 280.0);
    EXPECT_TRUE(bubble->isOwn());

    // Read while the screen is open: the next read (the file's announcement, or the tick) turns "Read" green.
    const QDateTime readAt = QDateTime::currentDateTime();
    db_->run([id = m.id, readAt](ChatDatabaseBase& base) {
           MessagesCompanion change;
           change.readAt = sql::DateTime::fromQDateTime(readAt);
           change.deliveredAt = sql::DateTime::fromQDateTime(readAt);
           (void)base.messages().update(change, QStringLiteral("\"id\" = ?"), {id});
       })
        .waitForFinished();
    ASSERT_TRUE(QTest::qWaitFor([&] { return timeOf("receiptRead") != QStringLiteral("\u2014"); }, 30000));
    EXPECT_EQ(timeOf("receiptRead"), ChatInfoTexts::fullDateTime(readAt));
    // Fetched again after the change, since the row may have been rebuilt when the receipt
    // arrived.
    const QLabel* readTime = screen.findChild<QWidget*>(QStringLiteral("receiptRead"))->findChild<QLabel*>(QStringLiteral("receiptTime"));
    EXPECT_TRUE(readTime->styleSheet().contains(QColor(MessageInfoScreen::readGreen).name()));

    // Deleted meanwhile: "Message not found".
    db_->run([id = m.id](ChatDatabaseBase& base) { (void)base.connection().execute("DELETE FROM messages WHERE id = ?", {id}); })
        .waitForFinished();
    QSignalSpy read(&screen, &MessageInfoScreen::shown);
    screen.refresh();
    ASSERT_TRUE(read.wait(5000));
    EXPECT_EQ(screen.messageText(), QStringLiteral("Message not found"));
}

// A receipt not come yet is drawn muted (its icon, label and dash) apart from
// one that came, and still reads; each row's mark is the icon font's clock,
// tick or double tick in the row's colour. Both themes.
TEST_F(ChatInfoScreensTest, ReceiptsNotComeYetAreMutedAndEveryMarkIsADrawnIcon)
{
    AppLookGuard look;
    const QPalette palette = QApplication::palette();
    // The palette belongs to the whole program and is changed for each theme. The guard puts it
    // back on any way out, including the return of a failed ASSERT.
    const auto restore = qScopeGuard([&] { QApplication::setPalette(palette); });
    Message m = messageRow(1, QStringLiteral("text"), -1, kAlice);  // sent, neither delivered nor read
    storeMessages(*db_, {m});
    const std::pair<const char*, ThemeData> themes[] = {
        {"light", AppTheme::lightTheme()}, {"ocean blue", AppTheme::oceanBlueTheme()}, {"dark", AppTheme::darkTheme()}};
    for (const auto& [themeName, theme] : themes) {
        SCOPED_TRACE(themeName);
        // Theme, palette and style sheet are all switched before the screen is made, so that it
        // picks its colours from one and the same theme.
        AppTheme::setCurrent(theme);
        QApplication::setPalette(theme.palette());
        qApp->setStyleSheet(ThemeStyleSheet::build(theme));
        auto& screen = show(new MessageInfoScreen(*info_, m.id, true));
        const QColor page = screen.palette().color(QPalette::Window);
        // The colour a label's own style sheet gives it.
        const auto colourOf = [](const QLabel* l) {
            // Takes the first six-digit colour from the label's own style sheet. A label without
            // one gives an invalid colour, which the test rejects before measuring its contrast.
            const QRegularExpressionMatch hit = QRegularExpression(QStringLiteral("color: *(#[0-9a-fA-F]{6})")).match(l->styleSheet());
            return hit.hasMatch() ? QColor(hit.captured(1)) : QColor();
        };
        struct Row {
            const char* name;
            char16_t glyph;
            bool known;
        } rows[] = {{"receiptSent", chat_glyphs::schedule, true},
                    {"receiptDelivered", chat_glyphs::done, false},
                    {"receiptRead", chat_glyphs::doneAll, false}};
        // Filled by the first row, "Sent", whose time is known. The table's order matters, as the
        // two rows after it are measured against this colour.
        QColor knownColour;
        for (const Row& r : rows) {
            SCOPED_TRACE(r.name);
            const QWidget* row = screen.findChild<QWidget*>(QLatin1String(r.name));
            ASSERT_TRUE(row);
            auto* time = row->findChild<QLabel*>(QStringLiteral("receiptTime"));
            auto* mark = row->findChild<QLabel*>(QStringLiteral("receiptIcon"));
            ASSERT_TRUE(time);
            EXPECT_TRUE(mark) << "no drawn mark";
            if (mark) EXPECT_EQ(mark->property("glyph").toInt(), int(r.glyph));
            const QColor colour = colourOf(time);
            ASSERT_TRUE(colour.isValid());
            // Two limits hold a muted colour in a band: at least 4.5 against the page to stay
            // readable, and below 0.8 of the known colour's contrast to look different. If the
            // known colour has 10, the muted one must lie from 4.5 up to 8; for the band to exist,
            // the known colour needs more than 5.6.
            EXPECT_GE(toneContrast(colour, page), 4.5) << colour.name().toStdString();
            if (r.known) {
                knownColour = colour;
            } else {
                EXPECT_EQ(time->text(), QStringLiteral("\u2014"));
                // Told apart at a glance: at least a fifth of the known colour's contrast gone.
                EXPECT_LT(toneContrast(colour, page), toneContrast(knownColour, page) * 0.8)
                    << colour.name().toStdString() << " for " << knownColour.name().toStdString();
            }
        }
        auto* note = screen.findChild<QLabel*>(QStringLiteral("groupReceiptNote"));
        ASSERT_TRUE(note);
        EXPECT_LT(toneContrast(colourOf(note), page), toneContrast(knownColour, page) * 0.8);
        EXPECT_GE(toneContrast(colourOf(note), page), 4.5);
    }
}

// Reactions that cannot be read are treated like none: no heading over an empty section. The
// message is not opened as a group's, so the note about group receipts is absent too.
TEST_F(ChatInfoScreensTest, MessageWithoutReactionsHasNoSection)
{
    for (const QString& reactions : {QStringLiteral("{\"👍\":[]}"), QStringLiteral("not JSON")}) {
        Message m = messageRow(2, QStringLiteral("text"), -1, kAlice);
        m.reactions = reactions;
        // Both passes store message 2 under the same id, so the row of the first has to go.
        db_->run([](ChatDatabaseBase& base) { (void)base.connection().execute("DELETE FROM messages"); }).waitForFinished();
        storeMessages(*db_, {m});
        auto& screen = show(new MessageInfoScreen(*info_, m.id, false));
        EXPECT_FALSE(has(&screen, "reactionsSection")) << qPrintable(reactions);
        EXPECT_FALSE(has(&screen, "groupReceiptNote"));
    }
}

// Nothing is stored, so the list shows its empty text with a hint on how to star. The title still
// carries the chat's name.
TEST_F(ChatInfoScreensTest, StarredEmptyTexts)
{
    auto& screen = show(new StarredMessagesScreen(*info_, kFixtureChat, QStringLiteral("Bob"), false));
    EXPECT_EQ(screen.titleText(), QStringLiteral("Starred — Bob"));
    EXPECT_EQ(textOf(&screen, "starredEmpty"), QStringLiteral("No starred messages"));
    EXPECT_EQ(textOf(&screen, "starredHint"), QStringLiteral("Long-press any message and tap Star to keep it here."));
}

TEST_F(ChatInfoScreensTest, StarredTapJumpsTheConversationButOnlyClosesOverAnInfoScreen)
{
    ChatScreen& chat = conversation(false);
    chat.openStarredMessages();
    auto* starred = top<StarredMessagesScreen>();
    ASSERT_TRUE(starred);
    ASSERT_TRUE(QTest::qWaitFor([&] { return starred->shownIds().size() == 4; }, 5000));
    // The list runs in the order of the messages' numbers, so an entry's index is one less than
    // its number.
    EXPECT_EQ(starred->shownIds(), (QStringList{messageIdOf(1), messageIdOf(2), messageIdOf(3), messageIdOf(4)}));
    const auto bubbles = starred->findChildren<MessagePreviewBubble*>();
    ASSERT_EQ(bubbles.size(), 4);
    EXPECT_FALSE(bubbles[0]->isOwn());  // bob's
    EXPECT_TRUE(bubbles[1]->isOwn());
    QCoreApplication::processEvents();
    // Index 2 is the third entry, message 3. The tap has to close the list and mark the message in
    // the conversation below it.
    starred->tapEntry(2);
    EXPECT_EQ(navigator_->currentPage(), &chat);
    EXPECT_EQ(chat.highlightedMessageId(), messageIdOf(3));

    // From the contact's info screen the tap only closes the list.
    storeUser(kBob, QStringLiteral("Bob"));
    chat.exitSearchMode();
    chat.openContactInfo();
    auto* contact = top<ContactInfoScreen>();
    ASSERT_TRUE(contact);
    ASSERT_TRUE(QTest::qWaitFor([&] { return has(contact, "contactStarred"); }, 5000));
    contact->findChild<QPushButton*>(QStringLiteral("contactStarred"))->click();
    starred = top<StarredMessagesScreen>();
    ASSERT_TRUE(starred);
    ASSERT_TRUE(QTest::qWaitFor([&] { return starred->shownIds().size() == 4; }, 5000));
    // This is message 1, a different one than before. Had the tap also jumped, the highlight would
    // have moved from message 3, so its staying there is the proof.
    starred->tapEntry(0);
    EXPECT_EQ(navigator_->currentPage(), contact);
    EXPECT_EQ(chat.highlightedMessageId(), messageIdOf(3));  // unchanged
    // Two pages remain, the conversation and the contact screen; the tap took one page off and not
    // both.
    EXPECT_EQ(navigator_->depth(), 2);
}

// The info screens go onto the stack the conversation itself lies on, so going back returns to the
// very same conversation. Opened here by a click on the title, by the signal for a message's info
// and by a direct call.
TEST_F(ChatInfoScreensTest, TitleAndMenuOpenTheScreensOnTheConversationsStack)
{
    ChatScreen& chat = conversation(true);
    storeChat(kFixtureChat, QStringLiteral("[\"%1\",\"%2\"]").arg(kAlice, kBob), QStringLiteral("[]"), QStringLiteral("Team"));
    info_->members = {kAlice, kBob};
    auto* title = chat.findChild<QLabel*>(QStringLiteral("chatTitle"));
    ASSERT_TRUE(title);
    QTest::mouseClick(title, Qt::LeftButton);
    auto* group = top<GroupInfoScreen>();
    ASSERT_TRUE(group);
    group->findChild<QToolButton*>(QStringLiteral("infoBack"))->click();
    EXPECT_EQ(navigator_->currentPage(), &chat);
    emit chat.messageInfoRequested(messageIdOf(2));
    EXPECT_TRUE(top<MessageInfoScreen>());
    navigator_->pop();

    // Leaving closes the info screen; the conversation stays.
    chat.openGroupInfo();
    group = top<GroupInfoScreen>();
    ASSERT_TRUE(group);
    // Answers the question about leaving with yes, so that no dialog opens and blocks the test.
    group->setConfirm([](const ConfirmText&, const QString&) { return true; });
    group->leave();
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator_->currentPage() == &chat; }, 5000));
    EXPECT_EQ(info_->left, QStringList{kFixtureChat});
    EXPECT_EQ(navigator_->depth(), 1);
}

// The title bar's menu: a starred entry, then "Clear Chat" drawn in the error
// colour (and only it), reached by the mouse and by the keys alike.
TEST_F(ChatInfoScreensTest, TheTitleMenuDrawsOnlyClearChatInTheErrorColour)
{
    AppLookGuard look;  // the program's own style sheet, which gives menu items one colour
    qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
    ChatScreen& chat = conversation(false, 0);
    auto* more = chat.findChild<QToolButton*>(QStringLiteral("chatMenu"));
    ASSERT_TRUE(more);
    // The menu is a child of its button. It is first checked closed, by its actions, and then
    // opened to look at the drawing.
    auto* menu = more->findChild<QMenu*>();
    ASSERT_TRUE(menu);
    QStringList texts;
    for (QAction* a : menu->actions()) texts << a->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Starred messages"), QStringLiteral("Clear Chat")}));
    EXPECT_FALSE(menu->actions().at(0)->icon().isNull());

    more->click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QImage shown = menu->grab().toImage();
    const QRect starredRow = menu->actionGeometry(menu->actions().at(0));
    const QRect clearRow = menu->actionGeometry(menu->actions().at(1));
    const QColor error = AppTheme::current().scheme.error;
    // Counts the pixels of a row that are close to the error colour. Rows are measured in logical
    // units and the picture in device pixels, so at a ratio of 2 a row starting at 30 is read from
    // 60.
    const auto errorPixels = [&](const QRect& row) {
        int n = 0;
        const qreal ratio = shown.devicePixelRatio();
        for (int y = int(row.top() * ratio); y < int(row.bottom() * ratio); ++y)
            for (int x = int(row.left() * ratio); x < int(row.right() * ratio); ++x) {
                const QColor c = shown.pixelColor(x, y);
                // The distance is the sum over the three channels. Being off by 7 in each gives 21
                // and still counts, off by 8 gives 24 and does not; this allows for small rounding
                // but not for another text colour.
                if (std::abs(c.red() - error.red()) + std::abs(c.green() - error.green()) + std::abs(c.blue() - error.blue()) < 24) ++n;
            }
        return n;
    };
    EXPECT_GT(errorPixels(clearRow), 40);  // its sweep icon and its text
    EXPECT_EQ(errorPixels(starredRow), 0);

    QSignalSpy clear(&chat, &ChatScreen::clearChatRequested);
    // The question is answered with no, so nothing is cleared and the menu can be used a second
    // time. The request signal is counted all the same, since it comes before the question.
    chat.setConfirm([](const ConfirmText&) { return false; });
    // The red entry is a button placed inside the menu, so the mouse presses that button and not a
    // plain menu item. The menu has to close after it as it does after an ordinary entry, which is
    // waited for below.
    auto* row = menu->findChild<QPushButton*>(QStringLiteral("menuWarningEntry"));
    ASSERT_TRUE(row);
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(clear.count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 5000));

    more->click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // The first press selects "Starred messages", the second "Clear Chat". The entry must be
    // reachable as the menu's active action, and Return must raise the same request as the click
    // did.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    grabToPng(menu, QStringLiteral("chat_title_menu_keyboard"));
    EXPECT_EQ(menu->activeAction(), menu->actions().at(1));
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_EQ(clear.count(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 5000));
}

TEST_F(ChatInfoScreensTest, DirectTitleWithoutAKnownPersonOpensNothing)
{
    storeMessages(*db_, {messageRow(1)});
    navigator_ = std::make_unique<Navigator>();
    // Built by hand because conversation() gives a direct chat Bob's id. Here the chat is neither
    // a group nor tied to a person, so neither the call nor the signal has a screen to open, and
    // the depth stays at 1.
    auto* chat = new ChatScreen(ChatScreenArgs{QStringLiteral("Bob"), kFixtureChat, std::nullopt, std::nullopt, false,
                                               std::nullopt},
                                *screens_);
    navigator_->push(chat);
    chat->openContactInfo();
    emit chat->infoRequested();
    EXPECT_EQ(navigator_->depth(), 1);
}

// Dialog buttons with the style's icons, as some desktops' themes ask.
class ButtonIconsStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* answer) const override
    {
        // Answers yes to this one question and leaves each other hint to the real style, so
        // nothing but the icons on dialog buttons changes.
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

// Runs a report through refusal, two failures and success. Failures are told as a notice that
// includes the reason; a success is told by a dialog, so the last notice there is still
// "Submitting report...".
TEST_F(ChatInfoScreensTest, ReportingOutcomes)
{
    struct IconsStyleHeld {
        // Read before the constructor's body sets the new style, as members are initialised first.
        // The destructor sets the old style again by name, also when a failed ASSERT leaves the
        // test early.
        const QString before = QApplication::style()->name();
        IconsStyleHeld() { QApplication::setStyle(new ButtonIconsStyle); }
        ~IconsStyleHeld() { QApplication::setStyle(before); }
    } icons;
    struct Case {
        const char* name;
        bool group;
        std::optional<QString> support;
        bool sends;
        QString notice;  // the last notice shown
        bool submitted;
        bool asked;
    } cases[] = {
        {"in a group: no dialog", true, QStringLiteral("support-id"), true, QStringLiteral("Cannot report this user"), false, false},
        {"no support profile", false, std::nullopt, true, QStringLiteral("Failed to submit report: Support user not found."),
         false, true},
        {"support has no published key: the sends answer false", false, QStringLiteral("support-id"), false,
         QStringLiteral("Failed to submit report: The report could not be sent."), false, true},
        {"through", false, QStringLiteral("support-id"), true, QStringLiteral("Submitting report..."), true, true},
    };
    for (const Case& c : cases) {
        notices.clear();
        // Each case stores the same message ids again, so the rows of the case before are removed.
        db_->run([](ChatDatabaseBase& base) { (void)base.connection().execute("DELETE FROM messages"); }).waitForFinished();
        ChatScreen& chat = conversation(c.group);
        info_->support = c.support;
        info_->sendsAnswer = c.sends;
        bool asked = false;
        // Replaces the report dialog and checks what it would have been given: the preview of
        // message 1 and the chat's name. In a group it must not be called at all.
        chat.setAskReport([&](const QString& preview, const QString& chatName) {
            asked = true;
            EXPECT_EQ(preview, QStringLiteral("message 1"));
            EXPECT_EQ(chatName, QStringLiteral("Bob"));
            // The details are two spaces, which count as none: the text that is sent must not
            // contain a "Details: " line.
            return std::optional(std::pair(QStringLiteral("Spam or scam"), QStringLiteral("  ")));
        });
        QSignalSpy settled(&chat, &ChatScreen::reportSettled);
        chat.reportMessage(messageIdOf(1));
        // A report refused in a group ends before anything is asked, so there is no outcome to
        // wait for, and its notice has to be there as soon as the call returns.
        if (c.asked) {
            ASSERT_TRUE(settled.wait(5000)) << c.name;
        }
        EXPECT_EQ(asked, c.asked) << c.name;
        ASSERT_FALSE(notices.isEmpty()) << c.name;
        EXPECT_EQ(notices.last(), c.notice) << c.name;
        EXPECT_EQ(chat.findChild<QMessageBox*>(QStringLiteral("reportSubmittedDialog")) != nullptr, c.submitted) << c.name;
        if (c.submitted) {
            // A plain "OK": no style icon, which a desktop theme may lack.
            const auto* box = chat.findChild<QMessageBox*>(QStringLiteral("reportSubmittedDialog"));
            ASSERT_EQ(box->buttons().size(), 1);
            EXPECT_EQ(box->buttons().first()->text(), QStringLiteral("OK"));
            EXPECT_TRUE(box->buttons().first()->icon().isNull());
            EXPECT_EQ(box->buttonRole(box->buttons().first()), QMessageBox::AcceptRole);
            EXPECT_EQ(info_->reports.back().otherUserId, kBob);
            EXPECT_EQ(info_->reports.back().reason, QStringLiteral("Spam or scam"));
            EXPECT_FALSE(info_->reportTexts.first().contains(QStringLiteral("Details: ")));
        }
        // Closes this conversation together with its dialog before the next pass deletes the
        // messages it shows.
        navigator_.reset();
    }
}

// Clearing removes what belongs to this chat's messages and leaves the chat itself: the row stays,
// pinned and with its unread count, while its last text becomes "No messages yet".
TEST_F(ChatInfoScreensTest, ClearingKeepsTheChatAndOtherChatsUnsentEntries)
{
    storeChat(kFixtureChat, QStringLiteral("[]"), QStringLiteral("[]"), std::nullopt, true);
    ChatScreen& chat = conversation(false, 0);
    // The conversation was opened without messages, so conversation() returned without waiting for
    // any load. The chat's id has to be known before a clear can be aimed at it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat.currentChatId().has_value(); }, 5000));
    Message mine = messageRow(9, QStringLiteral("text"), -1, kAlice);
    mine.id = QStringLiteral("temp_1");
    // A copy that differs in id and chat. Both are unsent entries in one shared list, so a clear
    // that emptied the whole list would lose the other chat's entry too.
    Message other = mine;
    other.id = QStringLiteral("temp_2");
    other.conversationId = kFixtureOtherChat;
    screens_->viewState().pendingMessages()->addPendingMessage(mine);
    screens_->viewState().pendingMessages()->addPendingMessage(other);
    QStringList asked;
    chat.setConfirm([&](const ConfirmText& t) {
        asked << t.title;
        return true;
    });
    QSignalSpy settled(&chat, &ChatScreen::clearSettled);
    emit chat.clearChatRequested();
    ASSERT_TRUE(settled.wait(5000));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Clear Chat")});
    EXPECT_EQ(notices, (QStringList{QStringLiteral("Clearing chat..."), QStringLiteral("✅ Chat cleared successfully")}));
    const Chat row = *ChatQueries(*db_).getChatById(kFixtureChat).result();
    EXPECT_EQ(row.lastMessageText, QStringLiteral("No messages yet"));
    EXPECT_EQ(row.unreadCount, 3);
    EXPECT_TRUE(row.isPinned);
    QStringList left;
    for (const Message& m : screens_->viewState().pendingMessages()->messages()) left << m.id;
    EXPECT_EQ(left, QStringList{QStringLiteral("temp_2")});
    // The moment of clearing is noted for this chat alone; a note on the other chat would mark it
    // as cleared although nobody asked for that.
    EXPECT_TRUE(ClearChatTombstone::clearedAt(kFixtureChat).has_value());
    EXPECT_FALSE(ClearChatTombstone::clearedAt(kFixtureOtherChat).has_value());

    // The same request once more, now with the store failing. It still has to settle, and the
    // notice carries the store's error behind its own words.
    info_->clearError = QStringLiteral("disk I/O error");
    emit chat.clearChatRequested();
    ASSERT_TRUE(settled.wait(5000));
    EXPECT_EQ(notices.last(), QStringLiteral("❌ Failed to clear chat: disk I/O error"));
}

// The clear's outcome is told in the page's language, the store's own error kept as it came.
TEST_F(ChatInfoScreensTest, ClearingOutcomesAreToldInThePagesLanguage)
{
    storeChat(kFixtureChat, QStringLiteral("[]"), QStringLiteral("[]"), std::nullopt, true);
    ChatScreen& chat = conversation(false, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat.currentChatId().has_value(); }, 5000));
    chat.setConfirm([](const ConfirmText&) { return true; });
    QSignalSpy settled(&chat, &ChatScreen::clearSettled);
    const struct {
        bool arabic;
        QString error;
        QStringList told;
    } cases[] = {
        {false, {}, {QStringLiteral("Clearing chat..."), QStringLiteral("✅ Chat cleared successfully")}},
        {false, QStringLiteral("disk full"), {QStringLiteral("Clearing chat..."), QStringLiteral("❌ Failed to clear chat: disk full")}},
        {true, {}, {QStringLiteral("جارٍ مسح المحادثة..."), QStringLiteral("✅ تم مسح المحادثة بنجاح")}},
        {true, QStringLiteral("disk full"), {QStringLiteral("جارٍ مسح المحادثة..."), QStringLiteral("❌ تعذّر مسح المحادثة: disk full")}},
    };
    for (const auto& c : cases) {
        // Switched while the conversation stays open, so the texts have to be chosen when the
        // clear runs and not when the page was built.
        useLanguage(c.arabic);
        info_->clearError = c.error;
        notices.clear();
        emit chat.clearChatRequested();
        ASSERT_TRUE(settled.wait(5000)) << c.arabic << c.error.toStdString();
        // The signal's first argument tells success. It is compared along with the notices, as
        // other code may go by the signal and not by the text.
        EXPECT_EQ(settled.last().at(0).toBool(), c.error.isEmpty());
        EXPECT_EQ(notices, c.told) << c.arabic << c.error.toStdString();
    }
    useLanguage(false);
}

// Draws each screen once per language with matching names and texts, and saves the pictures. The
// few checks here make sure that a screen is ready before it is grabbed.
TEST_F(ChatInfoScreensTest, GrabsInEnglishAndArabic)
{
    for (const bool arabic : {false, true}) {
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        const QString suffix = arabic ? QStringLiteral("_arabic") : QStringLiteral("_english");
        // The second language stores the same ids with other texts, so all three tables start
        // empty on each pass.
        db_->run([](ChatDatabaseBase& base) {
               (void)base.connection().execute("DELETE FROM users");
               (void)base.connection().execute("DELETE FROM chats");
               (void)base.connection().execute("DELETE FROM messages");
           })
            .waitForFinished();
        const QString name = arabic ? QStringLiteral("سارة أحمد") : QStringLiteral("Sarah Ahmed");
        storeUser(kBob, name, [&](UsersCompanion& row) {
            row.bio = arabic ? QStringLiteral("مخبز العائلة منذ ١٩٩٨") : QStringLiteral("Family bakery since 1998");
            row.phoneNumber = QStringLiteral("+971 4 123 4567");
            row.email = QStringLiteral("sarah@example.com");
            row.notes = arabic ? QStringLiteral("طلبات الجمعة") : QStringLiteral("Friday orders");
            row.lastSeen = sql::DateTime::fromQDateTime(QDateTime::currentDateTime().addSecs(-3 * 3600));
        });
        grabToPng(&show(new ContactInfoScreen(*info_, kBob, name, kFixtureChat)), QStringLiteral("contact_info") + suffix);

        storeUser(kCarol, arabic ? QStringLiteral("كريم") : QStringLiteral("Karim"));
        storeChat(kFixtureOtherChat, QStringLiteral("[\"%1\",\"%2\",\"%3\"]").arg(kAlice, kBob, kCarol),
                  QStringLiteral("[\"%1\"]").arg(kAlice), arabic ? QStringLiteral("فريق المبيعات") : QStringLiteral("Sales team"));
        info_->members = {kAlice, kBob, kCarol};
        auto& group = show(new GroupInfoScreen(*info_, kFixtureOtherChat, QStringLiteral("Team")));
        // Carol is the last of the three members; grabbing before her row is visible would give a
        // picture of a half-filled list.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const auto* row = group.findChild<QWidget*>(QStringLiteral("groupMember_") + kCarol);
            return row && row->isVisible();
        }, 5000));
        grabToPng(&group, QStringLiteral("group_info") + suffix);

        Message m = messageRow(1, QStringLiteral("text"), -1, kAlice);
        m.content = arabic ? QStringLiteral("هل أُرسلت الفواتير؟") : QStringLiteral("Are the invoices out?");
        m.deliveredAt = sql::DateTime::fromQDateTime(QDateTime::currentDateTime().addSecs(-60));
        m.reactions = QStringLiteral("{\"👍\":[\"%1\",\"%2\"],\"❤️\":[\"%1\"]}").arg(kAlice, kBob);
        storeMessages(*db_, {m});
        // The delivery time is written by an update of its own, so the column is set whatever
        // storeMessages did with it. The time is copied into the lambda, which may run outside
        // this function's turn.
        db_->run([id = m.id, at = *m.deliveredAt](ChatDatabaseBase& base) {
               MessagesCompanion change;
               change.deliveredAt = at;
               (void)base.messages().update(change, QStringLiteral("\"id\" = ?"), {id});
           })
            .waitForFinished();
        grabToPng(&show(new MessageInfoScreen(*info_, m.id, true)), QStringLiteral("message_info") + suffix);
        // Grabbed before any message is starred, although one is already stored. The update
        // further down stars all the rows, so the two grabs cannot change places.
        grabToPng(&show(new StarredMessagesScreen(*info_, kFixtureChat, name, false)), QStringLiteral("starred_empty") + suffix);
        Message theirs = messageRow(2, QStringLiteral("text"), -1, kBob);
        theirs.content = arabic ? QStringLiteral("نعم، أمس") : QStringLiteral("Yes, yesterday");
        storeMessages(*db_, {theirs});
        // Without a condition it stars both messages, hers and one's own, so the filled list shows
        // a bubble of each kind.
        db_->run([](ChatDatabaseBase& base) { (void)base.connection().execute("UPDATE messages SET is_starred = 1"); })
            .waitForFinished();
        auto& starred = show(new StarredMessagesScreen(*info_, kFixtureChat, name, false));
        ASSERT_TRUE(QTest::qWaitFor([&] { return starred.shownIds().size() == 2; }, 5000));
        QCoreApplication::processEvents();
        grabToPng(&starred, QStringLiteral("starred") + suffix);

        // Two dialogs are needed for the two states: one without a reason, where sending is off,
        // and one with a reason and details, where it is on.
        ReportDialog fresh(ChatInfoTexts::reportPreview(QStringLiteral("text"), m.content.value_or(QString())), name);
        fresh.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&fresh));
        EXPECT_FALSE(fresh.canSend());
        grabToPng(&fresh, QStringLiteral("report_dialog_no_reason") + suffix);
        ReportDialog dialog(ChatInfoTexts::reportPreview(QStringLiteral("text"), m.content.value_or(QString())), name);
        dialog.chooseReason(1);
        dialog.setDetails(arabic ? QStringLiteral("روابط مشبوهة") : QStringLiteral("Sent suspicious links"));
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_TRUE(dialog.canSend());
        grabToPng(&dialog, QStringLiteral("report_dialog") + suffix);
    }
}

// Under the program's style sheet, in both directions: a disabled "Send
// Report" wears the theme's disabled colours (light, not its own red nor
// black), and a reason makes it the red button.
// The questions before deleting a message, clearing a chat or removing a
// member: the title stands in the dialog (it was only in a title bar, which
// a desktop without a window manager does not draw), Cancel is a line of
// text and the answer is filled in the error colour (Cancel was filled and
// the answer was red text beside it), in both languages.
TEST(DestructiveQuestion, ShowsItsTitleAndFillsOnlyTheAnswer)
{
    // This test runs without the fixture, so it puts the style sheet and the layout direction back
    // by itself at the end.
    const QString before = qApp->styleSheet();
    qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
    for (const bool arabic : {false, true}) {
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        const ConfirmText text{arabic ? QStringLiteral("مسح المحادثة") : QStringLiteral("Clear Chat"),
                               QStringLiteral("This will permanently delete all messages.\n\nThe chat will remain.")};
        // Made without a parent, so nothing else would delete it; the pointer takes that over and
        // closes the box after each language.
        std::unique_ptr<QMessageBox> box(destructiveQuestion(nullptr, text, QStringLiteral("Clear")));
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        QStringList shown;
        // Searches the labels that are visible. The window's own title is not among them, so a
        // title set nowhere but there would not be found.
        for (const QLabel* label : box->findChildren<QLabel*>())
            if (label->isVisible()) shown << label->text();
        EXPECT_TRUE(shown.join(u'|').contains(text.title)) << "arabic " << arabic << ": " << shown.join(u'|').toStdString();
        EXPECT_TRUE(shown.join(u'|').contains(QStringLiteral("The chat will remain."))) << arabic;
        auto* cancel = box->findChild<QPushButton*>(QStringLiteral("questionCancel"));
        auto* yes = box->findChild<QPushButton*>(QStringLiteral("questionAnswer"));
        ASSERT_TRUE(cancel && yes);
        const QImage drawn = box->grab().toImage();
        // Samples 4 pixels in from the left edge at half height, beside the centred text. The
        // position is mapped into the dialog because the picture is of the whole dialog.
        const auto fillOf = [&](QPushButton* b) { return drawn.pixelColor(b->mapTo(box.get(), QPoint(4, b->height() / 2))); };
        // Two pixels above Cancel's middle, which is the dialog's own background. Cancel counts as
        // unfilled when its inside has this very colour.
        const QColor behind = drawn.pixelColor(cancel->mapTo(box.get(), QPoint(cancel->width() / 2, -2)));
        EXPECT_EQ(fillOf(cancel), behind) << "arabic " << arabic << ": Cancel is filled";
        EXPECT_EQ(fillOf(yes), AppTheme::current().scheme.error) << "arabic " << arabic;
    }
    qApp->setStyleSheet(before);
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(ChatInfoScreensTest, ReportDialogNeedsAReason)
{
    const QString before = qApp->styleSheet();
    qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
    for (const bool arabic : {false, true}) {
        QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        ReportDialog dialog(QStringLiteral("hello"), QStringLiteral("Bob"));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QPushButton* send = dialog.sendButton();
        ASSERT_FALSE(send->isEnabled());
        // Left of the centred text, half way down: the button's own fill.
        const auto fill = [&] {
            // The dialog is grabbed anew on each call, so the same lambda gives the disabled fill
            // first and the enabled fill after a reason is chosen.
            const QImage shown = dialog.grab().toImage();
            return shown.pixelColor(send->mapTo(&dialog, QPoint(8, send->height() / 2)));
        };
        const QColor disabled = fill();
        // Lightness runs from 0 to 255. Black has 0 and pure red 127, so anything above 200 is
        // neither of them but a pale fill.
        EXPECT_GT(disabled.lightness(), 200) << "arabic " << arabic << ": " << disabled.name().toStdString();
        dialog.chooseReason(0);
        ASSERT_TRUE(send->isEnabled());
        EXPECT_EQ(fill(), AppTheme::current().scheme.error) << "arabic " << arabic;
        // Cancel is the way back, a line of text on the dialog; the two
        // stand one height (Cancel was filled, 48 px beside a 30 px answer).
        auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("reportCancel"));
        ASSERT_TRUE(cancel);
        EXPECT_EQ(cancel->height(), send->height()) << "arabic " << arabic;
        const QImage shown = dialog.grab().toImage();
        const QColor behind = shown.pixelColor(cancel->mapTo(&dialog, QPoint(cancel->width() / 2, -2)));
        EXPECT_EQ(shown.pixelColor(cancel->mapTo(&dialog, QPoint(4, cancel->height() / 2))), behind)
            << "arabic " << arabic << ": Cancel is filled";
    }
    qApp->setStyleSheet(before);
    QApplication::setLayoutDirection(Qt::LeftToRight);

    // A dialog that is not shown, for the plain rules: no reason means an empty text and no
    // sending, and any reason, "Other" included, is enough without details.
    ReportDialog dialog(QStringLiteral("hello"), QStringLiteral("Bob"));
    EXPECT_FALSE(dialog.sendButton()->isEnabled());
    EXPECT_EQ(dialog.reason(), QString());
    // Reasons are counted from zero, so 5 is the sixth entry of the list.
    dialog.chooseReason(5);
    EXPECT_TRUE(dialog.sendButton()->isEnabled());
    EXPECT_EQ(dialog.reason(), QStringLiteral("Other"));
    dialog.setDetails(QStringLiteral("  more  "));
    // The details come back trimmed, so spaces alone amount to no details.
    EXPECT_EQ(dialog.details(), QStringLiteral("more"));
}

}  // namespace
