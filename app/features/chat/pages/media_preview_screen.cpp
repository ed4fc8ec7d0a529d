/*
 * Shows the chosen pictures and videos as pages with a strip of tiles, a caption field and a
 * view-once switch, and passes the final list to a callback on send. The pages and the strip are
 * given a pointer to items_, and each change of the list or of focused_ ends in refresh(), which
 * brings the widgets back in line. Decoded pictures arrive later and repaint just the places that
 * show them. Answers from the add and edit callbacks may come after the dialog has gone, so they
 * hold it by QPointer. The warm-up at the top does the costly first-time work in small steps
 * beforehand.
 */
#include "app/features/chat/pages/media_preview_screen.h"
#include "app/features/chat/widgets/send_arrow.h"
#include "app/features/chat/widgets/chat_glyphs.h"
#include "app/features/chat/widgets/panel_style.h"
#include "app/features/chat/models/chat_texts.h"
#include "app/l10n/plural_rules.h"

#include "app/features/chat/pages/media_preview_pictures.h"
#include "app/features/chat/pages/media_preview_views.h"
#include "app/features/chat/pages/picture_editor.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {

// Qt paints the palette's Window colour only while autoFillBackground is on, so both settings are
// needed for the colour to show.
void fill(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QToolButton* barButton(const QString& name, char16_t icon, const QColor& color, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    // A click on a bar button leaves the keyboard focus where it was, for instance in the caption
    // editor.
    button->setFocusPolicy(Qt::NoFocus);
    // The 24-pixel icon with 4 pixels of padding on both sides makes 32, so a hover radius of 16
    // gives a circle.
    button->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; padding: 4px; }"
                                         "QToolButton:hover { background: rgba(255,255,255,36); border-radius: 16px; }"));
    button->setIcon(MaterialIcons::icon(icon, color, 24));
    button->setIconSize(QSize(24, 24));
    return button;
}

// A 24-pixel circle with a 2-pixel border and "x1".
QPixmap drawViewOnceMark(bool on, qreal ratio)
{
    const ThemeData& theme = AppTheme::current();
    const QColor variant = theme.scheme.onSurface;
    QColor border = variant;
    border.setAlphaF(0.6f);
    QColor text = variant;
    text.setAlphaF(0.8f);
    // The primary container: the primary colour over the surface.
    const QColor container = QColor::fromRgbF(
        float(theme.scheme.primary.redF() * 0.25 + theme.scheme.surface.redF() * 0.75),
        float(theme.scheme.primary.greenF() * 0.25 + theme.scheme.surface.greenF() * 0.75),
        float(theme.scheme.primary.blueF() * 0.25 + theme.scheme.surface.blueF() * 0.75));
    // Its marks stand out from it: a deep primary on a light theme's pale
    // container, a pale one on the dark theme's dark container (a deep one
    // there read about 1.9:1, as if switched off).
    const QColor& primary = theme.scheme.primary;
    // On the dark theme each channel moves halfway to white, so 0.4 becomes 0.4 * 0.5 + 0.5 = 0.7.
    // On the light theme darker(160) divides the brightness by 1.6, so 0.8 becomes 0.5.
    const QColor onContainer =
        theme.scheme.brightness == Brightness::dark
            ? QColor::fromRgbF(float(primary.redF() * 0.5 + 0.5), float(primary.greenF() * 0.5 + 0.5),
                               float(primary.blueF() * 0.5 + 0.5))
            : primary.darker(160);
    // Allocated in device pixels, 36 by 36 at a ratio of 1.5. Setting the ratio on the pixmap lets
    // the painting below keep to 24-unit coordinates.
    QPixmap mark(QSize(24, 24) * ratio);
    mark.setDevicePixelRatio(ratio);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(on ? onContainer : border, 2));
    painter.setBrush(on ? QBrush(container) : QBrush(Qt::NoBrush));
    // The 2-pixel pen is centred on the outline, so a circle from 1 to 23 paints out to exactly 0
    // and 24 and is not clipped.
    painter.drawEllipse(QRectF(1, 1, 22, 22));
    QFont font = painter.font();
    // Given in pixels, not points, so the text keeps fitting the fixed circle whatever size the
    // application font has.
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(on ? onContainer : text);
    painter.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("x1"));
    return mark;
}

