/*
 * Turns taps on media bubbles into actions: the gallery or a lone player, opening and saving
 * documents, and cancelling or retrying transfers through the services. handle is the entry; it
 * finds the message in the model by id and picks the action from the kind of hit. File work goes
 * through onWorker to the pool and its result comes back to these objects, so the steps carry
 * copies of the message and not pointers into the model. A document runs from openDocument to
 * openFile or saveDocument, with questions between them, and a saved copy can lead back to
 * openFile. Apart from taps, scanViewOnce follows the model's changes and reports the user's own
 * view-once media.
 */
#include "app/features/chat/pages/media_bubble_actions.h"
#include "app/features/chat/models/chat_texts.h"

#include "base/workers/worker_pool.h"
#include "chat/utils/logger.h"
#include "app/features/chat/models/conversation_entries_model.h"
#include "app/features/chat/models/message_text.h"
#include "app/features/chat/pages/media_viewer.h"
#include "app/features/chat/pages/saving_dialog.h"
#include "app/features/chat/widgets/conversation_list_view.h"
#include "app/features/chat/widgets/media_bubble_face.h"
#include "app/features/chat/widgets/media_bubble_rules.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/features/chat/widgets/media_bubble_thumbnails.h"
#include "chat/media/video_probe.h"
#include "chat/services/media_path_resolver.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent>

#include <stdexcept>

namespace orvo {

namespace {

bool isPictureOrVideo(const chat::Message& m)
{
    return m.type == QLatin1String("image") || m.type == QLatin1String("video");
}

// Runs work on the pool and hands its result to done on the thread that made the watcher. The
// watcher hangs on the application and not on the context, so it survives when the context goes
// first; done is then skipped, but work still runs to its end. For that reason work must hold
// values and not the context, while done may capture it.
template <class T, class Done>
void onWorker(QObject* context, std::function<T()> work, Done done)
{
    auto* watcher = new QFutureWatcher<T>(QCoreApplication::instance());
    QPointer<QObject> guard(context);
    QObject::connect(watcher, &QFutureWatcher<T>::finished, watcher, [watcher, guard, done] {
        // The deletion waits for the event loop, so the result can still be read on the next line.
        watcher->deleteLater();
        if (guard) done(watcher->result());
    });
    // Set only after the connection is made, or a quick job could finish unheard.
    watcher->setFuture(QtConcurrent::run(orvo::workerPool(), std::move(work)));
}

}  // namespace

MediaBubbleThumbnails* makeMediaThumbnails(QObject* parent)
{
    auto* thumbnails = new MediaBubbleThumbnails(parent);
    QString documents;
    try {
        documents = chat::MediaPathResolver::documentsPath();
    } catch (const std::logic_error&) {
        return thumbnails;  // no chat folders: stored thumbnails only
    }
    thumbnails->setStillMaker(
        [](const QString& video, const QString& output) {
            QString error;
            // The reason for a failure goes to the log only; the caller of the maker just gets
            // false.
            const bool made = chat::VideoProbe::thumbnail(video, output, 320, 85, &error);
            if (!made) chat::Logger::info(QStringLiteral("No still of the video: ") + error);
            return made;
        },
        QDir(documents).filePath(QStringLiteral("video_thumbnails")));
    return thumbnails;
}

// The host is also the QObject parent, so these actions end with it. View and model may each be
// null, and the connections are then left out.
MediaBubbleActions::MediaBubbleActions(ConversationListView* view, ConversationEntriesModel* model,
                                       MediaBubbleServices* services, QWidget* host)
    : QObject(host), view_(view), model_(model), services_(services), host_(host)
{
    if (view) connect(view, &ConversationListView::mediaTapped, this, &MediaBubbleActions::handle);
    if (model) {
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) { scanViewOnce(first, last); });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& a, const QModelIndex& b) { scanViewOnce(a.row(), b.row()); });
        // Entries already in the model send no rowsInserted, so they are scanned here once. An
        // empty model gives the range 0 to -1, which does nothing.
        scanViewOnce(0, model->rowCount() - 1);
    }
}

MediaViewer* MediaBubbleActions::viewer() const { return viewer_.data(); }

// The pointer comes from the model's own list and is meant for use within the call; whatever
// continues later copies the message.
const chat::Message* MediaBubbleActions::find(const QString& id) const
{
    if (!model_) return nullptr;
    for (const chat::Message* m : model_->messages()) {
        if (m->id == id) return m;
    }
    return nullptr;
}

