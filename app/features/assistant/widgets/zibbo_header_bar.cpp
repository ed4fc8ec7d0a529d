#include "app/features/assistant/widgets/zibbo_header_bar.h"

#include "app/features/assistant/widgets/zibbo_overlay.h"

#include <QEvent>
#include <QPainter>

namespace orvo {
namespace {

void drawGlyph(QPainter& p, const QRect& rect, const QString& name, int pixels, const QColor& color) {
    QFont glyphs(QStringLiteral("Material Icons"));
    glyphs.setPixelSize(pixels);
    p.setFont(glyphs);
    p.setPen(color);
    p.drawText(rect, Qt::AlignCenter, name);
}

}  // namespace

ZibboHeaderBar::ZibboHeaderBar(int maxWidth, QWidget* parent) : QAbstractButton(parent), maxWidth_(maxWidth) {
    setFixedHeight(28);
    setMaximumWidth(maxWidth_);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Search..."));
}

QSize ZibboHeaderBar::sizeHint() const { return {maxWidth_, 28}; }

void ZibboHeaderBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::Text);
    fill.setAlphaF(underMouse() ? 0.10F : 0.06F);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    QColor dim = palette().color(QPalette::Text);
    dim.setAlphaF(0.6F);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect icon(rtl ? width() - 28 : 6, 4, 20, 20);
    drawGlyph(p, icon, QStringLiteral("rocket_launch"), 16, palette().color(QPalette::Highlight));
    QFont small = font();
    small.setPixelSize(10);
    const int capWidth = QFontMetrics(small).horizontalAdvance(QStringLiteral("Ctrl+K")) + 10;
    const QRect cap(rtl ? 6 : width() - capWidth - 6, 6, capWidth, 16);
    p.setPen(dim);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(cap, 3, 3);
    p.setFont(small);
    p.drawText(cap, Qt::AlignCenter, QStringLiteral("Ctrl+K"));
    const QRect text = rtl ? QRect(cap.right() + 8, 0, icon.left() - cap.right() - 14, height())
                           : QRect(icon.right() + 8, 0, cap.left() - icon.right() - 14, height());
    p.setFont(font());
    p.drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft),
               fontMetrics().elidedText(QStringLiteral("Search..."), Qt::ElideRight, text.width()));
}

ZibboFab::ZibboFab(int size, QWidget* parent) : QAbstractButton(parent), size_(size) {
    setFixedSize(size_, size_);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Search..."));
}

void ZibboFab::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::Highlight));
    p.drawEllipse(rect().adjusted(1, 1, -1, -1));
    drawGlyph(p, rect(), QStringLiteral("search"), size_ / 2, palette().color(QPalette::HighlightedText));
}

ZibboPlaces::ZibboPlaces(QWidget* window, QWidget* header, QWidget* page, std::function<bool()> splitOn,
                         std::function<void(QWidget*)> open)
    : QObject(window), window_(window), header_(header), page_(page), splitOn_(std::move(splitOn)),
      bar_(new ZibboHeaderBar(320, header)), fab_(new ZibboFab(48, page)) {
    if (!open) open = [](QWidget* context) { ZibboOverlay::show(context); };
    connect(bar_, &QAbstractButton::clicked, this, [this, open] { open(bar_); });
    connect(fab_, &QAbstractButton::clicked, this, [this, open] { open(fab_); });
    for (QWidget* watched : {window_, header_, page_}) watched->installEventFilter(this);
    refresh();
}

void ZibboPlaces::refresh() {
    const bool split = splitOn_ && splitOn_();
    const int width = window_->width();
    bar_->setVisible(showsHeaderBar(width));
    fab_->setVisible(showsFab(width, split));
    const int barWidth = std::min(320, std::max(0, header_->width() / 3));
    bar_->setGeometry((header_->width() - barWidth) / 2, (header_->height() - 28) / 2, barWidth, 28);
    const bool rtl = page_->layoutDirection() == Qt::RightToLeft;
    fab_->move(rtl ? 16 : page_->width() - 16 - 48, page_->height() - 16 - 48);
    fab_->raise();
}

bool ZibboPlaces::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show) refresh();
    return QObject::eventFilter(watched, event);
}

}  // namespace orvo
