#include "app/features/chat/pages/media_preview_screen.h"

#include "app/features/chat/pages/media_preview_pictures.h"
#include "app/features/chat/pages/media_preview_views.h"
#include "app/features/chat/pages/picture_editor.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QApplication>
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

QToolButton* barButton(const QString& name, char16_t icon, const QColor& color, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(MaterialIcons::icon(icon, color, 24));
    button->setIconSize(QSize(24, 24));
    return button;
}

}  // namespace

MediaPreviewScreen::MediaPreviewScreen(Items items, AddMore onAddMore, Send onSend, QWidget* parent)
    : QDialog(parent), items_(std::move(items)), onAddMore_(std::move(onAddMore)), onSend_(std::move(onSend))
{
    MaterialIcons::ensureLoaded();
    setObjectName(QStringLiteral("mediaPreviewScreen"));
    setWindowTitle(QStringLiteral("Send media"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#mediaPreviewScreen { background: black; }"));
    pictures_ = new MediaPreviewPictures(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTitleBar());
    pages_ = new MediaPreviewPages(*pictures_, this);
    pages_->onTurn = [this](int index) { setFocusedIndex(index); };
    pages_->onRemove = [this](int index) { removeAt(index); };
    column->addWidget(pages_, 1);

    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("mediaPreviewBand"));
    band->setAttribute(Qt::WA_StyledBackground, true);
    band->setStyleSheet(QStringLiteral("#mediaPreviewBand { background: #121212; }"));
    band->setFixedHeight(stripHeight);
    auto* bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(12, 8, 12, 8);
    stripArea_ = new QScrollArea(band);
    stripArea_->setFrameShape(QFrame::NoFrame);
    stripArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    stripArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripArea_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    strip_ = new MediaPreviewStrip(*pictures_, stripArea_);
    strip_->onTap = [this](int index) { setFocusedIndex(index); };
    strip_->onAdd = [this] { addMore(); };
    stripArea_->setWidget(strip_);
    bandRow->addWidget(stripArea_);
    column->addWidget(band);
    column->addWidget(buildBottomBar());

    connect(pictures_, &MediaPreviewPictures::ready, this, [this] {
        pages_->update();
        strip_->update();
    });
    if (parent && parent->window()) resize(parent->window()->size());
    else resize(800, 640);
    refresh();
}

MediaPreviewScreen::~MediaPreviewScreen() = default;

QWidget* MediaPreviewScreen::buildTitleBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("mediaPreviewBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);
    auto* back = barButton(QStringLiteral("mediaPreviewBack"), MediaPreviewIcons::back, Qt::white, bar);
    back->setToolTip(QStringLiteral("Back"));
    connect(back, &QToolButton::clicked, this, &QDialog::reject);
    title_ = new QLabel(bar);
    title_->setObjectName(QStringLiteral("mediaPreviewTitle"));
    title_->setStyleSheet(QStringLiteral("color: white; font-size: 16pt;"));
    editButton_ = barButton(QStringLiteral("mediaPreviewEdit"), MediaPreviewIcons::edit, Qt::white, bar);
    editButton_->setToolTip(QStringLiteral("Edit photo"));
    editButton_->setText(QStringLiteral("Edit photo"));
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
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(QStringLiteral("#mediaPreviewBottom { background: %1; }").arg(theme.scheme.surface.name()));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(0);
    caption_ = new QPlainTextEdit(bar);
    caption_->setObjectName(QStringLiteral("mediaPreviewCaption"));
    caption_->setPlaceholderText(QStringLiteral("Add a caption..."));
    caption_->setTabChangesFocus(true);
    const int line = caption_->fontMetrics().lineSpacing();
    caption_->setMinimumHeight(line + 20);
    caption_->setMaximumHeight(3 * line + 20);
    caption_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border-radius: 24px; padding: 6px 12px; }")
                                .arg(theme.scheme.surface.darker(108).name()));
    connect(caption_->document(), &QTextDocument::contentsChanged, this, [this] {
        const int lines = std::clamp(caption_->document()->blockCount(), 1, 3);
        caption_->setFixedHeight(lines * caption_->fontMetrics().lineSpacing() + 20);
    });
    caption_->setFixedHeight(line + 20);
    viewOnceButton_ = new QToolButton(bar);
    viewOnceButton_->setObjectName(QStringLiteral("mediaPreviewViewOnce"));
    viewOnceButton_->setText(QStringLiteral("x1"));
    viewOnceButton_->setFixedSize(34, 34);
    connect(viewOnceButton_, &QToolButton::clicked, this, &MediaPreviewScreen::toggleViewOnce);
    sendButton_ = new QToolButton(bar);
    sendButton_->setObjectName(QStringLiteral("mediaPreviewSend"));
    sendButton_->setToolTip(QStringLiteral("Send"));
    sendButton_->setIcon(MaterialIcons::icon(MediaPreviewIcons::send, theme.scheme.onPrimary, 22));
    sendButton_->setIconSize(QSize(22, 22));
    sendButton_->setFixedSize(48, 48);
    sendButton_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 24px; }"
                                              "QToolButton:disabled { background: %2; }")
                                   .arg(theme.scheme.primary.name(), theme.scheme.onSurface.lighter(300).name()));
    connect(sendButton_, &QToolButton::clicked, this, &MediaPreviewScreen::send);
    row->addWidget(caption_, 1, Qt::AlignVCenter);
    row->addSpacing(8);
    row->addWidget(viewOnceButton_, 0, Qt::AlignVCenter);
    row->addSpacing(10);
    row->addWidget(sendButton_, 0, Qt::AlignVCenter);
    return bar;
}

