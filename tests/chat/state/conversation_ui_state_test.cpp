// The conversation screen's small states: the reply banner's preview and
// thumbnail, the floating header, scrolling to the newest message, and the
// avatar stamps.
#include "chat/services/media_path_resolver.h"
#include "chat/state/avatar_refresh_notifier.h"
#include "chat/state/chat_scroll.h"
#include "chat/state/chat_ui.h"
#include "chat/state/provider_memory_manager.h"
#include "chat/state/reply_state.h"

#include "tests/chat/support/fake_status_clock.h"

#include <QDir>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace orvo;
using namespace orvo::chat;

namespace {

// Builds small chat state objects directly and checks what they report back, with no database
// behind them. Replied-to messages get a fixed id and are wrapped in a reply state, whose preview
// text and thumbnail path are derived from the message type, content and media fields. The header,
// scroll and avatar tests count signals, so that a call that changes nothing can be told from one
// that does. Time comes from a fake clock that moves when a test advances it, while the animated
// scroll needs the real event loop.
Message repliedTo(const QString& type, std::optional<QString> content)
{
    Message m;
    m.id = QStringLiteral("m1");
    m.type = type;
    m.content = std::move(content);
    return m;
}

ReplyState replyingTo(const Message& m) { return ReplyState{m, QStringLiteral("chat"), QStringLiteral("You")}; }

// Text longer than 100 characters is cut to 97 plus three dots, so 101 becomes 100 and exactly 100
// stays whole. Image captions are appended to the label, while audio content is left out of the
// preview.
TEST(ReplyStateTest, PreviewTextsFollowTheRepliedToMessagesKind)
{
    Message document = repliedTo(QStringLiteral("document"), std::nullopt);
    Message namedFile = repliedTo(QStringLiteral("file"), std::nullopt);
    namedFile.originalFilename = QStringLiteral("terms.pdf");
    // A text message without content still expects a preview that is present but empty. That
    // differs from the default reply state checked after the loop, which has no preview at all.
    const struct {
        Message message;
        QString preview;
    } cases[] = {
        {repliedTo(QStringLiteral("text"), QString(101, QLatin1Char('x'))), QString(97, QLatin1Char('x')) + "..."},
        {repliedTo(QStringLiteral("text"), QString(100, QLatin1Char('y'))), QString(100, QLatin1Char('y'))},
        // An emoji across the cut at 97 goes whole, not half of it.
        {repliedTo(QStringLiteral("text"), QString(96, QLatin1Char('z')) + QStringLiteral("\U0001F600 and more")),
         QString(96, QLatin1Char('z')) + "..."},
        {repliedTo(QStringLiteral("text"), std::nullopt), QString()},
        {repliedTo(QStringLiteral("image"), QString()), QStringLiteral("\U0001F4F7 Photo")},
        {repliedTo(QStringLiteral("image"), QStringLiteral("at the beach")),
         QStringLiteral("\U0001F4F7 Photo: at the beach")},
        {repliedTo(QStringLiteral("video"), std::nullopt), QStringLiteral("\U0001F3A5 Video")},
        {repliedTo(QStringLiteral("audio"), QStringLiteral("ignored")), QStringLiteral("\U0001F3A4 Voice message")},
        {document, QStringLiteral("\U0001F4C4 Document")},
        {namedFile, QStringLiteral("\U0001F4C4 terms.pdf")},
        {repliedTo(QStringLiteral("gif"), QString()), QStringLiteral("\U0001F39E\uFE0F GIF")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.type.toStdString());
        EXPECT_EQ(replyingTo(c.message).replyPreviewText(), c.preview);
    }
    EXPECT_FALSE(ReplyState{}.replyPreviewText().has_value());
}

TEST(ReplyStateTest, ThumbnailsAreResolvedPathsOrAGifsOwnUrl)
{
    QTemporaryDir docs;
    MediaPathResolver::initialize(docs.path(), QDir::tempPath());
    Message image = repliedTo(QStringLiteral("image"), QString());
    image.mediaPath = QStringLiteral("chat_media/images/a.jpg");
    Message emptyPath = repliedTo(QStringLiteral("sticker"), QString());
    // This sets the path to an empty string, which is not the same as leaving it unset. Both must
    // end in no thumbnail, so the resolver's folder alone is never offered as an image.
    emptyPath.mediaPath = QString();
    Message video = repliedTo(QStringLiteral("video"), QString());
    video.videoThumbnailPath = QStringLiteral("chat_media/thumbnails/v.jpg");

    // Stored paths are relative, and the reply state hands out the resolved form. The next check
    // proves that the result lies under the folder given to initialize.
    EXPECT_EQ(replyingTo(image).mediaPath(), MediaPathResolver::resolve(*image.mediaPath));
    EXPECT_TRUE(replyingTo(image).mediaPath()->startsWith(docs.path()));
    EXPECT_EQ(replyingTo(video).mediaPath(), MediaPathResolver::resolve(*video.videoThumbnailPath));
    EXPECT_FALSE(replyingTo(emptyPath).mediaPath().has_value());
    // A gif keeps its addresses as JSON in the content. The url is used when it stands alone, a
    // preview address wins over it, and content that is not JSON gives no path.
    EXPECT_EQ(replyingTo(repliedTo(QStringLiteral("gif"), QStringLiteral(R"({"url":"https://g/x.gif"})"))).mediaPath(),
              QStringLiteral("https://g/x.gif"));
    EXPECT_EQ(replyingTo(repliedTo(QStringLiteral("gif"),
                                   QStringLiteral(R"({"url":"https://g/x.gif","preview":"https://g/p.gif"})")))
                  .mediaPath(),
              QStringLiteral("https://g/p.gif"));
    EXPECT_FALSE(replyingTo(repliedTo(QStringLiteral("gif"), QStringLiteral("not json"))).mediaPath().has_value());
    EXPECT_FALSE(replyingTo(repliedTo(QStringLiteral("text"), QStringLiteral("hi"))).mediaPath().has_value());
    // The resolver's folders are static, so they are cleared before the temporary folder is
    // deleted and later tests start without them.
    MediaPathResolver::reset();
}

TEST(ChatUITest, TheHeaderPublishesOnlyChanges)
{
    test::FakeStatusClock clock;
    ProviderMemoryManager bookkeeping(clock);
    ChatUI header(bookkeeping);
    QSignalSpy changes(&header, &ChatUI::stateChanged);
    // Hidden with no text is already the header's starting state, so this call must not signal.
    header.updateFloatingHeaderDirect(false, QString());
    EXPECT_TRUE(changes.isEmpty());
    header.updateFloatingHeaderDirect(true, QStringLiteral("Today"));
    header.updateFloatingHeaderDirect(true, QStringLiteral("Today"));
    EXPECT_EQ(changes.size(), 1);
}

TEST(ChatScrollTest, ScrollingWaitsForALaidOutListAndFollowsTheNewestItem)
{
    test::FakeStatusClock clock;
    ProviderMemoryManager bookkeeping(clock);
    ChatScroll scroll(QStringLiteral("mount_1"), bookkeeping);
    // Without a view both forms of the call must simply return.
    scroll.scrollToBottom(true);  // nothing attached yet
    scroll.scrollToBottom(false);

    QSignalSpy newest(&scroll, &ChatScroll::newestVisibleChanged);
    scroll.updateVisibleIndexes({});
    // Index 0 is the newest item. It counts as visible from the start, so neither the empty list
    // nor this one is a change.
    scroll.updateVisibleIndexes({0, 1});
    EXPECT_TRUE(newest.isEmpty());
    scroll.updateVisibleIndexes({7, 8});
    // The newest item went out of sight with 7 and 8, and 6 and 7 leave it there, so one signal
    // covers both calls.
    scroll.updateVisibleIndexes({6, 7});
    ASSERT_EQ(newest.size(), 1);
    EXPECT_FALSE(scroll.isNewestVisible());

    QStringList rows;
    for (int i = 0; i < 200; ++i) rows << QStringLiteral("row %1").arg(i);
    QStringListModel model(rows);
    QListView view;
    view.setModel(&model);
    view.resize(200, 100);
    view.show();
    // The bar starts at the far end, so a value of 0 afterwards can only come from the scroll
    // call. Value 0 is where the newest item sits.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    scroll.attach(&view);
    scroll.scrollToBottom(false);
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);

    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    scroll.scrollToBottom(true);
    EXPECT_GT(view.verticalScrollBar()->value(), 0);  // gliding, not jumping
    // The glide advances as events are processed, so the wait is what lets it reach 0.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.verticalScrollBar()->value() == 0; }));
}

TEST(AvatarRefreshTest, RefreshesInOneMillisecondGiveOneStamp)
{
    test::FakeStatusClock clock;
    AvatarRefreshNotifier avatars(clock);
    QSignalSpy changes(&avatars, &AvatarRefreshNotifier::stampsChanged);
    avatars.refreshAvatar(QStringLiteral("u1"));
    const QString first = avatars.stampOf(QStringLiteral("u1"));
    avatars.refreshAvatar(QStringLiteral("u1"));
    EXPECT_EQ(avatars.stampOf(QStringLiteral("u1")), first);
    EXPECT_EQ(first, QString::number(clock.nowMs()));
    // Both refreshes signal although the stamp, the clock's milliseconds as text, is the same. One
    // more millisecond is enough for a new one.
    EXPECT_EQ(changes.size(), 2);
    clock.advance(1);
    avatars.refreshAvatar(QStringLiteral("u1"));
    EXPECT_NE(avatars.stampOf(QStringLiteral("u1")), first);
}

}  // namespace