QPixmap viewOnceMark(bool on, qreal ratio)
{
    const ThemeData& theme = AppTheme::current();
    // State, ratio and the three colours are part of the key, so a change in one of them draws a
    // new mark instead of returning an old one. refresh() asks for the mark on every page turn,
    // which the cache makes cheap.
    const QString key = QStringLiteral("mediaPreviewViewOnce:%1:%2:%3:%4:%5")
                            .arg(int(on))
                            .arg(ratio)
                            .arg(theme.scheme.onSurface.rgba())
                            .arg(theme.scheme.primary.rgba())
                            .arg(theme.scheme.surface.rgba());
    QPixmap mark;
    if (QPixmapCache::find(key, &mark)) return mark;
    mark = drawViewOnceMark(on, ratio);
    QPixmapCache::insert(key, mark);
    return mark;
}

// Turns true in the last step of the chain, not when the warm-up starts.
bool previewWarm = false;
QSize previewWarmUpSize;
// A preview of the window's size drawn once off screen, to be dropped: it
// works out the styles and makes the glyphs and the style's cached pieces the
// first real one reuses. Videos, so nothing is decoded.
QPointer<MediaPreviewScreen> rehearsal;

// Does one piece of the warm-up and posts the next with a zero timer, so that waiting input and
// paints are handled between the pieces. The default case returns before the timer is set, which
// ends the chain.
void previewWarmUpStep(int step)
{
    switch (step) {
    // Asking for a height makes Qt resolve and load the application font; the value itself is not
    // needed.
    case 0: (void)QFontMetrics(QApplication::font()).height(); break;
    // Draws both states into the pixmap cache. The ratio is in the key, so a later preview finds
    // them when its own ratio is the same.
    case 1:
        (void)viewOnceMark(false, qApp->devicePixelRatio());
        (void)viewOnceMark(true, qApp->devicePixelRatio());
        break;
    case 2: MediaPreviewStrip::prepareArt(qApp->devicePixelRatio()); break;
    case 3:
        // Built without a parent and with empty callbacks, which addMore() and send() test for.
        // The constructor gives it 800 by 640, so the wanted size is set afterwards.
        rehearsal = new MediaPreviewScreen(MediaPreviewScreen::Items(30, MediaPreviewItem{QString(), true}), {}, {});
        rehearsal->resize(previewWarmUpSize);
        break;
    case 4:
        if (rehearsal) {
            // Sized in device pixels with the ratio set, so the rehearsal draws at the scale a
            // real window would use.
            QImage canvas(rehearsal->size() * qApp->devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
            canvas.setDevicePixelRatio(qApp->devicePixelRatio());
            rehearsal->render(&canvas);
        }
        break;
    // Deleting through a null QPointer does nothing, and after a real delete the pointer clears
    // itself.
    case 5: delete rehearsal; break;
    default: previewWarm = true; return;
    }
    QTimer::singleShot(0, qApp, [step] { previewWarmUpStep(step + 1); });
}

}  // namespace

void MediaPreviewScreen::warmUp(const QSize& windowSize)
{
    // The warm-up runs once per process; a later call is ignored even with another size. A call
    // before the application object exists returns without setting the flag, so a later one can
    // still start it.
    static bool started = false;
    if (started || !qApp) return;
    started = true;
    previewWarmUpSize = windowSize.isEmpty() ? QSize(800, 640) : windowSize;
    MaterialIcons::ensureLoaded();
    QTimer::singleShot(0, qApp, [] { previewWarmUpStep(0); });
}

bool MediaPreviewScreen::isWarm() { return previewWarm; }

