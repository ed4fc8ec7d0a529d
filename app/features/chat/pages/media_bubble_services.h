// What the media bubbles and the full-screen viewer ask of the running chat:
// the transfers' cancel and retry, sending a media message again under its
// id, the session's set of view-once messages already reported consumed,
// the player backend, the Downloads folder and the questions asked before
// something is opened or deleted. The program's implementation forwards to
// the chat session; tests give a fake. UI thread.
#pragma once

#include "app/features/chat/models/chat_texts.h"
#include "app/features/chat/pages/video_player.h"
#include "app/features/chat/widgets/media_bubble_files.h"

#include <QDateTime>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace orvo {

// One picture or video of a conversation's gallery, oldest first.
struct MediaGalleryItem {
    QString messageId;
    bool isMine = false;
    QString caption;  // without the view-once marker
    QDateTime createdAt;
    bool isVideo = false;
    QString mediaPath;  // local, or "http..." while not downloaded
    QString thumbnailPath;
};

struct MediaQuestion {
    QString title;
    QString text;
    QString yes;  // the button that answers yes ("Cancel" answers no)
    bool destructive = false;
};

class MediaBubbleServices {
public:
    virtual ~MediaBubbleServices() = default;

    virtual void cancelUpload(const QString& messageId) = 0;
    virtual void cancelDownload(const QString& messageId) = 0;
    virtual void retryDownload(const QString& messageId) = 0;
    // Clears a cancel and sends the stored message again under its own id.
    virtual void resendMedia(const QString& messageId) = 0;
    // True only the first time an id is asked in this signed-in session: an
    // own view-once message is reported consumed once, however often it is drawn.
    [[nodiscard]] virtual bool claimViewOnceReport(const QString& messageId) = 0;
    // Deletes the local copy of a consumed view-once message and its media.
    virtual void consumeViewOnce(const QString& messageId) = 0;

    [[nodiscard]] virtual std::unique_ptr<VideoPlayerBackend> createVideoBackend(QWidget* surface)
    {
        return makeMpvVideoBackend(surface);
    }
    [[nodiscard]] virtual QString downloadsFolder() { return MediaBubbleFiles::downloadsFolder(); }
    // Asks over `over`, window-modal; `answer` runs once (no when dismissed).
    virtual void ask(QWidget* over, const MediaQuestion& question, std::function<void(bool)> answer)
    {
        auto* box = new QMessageBox(QMessageBox::Question, question.title, question.text, QMessageBox::NoButton, over);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        // The text names a sender's file: shown as typed, never as markup.
        box->setTextFormat(Qt::PlainText);
        box->addButton(chat_text::pick("Cancel", "إلغاء"), QMessageBox::RejectRole);
        QPushButton* yes = box->addButton(question.yes, QMessageBox::AcceptRole);
        if (question.destructive) yes->setStyleSheet(QStringLiteral("color: #D32F2F;"));
        QObject::connect(box, &QMessageBox::finished, box, [box, yes, answer] { answer(box->clickedButton() == yes); });
        box->open();
    }
};

}  // namespace orvo
