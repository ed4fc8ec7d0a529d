/*
 * Builds the bar, the body and the notice once in the constructor; after that only the body
 * changes, switching between three stacked pages: a busy bar, a message and a scrolled column. A
 * subclass fills the column by calling freshContent, adding widgets to the layout it returns and
 * then calling placeContent. content_ and shown_ differ just between those two calls, which is how
 * either one knows whether a column is still being built. The static builders write the current
 * theme's colours into style sheets and pixmaps, so a widget keeps the colours of the moment it
 * was made. Show and hide events run and stop the optional re-read timer.
 */
#include "app/features/chat/pages/info_page_frame.h"
#include "app/features/chat/pages/bottom_notice.h"
#include "app/features/chat/pages/destructive_question.h"
#include "app/features/chat/models/chat_texts.h"
#include "app/theme/readable_tone.h"

#include "app/features/chat/widgets/chat_glyphs.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

constexpr int kNoticeGap = 24;  // the notice above the page's bottom

}  // namespace

InfoPageFrame::InfoPageFrame(const QString& title, int maxWidth, QWidget* parent) : QWidget(parent), maxWidth_(maxWidth)
{
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground, true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("infoAppBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 12, 8);
    auto* back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("infoBack"));
    // The back arrow points to where the reading starts.
    back->setIcon(MaterialIcons::icon(layoutDirection() == Qt::RightToLeft ? chat_glyphs::arrowForward : chat_glyphs::arrowBack,
                                      palette().color(QPalette::WindowText), 24));
    back->setIconSize(QSize(24, 24));
    back->setToolTip(chat_text::pick("Back", "رجوع"));
    back->setAutoRaise(true);
    // The back button closes with an invalid QVariant, which a receiver can tell from a real
    // result.
    connect(back, &QToolButton::clicked, this, [this] { emit closeRequested({}); });
    row->addWidget(back);
    title_ = label(title, 18, true, bar);
    title_->setObjectName(QStringLiteral("infoTitle"));
    row->addWidget(title_, 1);
    column->addWidget(bar);

    body_ = new QStackedWidget(this);
    auto* loadingPage = new QWidget(body_);
    auto* busy = new QProgressBar(loadingPage);
    busy->setObjectName(QStringLiteral("infoLoading"));
    // An empty range turns the bar into a busy indicator without a percentage.
    busy->setRange(0, 0);
    busy->setMaximumWidth(120);
    (new QVBoxLayout(loadingPage))->addWidget(busy, 0, Qt::AlignCenter);
    message_ = label(QString(), 14, false, body_);
    message_->setObjectName(QStringLiteral("infoMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    scroll_ = new QScrollArea(body_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The loading page has to be added first: showLoading and isLoading address it as index 0, and
    // a stack shows its first page until told otherwise. The other two are found by pointer, so
    // their order is free.
    body_->addWidget(loadingPage);
    body_->addWidget(message_);
    body_->addWidget(scroll_);
    column->addWidget(body_, 1);

    // The notice is a child of the page but not in its column, so it floats over the body and
    // resizeEvent has to move it.
    notice_ = new BottomNotice(QStringLiteral("infoNotice"), this);
}

QString InfoPageFrame::titleText() const { return title_->text(); }
// message_ keeps its last text when another page comes to the front, so the current page is
// checked before the text is returned.
QString InfoPageFrame::messageText() const { return body_->currentWidget() == message_ ? message_->text() : QString(); }
bool InfoPageFrame::isLoading() const { return body_->currentIndex() == 0; }

void InfoPageFrame::showLoading() { body_->setCurrentIndex(0); }

void InfoPageFrame::showMessage(const QString& text)
{
    message_->setText(text);
    body_->setCurrentWidget(message_);
}

// The returned layout belongs to content_, and content_ to the holder, so the caller owns nothing.
// A second call before placeContent drops the unfinished column and starts anew, while the placed
// one stays untouched.
QVBoxLayout* InfoPageFrame::freshContent()
{
    // The scrolled holder stays and only what it holds is built again, so a
    // re-read every few seconds leaves the reader where they were.
    if (!holder_) {
        holder_ = new QWidget;
        (new QHBoxLayout(holder_))->setContentsMargins(16, 16, 16, 16);
        // The scroll area takes ownership of the holder, which is why it is created without a
        // parent.
        scroll_->setWidget(holder_);
    }
    // Built unplaced and hidden: a widget added to a shown layout shows only
    // on a later turn of the event loop, and a layout pass before that turn
    // found the page short and scrolled the reader to its top.
    if (content_ != shown_) delete content_;
    content_ = new QWidget(holder_);
    content_->hide();
    content_->setObjectName(QStringLiteral("infoContent"));
    // The cap works inside the holder's margins: in a holder 1000 wide the two margins of 16 leave
    // 968, and a maxWidth_ of 600 would hold the column at 600.
    content_->setMaximumWidth(maxWidth_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    body_->setCurrentWidget(scroll_);
    return column;
}

void InfoPageFrame::placeContent()
{
    // Without the second test a repeated call would delete the very column it is about to place,
    // since content_ and shown_ are then the same widget.
    if (!content_ || content_ == shown_) return;
    // Deleting the old column also takes it out of the holder's layout, and its widgets are gone
    // at once, so no pointer to them may be kept across a re-read. The first time shown_ is null
    // and nothing happens.
    delete shown_;
    holder_->layout()->addWidget(content_);
    content_->show();
    shown_ = content_;
}

QWidget* InfoPageFrame::section(const QString& title, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("infoSection"));
    panel->setAttribute(Qt::WA_StyledBackground, true);
    // The leading dot matches QWidget itself and not its subclasses, so the heading label gets no
    // background or corners of its own.
    panel->setStyleSheet(QStringLiteral(".QWidget { background: %1; border-radius: 12px; }")
                             .arg(AppTheme::current().scheme.surface.name()));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 12, 16, 12);
    QLabel* heading = label(title, 13, true, panel);
    heading->setObjectName(QStringLiteral("infoSectionTitle"));
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme.primary.name()));
    column->addWidget(heading);
    return panel;
}