MediaPreviewScreen::MediaPreviewScreen(Items items, AddMore onAddMore, Send onSend, QWidget* parent)
    : QDialog(parent), items_(std::move(items)), onAddMore_(std::move(onAddMore)), onSend_(std::move(onSend))
{
    MaterialIcons::ensureLoaded();
    setObjectName(QStringLiteral("mediaPreviewScreen"));
    setWindowTitle(chat_text::pick("Send media", "إرسال الوسائط"));
    // Palettes, not a style sheet on the page: one there would restyle every child.
    fill(this, Qt::black);
    // Made before the pages and the strip, because both are given a reference to it.
    pictures_ = new MediaPreviewPictures(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTitleBar());
    pages_ = new MediaPreviewPages(*pictures_, this);
    // Page turns and strip taps both go through setFocusedIndex(), which keeps the two views on
    // the same item.
    pages_->onTurn = [this](int index) { setFocusedIndex(index); };
    pages_->onRemove = [this](int index) { removeAt(index); };
    column->addWidget(pages_, 1);

    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("mediaPreviewBand"));
    fill(band, QColor(0x12, 0x12, 0x12));
    band->setFixedHeight(stripHeight);
    auto* bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(12, 8, 12, 8);
    stripArea_ = new QScrollArea(band);
    stripArea_->setFrameShape(QFrame::NoFrame);
    stripArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    stripArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripArea_->viewport()->setAutoFillBackground(false);
    strip_ = new MediaPreviewStrip(*pictures_, stripArea_);
    strip_->onTap = [this](int index) { setFocusedIndex(index); };
    strip_->onAdd = [this] { addMore(); };
    stripArea_->setWidget(strip_);
    strip_->setAutoFillBackground(false);  // the scroll area turned it on: the band shows through
    bandRow->addWidget(stripArea_);
    column->addWidget(band);
    column->addWidget(buildBottomBar());

    // Only what shows the picture that came is painted again.
    connect(pictures_, &MediaPreviewPictures::ready, this, [this](const QString& path) {
        // The loop goes on after a match, because the same path may stand in the list more than
        // once and each of its tiles needs a repaint.
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (items_[i].path != path) continue;
            strip_->update(strip_->tileRect(int(i)));
            if (int(i) == focused_) pages_->update();
        }
    });
    if (parent && parent->window()) {
        // Over the window it covers, frame on frame: centred, its own title
        // bar stood 40 px above the window (off the screen for a window at its top).
        resize(parent->window()->size());
        move(parent->window()->frameGeometry().topLeft());
    }
    else resize(800, 640);
    // Comes last, since it writes to the title, the views and the buttons, which must all exist by
    // then.
    refresh();
}

MediaPreviewScreen::~MediaPreviewScreen() = default;

QWidget* MediaPreviewScreen::buildTitleBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("mediaPreviewBar"));
    // Its own black: under the desktop's style an unfilled bar came out white, hiding its white title and keys.
    fill(bar, Qt::black);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);
    // In a right-to-left layout the row is mirrored and the way back points right, so the forward
    // glyph is used. The direction is read once, while the bar is built.
    auto* back = barButton(QStringLiteral("mediaPreviewBack"), layoutDirection() == Qt::RightToLeft ? chat_glyphs::arrowForward : chat_glyphs::arrowBack, Qt::white, bar);
    back->setToolTip(chat_text::pick("Back", "رجوع"));
    // Back ends in reject(), so the send callback is not run.
    connect(back, &QToolButton::clicked, this, &QDialog::reject);
    title_ = new QLabel(bar);
    title_->setObjectName(QStringLiteral("mediaPreviewTitle"));
    title_->setStyleSheet(QStringLiteral("color: white; font-size: 16pt;"));
    editButton_ = barButton(QStringLiteral("mediaPreviewEdit"), chat_glyphs::edit, Qt::white, bar);
    editButton_->setToolTip(chat_text::pick("Edit photo", "تعديل الصورة"));
    // A tool button shows just its icon by default, so this text is not drawn; it gives
    // accessibility tools a name for the button.
    editButton_->setText(chat_text::pick("Edit photo", "تعديل الصورة"));
    connect(editButton_, &QToolButton::clicked, this, &MediaPreviewScreen::editFocused);
    row->addWidget(back);
    row->addWidget(title_, 1);
    row->addWidget(editButton_);
    return bar;
}

