// The media limiter (three stages at once, a freed slot handed to the oldest
// waiter, a failing stage's slot too) and the media sender's texts: previews,
// waveforms and dimensions of forwarded copies.
#include "chat/services/media_message_sender.h"
#include "chat/services/send_limiter.h"

#include <QPromise>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace orvo::chat {
namespace {

// Checks the limiter with stages whose end the test controls through a QPromise, so a stage keeps
// its slot until the test finishes, fails or drops that promise. A stage is a callable returning a
// future; the limiter calls it once a slot is free and gives the caller a future of its own at
// once. The expectations directly follow finish() with no event loop in between, so slots must be
// handed on within that call. The media tests need no limiter, network or database: they feed
// requests and strings to static functions and compare the results.
struct HeldStage {
    std::shared_ptr<QPromise<int>> promise = std::make_shared<QPromise<int>>();
    bool started = false;
};

TEST(SendLimiterTest, ThreeRunTheFourthTakesTheFirstFreedSlot)
{
    SendLimiter limiter;
    // Sized once and never grown, because the stage lambdas keep references to the elements and a
    // reallocation would leave them dangling. Each element is default-constructed, so each gets
    // its own promise; filling the vector with copies of one HeldStage would share a single
    // promise among all four.
    std::vector<HeldStage> stages(4);
    std::vector<QFuture<int>> results;
    for (HeldStage& stage : stages) {
        results.push_back(limiter.run<int>([&stage] {
            stage.started = true;
            stage.promise->start();
            return stage.promise->future();
        }));
    }
    EXPECT_TRUE(stages[0].started && stages[1].started && stages[2].started);
    EXPECT_FALSE(stages[3].started);
    EXPECT_EQ(limiter.activeCount(), 3);
    EXPECT_EQ(limiter.waiting(), 1);

    // A stage from the middle ends first, so the slot must come from whichever stage finishes and
    // not from the first one started. The result 11 differs from the stage's index, which shows
    // that the caller gets the stage's own value.
    stages[1].promise->addResult(11);
    stages[1].promise->finish();
    EXPECT_TRUE(stages[3].started);
    EXPECT_EQ(limiter.activeCount(), 3);  // handed over, not released and taken again
    EXPECT_EQ(limiter.waiting(), 0);
    ASSERT_TRUE(results[1].isFinished());
    EXPECT_EQ(results[1].result(), 11);

    // The fourth stage now runs on the slot it inherited and must release it like the others:
    // three active, three finished, nobody waiting, so the count falls to 0.
    for (int i : {0, 2, 3}) {
        stages[i].promise->addResult(i);
        stages[i].promise->finish();
    }
    EXPECT_EQ(limiter.activeCount(), 0);
    EXPECT_EQ(results[3].result(), 3);
}

TEST(SendLimiterTest, AFailingStageHandsItsSlotOnAndItsCallerGetsTheFailure)
{
    // With a single slot everything after the first stage has to queue, which makes the order of
    // the hand-overs visible in `order`.
    SendLimiter limiter(1);
    auto failing = std::make_shared<QPromise<int>>();
    QFuture<int> failed = limiter.run<int>([failing] {
        failing->start();
        return failing->future();
    });
    std::vector<int> order;
    QFuture<int> second = limiter.run<int>([&order] {
        order.push_back(2);
        return QtFuture::makeReadyFuture(2);
    });
    // This stage throws before there is any future to watch. The limiter has to turn the exception
    // into a failed future for this caller and still pass the slot on, or the fourth stage would
    // never run.
    QFuture<int> thrown = limiter.run<int>([]() -> QFuture<int> { throw std::runtime_error("before start"); });
    QFuture<int> fourth = limiter.run<int>([&order] {
        order.push_back(4);
        return QtFuture::makeReadyFuture(4);
    });
    EXPECT_TRUE(order.empty());
    failing->setException(std::make_exception_ptr(std::runtime_error("stage broke")));
    // This one call empties the queue: the failure frees the slot for the second stage, which is
    // ready at once, then the throwing stage takes it and gives it up, then the fourth runs. Hence
    // the order 2, 4 and no active stage afterwards.
    failing->finish();
    EXPECT_EQ(order, (std::vector<int>{2, 4}));
    EXPECT_EQ(limiter.activeCount(), 0);
    EXPECT_THROW((void)failed.result(), std::runtime_error);
    EXPECT_THROW((void)thrown.result(), std::runtime_error);
    // EXPECT_THROW compares only the type, and both failures are runtime_error. The text shows
    // that this caller got its own stage's exception and not "before start".
    try {
        (void)failed.result();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "stage broke");
    }
    EXPECT_EQ(second.result(), 2);
    EXPECT_EQ(fourth.result(), 4);
}

