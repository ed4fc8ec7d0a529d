/*
 * Plays one local video inside a widget and offers to copy it to a folder. The view waits until it
 * is first shown, asks the factory for a backend drawing into its surface, and opens the path.
 * From then on clicks, drags and keys go to the backend, and its signals come back to refresh the
 * controls, so the backend holds the playback state and the widgets only mirror it. The page wraps
 * the view, closes when loading fails, and runs the copy on a worker thread, with a wait dialog
 * and a closing notice.
 */
#include "app/features/chat/pages/video_player.h"
#include "app/features/chat/pages/saving_dialog.h"
#include "app/features/chat/models/chat_texts.h"

#include "app/features/chat/widgets/media_bubble_files.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "base/workers/worker_pool.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// Formats whole seconds, dropping the fraction, and shows hours only from 3600 on: 75.4 gives
// "01:15", and 3725.9 gives "01:02:05" (3725 / 3600 = 1, 3725 / 60 % 60 = 2, 3725 % 60 = 5).
// Negative, infinite and NaN input gives "00:00", which also keeps the cast to an integer defined.
QString playerClock(double seconds)
{
    const qint64 s = std::isfinite(seconds) && seconds > 0 ? qint64(seconds) : 0;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return s >= 3600 ? QStringLiteral("%1:%2:%3").arg(two(s / 3600), two(s / 60 % 60), two(s % 60))
                     : QStringLiteral("%1:%2").arg(two(s / 60), two(s % 60));
}

QToolButton* playerButton(const QString& text, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setAutoRaise(true);
    b->setStyleSheet(QStringLiteral("QToolButton { color: white; font-size: 16px; padding: 4px 8px; }"));
    // A click must not take the focus from the view, which handles the playback keys.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

VideoPlayerView::VideoPlayerView(const QString& path, const VideoBackendFactory& factory, QWidget* parent)
    : QWidget(parent), path_(path), factory_(factory)
{
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("background: black;"));
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    surface_ = new QWidget(this);
    surface_->setObjectName(QStringLiteral("videoSurface"));
    // The backend needs a window id of its own to draw into; the next attribute keeps the widgets
    // above from becoming native windows as well.
    surface_->setAttribute(Qt::WA_NativeWindow, true);
    surface_->setAttribute(Qt::WA_DontCreateNativeAncestors, true);
    surface_->setStyleSheet(QStringLiteral("background: black;"));
    // The surface keeps its place from the start: the player's window inside
    // it takes the surface's size when the file opens, so it must be laid out
    // by then. The waiting text is painted on it until the picture covers it.
    auto* inside = new QVBoxLayout(surface_);
    inside->setContentsMargins(0, 0, 0, 0);
    loading_ = new QLabel(chat_text::pick("Loading video...", "جارٍ تحميل الفيديو..."), surface_);
    loading_->setAlignment(Qt::AlignCenter);
    loading_->setStyleSheet(QStringLiteral("color: white; font-size: 15px;"));
    inside->addWidget(loading_);
    column->addWidget(surface_, 1);
    controls_ = new QWidget(this);
    controls_->setStyleSheet(QStringLiteral(
        "QWidget { background: rgba(0,0,0,200); }"
        "QSlider::groove:horizontal { height: 4px; background: rgba(255,255,255,80); border-radius: 2px; }"
        "QSlider::sub-page:horizontal { background: white; border-radius: 2px; }"
        "QSlider::handle:horizontal { background: white; width: 12px; margin: -4px 0; border-radius: 6px; }"));
    auto* bar = new QVBoxLayout(controls_);
    bar->setContentsMargins(8, 4, 8, 4);
    seek_ = new QSlider(Qt::Horizontal, controls_);
    // Like the buttons, the sliders refuse the focus; otherwise the arrow keys would move a slider
    // instead of reaching keyPressEvent().
    seek_->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(seek_);
    auto* row = new QHBoxLayout;
    play_ = playerButton(QStringLiteral("\u23F8"), controls_);
    time_ = new QLabel(controls_);
    time_->setStyleSheet(QStringLiteral("color: white;"));
    // Room for the longest usual text, so the row does not shift when the hours appear.
    time_->setMinimumWidth(time_->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00 / 00:00:00")) + 8);
    volume_ = new QSlider(Qt::Horizontal, controls_);
    volume_->setRange(0, 100);
    volume_->setFixedWidth(90);
    volume_->setFocusPolicy(Qt::NoFocus);
    QToolButton* full = playerButton(QStringLiteral("\u26F6"), controls_);
    row->addWidget(play_);
    row->addWidget(time_);
    row->addStretch(1);
    row->addWidget(volume_);
    row->addWidget(full);
    bar->addLayout(row);
    column->addWidget(controls_);
    // Stays disabled until the backend emits started; before that there is nothing to seek or
    // pause.
    controls_->setEnabled(false);
    connect(play_, &QToolButton::clicked, this, [this] {
        if (backend_) backend_->setPaused(!backend_->paused());
    });
    connect(full, &QToolButton::clicked, this, &VideoPlayerView::toggleFullScreen);
    // sliderMoved comes from the user's drag and not from setValue(), so refreshControls() can
    // move the handle without causing a seek. The slider counts whole seconds.
    connect(seek_, &QSlider::sliderMoved, this, [this](int value) {
        if (backend_) backend_->seekTo(value);
    });
    connect(volume_, &QSlider::sliderMoved, this, [this](int value) {
        if (backend_) backend_->setVolume(value);
    });
}

// backend_ is a member, so it is destroyed before ~QWidget deletes the child widgets; the surface
// still exists while the backend shuts down.
VideoPlayerView::~VideoPlayerView() = default;

void VideoPlayerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come again whenever the view is hidden and shown; the file is opened for the
    // first one only.
    if (!started_) {
        started_ = true;
        // After the owner has placed this view and the layout has run.
        QMetaObject::invokeMethod(this, &VideoPlayerView::start, Qt::QueuedConnection);
    }
    setFocus();
}

