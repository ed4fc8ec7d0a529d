// The link preview cards of one signed-in user's chat (owned by the chat
// session, so nothing of one user reaches the next). A message's text goes in;
// its first link is normalised and fetched once per session by the reader,
// shared by every message with the same link; failures are remembered and not
// tried again. Lives on the UI thread; the fetches run on the reader's workers.
//
// A bubble asks previewFor(id, text) whenever it lays out or paints; while it
// gets none it shows no card and takes no space. previewReady(id) says that
// the answer changed (a card is there, or its picture came back after being
// dropped for memory): lay the message out again.
#pragma once

#include "chat/link_preview/link_page_reader.h"
#include "chat/link_preview/link_preview.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QSize>

#include <memory>
#include <optional>

namespace orvo::chat {

class LinkPreviewProvider : public QObject {
    Q_OBJECT
public:
    // Decoded pictures kept at most; past it the least recently asked for are
    // dropped and fetched again when their card is asked for again.
    static constexpr qint64 kPictureBudgetBytes = 48LL * 1024 * 1024;

    // No reader: the product's (public addresses only).
    explicit LinkPreviewProvider(std::shared_ptr<LinkPageReader> reader = {}, QObject* parent = nullptr);
    ~LinkPreviewProvider() override;

    // Size in device pixels that pictures are decoded at (the card's picture area at its widest).
    void setPictureSize(const QSize& size) { pictureSize_ = size; }
    [[nodiscard]] QSize pictureSize() const { return pictureSize_; }
    void setPictureBudget(qint64 bytes) { pictureBudget_ = bytes; }

    // The card of message `messageId` with text `text`, once there is one.
    [[nodiscard]] std::optional<LinkPreview> previewFor(const QString& messageId, const QString& text);
    // The card of one normalised link (LinkFinder::normalize), once there is one.
    [[nodiscard]] std::optional<LinkPreview> previewForLink(const QString& link);
    // Whether the link's fetch has ended (with or without a card).
    [[nodiscard]] bool isResolved(const QString& link) const;
    // Page fetches started so far (one per distinct link).
    [[nodiscard]] int pageFetches() const { return pageFetches_; }

signals:
    void previewReady(const QString& messageId);
    // The same per link, for views that ask by link (previewForLink).
    void previewChanged(const QString& link);
    // Every fetch's end, with whether it gives a card.
    void linkResolved(const QString& link, bool shown);

private:
    enum class State { Loading, Shown, Hidden };
    struct Entry {
        State state = State::Loading;
        LinkPreview preview;
        bool pictureDropped = false;
        bool pictureLoading = false;
        quint64 lastUsed = 0;
        QSet<QString> messages;
    };

    Entry& start(const QString& link);
    void onPage(const QString& link, const std::optional<PageMetadata>& metadata);
    void loadPicture(const QString& link, Entry& entry);
    void onPicture(const QString& link, const QImage& picture);
    void finish(const QString& link, Entry& entry, bool shown);
    void keepPictureBudget();
    std::optional<LinkPreview> shown(Entry& entry);

    std::shared_ptr<LinkPageReader> reader_;
    QHash<QString, Entry> links_;
    QHash<QString, QString> linkOfMessage_;
    QSize pictureSize_;
    qint64 pictureBytes_ = 0;
    qint64 pictureBudget_ = kPictureBudgetBytes;
    quint64 useClock_ = 0;
    int pageFetches_ = 0;
};

}  // namespace orvo::chat
