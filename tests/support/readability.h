// Test helper: what a person could not read on a shown widget tree, or what
// would take input they did not mean. Every visible label and button with
// text is checked on the window's own rendering: its text must stand out
// from the colour behind it (the most frequent colour of its area, WCAG
// contrast 4.5:1, 3:1 for large text), fit its widget across and down (not
// cut, not elided without a tooltip holding the whole), and show an "&" as
// written. No combo box, spin box or slider may take the focus from the
// wheel. Disabled controls are left out of the text checks (dimmed on
// purpose). Header only; UI thread.
#pragma once

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QRect>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionSpinBox>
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

// The text as written on the widget: a button's, or a label's with a buddy,
// "&" marks a mnemonic ("&&" is one "&").
[[nodiscard]] inline QString writtenText(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
            QTextDocument document;
            document.setHtml(label->text());
            return document.toPlainText();
        }
        return label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    return {};
}

[[nodiscard]] inline bool takesMnemonic(const QWidget* widget)
{
    if (qobject_cast<const QAbstractButton*>(widget)) return true;
    const auto* label = qobject_cast<const QLabel*>(widget);
    return label && label->buddy() && !Qt::mightBeRichText(label->text());
}

// A single "&" where it would be drawn as an underline under the next letter.
[[nodiscard]] inline bool hasStrayMnemonic(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) ++i;
            else return true;
        }
    return false;
}

// What the person sees.
[[nodiscard]] inline QString shownText(const QWidget* widget)
{
    QString text = writtenText(widget);
    if (!takesMnemonic(widget)) return text;
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) shown += QLatin1Char('&'), ++i;
            continue;
        }
        shown += text[i];
    }
    return shown;
}

// WCAG large text (18 pt, or 14 pt bold) needs 3:1, other text 4.5:1.
[[nodiscard]] inline double neededContrast(const QWidget* widget)
{
    const QFontInfo info(widget->font());
    const bool large = info.pixelSize() >= 24 || (info.pixelSize() >= 19 && info.weight() >= QFont::Bold);
    return large ? 3.0 : 4.5;
}

// The rectangle a widget's text is drawn in.
[[nodiscard]] inline QRect textRect(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        if (button->isFlat()) option.features |= QStyleOptionButton::Flat;
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    }
    return widget->contentsRect();
}