// A stage whose promise is dropped before it finished (its callback never
// came) still gives its slot back, and its caller's future ends.
TEST(SendLimiterTest, AnAbandonedStageGivesItsSlotBack)
{
    SendLimiter limiter(1);
    auto abandoned = std::make_shared<QPromise<int>>();
    QFuture<int> lost = limiter.run<int>([abandoned] {
        abandoned->start();
        return abandoned->future();
    });
    bool nextStarted = false;
    QFuture<int> next = limiter.run<int>([&nextStarted] {
        nextStarted = true;
        return QtFuture::makeReadyFuture(2);
    });
    EXPECT_FALSE(nextStarted);
    // Destroys the promise only if the lambda's copy of the pointer is gone too, so the limiter
    // must not keep a stage's callable once it has been started. The destructor of an unfinished
    // QPromise cancels and finishes its future, and that is what frees the slot.
    abandoned.reset();
    EXPECT_TRUE(nextStarted);
    EXPECT_EQ(next.result(), 2);
    EXPECT_TRUE(lost.isFinished());
    EXPECT_TRUE(lost.isCanceled());
    EXPECT_EQ(limiter.activeCount(), 0);
}

TEST(MediaSenderTextsTest, PreviewsFollowKindForwardAndCaption)
{
    struct Case {
        const char* type;
        bool forwarded;
        std::optional<QString> caption;
        QString expected;
    };
    // The rows fix the precedence: a sticker's text wins over the forwarded mark, the forwarded
    // mark over the caption, and the caption over the kind's default. A caption that is present
    // but empty counts as none, so the fourth row gives the image default.
    const std::vector<Case> cases{
        {"sticker", true, std::nullopt, QStringLiteral("🎨 Sticker")},
        {"image", true, QStringLiteral("cap"), QStringLiteral("🔄 Forwarded image")},
        {"image", false, QStringLiteral("cap"), QStringLiteral("cap")},
        {"image", false, QString(), QStringLiteral("📷 Image")},
        {"video", true, QStringLiteral("cap"), QStringLiteral("🔄 Forwarded video")},
        {"video", false, QStringLiteral("the caption"), QStringLiteral("the caption")},
        {"video", false, std::nullopt, QStringLiteral("🎬 Video")},
        {"voice", false, std::nullopt, QStringLiteral("🎵 Voice message")},
        {"voice", true, std::nullopt, QStringLiteral("🔄 Forwarded voice message")},
        {"document", false, std::nullopt, QStringLiteral("📄 a.pdf")},
        {"document", true, QStringLiteral("cap"), QStringLiteral("🔄 Forwarded document")},
    };
    for (const Case& c : cases) {
        MediaSendRequest request;
        request.type = QString::fromLatin1(c.type);
        request.options.isForwarded = c.forwarded;
        request.caption = c.caption;
        // Set for every kind, though only the document that is not forwarded may show it.
        request.fileName = QStringLiteral("a.pdf");
        EXPECT_EQ(MediaMessageSender::previewText(request), c.expected) << c.type;
    }
}