QLabel* InfoPageFrame::icon(char16_t glyph, const QColor& color, int pixels, QWidget* parent)
{
    auto* mark = new QLabel(parent);
    // The pixmap is asked for at the parent's pixel ratio, while the label's size is in logical
    // pixels: an icon of 20 on a screen of ratio 2 covers 40 device pixels.
    mark->setPixmap(MaterialIcons::pixmap(glyph, color, pixels, parent ? parent->devicePixelRatioF() : 1.0));
    mark->setFixedSize(pixels, pixels);
    mark->setProperty("glyph", int(glyph));
    mark->setStyleSheet(QStringLiteral("background: transparent;"));
    return mark;
}

QPushButton* InfoPageFrame::tile(char16_t glyph, const QString& label, const QColor& color, bool chevron,
                                 QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // The visible text is in a child label and the button's own text stays empty, so assistive
    // tools need the name from here.
    button->setAccessibleName(label);
    button->setMinimumHeight(48);
    button->setStyleSheet(QStringLiteral("QPushButton { border-radius: 12px; background: %1; }")
                              .arg(AppTheme::current().scheme.surface.name()));
    // A layout mirrors with the direction; the labels leave the clicks to the button.
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);
    // A tile's tone (the block tile's error red) in the shade that reads on the tile.
    const QColor shade = readableTone(color, AppTheme::current().scheme.surface);
    const QString style = QStringLiteral("color: %1; background: transparent;").arg(shade.name());
    QLabel* mark = icon(glyph, shade, 20, button);
    mark->setObjectName(QStringLiteral("infoTileIcon"));
    // The parameter named label hides the static function, hence the qualified call.
    QLabel* text = InfoPageFrame::label(label, 14, false, button);
    text->setObjectName(QStringLiteral("infoTileText"));
    text->setStyleSheet(style);
    for (QLabel* l : {mark, text}) {
        l->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        row->addWidget(l);
    }
    // The stretch pushes the chevron to the far edge of the tile.
    row->addStretch();
    if (chevron) {
        // A drawn icon does not mirror: it points the reading way itself.
        const bool rtl = parent ? parent->layoutDirection() == Qt::RightToLeft : QApplication::isRightToLeft();
        QLabel* arrow = icon(rtl ? chat_glyphs::chevronLeft : chat_glyphs::chevronRight, shade, 20, button);
        arrow->setObjectName(QStringLiteral("infoChevron"));
        arrow->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        row->addWidget(arrow);
    }
    return button;
}

QString InfoPageFrame::tileText(const QPushButton* tile)
{
    // Looks the label up by the object name that tile() gives it; a null tile or a button without
    // such a child gives an empty string.
    const auto* text = tile ? tile->findChild<QLabel*>(QStringLiteral("infoTileText")) : nullptr;
    return text ? text->text() : QString();
}

QLabel* InfoPageFrame::label(const QString& text, int pixels, bool bold, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    // Names and texts written by others go through here; as plain text a "<b>" in them is shown as
    // typed and not read as markup.
    l->setTextFormat(Qt::PlainText);
    // The side the page's direction starts from, whatever the text's own direction.
    const bool rtl = parent ? parent->layoutDirection() == Qt::RightToLeft : QApplication::isRightToLeft();
    // Without AlignAbsolute Qt would mirror the flag again in a right-to-left layout and
    // AlignRight would end up on the left.
    l->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    QFont f = l->font();
    f.setPixelSize(pixels);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

bool InfoPageFrame::confirm(const ConfirmText& text, const QString& action)
{
    if (confirm_) return confirm_(text, action);
    return askDestructive(this, text, action);
}

void InfoPageFrame::showNotice(const QString& text)
{
    notice_->showText(text, QColor(0x32, 0x32, 0x32), kNoticeGap, 4000);
    emit noticeShown(text);
}

void InfoPageFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A hidden notice needs no move: its next showText passes the gap again.
    if (notice_->isVisible()) notice_->place(kNoticeGap);
}

// This only prepares the timer, and showEvent starts it, so call it once and before the page is
// shown. The first re-read comes a full interval after the start; the first read is the caller's
// own.
void InfoPageFrame::refreshWhileShown(int milliseconds, const std::function<void()>& refresh)
{
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setInterval(milliseconds);
    connect(refreshTimer_, &QTimer::timeout, this, refresh);
}

bool InfoPageFrame::isRefreshing() const { return refreshTimer_ != nullptr && refreshTimer_->isActive(); }

void InfoPageFrame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // start() on a running timer would begin its interval anew, so a running one is left alone.
    if (refreshTimer_ != nullptr && !refreshTimer_->isActive()) refreshTimer_->start();
}

void InfoPageFrame::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (refreshTimer_ != nullptr) refreshTimer_->stop();
}

}  // namespace orvo
