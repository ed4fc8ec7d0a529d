/*
 * Leads the user from the attach sheet through a file or camera dialog to a preview, and from the
 * preview to the send actions given at construction. Nothing here blocks: dialogs are shown with
 * open(), and each later step runs from a callback. Those dialogs hang on the composer's window
 * rather than on the picker, so callbacks hold a QPointer to the picker and test it before use.
 * The composer can go away or be hidden between two steps, which is why composerShown() is asked
 * again at the start of the next one. Exceptions while picking end in a log line and a snack bar.
 */
#include "app/features/chat/pages/attachment_picker.h"
#include "app/features/chat/models/chat_texts.h"

#include "app/features/chat/pages/attachment_sheet.h"
#include "app/features/chat/pages/document_preview.h"
#include "app/features/chat/pages/media_preview_screen.h"
#include "app/widgets/enhanced_snack_bar.h"

#include "chat/media_module/media_module.h"
#include "chat/utils/logger.h"

#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

using chat::Logger;

AttachmentPicker::AttachmentPicker(QWidget* composer, AttachmentSends sends, QObject* parent)
    : QObject(parent), composer_(composer), sends_(std::move(sends))
{
}

// isVisible() is also false when a parent is hidden, so a composer on a page that is not showing
// counts as not shown. The QPointer turns null when the composer is destroyed, which covers that
// case too.
bool AttachmentPicker::composerShown() const { return composer_ && composer_->isVisible(); }

QWidget* AttachmentPicker::host() const { return composer_ ? composer_->window() : nullptr; }

// Placement depends on the parent given at construction: a QWidget parent is the area sheets stand
// on. With a parent of another kind, or none, the composer itself is used, and the result is null
// once that is gone.
QWidget* AttachmentPicker::pane() const
{
    if (auto* owner = qobject_cast<QWidget*>(parent())) return owner;
    return composer_;
}

namespace {

// Keeps a sheet on its pane's bottom edge: a sheet polished by the program's
// style sheet as it shows takes another height than the one it was placed at,
// and grew downwards past the edge, its bottom over the composer.
class PaneSheetPlace : public QObject {
public:
    // Owned by the sheet through the QObject parent, so it lives as long as the sheet does and
    // needs no other owner.
    PaneSheetPlace(QDialog* sheet, QWidget* pane) : QObject(sheet), sheet_(sheet), pane_(pane)
    {
        sheet->installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // These are the moments at which the sheet's height may have changed. The event is passed
        // on in every case; this filter watches and swallows nothing.
        if (watched == sheet_ && (type == QEvent::Show || type == QEvent::Resize || type == QEvent::LayoutRequest))
            place();
        return QObject::eventFilter(watched, event);
    }

private:
    void place()
    {
        // setGeometry() below can send a Resize straight back into eventFilter(); the flag stops
        // that from recursing. A pane destroyed while its sheet is open leaves the sheet where it
        // is.
        if (!pane_ || placing_) return;
        placing_ = true;
        // The style sheet and the layout must be applied before sizeHint() is read, or the height
        // would be that of the unstyled sheet.
        sheet_->ensurePolished();
        if (QLayout* layout = sheet_->layout()) layout->activate();
        // A dialog is a window of its own, so its geometry is in screen coordinates and the pane's
        // corner has to be mapped to them.
        const QRect area(pane_->mapToGlobal(QPoint(0, 0)), pane_->size());
        // Keeps the sheet's present width, takes the height its content asks for, and cuts both to
        // the pane.
        const QSize size = QSize(sheet_->width(), sheet_->sizeHint().height()).boundedTo(area.size());
        const int x = area.left() + (area.width() - size.width()) / 2;
        // QRect::bottom() is top + height - 1, hence the + 1. A pane from y = 100 with height 700
        // has bottom 799; a sheet 300 high then starts at 500 and covers the pane's last row.
        const int y = area.bottom() + 1 - size.height();
        // The sheet's own area, not its frame: a window manager's title bar, if
        // any, goes above it.
        const QRect wanted(QPoint(x, std::max(area.top(), y)), size);
        // Setting the geometry just when it differs lets the chain of resize and layout events
        // come to rest.
        if (sheet_->geometry() != wanted) sheet_->setGeometry(wanted);
        placing_ = false;
    }

    QDialog* sheet_;
    QPointer<QWidget> pane_;
    bool placing_ = false;
};

}  // namespace

void AttachmentPicker::placeSheet(QDialog* sheet) const
{
    // A bottom sheet of the conversation: centred on its pane and standing on
    // the pane's bottom edge over the composer, never across the chat list
    // beside it (Qt would centre a dialog on the whole window).
    QWidget* over = pane();
    // With no pane to stand on, the sheet keeps the position Qt gives it.
    if (!over) return;
    sheet->ensurePolished();
    sheet->adjustSize();
    new PaneSheetPlace(sheet, over);
}