// Creates the backend and opens the file. The signals are connected before open(), because a
// backend may report failure from inside that call, as the mpv one does when it is not available.
void VideoPlayerView::start()
{
    // Applies any pending layout now, so the surface has its real size when the factory receives
    // it.
    if (QLayout* column = layout()) column->activate();
    backend_ = factory_ ? factory_(surface_) : nullptr;
    // Covers both an empty factory and one that returned null. The controls stay disabled.
    if (!backend_) {
        loading_->setText(chat_text::pick("Failed to load video: no player", "تعذر تحميل الفيديو: لا يوجد مشغل"));
        emit loadFailed(QStringLiteral("no player"));
        return;
    }
    // ready_ opens the keyboard shortcuts just as setEnabled() opens the controls.
    connect(backend_.get(), &VideoPlayerBackend::started, this, [this] {
        ready_ = true;
        loading_->hide();
        controls_->setEnabled(true);
        refreshControls();
    });
    connect(backend_.get(), &VideoPlayerBackend::failed, this, [this](const QString& error) {
        loading_->setText(chat_text::pick("Failed to load video: ", "تعذر تحميل الفيديو: ") + error);
        emit loadFailed(error);
    });
    connect(backend_.get(), &VideoPlayerBackend::progressed, this, &VideoPlayerView::refreshControls);
    backend_->open(path_);
}

// isVisible() is also false while the view itself is hidden; the time text is returned then, and
// it is empty until the first refresh.
QString VideoPlayerView::statusText() const { return loading_->isVisible() ? loading_->text() : time_->text(); }

// Copies the backend's state into the widgets. Runs on started, on each progressed and after a
// handled key.
void VideoPlayerView::refreshControls()
{
    if (!backend_) return;
    play_->setText(backend_->paused() ? QStringLiteral("\u25B6") : QStringLiteral("\u23F8"));
    const double duration = backend_->duration();
    // Whole seconds: a duration of 90.7 gives 0 to 90. While the duration is still 0 the range is
    // empty. The range is set before the value, which the slider would otherwise clamp to the old
    // one.
    seek_->setRange(0, std::max(0, int(duration)));
    // During a drag the handle belongs to the user; progress would pull it back.
    if (!seek_->isSliderDown()) seek_->setValue(int(backend_->position()));
    volume_->setValue(backend_->volume());
    time_->setText(playerClock(backend_->position()) + QStringLiteral(" / ") + playerClock(duration));
}

// Acts on the top-level window that holds the view, not on the view alone.
void VideoPlayerView::toggleFullScreen()
{
    QWidget* w = window();
    if (w->isFullScreen()) w->showNormal();
    else w->showFullScreen();
}

// Escape works at any time: it first leaves full screen, and otherwise is ignored so that Qt
// passes it to the parent. The other shortcuts wait for ready_, and keys not handled here go to
// the base class.
void VideoPlayerView::keyPressEvent(QKeyEvent* event)
{
    VideoPlayerBackend* b = backend_.get();
    if (event->key() == Qt::Key_Escape) {
        if (window()->isFullScreen()) {
            window()->showNormal();
            return;
        }
        event->ignore();  // the page closes
        return;
    }
    if (!b || !ready_) return QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_MediaTogglePlayPause: b->setPaused(!b->paused()); break;
    case Qt::Key_MediaPlay: b->setPaused(false); break;
    case Qt::Key_MediaPause: b->setPaused(true); break;
    case Qt::Key_Left: b->seekBy(-2); break;
    case Qt::Key_Right: b->seekBy(2); break;
    case Qt::Key_J: b->seekBy(-10); break;
    case Qt::Key_I: b->seekBy(10); break;
    // Clamped to 0..100: from 98 a step up gives 103 and so 100, from 3 a step down gives 0.
    case Qt::Key_Up: b->setVolume(std::clamp(b->volume() + 5, 0, 100)); break;
    case Qt::Key_Down: b->setVolume(std::clamp(b->volume() - 5, 0, 100)); break;
    case Qt::Key_F: toggleFullScreen(); break;
    case Qt::Key_MediaNext: b->seekTo(b->duration()); break;
    case Qt::Key_MediaPrevious: b->seekTo(0); break;
    default: return QWidget::keyPressEvent(event);
    }
    // Shows what the backend holds now. The mpv backend still has its last reported values at this
    // point; its progressed signal brings the new ones.
    refreshControls();
}

