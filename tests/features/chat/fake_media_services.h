// Fakes for the media bubbles and the viewer: a player backend that records
// what it was told (no libmpv offscreen), the session's media services with
// the view-once set of a real session, questions answered by hand, and a
// deletion that fails for chosen ids.
#pragma once

#include "app/features/chat/pages/media_bubble_services.h"

#include "tests/features/chat/fake_action_services.h"

#include <QMetaObject>
#include <QSet>
#include <QStringList>

#include <stdexcept>

namespace orvo::test {

// Stands in for video playback and the media calls of the bubbles, keeping a trace a test can
// read. FakeMediaServices creates each FakeVideoBackend and passes it its own `opened` list, so
// the paths stay readable after the caller has destroyed the player. Uploads, downloads and
// resends become lines in `calls`, and questions are answered from `answerYes`.
// FailingDeleteActions replaces the deletion of FakeActionServices with one that touches no
// database.
class FakeVideoBackend : public VideoPlayerBackend {
public:
    explicit FakeVideoBackend(QStringList* opened) : opened_(opened) {}
    void open(const QString& path) override
    {
        opened_->append(path);
        // Queued, so started() comes from the event loop after open() has returned; a test must
        // let events run to see it. With `this` as context, the call is dropped if the player is
        // destroyed first.
        QMetaObject::invokeMethod(this, [this] { emit started(); }, Qt::QueuedConnection);
    }
    void setPaused(bool paused) override { paused_ = paused; }
    bool paused() const override { return paused_; }
    // Only recorded: position() does not move, unlike after seekTo().
    void seekBy(double seconds) override { seeks << seconds; }
    void seekTo(double seconds) override { position_ = seconds; }
    void setVolume(int volume) override { volume_ = volume; }
    int volume() const override { return volume_; }
    double position() const override { return position_; }
    double duration() const override { return 3; }

    QList<double> seeks;

private:
    QStringList* opened_;
    bool paused_ = false;
    int volume_ = 100;
    double position_ = 0;
};

class FakeMediaServices : public MediaBubbleServices {
public:
    void cancelUpload(const QString& id) override { calls << QStringLiteral("cancelUpload ") + id; }
    void cancelDownload(const QString& id) override { calls << QStringLiteral("cancelDownload ") + id; }
    void retryDownload(const QString& id) override { calls << QStringLiteral("retryDownload ") + id; }
    void resendMedia(const QString& id) override { calls << QStringLiteral("resend ") + id; }
    bool claimViewOnceReport(const QString& id) override
    {
        // The first claim for an id wins and later ones are refused: claiming m1 twice gives true,
        // then false. Ids stay claimed as long as this object lives.
        if (reported.contains(id)) return false;
        reported.insert(id);
        return true;
    }
    void consumeViewOnce(const QString& id) override { calls << QStringLiteral("consume ") + id; }
    std::unique_ptr<VideoPlayerBackend> createVideoBackend(QWidget* surface) override
    {
        surfaceAtStart = surface ? surface->geometry() : QRect();
        auto backend = std::make_unique<FakeVideoBackend>(&opened);
        // Ownership goes to the caller, so this pointer is good only while the caller keeps the
        // player, and it names the newest one.
        lastBackend = backend.get();
        return backend;
    }
    QString downloadsFolder() override { return downloads; }
    QRect surfaceAtStart;  // where the last player's surface was when it was made
    void ask(QWidget*, const MediaQuestion& question, std::function<void(bool)> answer) override
    {
        questions << question.title;
        // The answer is given before ask() returns, so the caller must be ready for its callback
        // to run inside the call.
        answer(answerYes);
    }

    QStringList calls;
    QSet<QString> reported;
    QStringList opened;
    FakeVideoBackend* lastBackend = nullptr;
    QString downloads;
    QStringList questions;
    bool answerYes = true;
};

class FailingDeleteActions : public FakeActionServices {
public:
    using FakeActionServices::FakeActionServices;
    QFuture<void> hardDeleteMessage(const QString& messageId) override
    {
        // This is the set declared below, which hides the base class's list of the same name;
        // forwardMessage() still reads the base's list.
        if (failing.contains(messageId))
            return QtFuture::makeExceptionalFuture(std::make_exception_ptr(std::runtime_error("database is locked")));
        // Only deletions that succeed are noted. The row stays in the database, so anything
        // reading it again still finds the message.
        deletedIds << messageId;
        return QtFuture::makeReadyFuture();
    }
    QSet<QString> failing;
    QStringList deletedIds;
};

}  // namespace orvo::test
