// What taps on media bubbles do on the conversation screen: open the viewer
// on the conversation's gallery (or the picture alone), the player, or a
// document through the desktop (asking first for files that run something,
// offering to save when the desktop refuses), save a document's copy into
// Downloads, cancel and retry transfers, send a failed media message again,
// and report the user's own view-once messages consumed once they arrived
// (once per message in the signed-in session). UI thread.
#pragma once

#include "app/features/chat/pages/media_bubble_services.h"

#include "chat/database/tables/messages_tables.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

namespace orvo {

class ConversationEntriesModel;
class ConversationListView;
class MediaViewer;
class MessageActionServices;
struct BubbleHit;

class MediaBubbleThumbnails;

// The list's picture cache, making video stills with the video probe into
// the chat's "video_thumbnails" folder.
[[nodiscard]] MediaBubbleThumbnails* makeMediaThumbnails(QObject* parent);

class MediaBubbleActions : public QObject {
    Q_OBJECT
public:
    MediaBubbleActions(ConversationListView* view, ConversationEntriesModel* model, MediaBubbleServices* services,
                       QWidget* host);

    void setMessageActions(MessageActionServices* actions) { actions_ = actions; }
    void setForward(std::function<void(const QString& messageId)> forward) { forward_ = std::move(forward); }

    // Pictures and videos with a media path, not view-once, oldest first.
    [[nodiscard]] std::vector<MediaGalleryItem> gallery() const;
    void handle(const BubbleHit& hit);
    [[nodiscard]] MediaViewer* viewer() const;
    [[nodiscard]] QWidget* player() const { return player_; }
    // The local copy of a received document, when one is in the cache.
    [[nodiscard]] static QString cachedDocument(const chat::Message& m);

signals:
    // A document went to the desktop (tests).
    void documentOpened(const QString& path);
    void documentSaved(const QString& path);

private:
    [[nodiscard]] const chat::Message* find(const QString& id) const;
    void tapMedia(const chat::Message& m);
    bool openGalleryAt(const QString& messageId, bool single);
    void openVideo(const chat::Message& m);
    void openDocument(const chat::Message& m);
    void openFile(const QString& path, const chat::Message& m);
    void offerSave(const chat::Message& m);
    void saveDocument(const chat::Message& m);
    void scanViewOnce(int first, int last);

    QPointer<ConversationListView> view_;
    QPointer<ConversationEntriesModel> model_;
    MediaBubbleServices* services_ = nullptr;
    MessageActionServices* actions_ = nullptr;
    std::function<void(const QString&)> forward_;
    QPointer<QWidget> host_;
    QPointer<MediaViewer> viewer_;
    QPointer<QWidget> player_;
};

}  // namespace orvo