VideoPlayerPage::VideoPlayerPage(const QString& path, const QString& messageId, const VideoBackendFactory& factory,
                                 std::function<QString()> downloadsFolder, QWidget* parent)
    : QWidget(parent), path_(path), messageId_(messageId), downloadsFolder_(std::move(downloadsFolder))
{
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("background: black;"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 40);
    column->setSpacing(0);
    auto* top = new QWidget(this);
    auto* bar = new QHBoxLayout(top);
    bar->setContentsMargins(4, 4, 8, 4);
    QToolButton* back = playerButton(QStringLiteral("\u2190"), top);
    back->setObjectName(QStringLiteral("back"));
    auto* title = new QLabel(chat_text::pick("Video", "فيديو"), top);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: 600;"));
    QToolButton* more = playerButton(QStringLiteral("\u22EE"), top);
    more->setObjectName(QStringLiteral("menu"));
    auto* menu = new QMenu(more);
    QAction* save = menu->addAction(chat_text::pick("Save to local", "حفظ على الجهاز"));
    save->setData(QStringLiteral("save_to_local"));
    more->setMenu(menu);
    more->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(back);
    bar->addWidget(title, 1);
    bar->addWidget(more);
    column->addWidget(top);
    view_ = new VideoPlayerView(path, factory, this);
    column->addWidget(view_, 1);
    connect(back, &QToolButton::clicked, this, &VideoPlayerPage::closed);
    connect(save, &QAction::triggered, this, &VideoPlayerPage::saveToLocal);
    // The view's own failure text would vanish with the page, so the error is also shown as a
    // notice before closed is emitted.
    connect(view_, &VideoPlayerView::loadFailed, this, [this](const QString& error) {
        EnhancedSnackBar::showError(this, chat_text::pick("Failed to load video: ", "تعذر تحميل الفيديو: ") + error);
        emit closed();
    });
}

void VideoPlayerPage::keyPressEvent(QKeyEvent* event)
{
    // Reached from the view when the window is not full screen, since the view ignores Escape
    // then.
    if (event->key() == Qt::Key_Escape) emit closed();
    else QWidget::keyPressEvent(event);
}

// Asks for the folder and the name here on the UI thread, copies on a worker, and reports back on
// the UI thread. The copy goes on if the page is closed meanwhile, but then no notice and no saved
// signal follow.
void VideoPlayerPage::saveToLocal()
{
    const QString folder = downloadsFolder_ ? downloadsFolder_() : QString();
    const QString name = MediaBubbleFiles::savedVideoName(path_, QDateTime::currentMSecsSinceEpoch(), messageId_);
    // Page and dialog may both be deleted before the copy ends, the dialog being the page's child;
    // the guarded pointers turn null then.
    QPointer<VideoPlayerPage> self(this);
    QPointer<SavingDialog> wait(new SavingDialog(chat_text::pick("Saving video...", "جارٍ حفظ الفيديو..."), this));
    wait->open();
    // Owned by the application rather than the page, so it outlives a closed page and deletes
    // itself when the result is in.
    auto* watcher = new QFutureWatcher<MediaSaveResult>(QCoreApplication::instance());
    QObject::connect(watcher, &QFutureWatcher<MediaSaveResult>::finished, watcher, [watcher, self, wait] {
        const MediaSaveResult r = watcher->result();
        watcher->deleteLater();
        if (!self) return;
        if (wait) wait->finish();
        if (r.ok()) {
            EnhancedSnackBar::showSuccess(self, chat_text::pick("Video saved to Downloads folder", "تم حفظ الفيديو في مجلد التنزيلات"));
            emit self->saved(r.path);
        } else {
            EnhancedSnackBar::showError(self, chat_text::pick("Failed to save video: ", "تعذر حفظ الفيديو: ") + r.error,
                                        EnhancedSnackBar::Duration(3000));
        }
    });
    // The worker gets its own copies and never touches the page, which may be gone while it runs.
    const QString source = path_;
    // Set after finished is connected, so even a copy that ends at once is noticed.
    watcher->setFuture(QtConcurrent::run(orvo::workerPool(), [source, folder, name] {
        // The folder is empty when no callback was given or when it found none; this travels as an
        // ordinary failed result, so the dialog is closed the same way.
        if (folder.isEmpty()) return MediaSaveResult{{}, QStringLiteral("Downloads directory not found")};
        MediaSaveResult r = MediaBubbleFiles::saveCopy(source, folder, name, std::nullopt);
        if (r.error == QLatin1String("Source file not found")) r.error = QStringLiteral("Video file not found");
        return r;
    }));
}

}  // namespace orvo
