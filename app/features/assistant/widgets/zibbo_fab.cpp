#include "app/features/assistant/widgets/zibbo_fab.h"

#include "app/l10n/app_localizations.h"

#include <QPainter>

namespace orvo {
namespace {

void drawFabGlyph(QPainter& p, const QRect& rect, const QString& name, int pixels, const QColor& color) {
    QFont glyphs(QStringLiteral("Material Icons"));
    glyphs.setPixelSize(pixels);
    p.setFont(glyphs);
    p.setPen(color);
    p.drawText(rect, Qt::AlignCenter, name);
}

}  // namespace

ZibboFab::ZibboFab(int size, QWidget* parent) : QAbstractButton(parent), size_(size) {
    setFixedSize(size_, size_);
    setCursor(Qt::PointingHandCursor);
    setToolTip(AppLocalizations::of(this).localeName() == QLatin1String("en") ? QStringLiteral("Search...")
                                                                              : QStringLiteral("بحث..."));
}

void ZibboFab::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::Highlight));
    p.drawEllipse(rect().adjusted(1, 1, -1, -1));
    drawFabGlyph(p, rect(), QStringLiteral("search"), size_ / 2, palette().color(QPalette::HighlightedText));
}

}  // namespace orvo

#include "moc_zibbo_fab.cpp"
