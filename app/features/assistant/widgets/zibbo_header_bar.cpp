/*
 * Draws a search-field look-alike by hand and leaves clicks and keys to QAbstractButton. One text,
 * searchHint(), serves as painted hint, accessible name and tooltip. Painting reads it anew each
 * time, but the other two are stored strings, so nameInLanguage() renews them in the constructor,
 * on show and on a language change.
 */
#include "app/features/assistant/widgets/zibbo_header_bar.h"
#include "app/features/assistant/widgets/zibbo_glyphs.h"

#include "app/l10n/app_localizations.h"

#include <QEvent>
#include <QPainter>

namespace orvo {

ZibboHeaderBar::ZibboHeaderBar(int maxWidth, QWidget* parent) : QAbstractButton(parent), maxWidth_(maxWidth) {
    // paintEvent() places its parts for exactly this height: 4 + 20 + 4 for the icon, 6 + 16 + 6
    // for the cap. sizeHint() repeats the number, so change them together.
    setFixedHeight(28);
    setMaximumWidth(maxWidth_);
    setObjectName(QStringLiteral("assistantSearch"));
    setCursor(Qt::PointingHandCursor);
    nameInLanguage();
}

void ZibboHeaderBar::nameInLanguage()
{
    // The tooltip names the window's shortcut as the painted cap does.
    setAccessibleName(searchHint());
    setToolTip(QStringLiteral("%1 (%2)").arg(searchHint(), QStringLiteral("Ctrl+K")));
}

QSize ZibboHeaderBar::sizeHint() const { return {maxWidth_, 28}; }

void ZibboHeaderBar::showEvent(QShowEvent* event)
{
    // Made before it joined the window, it took the default language: its
    // name and tooltip follow the window's, as its painted hint does.
    nameInLanguage();
    QAbstractButton::showEvent(event);
}

void ZibboHeaderBar::changeEvent(QEvent* event)
{
    // A language chosen while it shows: its name and tooltip as its painted hint.
    if (event->type() == QEvent::LanguageChange) nameInLanguage();
    QAbstractButton::changeEvent(event);
}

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
    ZibboGlyphs::draw(p, icon, QStringLiteral("rocket_launch"), 16, palette().color(QPalette::Highlight));
    QFont small = font();
    small.setPixelSize(10);
    const int capWidth = QFontMetrics(small).horizontalAdvance(QStringLiteral("Ctrl+K")) + 10;
    const QRect cap(rtl ? 6 : width() - capWidth - 6, 6, capWidth, 16);
    p.setPen(dim);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(cap, 3, 3);
    p.setFont(small);
    p.drawText(cap, Qt::AlignCenter, QStringLiteral("Ctrl+K"));
    // QRect::right() is the last pixel inside. At width 320 with a 44 px cap, left to right, the
    // icon ends at 25 and the cap starts at 270, so the text gets 33 to 263: 7 px clear after the
    // icon, 6 px before the cap.
    const QRect text = rtl ? QRect(cap.right() + 8, 0, icon.left() - cap.right() - 14, height())
                           : QRect(icon.right() + 8, 0, cap.left() - icon.right() - 14, height());
    p.setFont(font());
    p.drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft),
               fontMetrics().elidedText(searchHint(), Qt::ElideRight, text.width()));
}

QString ZibboHeaderBar::searchHint() const
{
    // Arabic is the fallback for every locale name other than exactly "en".
    return AppLocalizations::of(this).localeName() == QLatin1String("en") ? QStringLiteral("Search...")
                                                                          : QStringLiteral("بحث...");
}

}  // namespace orvo

#include "moc_zibbo_header_bar.cpp"