QWidget* MediaPreviewScreen::buildBottomBar()
{
    const ThemeData& theme = AppTheme::current();
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("mediaPreviewBottom"));
    fill(bar, theme.scheme.surface);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(0);
    // The rounded field holding the caption editor.
    QWidget* field = roundedPanel(QStringLiteral("mediaPreviewCaptionField"), theme.scheme.surface.darker(108), 24, bar);
    // A style sheet draws square corners when the radius passes half the height.
    field->setMinimumHeight(48);
    auto* fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(16, 6, 16, 6);
    caption_ = new QPlainTextEdit(field);
    caption_->setObjectName(QStringLiteral("mediaPreviewCaption"));
    caption_->setPlaceholderText(chat_text::pick("Add a caption...", "أضف تعليقًا..."));
    // Tab moves on to the next control instead of typing a tab character into the caption.
    caption_->setTabChangesFocus(true);
    caption_->setFrameShape(QFrame::NoFrame);
    caption_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    caption_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rounded field is the editor's frame: none of the program's field borders inside it.
    caption_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; padding: 0; }"));
    // One to three lines: the field grows with the text, then scrolls.
    const auto fit = [this] {
        // The layout of a plain text edit reports its height in lines, wrapped ones included, not
        // in pixels. Five lines are clamped to 3; with a line spacing of 17 and a margin of 4 the
        // field becomes 3 * 17 + 8 + 2 = 61 pixels high.
        const int lines = std::clamp(int(caption_->document()->size().height()), 1, 3);
        caption_->setFixedHeight(lines * caption_->fontMetrics().lineSpacing() +
                                 int(2 * caption_->document()->documentMargin()) + 2);
    };
    // The signal also comes when a new width wraps the text differently, so the height follows
    // resizing as well as typing.
    connect(caption_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, fit);
    // No change of size has been signalled yet, so the starting height is set by hand.
    fit();
    fieldRow->addWidget(caption_);
    viewOnceButton_ = new QToolButton(bar);
    viewOnceButton_->setObjectName(QStringLiteral("mediaPreviewViewOnce"));
    viewOnceButton_->setFixedSize(34, 34);
    viewOnceButton_->setAutoRaise(true);
    connect(viewOnceButton_, &QToolButton::clicked, this, &MediaPreviewScreen::toggleViewOnce);
    sendButton_ = new QToolButton(bar);
    sendButton_->setObjectName(QStringLiteral("mediaPreviewSend"));
    sendButton_->setToolTip(chat_text::pick("Send", "إرسال"));
    send_arrow::attach(sendButton_, theme.scheme.onPrimary, 22);
    sendButton_->setIconSize(QSize(22, 22));
    sendButton_->setFixedSize(48, 48);
    // The radius of 24 is half the fixed 48 pixels, which makes the button a full circle.
    sendButton_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 24px; }"
                                              "QToolButton:disabled { background: %2; }")
                                   .arg(theme.scheme.primary.name(), theme.scheme.onSurface.lighter(300).name()));
    connect(sendButton_, &QToolButton::clicked, this, &MediaPreviewScreen::send);
    row->addWidget(field, 1, Qt::AlignVCenter);
    row->addSpacing(8);
    row->addWidget(viewOnceButton_, 0, Qt::AlignVCenter);
    row->addSpacing(10);
    row->addWidget(sendButton_, 0, Qt::AlignVCenter);
    return bar;
}

// Arabic changes the noun with the count, and PluralRules picks the form. The forms for one and
// two say the number in words, so they have no place for n; the others are filled with it. English
// needs just the two forms below.
QString MediaPreviewScreen::title() const
{
    const int n = int(items_.size());
    if (chat_text::arabic())
        return PluralRules::select(QStringLiteral("ar"), n,
                                   PluralForms{QStringLiteral("إرسال عنصر واحد"), QStringLiteral("إرسال عنصرين"),
                                               QStringLiteral("إرسال %1 عناصر").arg(n), QStringLiteral("إرسال %1 عنصرًا").arg(n),
                                               QStringLiteral("إرسال %1 عنصر").arg(n)});
    return n == 1 ? QStringLiteral("Send 1 item") : QStringLiteral("Send %1 items").arg(n);
}

bool MediaPreviewScreen::offersEdit() const
{
    // The empty test must come first: focused_ is 0 for an empty list, and indexing would read
    // past its end. editFocused() relies on this as its own guard.
    return !items_.empty() && !items_[std::size_t(focused_)].isVideo;
}