QString AttachmentPicker::nameFilter(const QString& label, const QStringList& extensions)
{
    QStringList patterns;
    for (const QString& e : extensions) patterns << QStringLiteral("*.") + e << QStringLiteral("*.") + e.toUpper();
    // The two-argument arg() fills both places in one pass, so a percent sign in the label is not
    // taken for a placeholder. "Media" with jpg and png gives "Media (*.jpg *.JPG *.png *.PNG)".
    return QStringLiteral("%1 (%2)").arg(label, patterns.join(QLatin1Char(' ')));
}

void AttachmentPicker::showAttachmentOptions()
{
    if (!composerShown()) return;
    if (QWidget* focused = composer_->focusWidget()) focused->clearFocus();
    QPointer<AttachmentPicker> self(this);
    auto* sheet = new AttachmentSheet(
        QString(),
        {{QStringLiteral("attachGallery"), AttachmentSheet::photoLibrary, chat_text::pick("Gallery", "المعرض"),
          [self] { if (self) self->showGalleryOptions(); }},
         {QStringLiteral("attachCamera"), AttachmentSheet::camera, chat_text::pick("Camera", "الكاميرا"),
          [self] { if (self) self->showCameraScreen(); }},
         {QStringLiteral("attachDocument"), AttachmentSheet::attachFile, chat_text::pick("Document", "مستند"),
          [self] { if (self) self->pickDocument(); }}},
        host());
    placeSheet(sheet);
    sheet->open();
    emit sheetOpened(sheet);
}

void AttachmentPicker::showGalleryOptions()
{
    if (!composerShown()) return;
    QPointer<AttachmentPicker> self(this);
    // Builds one sheet action per extension list. The outer call stores the list, the inner
    // function runs when the entry is chosen, and the innermost one when the file dialog answers,
    // by which time the picker may be gone, so it is tested again. An empty or missing pick ends
    // the flow without a message.
    const auto pickWith = [self](const QStringList& extensions) {
        return [self, extensions] {
            if (!self) return;
            self->pickMediaFromGallery(extensions, [self](Picked picked) {
                if (self && picked && !picked->empty()) self->navigateToMediaPreview(std::move(*picked));
            });
        };
    };
    auto* sheet = new AttachmentSheet(
        chat_text::pick("Select from gallery", "اختر من المعرض"),
        {{QStringLiteral("galleryAll"), AttachmentSheet::photoLibrary, chat_text::pick("All", "الكل"),
          pickWith(AttachmentRules::allExtensions())},
         {QStringLiteral("galleryImages"), AttachmentSheet::image, chat_text::pick("Images", "الصور"),
          pickWith(AttachmentRules::imageExtensions())},
         {QStringLiteral("galleryVideos"), AttachmentSheet::videocam, chat_text::pick("Videos", "الفيديوهات"),
          pickWith(AttachmentRules::videoExtensions())}},
        host());
    placeSheet(sheet);
    sheet->open();
    emit sheetOpened(sheet);
}

QFileDialog* AttachmentPicker::openFileDialog(const QString& title, bool many, const QString& filter)
{
    auto* dialog = new QFileDialog(host(), title);
    dialog->setObjectName(QStringLiteral("attachmentFileDialog"));
    // The dialog frees itself on closing, so callers must not keep the returned pointer beyond
    // that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's own dialog: the same on every desktop, and drivable by a test.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(many ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    // An empty filter leaves all files selectable, which is how pickDocument() asks for a document
    // of any kind.
    if (!filter.isEmpty()) dialog->setNameFilter(filter);
    return dialog;
}