// A value field that Qt hands the focus to as the wheel passes over it, so it
// would turn under a wheel meant for the form.
[[nodiscard]] inline bool takesWheelWithoutFocus(const QWidget* widget)
{
    const bool valueField = qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
                            qobject_cast<const QSlider*>(widget);
    return valueField && (widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus;
}

// The height the glyphs of `lines` take (their ink, not the font's line
// height, which a fallback Arabic font makes taller than what it draws).
[[nodiscard]] inline int inkHeight(const QFontMetrics& metrics, const QStringList& lines)
{
    if (lines.size() == 1) return metrics.tightBoundingRect(lines.front()).height();
    return metrics.lineSpacing() * int(lines.size() - 1) + metrics.tightBoundingRect(lines.back()).height();
}

// "<class> <name> '<text>' at x,y: <reason>" for each finding; empty when
// everything reads. `minContrast` replaces the WCAG figures when given;
// `checkHeight` adds the glyphs' own height against the text's rectangle;
// `where`, when given, gets each finding's widget rectangle in the window.
[[nodiscard]] inline QStringList unreadableTexts(QWidget* window, double minContrast = 0, bool checkHeight = true,
                                                 QList<QRect>* where = nullptr)
{
    QStringList findings;
    const auto placeOf = [&](const QWidget* widget) {
        if (!where) return;
        while (where->size() < findings.size()) where->append(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()));
    };
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal scale = image.devicePixelRatio();
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    // The findings of one widget get its rectangle when the next is taken.
    const QWidget* previous = nullptr;
    for (QWidget* widget : widgets) {
        if (previous) placeOf(previous);
        previous = widget;
        if (!widget->isVisibleTo(window)) continue;
        const auto describe = [&](const QString& text) {
            return QStringLiteral("%1 %2 '%3' at %4,%5")
                .arg(QLatin1String(widget->metaObject()->className()), widget->objectName(), text.left(40))
                .arg(widget->mapTo(window, QPoint(0, 0)).x())
                .arg(widget->mapTo(window, QPoint(0, 0)).y());
        };
        if (takesWheelWithoutFocus(widget)) findings << describe(QString()) + QStringLiteral(": turns under the wheel");
        // A disabled control is dimmed on purpose.
        if (!widget->isEnabled() || widget->width() < 4 || widget->height() < 4) continue;
        const QString written = writtenText(widget);
        const QString text = shownText(widget).trimmed();
        if (text.isEmpty()) continue;
        const QString name = describe(text);
        if (takesMnemonic(widget) && hasStrayMnemonic(written))
            findings << name + QStringLiteral(": '&' drawn as a mnemonic underline");
        const QRect area(widget->mapTo(window, QPoint(0, 0)) * scale, widget->size() * scale);
        // Scrolled partly out of sight: what is hidden is no reading fault.
        if (widget->visibleRegion().boundingRect() != widget->rect()) continue;
        // Under another widget (a modal overlay over the page): not in sight either.
        if (const QWidget* top = window->childAt(widget->mapTo(window, widget->rect().center()));
            top && top != widget && !widget->isAncestorOf(top) && !top->isAncestorOf(widget))
            continue;
        const double needed = minContrast > 0 ? minContrast : neededContrast(widget);
        const double contrast = textContrast(image, area);
        if (contrast < needed)
            findings << name + QStringLiteral(": contrast %1 (needs %2)").arg(contrast, 0, 'f', 2).arg(needed, 0, 'f', 1);
        // Elided with nothing that gives the whole text.
        if (text.endsWith(QChar(0x2026)) && !widget->toolTip().contains(text.chopped(1)))
            findings << name + QStringLiteral(": elided with no tooltip");
        const QFontMetrics metrics(widget->font());
        const QStringList lines = text.split(QLatin1Char('\n'));
        int widest = 0;
        for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
        const QRect inside = textRect(widget);
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            // Cut short by design when a hover gives the whole text.
            const bool elidedByDesign = widget->toolTip().contains(text);
            if (!label->wordWrap() && widest > inside.width() + 1 && !elidedByDesign)
                findings << name + QStringLiteral(": cut (%1 of %2 px)").arg(inside.width()).arg(widest);
            const int tall = label->wordWrap() ? label->heightForWidth(label->width()) -
                                                     (label->height() - inside.height())
                                               : inkHeight(metrics, lines);
            if (checkHeight && label->pixmap().isNull() && tall > inside.height() + 1)
                findings << name + QStringLiteral(": cut vertically (%1 of %2 px)").arg(inside.height()).arg(tall);
        } else {
            if (widget->sizeHint().width() > widget->width() + 1)
                findings << name + QStringLiteral(": cut (%1 of %2 px)").arg(widget->width()).arg(widget->sizeHint().width());
            const int tall = inkHeight(metrics, lines);
            if (checkHeight && tall > inside.height() + 1)
                findings << name + QStringLiteral(": cut vertically (%1 of %2 px)").arg(inside.height()).arg(tall);
        }
    }
    if (previous) placeOf(previous);
    return findings;
}

}  // namespace orvo::test

namespace orvo::test {

// "<class> <name> at x,y: text cut vertically (a of b px)" for each shown
// line, choice or date field whose text area is lower than the font's line
// (a field squeezed by its layout, or padded past its own height).
[[nodiscard]] inline QStringList clippedFields(QWidget* window, QList<QRect>* where = nullptr)
{
    QStringList findings;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window)) continue;
        QRect text;
        if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            // A spin or combo box's own editor is measured through its owner.
            if (qobject_cast<QAbstractSpinBox*>(line->parentWidget()) || qobject_cast<QComboBox*>(line->parentWidget()))
                continue;
            QStyleOptionFrame option;
            option.initFrom(line);
            option.lineWidth = line->hasFrame() ? line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, line) : 0;
            text = line->style()->subElementRect(QStyle::SE_LineEditContents, &option, line);
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            text = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
            QStyleOptionSpinBox option;
            option.initFrom(spin);
            option.frame = spin->hasFrame();
            option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
            text = spin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, spin);
        } else {
            continue;
        }
        const int needed = widget->fontMetrics().height();
        if (text.height() + 1 < needed)
            findings << QStringLiteral("%1 %2 at %3,%4: text cut vertically (%5 of %6 px)")
                            .arg(QLatin1String(widget->metaObject()->className()), widget->objectName())
                            .arg(widget->mapTo(window, QPoint(0, 0)).x())
                            .arg(widget->mapTo(window, QPoint(0, 0)).y())
                            .arg(text.height())
                            .arg(needed);
        if (where && where->size() < findings.size()) where->append(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()));
    }
    return findings;
}

}  // namespace orvo::test
