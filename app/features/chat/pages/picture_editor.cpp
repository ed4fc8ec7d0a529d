/*
 * Runs the crop dialog from first decode to written file. The constructor builds the page and
 * starts a worker that reads a reduced picture; its reply fills the crop view and sets loaded_,
 * without which save() returns at once. save() copies the frame and path on the UI thread, hands
 * them to cropAndWrite() on a worker, and takes the outcome back in a reply that either closes the
 * dialog or reopens the controls. The flags loaded_, saving_ and square_ drive the widgets through
 * refresh(), so a change to one that shows on the page is followed by a call to it.
 */
#include "app/features/chat/pages/picture_editor.h"
#include "app/features/chat/pages/bar_parts.h"
#include "app/features/chat/models/chat_texts.h"

#include "app/features/chat/models/media_preview_decoder.h"
#include "app/features/chat/pages/picture_editor_crop_view.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"

#include "base/workers/worker_pool.h"
#include "chat/state/future_reply.h"
#include "chat/utils/logger.h"
#include "host/platform/private_files.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QProgressBar>
#include <QSaveFile>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace orvo {

namespace {

// Glyph codes for the frame button: the first is drawn while the crop is square, the second while
// it is free.
constexpr char16_t kEditorCropFree = 0xe3c2;
constexpr char16_t kEditorCropSquare = 0xe3c6;

// A worker's answer to the view. The shown image may be smaller than the file's picture, while
// source is the size in which the frame is measured.
struct LoadedPicture {
    QImage shown;
    QSize source;
};

LoadedPicture loadForView(const QString& path)
{
    LoadedPicture out;
    out.source = MediaPreviewDecoder::storedSize(path);
    out.shown = MediaPreviewDecoder::decode(path, QSize(PictureEditor::shownSide, PictureEditor::shownSide),
                                            MediaPreviewDecoder::Fit::contain);
    // A failed decode also empties the size, so the reply has one field to test whichever of the
    // two reads failed.
    if (out.shown.isNull()) out.source = {};
    return out;
}

// The format is detected from the file's content, not from its name. Anything that is not JPEG,
// BMP or ICO, an undetected format included, becomes PNG.
QByteArray writeFormatOf(const QString& source)
{
    const QByteArray format = QImageReader::imageFormat(source).toLower();
    if (format == "jpeg" || format == "jpg") return "JPEG";
    if (format == "bmp") return "BMP";
    if (format == "ico") return "ICO";
    return "PNG";
}

}  // namespace