// Lists the pictures and videos in the reverse of the model's order. Messages without a media path
// and view-once ones are left out, so an index into this list is not an index into the model.
std::vector<MediaGalleryItem> MediaBubbleActions::gallery() const
{
    std::vector<MediaGalleryItem> items;
    if (!model_) return items;
    const std::vector<const chat::Message*>& all = model_->messages();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const chat::Message& m = **it;
        if (!isPictureOrVideo(m) || !m.mediaPath || m.mediaPath->isEmpty() || MessageText::isViewOnce(m.content)) continue;
        items.push_back({m.id, MessageBursts::isOwn(m, model_->userId()),
                         MessageText::stripViewOnceMarker(m.content.value_or(QString())), m.createdAt.toQDateTime(),
                         m.type == QLatin1String("video"), MediaBubbleFace::resolve(m.mediaPath),
                         MediaBubbleFace::resolve(m.videoThumbnailPath)});
    }
    return items;
}

void MediaBubbleActions::handle(const BubbleHit& hit)
{
    const chat::Message* m = find(hit.messageId);
    // The message may have left the model since the bubble was drawn; the tap then does nothing.
    if (!m || !services_) return;
    const bool own = model_ && MessageBursts::isOwn(*m, model_->userId());
    switch (hit.kind) {
    case BubbleHitKind::media: tapMedia(*m); break;
    case BubbleHitKind::cancelTransfer:
        // An own message has only an upload to cancel, and only while it is still sending; anyone
        // else's has only a download.
        if (own && MediaBubbleRules::isSending(*m)) services_->cancelUpload(m->id);
        else if (!own) services_->cancelDownload(m->id);
        break;
    case BubbleHitKind::retryDownload: services_->retryDownload(m->id); break;
    case BubbleHitKind::retrySend:
        if (own) services_->resendMedia(m->id);
        break;
    case BubbleHitKind::saveDocument: saveDocument(*m); break;
    default: break;
    }
}

void MediaBubbleActions::tapMedia(const chat::Message& m)
{
    const bool own = model_ && MessageBursts::isOwn(m, model_->userId());
    // Checked before the types below, so that no view-once picture or video gets as far as the
    // gallery or the player.
    if (isPictureOrVideo(m) && MessageText::isViewOnce(m.content)) {
        // Never opened on this computer; the sender's own tap does nothing.
        if (!own)
            EnhancedSnackBar::showInfo(host_, chat_text::pick("For your privacy, view-once media can only be opened on your phone", "حفاظًا على خصوصيتك، لا يمكن فتح الوسائط ذات العرض الواحد إلا على هاتفك"));
        return;
    }
    if (m.type == QLatin1String("image")) {
        if (MediaBubbleFace::resolve(m.mediaPath).isEmpty()) return;
        openGalleryAt(m.id, false);
    } else if (m.type == QLatin1String("video")) {
        if (MediaBubbleRules::isSending(m)) return;
        openVideo(m);
    } else if (m.type == QLatin1String("document")) {
        if (MediaBubbleRules::isSending(m)) return;
        openDocument(m);
    }
}

// Returns whether a viewer was opened, which openVideo uses to decide on its fallback. With five
// items and the message at index 3, the viewer gets all five and starts at 3; with single it gets
// that one item and starts at 0.
bool MediaBubbleActions::openGalleryAt(const QString& messageId, bool single)
{
    std::vector<MediaGalleryItem> items = gallery();
    int index = -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].messageId == messageId) index = int(i);
    }
    if (index < 0) return false;  // a message without a media path is not in the gallery
    // The braces copy the item before the vector is overwritten, so reading from items here is
    // sound.
    if (single) items = {items[std::size_t(index)]};
    if (viewer_) viewer_->deleteLater();
    viewer_ = MediaViewer::open(host_, std::move(items), single ? 0 : index, !single, services_, actions_, forward_);
    return viewer_ != nullptr;
}

void MediaBubbleActions::openVideo(const chat::Message& m)
{
    if (openGalleryAt(m.id, false)) return;
    // Not in the gallery: the player alone on a local file.
    const QString path = MediaBubbleFace::resolve(m.mediaPath);
    // Without a local file there is nothing for the lone player to show, so the user is told about
    // the download instead. host_ is tested here because the code below uses its window.
    if (!MediaBubbleRules::isLocal(path) || !QFileInfo(path).isFile() || !host_) {
        EnhancedSnackBar::showInfo(host_, chat_text::pick("Video is downloading in background...", "يتم تنزيل الفيديو في الخلفية..."));
        return;
    }
    if (player_) player_->deleteLater();
    // The page belongs to the window and can outlive these actions, so its callbacks capture the
    // services pointer and not this.
    MediaBubbleServices* services = services_;
    auto* page = new VideoPlayerPage(path, m.id, [services](QWidget* s) { return services->createVideoBackend(s); },
                                     [services] { return services->downloadsFolder(); }, host_->window());
    connect(page, &VideoPlayerPage::closed, page, &QObject::deleteLater);
    page->setGeometry(host_->window()->rect());
    page->show();
    page->raise();
    page->view()->setFocus();
    player_ = page;
}