// Reports through `done`: the accepted items, or nullopt when the user cancels, no file passes the
// rules or an exception is caught. The callers rely on that answer, since the function itself
// returns as soon as the dialog is open.
void AttachmentPicker::pickMediaFromGallery(const QStringList& extensions, std::function<void(Picked)> done)
{
    try {
        QFileDialog* dialog =
            openFileDialog(chat_text::pick("Select media", "اختر وسائط"), true, nameFilter(QStringLiteral("Media"), extensions));
        // Accepting a dialog emits both filesSelected and finished. The shared flag, set when
        // files arrive, keeps the finished handler from reporting a cancel after a real answer; it
        // is shared because both lambdas outlive this call.
        auto answered = std::make_shared<bool>(false);
        QPointer<AttachmentPicker> self(this);
        connect(dialog, &QFileDialog::filesSelected, this, [self, done, answered](const QStringList& files) {
            *answered = true;
            try {
                const MediaPick pick = AttachmentRules::pickMedia(files);
                // Every chosen file was turned down, so the user is told why nothing follows. The
                // message needs a visible composer, but `done` is called either way.
                if (pick.allSkipped) {
                    if (self && self->composerShown())
                        EnhancedSnackBar::showError(self->composer_, chat_text::pick(AttachmentRules::noValidMedia, "لم تُحدَّد صور أو فيديوهات صالحة. الحد الأقصى للصور 10 ميغابايت وللفيديوهات 100 ميغابايت."));
                    return done(std::nullopt);
                }
                done(pick.items.empty() ? Picked{} : Picked{pick.items});
            } catch (const std::exception& e) {
                Logger::debug(QStringLiteral("Error picking media: ") + QString::fromUtf8(e.what()));
                if (self && self->composerShown())
                    EnhancedSnackBar::showError(self->composer_, chat_text::pick(AttachmentRules::mediaPickFailed, "تعذّر تحديد الوسائط. حاول مرة أخرى."));
                done(std::nullopt);
            }
        });
        connect(dialog, &QDialog::finished, this, [done, answered](int) {
            if (!*answered) done(std::nullopt);  // cancelled
        });
        dialog->open();
        // The preview comes next: its first opening's work is done while the dialog is up.
        MediaPreviewScreen::warmUp(host() ? host()->size() : QSize());
        emit fileDialogOpened(dialog);
    } catch (const std::exception& e) {
        Logger::debug(QStringLiteral("Error picking media: ") + QString::fromUtf8(e.what()));
        if (composerShown()) EnhancedSnackBar::showError(composer_, chat_text::pick(AttachmentRules::mediaPickFailed, "تعذّر تحديد الوسائط. حاول مرة أخرى."));
        // The dialog could not be set up, so neither handler may ever run; the caller still gets
        // its answer here.
        done(std::nullopt);
    }
}

// Sends in list order, choosing the action by the kind of each item, so a mixed pick keeps its
// sequence. With the caption "Hi" and three items, the first gets "Hi" and the other two none,
// while `viewOnce` goes to all three. An action that was not set skips its items.
void AttachmentPicker::sendItems(const std::vector<MediaPreviewItem>& items, const std::optional<QString>& caption,
                                 bool viewOnce) const
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::optional<QString> itsCaption = i == 0 ? caption : std::nullopt;
        const auto& send = items[i].isVideo ? sends_.onSendVideo : sends_.onSendImage;
        if (send) send(items[i].path, itsCaption, viewOnce);
    }
}

void AttachmentPicker::navigateToMediaPreview(std::vector<MediaPreviewItem> items)
{
    if (items.empty() || !composerShown()) return;
    if (QWidget* focused = composer_->focusWidget()) focused->clearFocus();
    QPointer<AttachmentPicker> self(this);
    // Lets the preview ask for further files. A destroyed picker or a cancelled pick is answered
    // with an empty list, so the preview has one kind of result to deal with.
    auto addMore = [self](std::function<void(MediaPreviewScreen::Items)> done) {
        if (!self) return done({});
        self->pickMediaFromGallery(AttachmentRules::allExtensions(), [done](Picked picked) {
            done(picked ? *picked : MediaPreviewScreen::Items{});
        });
    };
    auto send = [self](const MediaPreviewScreen::Items& chosen, const std::optional<QString>& caption, bool viewOnce) {
        if (self) self->sendItems(chosen, caption, viewOnce);
    };
    auto* screen = new MediaPreviewScreen(std::move(items), std::move(addMore), std::move(send), host());
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->open();
    emit mediaPreviewOpened(screen);
}

void AttachmentPicker::showCameraScreen()
{
    if (!composerShown()) return;
    if (QWidget* focused = composer_->focusWidget()) focused->clearFocus();
    // Without a video input the dialog says so and its actions stay off.
    QPointer<AttachmentPicker> self(this);
    // Whether capture is possible is asked once, as the dialog is built. openCameraCapture()
    // checks the module again when a button is used, because it can be reached without relying on
    // that answer.
    QDialog* dialog = AttachmentSheet::cameraDialog(
        canCapture(), [self] { if (self) self->openCameraCapture(false); },
        [self] { if (self) self->openCameraCapture(true); }, host());
    dialog->open();
    emit cameraDialogOpened(dialog);
}

// The camera lives in the media module; without it there is none to capture from.
bool AttachmentPicker::canCapture()
{
    const media::LoadedMediaModule& module = media::mediaModule();
    return module.api && module.api->hasCamera();
}