PictureEditor::PictureEditor(QString imagePath, QWidget* parent) : QDialog(parent), imagePath_(std::move(imagePath))
{
    MaterialIcons::ensureLoaded();
    setObjectName(QStringLiteral("pictureEditor"));
    setWindowTitle(chat_text::pick("Edit photo", "تعديل الصورة"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#pictureEditor { background: black; } QLabel { color: white; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 12, 6);
    auto* back = backIconButton(bar, "pictureEditorBack", Qt::white);
    connect(back, &QToolButton::clicked, this, &QDialog::reject);
    auto* title = new QLabel(chat_text::pick("Edit photo", "تعديل الصورة"), bar);
    title->setObjectName(QStringLiteral("pictureEditorTitle"));
    title->setStyleSheet(QStringLiteral("color: white; font-size: 16pt;"));
    frameButton_ = new QToolButton(bar);
    frameButton_->setObjectName(QStringLiteral("pictureEditorFrame"));
    frameButton_->setAutoRaise(true);
    frameButton_->setIconSize(QSize(24, 24));
    connect(frameButton_, &QToolButton::clicked, this, &PictureEditor::toggleSquare);
    done_ = new QToolButton(bar);
    done_->setObjectName(QStringLiteral("pictureEditorDone"));
    done_->setText(chat_text::pick("Done", "تم"));
    done_->setStyleSheet(QStringLiteral("QToolButton { color: white; font-weight: 600; border: none; padding: 6px 10px; }"
                                        "QToolButton:disabled { color: rgba(255,255,255,90); }"));
    connect(done_, &QToolButton::clicked, this, &PictureEditor::save);
    savingBar_ = new QProgressBar(bar);
    savingBar_->setObjectName(QStringLiteral("pictureEditorSaving"));
    // Equal minimum and maximum make the bar a busy indicator with no percentage.
    savingBar_->setRange(0, 0);
    savingBar_->setTextVisible(false);
    savingBar_->setFixedSize(40, 4);
    row->addWidget(back);
    row->addWidget(title, 1);
    row->addWidget(frameButton_);
    row->addWidget(done_);
    row->addWidget(savingBar_);
    column->addWidget(bar);

    body_ = new QStackedWidget(this);
    auto* waiting = new QProgressBar(body_);
    waiting->setObjectName(QStringLiteral("pictureEditorLoading"));
    waiting->setRange(0, 0);
    waiting->setTextVisible(false);
    waiting->setMaximumWidth(120);
    auto* waitingPage = new QWidget(body_);
    auto* centred = new QVBoxLayout(waitingPage);
    centred->addWidget(waiting, 0, Qt::AlignCenter);
    // The crop view exists before any picture does, so toggleSquare() can reach it while the file
    // is still loading; setPicture() then applies the mode.
    crop_ = new PictureEditorCropView(body_);
    body_->addWidget(waitingPage);
    body_->addWidget(crop_);
    column->addWidget(body_, 1);
    if (parent && parent->window()) resize(parent->window()->size());
    else resize(800, 640);

    chat::onFutureReply(QtConcurrent::run(orvo::workerPool(), &loadForView, imagePath_), this, [this](QFuture<LoadedPicture> done) {
        try {
            // result() rethrows what the worker threw, which is why it sits inside the try.
            const LoadedPicture picture = done.result();
            // A picture that cannot be read keeps the indicator and "Done" off.
            if (picture.source.isEmpty()) {
                emit unreadable();
                return;
            }
            // The view gets its picture before it becomes the current page, and loaded_ is set
            // before refresh(), which reads it to enable "Done".
            crop_->setPicture(picture.shown, picture.source);
            loaded_ = true;
            body_->setCurrentWidget(crop_);
            refresh();
            emit loaded();
        } catch (const std::exception& e) {
            chat::Logger::error(QStringLiteral("Picture editor: ") + QString::fromUtf8(e.what()));
        }
    });
    // Gives the buttons their first icon, tooltip and enabled state. It uses the widgets without
    // null checks, so it has to come after they are all built.
    refresh();
}

PictureEditor::~PictureEditor() = default;

PictureEditor* PictureEditor::open(const QString& imagePath, QWidget* parent,
                                   std::function<void(std::optional<QString>)> done)
{
    auto* editor = new PictureEditor(imagePath, parent);
    // The dialog deletes itself once closed, so the returned pointer must not be used after that.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // The int code is ignored: result() here is the class's own optional path, which hides
    // QDialog::result(). It is still empty when the user went back.
    connect(editor, &QDialog::finished, editor, [editor, done = std::move(done)](int) {
        if (done) done(editor->result());
    });
    // Qualified because the static open() hides the base method. The call returns at once, and the
    // answer comes through finished.
    editor->QDialog::open();
    return editor;
}

void PictureEditor::refresh()
{
    frameButton_->setEnabled(!saving_);
    // Icon and tooltip name the mode a click leads to, not the present one: a square crop shows
    // the free aspect icon.
    frameButton_->setIcon(MaterialIcons::icon(square_ ? kEditorCropFree : kEditorCropSquare, Qt::white, 24));
    frameButton_->setToolTip(square_ ? chat_text::pick("Free aspect", "نسبة حرة") : chat_text::pick("Square crop", "قص مربع"));
    done_->setEnabled(loaded_ && !saving_);
    // "Done" gives its place in the bar to the busy indicator during a save.
    done_->setVisible(!saving_);
    savingBar_->setVisible(saving_);
    crop_->setEnabled(!saving_);
}

void PictureEditor::toggleSquare()
{
    // The button is disabled during a save, but this method is public and can be called directly.
    if (saving_) return;
    square_ = !square_;
    crop_->setSquare(square_);
    refresh();
}

QString PictureEditor::outputName(const QString& source, qint64 ms)
{
    // suffix() is what follows the last dot: "trip.old.png" at 1700 gives "edited_1700.png", and
    // "trip" gives "edited_1700.jpg".
    const QString suffix = QFileInfo(source).suffix();
    return QStringLiteral("edited_%1").arg(ms) + (suffix.isEmpty() ? QStringLiteral(".jpg") : QLatin1Char('.') + suffix);
}

PictureEditorOutput PictureEditor::cropAndWrite(const QString& source, const QRect& crop, const QString& folder,
                                                qint64 ms, qint64 limit)
{
    PictureEditorOutput out;
    const QImage whole = MediaPreviewDecoder::decodeFull(source, limit);
    // Trims a frame that reaches past the picture: a 20 x 20 crop at (90, 90) of a 100 x 100
    // picture is cut to 10 x 10. A null decode has an empty rectangle, so it ends in the same
    // failure.
    const QRect cut = crop.intersected(whole.rect());
    if (whole.isNull() || cut.isEmpty()) {
        out.cropFailed = true;
        return out;
    }
    const QImage picture = whole.copy(cut);
    if (folder.isEmpty()) {
        out.writeError = QStringLiteral("no private folder for the picture");
        return out;
    }
    // Two saves in one millisecond still get files of their own.
    QDir dir(folder);
    while (QFileInfo::exists(dir.filePath(outputName(source, ms)))) ++ms;
    const QString target = dir.filePath(outputName(source, ms));
    // QSaveFile writes to a temporary file and renames it on commit, so the target name does not
    // appear with half a picture in it.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        out.writeError = file.errorString();
        return out;
    }
    const QByteArray format = writeFormatOf(source);
    QImageWriter writer(&file, format);
    // The picture is encoded a second time here, so the highest quality keeps the added loss
    // small.
    if (format == "JPEG") writer.setQuality(100);
    if (!writer.write(picture)) {
        out.writeError = writer.errorString();
        file.cancelWriting();
        return out;
    }
    if (!file.commit()) {
        out.writeError = file.errorString();
        return out;
    }
    // Set only after the commit, as save() takes a non-empty path for success.
    out.path = target;
    return out;
}

void PictureEditor::save()
{
    // Stops a second call from starting another write while the first is running, and a call
    // before there is a frame to cut.
    if (!loaded_ || saving_) return;
    saving_ = true;
    refresh();
    // Frame and path are read here and copied into the worker's lambda, which therefore touches no
    // widget or member.
    const QRect crop = crop_->cropRect();
    const QString source = imagePath_;
    // Kept for the sender in the user's own cache; a day later it has served.
    const QString folder = platform::privateCacheFolder(QStringLiteral("edited_pictures"));
    // The age is in seconds: 24 * 3600 is 86400, one day. The sweep runs before the new file is
    // written.
    platform::removeFilesOlderThan(folder, 24 * 3600);
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    chat::onFutureReply(QtConcurrent::run(orvo::workerPool(), [source, crop, folder, ms] { return cropAndWrite(source, crop, folder, ms); }),
                        this, [this](QFuture<PictureEditorOutput> done) {
                            PictureEditorOutput out;
                            try {
                                out = done.result();
                            } catch (const std::exception& e) {
                                // An exception is turned into a write error, so it takes the same
                                // path as a reported failure.
                                out.writeError = QString::fromUtf8(e.what());
                            }
                            if (out.path.isEmpty()) {
                                // Controls come back with the frame unchanged, so the user can try
                                // again. After a success saving_ stays true, which keeps them
                                // locked while the dialog closes.
                                saving_ = false;
                                refresh();
                                if (out.cropFailed) EnhancedSnackBar::showError(this, chat_text::pick("Crop failed", "فشل القص"));
                                else EnhancedSnackBar::showError(this, chat_text::pick("Save failed: ", "فشل الحفظ: ") + out.writeError);
                                emit saveEnded(false);
                                return;
                            }
                            // Stored before accept(), because finished is emitted from there and
                            // the handler set in open() reads the result at that moment.
                            result_ = out.path;
                            emit saveEnded(true);
                            accept();
                        });
}

}  // namespace orvo