QString MediaPreviewScreen::title() const
{
    const int n = int(items_.size());
    return n == 1 ? QStringLiteral("Send 1 item") : QStringLiteral("Send %1 items").arg(n);
}

bool MediaPreviewScreen::offersEdit() const
{
    return !items_.empty() && !items_[std::size_t(focused_)].isVideo;
}

void MediaPreviewScreen::refresh()
{
    focused_ = items_.empty() ? 0 : std::clamp(focused_, 0, int(items_.size()) - 1);
    title_->setText(title());
    editButton_->setVisible(offersEdit());
    pages_->setItems(&items_, focused_);
    strip_->setItems(&items_, focused_);
    sendButton_->setEnabled(!items_.empty());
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
    const QColor onContainer = theme.scheme.primary.darker(160);
    viewOnceButton_->setToolTip(viewOnce_ ? QStringLiteral("View once (on)") : QStringLiteral("View once (off)"));
    viewOnceButton_->setStyleSheet(
        QStringLiteral("QToolButton { border: 2px solid %1; border-radius: 12px; margin: 5px; background: %2; color: %3; "
                       "font-size: 11pt; font-weight: 600; padding: 0; }")
            .arg(viewOnce_ ? onContainer.name(QColor::HexArgb) : border.name(QColor::HexArgb),
                 viewOnce_ ? container.name() : QStringLiteral("transparent"),
                 viewOnce_ ? onContainer.name(QColor::HexArgb) : text.name(QColor::HexArgb)));
}

void MediaPreviewScreen::setFocusedIndex(int index)
{
    if (items_.empty() || index < 0 || index >= int(items_.size())) return;
    focused_ = index;
    refresh();
    stripArea_->ensureVisible(strip_->tileRect(index).center().x(), MediaPreviewStrip::tile / 2, 80, 0);
}

void MediaPreviewScreen::removeAt(int index)
{
    if (items_.size() <= 1 || index < 0 || index >= int(items_.size())) return;
    items_.erase(items_.begin() + index);
    focused_ = std::clamp(focused_, 0, int(items_.size()) - 1);
    refresh();
}

void MediaPreviewScreen::addMore()
{
    if (!onAddMore_) return;
    QPointer<MediaPreviewScreen> self(this);
    onAddMore_([self](Items more) {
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
    auto done = [self, index, path](std::optional<QString> edited) {
        // The item it was opened on, where it still is.
        if (!self || !edited || index >= int(self->items_.size()) || self->items_[std::size_t(index)].path != path) return;
        self->items_[std::size_t(index)] = MediaPreviewItem{*edited, false};
        self->refresh();
    };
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
    sent_ = true;
    const std::optional<QString> caption = AttachmentRules::previewCaption(caption_->toPlainText());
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
