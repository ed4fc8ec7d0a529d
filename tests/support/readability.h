// Test helper: what a person could not read on a shown widget tree. Every
// visible label and button with text is checked on the window's own
// rendering: its text must stand out from the colour behind it (the most
// frequent colour of its area, WCAG contrast of at least `minContrast`), and
// a single-line text must fit its widget (not cut). Disabled controls are
// left out (dimmed on purpose). Header only; UI thread.
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QStringList>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace orvo::test {

[[nodiscard]] inline double relativeLuminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

[[nodiscard]] inline double contrastRatio(QRgb a, QRgb b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast any pixel of `area` has against the area's most
// frequent colour (its background), over `image`.
[[nodiscard]] inline double textContrast(const QImage& image, const QRect& area)
{
    const QRect inside = area.intersected(image.rect());
    if (inside.isEmpty()) return 0;
    std::map<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[image.pixel(x, y) | 0xFF000000u];
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](const auto& l, const auto& r) { return l.second < r.second; })->first;
    // The contrast that at least three pixels reach (one stray pixel is no text).
    std::vector<double> contrasts;
    for (const auto& [colour, count] : counts) {
        const double ratio = contrastRatio(colour, background);
        for (int i = 0; i < std::min(count, 3); ++i) contrasts.push_back(ratio);
    }
    if (contrasts.size() < 3) return 1;
    std::nth_element(contrasts.begin(), contrasts.begin() + 2, contrasts.end(), std::greater<>());
    return contrasts[2];
}

// How an icon in `area` stands out: the contrast that a quarter of its
// drawn pixels (those apart from the area's most frequent colour, its
// background) reach against that background. Smoothed edges do not pull a
// thin glyph down; an icon drawn mostly in a tone near its background does
// not read, even with a light detail inside it. 1 when nothing is drawn.
[[nodiscard]] inline double inkContrast(const QImage& image, const QRect& area)
{
    const QRect inside = area.intersected(image.rect());
    if (inside.isEmpty()) return 1;
    std::map<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[image.pixel(x, y) | 0xFF000000u];
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](const auto& l, const auto& r) { return l.second < r.second; })->first;
    std::vector<double> ink;
    for (const auto& [colour, count] : counts) {
        const double ratio = contrastRatio(colour, background);
        if (ratio >= 1.2) ink.insert(ink.end(), count, ratio);
    }
    if (ink.empty()) return 1;
    const auto quarter = ink.begin() + static_cast<std::ptrdiff_t>(ink.size() / 4);
    std::nth_element(ink.begin(), quarter, ink.end(), std::greater<>());
    return *quarter;
}

[[nodiscard]] inline QString shownText(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (Qt::mightBeRichText(label->text())) {
            QTextDocument document;
            document.setHtml(label->text());
            return document.toPlainText();
        }
        return label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    return {};
}

// "<class> '<text>': <reason>" for each finding; empty when everything reads.
[[nodiscard]] inline QStringList unreadableTexts(QWidget* window, double minContrast = 3.0)
{
    QStringList findings;
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal scale = image.devicePixelRatio();
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        // A disabled control is dimmed on purpose.
        if (!widget->isVisibleTo(window) || !widget->isEnabled() || widget->width() < 4 || widget->height() < 4) continue;
        const QString text = shownText(widget).remove(QLatin1Char('&')).trimmed();
        if (text.isEmpty()) continue;
        const QString name = QStringLiteral("%1 %2 '%3' at %4,%5")
                                 .arg(QLatin1String(widget->metaObject()->className()), widget->objectName(), text.left(40))
                                 .arg(widget->mapTo(window, QPoint(0, 0)).x())
                                 .arg(widget->mapTo(window, QPoint(0, 0)).y());
        const QRect area(widget->mapTo(window, QPoint(0, 0)) * scale, widget->size() * scale);
        // Scrolled partly out of sight: what is hidden is no reading fault.
        if (widget->visibleRegion().boundingRect() != widget->rect()) continue;
        const double contrast = textContrast(image, area);
        if (contrast < minContrast) findings << name + QStringLiteral(": contrast %1").arg(contrast, 0, 'f', 2);
        const QFontMetrics metrics(widget->font());
        int widest = 0;
        for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            if (!label->wordWrap() && widest > label->contentsRect().width() + 1)
                findings << name + QStringLiteral(": cut (%1 of %2 px)").arg(label->contentsRect().width()).arg(widest);
        } else if (widget->sizeHint().width() > widget->width() + 1) {
            findings << name + QStringLiteral(": cut (%1 of %2 px)").arg(widget->width()).arg(widget->sizeHint().width());
        }
    }
    return findings;
}

}  // namespace orvo::test
