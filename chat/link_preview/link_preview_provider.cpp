/*
 * Keeps one entry per normalised link and drives it from Loading to Shown or Hidden. An ask
 * through previewFor() or previewForLink() creates the entry, start() reads the page, onPage()
 * goes on to the picture if the page names one, and finish() settles the state and signals it.
 * Answers are queued to the provider's thread, so entries are changed there and need no lock.
 * keepPictureBudget() drops the least recently used pictures, and a later ask for such a link
 * loads its picture again.
 */
#include "chat/link_preview/link_preview_provider.h"

#include "chat/link_preview/link_finder.h"

#include <QGuiApplication>

#include <cmath>

namespace orvo::chat {

namespace {

// The widest bubble is 280 logical pixels; the picture area is 140 high.
QSize defaultPictureSize()
{
    // A program may run with only a QCoreApplication, which has no device pixel ratio, so 1 is
    // used there. A ratio of 1.5 rounds up to 2 and asks for 560 by 280.
    const qreal ratio = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                            ? qGuiApp->devicePixelRatio()
                            : 1.0;
    const int scale = std::max(1, int(std::ceil(ratio)));
    return QSize(280 * scale, 140 * scale);
}

qint64 bytesOf(const QImage& image) { return image.isNull() ? 0 : qint64(image.sizeInBytes()); }

}  // namespace

LinkPreviewProvider::LinkPreviewProvider(std::shared_ptr<LinkPageReader> reader, QObject* parent)
    : QObject(parent),
      reader_(reader ? std::move(reader) : std::make_shared<LinkPageReader>()),
      pictureSize_(defaultPictureSize())
{
}

LinkPreviewProvider::~LinkPreviewProvider() = default;

std::optional<LinkPreview> LinkPreviewProvider::previewFor(const QString& messageId, const QString& text)
{
    const QString link = LinkFinder::normalizedLinkIn(text);
    const auto previous = linkOfMessage_.constFind(messageId);
    // A message's text may now hold another link; leaving its id in the old entry would signal it
    // for a card it no longer shows.
    if (previous != linkOfMessage_.constEnd() && *previous != link) {
        if (auto old = links_.find(*previous); old != links_.end())
            old->messages.remove(messageId);
    }
    if (link.isEmpty()) {
        linkOfMessage_.remove(messageId);
        return std::nullopt;
    }
    linkOfMessage_.insert(messageId, link);
    Entry& entry = start(link);
    entry.messages.insert(messageId);
    return shown(entry);
}

std::optional<LinkPreview> LinkPreviewProvider::previewForLink(const QString& link)
{
    if (link.isEmpty())
        return std::nullopt;
    return shown(start(link));
}

bool LinkPreviewProvider::isResolved(const QString& link) const
{
    const auto it = links_.constFind(link);
    return it != links_.constEnd() && it->state != State::Loading;
}

LinkPreviewProvider::Entry& LinkPreviewProvider::start(const QString& link)
{
    auto it = links_.find(link);
    if (it != links_.end())
        return *it;
    // Inserted before the read starts, so a second ask finds the entry and starts nothing. A link
    // that ended Hidden is found too and is not read again.
    it = links_.insert(link, Entry{});
    it->preview.url = link;
    ++pageFetches_;
    // A read already ended when its continuation is attached runs it at once,
    // inside the caller's ask: its answer then would come before the ask's own
    // and its signals inside it. It waits for the next turn instead.
    reader_->readPage(link).then(this, [this, link](const std::optional<PageMetadata>& metadata) {
        QMetaObject::invokeMethod(this, [this, link, metadata] { onPage(link, metadata); }, Qt::QueuedConnection);
    });
    return *it;
}

std::optional<LinkPreview> LinkPreviewProvider::shown(Entry& entry)
{
    entry.lastUsed = ++useClock_;
    if (entry.state != State::Shown)
        return std::nullopt;
    // The card is returned at once with its texts, and onPicture() signals when the picture is
    // back. pictureLoading keeps repeated asks from starting more reads meanwhile.
    if (entry.pictureDropped && !entry.pictureLoading)
        loadPicture(entry.preview.url, entry);
    return entry.preview;
}

void LinkPreviewProvider::onPage(const QString& link, const std::optional<PageMetadata>& metadata)
{
    const auto it = links_.find(link);
    if (it == links_.end())
        return;
    if (!metadata || metadata->isEmpty()) {
        finish(link, *it, false);
        return;
    }
    it->preview.metadata = *metadata;
    if (metadata->imageUrl.isEmpty()) {
        finish(link, *it, true);
        return;
    }
    // The card shows once, with its picture or without it, so it does not jump.
    loadPicture(link, *it);
}

void LinkPreviewProvider::loadPicture(const QString& link, Entry& entry)
{
    entry.pictureLoading = true;
    // As a page's read: never answered inside the ask that started it.
    reader_->readPicture(entry.preview.metadata.imageUrl, pictureSize_).then(this, [this, link](const QImage& picture) {
        QMetaObject::invokeMethod(this, [this, link, picture] { onPicture(link, picture); }, Qt::QueuedConnection);
    });
}

void LinkPreviewProvider::onPicture(const QString& link, const QImage& picture)
{
    const auto it = links_.find(link);
    if (it == links_.end())
        return;
    Entry& entry = *it;
    entry.pictureLoading = false;
    // Tells a reload from the first load: a reload leaves the state alone and signals only if a
    // picture came. After a failed one pictureDropped is already cleared, so later asks do not try
    // again.
    const bool wasDropped = entry.pictureDropped;
    entry.pictureDropped = false;
    entry.preview.picture = picture;
    pictureBytes_ += bytesOf(picture);
    if (wasDropped) {
        if (!picture.isNull()) {
            const QSet<QString> messages = entry.messages;
            emit previewChanged(link);
            for (const QString& message : messages)
                emit previewReady(message);
        }
    } else {
        const PageMetadata& texts = entry.preview.metadata;
        finish(link, entry, !picture.isNull() || !texts.title.isEmpty() || !texts.description.isEmpty());
    }
    keepPictureBudget();
}

void LinkPreviewProvider::finish(const QString& link, Entry& entry, bool shown)
{
    // Set before the signals, so a slot that asks again gets the card.
    entry.state = shown ? State::Shown : State::Hidden;
    if (!shown)
        entry.preview = LinkPreview{link, {}, {}};
    // A copy, since a slot may call previewFor() and change entry.messages during the loop.
    const QSet<QString> messages = entry.messages;
    emit linkResolved(link, shown);
    if (!shown)
        return;
    emit previewChanged(link);
    for (const QString& message : messages)
        emit previewReady(message);
}

void LinkPreviewProvider::keepPictureBudget()
{
    while (pictureBytes_ > pictureBudget_) {
        Entry* oldest = nullptr;
        // With lastUsed at 3, 7 and 9, the entry at 3 loses its picture first. A single picture
        // larger than the budget is dropped as well; the texts stay.
        for (Entry& entry : links_) {
            if (entry.preview.hasPicture() && (!oldest || entry.lastUsed < oldest->lastUsed))
                oldest = &entry;
        }
        if (!oldest)
            return;
        pictureBytes_ -= bytesOf(oldest->preview.picture);
        oldest->preview.picture = QImage();
        oldest->pictureDropped = true;
    }
}

}  // namespace orvo::chat

#include "moc_link_preview_provider.cpp"