TEST(MediaSenderTextsTest, WaveformsAndDimensionsOfForwardedCopies)
{
    QList<double> alternating;
    // The expected fallback for text that does not parse: 50 bars alternating 0.3 and 0.7,
    // starting with 0.3.
    for (int i = 0; i < 50; ++i) alternating.append(i % 2 == 0 ? 0.3 : 0.7);
    // Both a bare comma list and a JSON array are accepted. One bad entry rejects the whole text:
    // "0.1, loud, 0.9" yields the 50 fallback bars, not the two readable numbers. Empty or absent
    // text is no error and yields an empty list.
    const std::vector<std::pair<std::optional<QString>, QList<double>>> waves{
        {QStringLiteral("0.1, 0.5,0.9"), {0.1, 0.5, 0.9}},
        {QStringLiteral("[0.1,0.5,0.9]"), {0.1, 0.5, 0.9}},
        {QStringLiteral("0.1, loud, 0.9"), alternating},
        {QStringLiteral("[0.1, \"x\"]"), alternating},
        {QStringLiteral("[0.1,"), alternating},
        {QString(), {}},
        {std::nullopt, {}},
    };
    for (const auto& [text, expected] : waves)
        EXPECT_EQ(MediaMessageSender::parseWaveform(text), expected) << text.value_or(QStringLiteral("<none>")).toStdString();

    EXPECT_EQ(MediaMessageSender::parseDimensions(QStringLiteral("{\"width\":1280,\"height\":720}")), QSize(1280, 720));
    // Width and height must both be present as whole JSON numbers in an object. A fraction, a
    // number in quotes, an array, an unquoted key or a missing height gives no size at all, never
    // a partial one.
    for (const QString& bad : {QStringLiteral("{\"width\":12.5,\"height\":720}"), QStringLiteral("[1280,720]"),
                               QStringLiteral("{\"width\":\"1280\",\"height\":720}"), QStringLiteral("{width:1}"),
                               QStringLiteral("{\"width\":1280}")})
        EXPECT_EQ(MediaMessageSender::parseDimensions(bad), std::nullopt) << bad.toStdString();
    EXPECT_EQ(MediaMessageSender::waveformJson({0.1, 0.5}), QStringLiteral("[0.1,0.5]"));
}

TEST(MediaSenderTextsTest, StoredRowsByKind)
{
    const sql::DateTime now = sql::DateTime::currentDateTime();
    const auto row = [&](const MediaSendRequest& request) {
        return MediaMessageSender::storedRow(request, QStringLiteral("m1"), QStringLiteral("c1"), QStringLiteral("u1"), 7, now);
    };
    MediaSendRequest video;
    video.type = QStringLiteral("video");
    video.caption = QStringLiteral("cap");
    video.durationMs = 1500;
    video.fileSize = 999;
    // Forwarding changes the preview text only; the stored content below is still the caption.
    video.options.isForwarded = true;
    const MessagesCompanion v = row(video);
    EXPECT_EQ(v.mediaMimeType.value(), QStringLiteral("video/mp4"));
    EXPECT_EQ(v.uploadStatus.value(), QStringLiteral("pending"));
    EXPECT_EQ(v.uploadProgress.value(), 0.0);
    EXPECT_EQ(v.mediaSize.value(), 999);
    EXPECT_EQ(v.content.value(), QStringLiteral("cap"));
    EXPECT_EQ(v.status.value(), QStringLiteral("sending"));
    EXPECT_EQ(v.sequenceNumber.value(), 7);

    MediaSendRequest voice;
    voice.type = QStringLiteral("voice");
    // A voice row drops the caption: its content is expected to be empty even though the request
    // carries one.
    voice.caption = QStringLiteral("never stored");
    voice.durationMs = 2999;
    voice.waveform = {0.5};
    const MessagesCompanion n = row(voice);
    EXPECT_EQ(n.mediaMimeType.value(), QStringLiteral("audio/m4a"));
    EXPECT_EQ(n.content.value(), QString());
    EXPECT_EQ(n.waveformData.value(), QStringLiteral("[0.5]"));
    // The column is left unset, not set to an empty value; of the kinds checked here, the video
    // row is the one with an upload status.
    EXPECT_FALSE(n.uploadStatus.present());

    MediaSendRequest sticker;
    sticker.type = QStringLiteral("sticker");
    EXPECT_EQ(row(sticker).mediaMimeType.value(), QStringLiteral("image/jpeg"));
    EXPECT_EQ(row(sticker).type.value(), QStringLiteral("sticker"));
}

TEST(MediaSenderTextsTest, StoragePathsByKind)
{
    const QString me = QStringLiteral("u1");
    EXPECT_EQ(OutgoingMediaFile::mediaStorageBucketPath(QStringLiteral("m"), QStringLiteral("sticker"), me),
              QStringLiteral("encrypted_sticker_messages/u1/m.enc"));
    EXPECT_EQ(OutgoingMediaFile::mediaStorageBucketPath(QStringLiteral("m"), QStringLiteral("audio"), me),
              QStringLiteral("encrypted_voice_messages/u1/m.enc"));
    // A kind without a folder yields no path, so callers have to handle the empty optional.
    EXPECT_EQ(OutgoingMediaFile::mediaStorageBucketPath(QStringLiteral("m"), QStringLiteral("gif"), me), std::nullopt);
}

}  // namespace
}  // namespace orvo::chat