// Uses no member state, because the worker steps call it. For id 42 and a file name "a.pdf" that
// safeFileName leaves alone, it tries "42_a.pdf", "42.bin", "doc_42_a.pdf" and "document_42.bin",
// and the first existing file wins. Without an original name only the two ".bin" names are tried.
// An empty result means that none was found.
QString MediaBubbleActions::cachedDocument(const chat::Message& m)
{
    QString documents;
    try {
        documents = chat::MediaPathResolver::documentsPath();
    } catch (const std::logic_error&) {
        return {};
    }
    const QDir folder(QDir(documents).filePath(QStringLiteral("cached_documents")));
    const QString name = MediaBubbleFiles::safeFileName(m.originalFilename.value_or(QString()));
    // Tests the original name and not the result of safeFileName, so a name made from an empty one
    // is not tried.
    const bool named = m.originalFilename && !m.originalFilename->isEmpty();
    // The bubble's own names, then the download manager's.
    QStringList candidates;
    if (named) candidates << m.id + QLatin1Char('_') + name;
    candidates << m.id + QStringLiteral(".bin");
    if (named) candidates << QStringLiteral("doc_") + m.id + QLatin1Char('_') + name;
    candidates << QStringLiteral("document_") + m.id + QStringLiteral(".bin");
    for (const QString& c : candidates) {
        // A candidate that safeFileName would change is skipped, not looked up under the changed
        // name.
        if (MediaBubbleFiles::safeFileName(c) != c) continue;  // an id that is no file name
        const QString path = folder.filePath(c);
        if (QFileInfo(path).isFile()) return path;
    }
    return {};
}

void MediaBubbleActions::openDocument(const chat::Message& m)
{
    const QString path = MediaBubbleFace::resolve(m.mediaPath);
    const chat::Message row = m;
    // The worker answers with an existing file or an empty string. On an empty one the kind of
    // path decides: a local file that is missing leads to the offer to save, while anything else
    // goes straight to saveDocument.
    onWorker<QString>(this, [path, row] {
        if (MediaBubbleRules::isLocal(path)) return QFileInfo(path).isFile() ? path : QString();
        return cachedDocument(row);
    }, [this, row, path](const QString& file) {
        if (!file.isEmpty()) return openFile(file, row);
        if (MediaBubbleRules::isLocal(path)) {
            chat::Logger::info(QStringLiteral("File not found: ") + path);
            return offerSave(row);
        }
        saveDocument(row);
    });
}

void MediaBubbleActions::openFile(const QString& path, const chat::Message& m)
{
    const chat::Message row = m;
    onWorker<bool>(this, [path] { return MediaBubbleFiles::runsWhenOpened(path); }, [this, path, row](bool runs) {
        // Shared by both ways below, with and without the question. An empty id marks a copy that
        // saveDocument has just made: offering to save it again would make no sense, so a failure
        // is only logged.
        const auto open = [this, path, row] {
            if (MediaBubbleFiles::openWithDesktop(path)) emit documentOpened(path);
            else if (row.id.isEmpty()) chat::Logger::info(QStringLiteral("The desktop could not open ") + path);
            else offerSave(row);
        };
        if (!runs) return open();
        // The answer may come after these actions are gone. open holds a bare this, so it may run
        // only once self has been checked.
        QPointer<MediaBubbleActions> self(this);
        services_->ask(host_,
                       {chat_text::pick("Open this file?", "فتح هذا الملف؟"),
                        chat_text::pick("\"%1\" can run programs on this computer. Open it only if you trust who sent it.",
                                        "قد يشغّل \"%1\" برامج على هذا الحاسوب. افتحه فقط إذا كنت تثق بمن أرسله.")
                            .arg(QFileInfo(path).fileName()),
                        chat_text::pick("Open", "فتح"), true},
                       [self, open](bool yes) {
                           if (yes && self) open();
                       });
    });
}

void MediaBubbleActions::offerSave(const chat::Message& m)
{
    QPointer<MediaBubbleActions> self(this);
    const chat::Message row = m;
    services_->ask(host_,
                   {chat_text::pick("Open Document", "فتح المستند"),
                    chat_text::pick("This document type cannot be opened directly. Would you like to save it to your "
                                    "Downloads folder?",
                                    "لا يمكن فتح هذا النوع من المستندات مباشرة. هل تريد حفظه في مجلد التنزيلات؟"),
                    chat_text::pick("Save", "حفظ"), false},
                   [self, row](bool yes) {
                       // Saving waits for the next turn of the event loop, so the question's
                       // callback has returned before saveDocument opens its own modal dialog.
                       if (yes && self) QTimer::singleShot(0, self, [self, row] { if (self) self->saveDocument(row); });
                   });
}