// Must be called after a change to items_, focused_ or viewOnce_, because the widgets do not watch
// these fields.
void MediaPreviewScreen::refresh()
{
    // The empty list is handled apart, because std::clamp with an upper bound of -1 below the
    // lower bound 0 is undefined.
    focused_ = items_.empty() ? 0 : std::clamp(focused_, 0, int(items_.size()) - 1);
    title_->setText(title());
    editButton_->setVisible(offersEdit());
    pages_->setItems(&items_, focused_);
    strip_->setItems(&items_, focused_);
    sendButton_->setEnabled(!items_.empty());
    viewOnceButton_->setToolTip(viewOnce_ ? chat_text::pick("View once (on)", "العرض مرة واحدة (مفعّل)") : chat_text::pick("View once (off)", "العرض مرة واحدة (متوقف)"));
    // The ratio is read on each refresh, so the mark is fetched for the screen the dialog is on at
    // that moment.
    const QPixmap mark = viewOnceMark(viewOnce_, devicePixelRatioF());
    viewOnceButton_->setIcon(QIcon(mark));
    viewOnceButton_->setIconSize(QSize(24, 24));
}

void MediaPreviewScreen::setFocusedIndex(int index)
{
    // An index outside the list is ignored, not clamped, and leaves the focus where it was.
    if (items_.empty() || index < 0 || index >= int(items_.size())) return;
    focused_ = index;
    refresh();
    // Done after refresh(), when the strip has the current items. The margin of 80 pixels around
    // the tile's centre keeps some of its neighbours in view too.
    stripArea_->ensureVisible(strip_->tileRect(index).center().x(), MediaPreviewStrip::tile / 2, 80, 0);
}

void MediaPreviewScreen::removeAt(int index)
{
    // The last remaining item cannot be removed, so a removal does not leave the preview empty.
    if (items_.size() <= 1 || index < 0 || index >= int(items_.size())) return;
    items_.erase(items_.begin() + index);
    // When the focused item goes, the next one moves into its index. Removing the last of three
    // leaves focused_ at 2 with two items, and the clamp makes it 1.
    focused_ = std::clamp(focused_, 0, int(items_.size()) - 1);
    refresh();
}

void MediaPreviewScreen::addMore()
{
    if (!onAddMore_) return;
    // The callback may answer long after this method has returned, and the dialog may be closed by
    // then.
    QPointer<MediaPreviewScreen> self(this);
    onAddMore_([self](Items more) {
        // Once sent, the list has already been copied out, so items that come later are dropped.
        // An empty answer changes nothing. New items go to the end, so focused_ keeps pointing at
        // the same item.
        if (!self || more.empty() || self->sent_) return;
        self->items_.insert(self->items_.end(), more.begin(), more.end());
        self->refresh();
    });
}

void MediaPreviewScreen::editFocused()
{
    if (!offersEdit()) return;
    const int index = focused_;
    const QString path = items_[std::size_t(index)].path;
    QPointer<MediaPreviewScreen> self(this);
    // Index and path are both captured, because items may be removed or replaced before the editor
    // answers. An empty answer leaves the item as it was.
    auto done = [self, index, path](std::optional<QString> edited) {
        // The item it was opened on, where it still is.
        if (!self || !edited || index >= int(self->items_.size()) || self->items_[std::size_t(index)].path != path) return;
        // The false marks the result as a picture, not a video, so it can be edited again.
        self->items_[std::size_t(index)] = MediaPreviewItem{*edited, false};
        self->refresh();
    };
    // When edit_ is set it takes the place of the built-in editor; both get the same completion
    // callback.
    if (edit_) return edit_(path, std::move(done));
    PictureEditor::open(path, this, std::move(done));
}

void MediaPreviewScreen::toggleViewOnce()
{
    viewOnce_ = !viewOnce_;
    refresh();
}

void MediaPreviewScreen::send()
{
    if (items_.empty() || sent_) return;
    // Set before anything else happens, so a second click cannot send twice and a late answer to
    // addMore() is ignored.
    sent_ = true;
    const std::optional<QString> caption = AttachmentRules::previewCaption(caption_->toPlainText());
    // The list, the switch and the callback are copied into locals for the delayed call below,
    // which therefore uses nothing of the dialog. Its timer hangs on the application object, so
    // the items are still sent if the dialog is destroyed right after accept().
    const Items items = items_;
    const bool viewOnce = viewOnce_;
    Send onSend = onSend_;
    accept();
    // After the page has left the screen.
    QTimer::singleShot(0, qApp, [onSend, items, caption, viewOnce] {
        if (onSend) onSend(items, caption, viewOnce);
    });
}

}  // namespace orvo