void AttachmentPicker::openCameraCapture(bool video)
{
    if (!composerShown()) return;
    const media::LoadedMediaModule& module = media::mediaModule();
    if (!module.api) {
        // The module's own load error is added to the message, so the log and the user see the
        // same reason.
        const QString why = chat_text::pick("The camera is not available: ", "الكاميرا غير متاحة: ") + module.error;
        chat::Logger::error(why);
        EnhancedSnackBar::showError(host(), why);
        return;
    }
    QPointer<AttachmentPicker> self(this);
    QDialog* dialog = module.api->makeCameraCapture(
        video,
        [self, video](const std::optional<QString>& path) {
            // No path means that nothing was captured. A captured file becomes a list of one and
            // takes the same preview and send path as a pick from the gallery.
            if (!self || !path) return;
            self->navigateToMediaPreview({MediaPreviewItem{*path, video}});
        },
        [](bool warning, const QString& line) { warning ? chat::Logger::warning(line) : chat::Logger::info(line); },
        host());
    dialog->open();
    emit cameraCaptureOpened(dialog);
}

void AttachmentPicker::pickDocument()
{
    try {
        QFileDialog* dialog = openFileDialog(chat_text::pick("Select document", "اختر مستندًا"), false, QString());
        QPointer<AttachmentPicker> self(this);
        connect(dialog, &QFileDialog::fileSelected, this, [self](const QString& path) {
            if (!self || path.isEmpty()) return;
            try {
                const QFileInfo file(path);
                // Checked again after the dialog, since the file can vanish in between; the throw
                // lands in the catch below and becomes the general failure message.
                if (!file.isFile()) throw std::runtime_error("the file is gone");
                const qint64 size = file.size();
                Logger::info(QStringLiteral("Document picked: %1 MB").arg(double(size) / AttachmentRules::mebibyte, 0, 'f', 2));
                const QString mime = AttachmentRules::documentMimeType(file.fileName());
                // Too large a document stops here: the user gets a dialog and the preview is not
                // opened. With the composer hidden even the dialog is left out.
                if (AttachmentRules::documentTooLarge(size)) {
                    if (!self->composerShown()) return;
                    auto* box = new QDialog(self->host());
                    box->setObjectName(QStringLiteral("documentTooLarge"));
                    box->setAttribute(Qt::WA_DeleteOnClose);
                    box->setWindowTitle(chat_text::pick(AttachmentRules::documentTooLargeTitle, "المستند كبير جدًا"));
                    auto* column = new QVBoxLayout(box);
                    auto* title = new QLabel(chat_text::pick(AttachmentRules::documentTooLargeTitle, "المستند كبير جدًا"), box);
                    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
                    auto* text = new QLabel(AttachmentRules::documentTooLargeText(size), box);
                    text->setObjectName(QStringLiteral("documentTooLargeText"));
                    text->setWordWrap(true);
                    auto* ok = new QPushButton(chat_text::pick("OK", "حسناً"), box);
                    connect(ok, &QPushButton::clicked, box, &QDialog::accept);
                    column->addWidget(title);
                    column->addWidget(text);
                    column->addWidget(ok, 0, Qt::AlignRight);
                    // open() returns at once, and the box deletes itself when closed, so the
                    // handler can return while it is still on screen.
                    box->open();
                    emit self->documentTooLargeShown(box);
                    return;
                }
                self->navigateToDocumentPreview(file.absoluteFilePath(), file.fileName(), mime, size);
            } catch (const std::exception& e) {
                Logger::debug(QStringLiteral("Error picking document: ") + QString::fromUtf8(e.what()));
                if (self->composerShown())
                    EnhancedSnackBar::showError(self->composer_, chat_text::pick(AttachmentRules::documentPickFailed, "تعذّر تحديد المستند. حاول مرة أخرى."));
            }
        });
        dialog->open();
        emit fileDialogOpened(dialog);
    } catch (const std::exception& e) {
        Logger::debug(QStringLiteral("Error picking document: ") + QString::fromUtf8(e.what()));
        if (composerShown()) EnhancedSnackBar::showError(composer_, chat_text::pick(AttachmentRules::documentPickFailed, "تعذّر تحديد المستند. حاول مرة أخرى."));
    }
}

void AttachmentPicker::navigateToDocumentPreview(const QString& path, const QString& fileName, const QString& mimeType,
                                                 qint64 size)
{
    if (!composerShown()) return;
    if (QWidget* focused = composer_->focusWidget()) focused->clearFocus();
    QPointer<AttachmentPicker> self(this);
    // The name and type sent are the ones the preview hands back, not those captured here. The
    // picker is tested first, as the preview belongs to the window and may outlive it.
    auto* screen = new DocumentPreviewScreen(path, fileName, mimeType, size,
                                             [self](const QString& p, const QString& n, const QString& m) {
                                                 if (self && self->sends_.onSendDocument) self->sends_.onSendDocument(p, n, m);
                                             },
                                             host());
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->open();
    emit documentPreviewOpened(screen);
}

}  // namespace orvo