void MediaBubbleActions::saveDocument(const chat::Message& m)
{
    const QString path = MediaBubbleFace::resolve(m.mediaPath);
    // Folder, name and time are read here, before the work starts, so the worker gets plain values
    // and does not touch the services.
    const QString folder = services_->downloadsFolder();
    const QString original = m.originalFilename.value_or(QString());
    // The sender's file name is preferred, and the name of the file on disk stands in when there
    // is none; both go through safeFileName.
    const QString name = MediaBubbleFiles::safeFileName(!original.isEmpty() ? original : QFileInfo(path).fileName());
    const std::optional<QDateTime> time = m.createdAt.toQDateTime();
    const chat::Message row = m;
    // A modal wait while the copy is made; it goes with the answer, or with these actions.
    QPointer<SavingDialog> wait(new SavingDialog(QString(), host_));
    // If these actions are destroyed during the copy, onWorker skips the callback that would close
    // the dialog, so this connection does it.
    connect(this, &QObject::destroyed, wait, &SavingDialog::finish);
    wait->open();
    onWorker<MediaSaveResult>(this, [path, folder, name, time, row]() -> MediaSaveResult {
        QString source = path;
        // A web address is not fetched here: only a copy already in the cache can be saved.
        if (source.startsWith(QLatin1String("http"))) {
            source = cachedDocument(row);
            if (source.isEmpty()) return {{}, QStringLiteral("Could not access document cache")};
        }
        if (source.isEmpty()) return {{}, QStringLiteral("No document path available")};
        return MediaBubbleFiles::saveCopy(source, folder, name, time);
    }, [this, wait](const MediaSaveResult& r) {
        if (wait) wait->finish();
        if (!r.ok()) {
            // These texts must stay equal to the ones the worker returns above. The two cases
            // found before any copying show their reason to the user; a failed copy shows a
            // general text and leaves the reason to the log.
            const bool early = r.error == QLatin1String("Could not access document cache") ||
                               r.error == QLatin1String("No document path available");
            chat::Logger::info(QStringLiteral("Saving the document failed: ") + r.error);
            if (early) EnhancedSnackBar::showError(host_, chat_text::pick("Failed to save document: ", "تعذر حفظ المستند: ") + r.error,
                                                   EnhancedSnackBar::Duration(3000));
            else EnhancedSnackBar::showError(host_, chat_text::pick("Failed to save document", "تعذر حفظ المستند"), EnhancedSnackBar::Duration(2000));
            return;
        }
        emit documentSaved(r.path);
        const QString saved = r.path;
        QPointer<MediaBubbleActions> self(this);
        // A message with an empty id tells openFile that the file is the saved copy itself.
        const chat::Message none;
        EnhancedSnackBar::showSuccess(host_, chat_text::pick("Document saved to Downloads/", "تم حفظ المستند في التنزيلات/") + QFileInfo(saved).fileName(),
                                      chat_text::pick("Open", "فتح"), [self, saved, none] {
                                          if (self) self->openFile(saved, none);
                                      }, EnhancedSnackBar::Duration(24 * 3600 * 1000));
    });
}

// Goes over the changed entries and reports each own, single view-once picture or video that is
// delivered or read. The bounds are clamped because an invalid index has row -1: a first of -1
// becomes 0, and a last of -1 ends the loop before it starts.
void MediaBubbleActions::scanViewOnce(int first, int last)
{
    if (!model_ || !services_) return;
    for (int row = std::max(0, first); row <= last && row < model_->entryCount(); ++row) {
        const ConversationEntry& e = model_->entry(row);
        if (!e.own || e.isBurst()) continue;
        const chat::Message& m = e.newest();
        if (!isPictureOrVideo(m) || !MessageText::isViewOnce(m.content)) continue;
        if (m.status != QLatin1String("delivered") && m.status != QLatin1String("read")) continue;
        // Claiming comes after the other tests, so a message that is not delivered yet is not
        // claimed early and can still be reported when its status changes. The same entry may be
        // scanned many times; one whose claim is refused is passed over.
        if (!services_->claimViewOnceReport(m.id)) continue;
        // After this turn: the rows are not changed while they are being delivered.
        QPointer<MediaBubbleActions> self(this);
        // Only the id is carried over to the later turn, as the entry reference may no longer hold
        // by then.
        const QString id = m.id;
        QTimer::singleShot(0, this, [self, id] {
            if (self && self->services_) self->services_->consumeViewOnce(id);
        });
    }
}

}  // namespace orvo
