/*
 * Draws a filled circle in the highlight colour with a search glyph half the button's size.
 */
#include "app/features/assistant/widgets/zibbo_fab.h"
#include "app/features/assistant/widgets/zibbo_glyphs.h"

#include "app/l10n/app_localizations.h"

#include <QPainter>

namespace orvo {

ZibboFab::ZibboFab(int size, QWidget* parent) : QAbstractButton(parent), size_(size) {
    setFixedSize(size_, size_);
    setCursor(Qt::PointingHandCursor);
    // Every language other than English gets the Arabic tip.
    setToolTip(AppLocalizations::of(this).localeName() == QLatin1String("en") ? QStringLiteral("Search...")
                                                                              : QStringLiteral("بحث..."));
}

void ZibboFab::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::Highlight));
    // The circle is inset by a pixel on each side to leave its smoothed edge room: a 48 pixel
    // button gets a 46 pixel circle.
    p.drawEllipse(rect().adjusted(1, 1, -1, -1));
    ZibboGlyphs::draw(p, rect(), QStringLiteral("search"), size_ / 2, palette().color(QPalette::HighlightedText));
}

}  // namespace orvo

#include "moc_zibbo_fab.cpp"
