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
#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPainter>
#include <QRect>
#include <QScreen>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionSpinBox>
#include <QStyleOptionViewItem>
#include <QStringList>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace orvo::test {

[[nodiscard]] inline double relativeLuminance(QRgb rgb)
{
    // Linear light per channel value, worked out once: the pages' pixels are many.
    static const std::array<double, 256> linear = [] {
        std::array<double, 256> out{};
        for (int value = 0; value < 256; ++value) {
            const double c = value / 255.0;
            out[size_t(value)] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return out;
    }();
    const auto channel = [](int value) { return linear[size_t(value)]; };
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

// An icon's own colour: the first fully opaque pixel of its 18 px pixmap;
// 0 when it has none.
[[nodiscard]] inline QRgb glyphInk(const QIcon& icon)
{
    const QImage glyph = icon.pixmap(18).toImage();
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x)
            if (qAlpha(glyph.pixel(x, y)) == 255) return glyph.pixel(x, y);
    return 0;
}

// A drawn chevron's tip: its outermost solid pixel on the side it points
// to (`left`), with that pixel's colour; none when the icon has no ink.
struct GlyphTip {
    QPoint at;
    QColor ink;
};
[[nodiscard]] inline std::optional<GlyphTip> chevronTip(const QIcon& icon, bool left, int size = 22)
{
    const QImage glyph = icon.pixmap(size, size).toImage();
    std::optional<GlyphTip> tip;
    for (int x = 0; x < glyph.width(); ++x)
        for (int y = 0; y < glyph.height(); ++y)
            if (glyph.pixelColor(x, y).alphaF() > 0.8 && (!tip || (left ? x < tip->at.x() : x > tip->at.x())))
                tip = GlyphTip{QPoint(x, y), glyph.pixelColor(x, y)};
    return tip;
}

// One item as `delegate` paints it on white, the painter set to `direction`: a
// delegate that lays out by the option's direction draws the same either way.
[[nodiscard]] inline QImage paintedItem(const QAbstractItemDelegate& delegate, const QStyleOptionViewItem& option,
                                        const QModelIndex& index, Qt::LayoutDirection direction)
{
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setLayoutDirection(direction);
    delegate.paint(&painter, option, index);
    return image;
}

// Where `widget` is inked as `window` shows it: the box of the pixels that
// stand out (2:1) against the widget's most frequent colour.
[[nodiscard]] inline QRect inkBounds(QWidget* window, QWidget* widget)
{
    const QImage shot = window->grab(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size())).toImage();
    std::map<QRgb, int> counts;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) ++counts[shot.pixel(x, y) | 0xFF000000u];
    if (counts.empty()) return {};
    const QRgb fill =
        std::max_element(counts.begin(), counts.end(), [](const auto& l, const auto& r) { return l.second < r.second; })->first;
    QRect ink;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (contrastRatio(shot.pixel(x, y) | 0xFF000000u, fill) >= 2.0) ink |= QRect(x, y, 1, 1);
    return ink;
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
// "<button> '<text>' at x,y: covered by a notice" for each shown button of a
// dialog in `window` that a shown notice card (object name
// "notificationCard") lies over: the dialog's answer stays in reach.
[[nodiscard]] inline QStringList buttonsUnderNotices(QWidget* window, QList<QRect>* where = nullptr)
{
    QStringList findings;
    for (const QWidget* card : window->findChildren<QWidget*>(QStringLiteral("notificationCard"))) {
        if (!card->isVisibleTo(window) || !card->window()->inherits("QDialog")) continue;
        const QRect covered(card->mapTo(window, QPoint(0, 0)), card->size());
        for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (card->isAncestorOf(button) || !button->isVisibleTo(window)) continue;
            const QRect area(button->mapTo(window, QPoint(0, 0)), button->size());
            if (!area.intersects(covered)) continue;
            findings << QStringLiteral("%1 %2 '%3' at %4,%5: covered by a notice")
                            .arg(QLatin1String(button->metaObject()->className()), button->objectName(),
                                 button->text().left(40))
                            .arg(area.x())
                            .arg(area.y());
            if (where) where->append(area);
        }
    }
    return findings;
}

// Where a one-line label draws its text: the band of its line, as high as
// the label places it and as wide as the label, so a border line the label's
// box takes in above or below its text (a header's bottom line) is not read
// as its text. Other widgets: nothing.
[[nodiscard]] inline std::optional<QRect> inkArea(const QWidget* widget, const QWidget* window, qreal scale)
{
    const auto* label = qobject_cast<const QLabel*>(widget);
    if (!label || label->wordWrap() || !label->pixmap().isNull() || writtenText(widget).contains(QLatin1Char('\n')) ||
        label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
        return std::nullopt;
    const QFontMetrics metrics(widget->font());
    const QRect inside = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    const QSize line(inside.width(), std::min(inside.height(), metrics.height() + 2));
    // With no vertical flag a label draws its line at the top.
    Qt::Alignment alignment = label->alignment() & Qt::AlignVertical_Mask;
    if (!alignment) alignment = Qt::AlignTop;
    const QRect at = QStyle::alignedRect(Qt::LeftToRight, alignment | Qt::AlignLeft, line, inside);
    return QRect(widget->mapTo(window, at.topLeft()) * scale, at.size() * scale);
}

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
        const double contrast = textContrast(image, inkArea(widget, window, scale).value_or(area));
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
    findings << buttonsUnderNotices(window, where);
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

namespace orvo::test {

// "<class> <name> '<text>' at x,y: <reason>" for each shown, closed combo box
// whose current text does not stand out from its field or does not fit it
// across (Qt draws it cut, with no ellipsis).
[[nodiscard]] inline QStringList unreadableComboTexts(QWidget* window, QList<QRect>* where = nullptr)
{
    QStringList findings;
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal scale = image.devicePixelRatio();
    for (QComboBox* combo : window->findChildren<QComboBox*>()) {
        if (!combo->isVisibleTo(window) || !combo->isEnabled() || combo->view()->isVisible()) continue;
        const QString text = combo->currentText().trimmed();
        if (text.isEmpty() || combo->visibleRegion().boundingRect() != combo->rect()) continue;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.currentText = combo->currentText();
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        const QPoint at = combo->mapTo(window, QPoint(0, 0));
        const QString name = QStringLiteral("QComboBox %1 '%2' at %3,%4")
                                 .arg(combo->objectName(), text.left(40))
                                 .arg(at.x())
                                 .arg(at.y());
        const int before = int(findings.size());
        const double needed = neededContrast(combo);
        const double contrast = textContrast(image, QRect((at + field.topLeft()) * scale, field.size() * scale));
        // A lone dash for "none" is a hairline no pixel of which is fully inked: measured, it would
        // read lighter than it is drawn. Only text with a letter or a digit is measured.
        const bool words = std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.isLetterOrNumber(); });
        if (words && contrast < needed)
            findings << name + QStringLiteral(": contrast %1 (needs %2)").arg(contrast, 0, 'f', 2).arg(needed, 0, 'f', 1);
        // Room for the icon a row may carry.
        const int icon = combo->itemIcon(combo->currentIndex()).isNull() ? 0 : combo->iconSize().width() + 4;
        const int wide = combo->fontMetrics().horizontalAdvance(combo->currentText()) + icon;
        if (wide > field.width() + 1) findings << name + QStringLiteral(": cut (%1 of %2 px)").arg(field.width()).arg(wide);
        if (where)
            for (int i = before; i < findings.size(); ++i) where->append(QRect(at, combo->size()));
    }
    return findings;
}

// The runs of ink on one painted row of a view: each band of pixel lines
// that differ from the row's background, cut where a gap wider than `gap`
// pixels separates them. Rectangles in image pixels.
[[nodiscard]] inline QList<QRect> inkRuns(const QImage& image, const QRect& row, int gap)
{
    const QRect inside = row.intersected(image.rect());
    QList<QRect> runs;
    if (inside.width() < 4 || inside.height() < 4) return runs;
    std::map<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[image.pixel(x, y) | 0xFF000000u];
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](const auto& l, const auto& r) { return l.second < r.second; })->first;
    // Ink stands out at least a little: a card's pale fill or its hairline
    // border does not, text that could be read at all does.
    const auto inked = [&](int x, int y) { return contrastRatio(image.pixel(x, y) | 0xFF000000u, background) >= 1.7; };
    // A line inked across most of the area is a rule, a border or a
    // selection's edge, not text: it is left out of the runs.
    std::vector<bool> ruleRow(size_t(inside.height())), ruleColumn(size_t(inside.width()));
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        int count = 0;
        for (int x = inside.left(); x <= inside.right(); ++x) count += inked(x, y);
        ruleRow[size_t(y - inside.top())] = count > inside.width() * 8 / 10;
    }
    for (int x = inside.left(); x <= inside.right(); ++x) {
        int count = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) count += inked(x, y);
        ruleColumn[size_t(x - inside.left())] = count > inside.height() * 8 / 10;
    }
    const auto ink = [&](int x, int y) {
        return !ruleRow[size_t(y - inside.top())] && !ruleColumn[size_t(x - inside.left())] && inked(x, y);
    };
    int top = -1;
    for (int y = inside.top(); y <= inside.bottom() + 1; ++y) {
        bool any = false;
        for (int x = inside.left(); y <= inside.bottom() && x <= inside.right() && !any; ++x) any = ink(x, y);
        if (any && top < 0) top = y;
        if (any || top < 0) continue;
        // A band from `top` to y - 1: split across by its gaps.
        int left = -1, last = -1;
        for (int x = inside.left(); x <= inside.right() + 1; ++x) {
            bool column = false;
            for (int yy = top; x <= inside.right() && yy < y && !column; ++yy) column = ink(x, yy);
            if (column) {
                if (left < 0) left = x;
                last = x;
            } else if (left >= 0 && (x - last > gap || x > inside.right())) {
                // The run's own height, not the band's: a separator dot on a
                // line of text is a dot, whatever the letters beside it.
                int inkTop = y - 1, inkBottom = top;
                for (int yy = top; yy < y; ++yy)
                    for (int xx = left; xx <= last; ++xx)
                        if (ink(xx, yy)) {
                            inkTop = std::min(inkTop, yy);
                            inkBottom = std::max(inkBottom, yy);
                            break;
                        }
                const int dotSize = int(4 * image.devicePixelRatio());
                const bool dot = inkBottom - inkTop < dotSize && last - left < dotSize;
                runs << (dot ? QRect(QPoint(left, inkTop), QPoint(last, inkBottom)) : QRect(QPoint(left, top), QPoint(last, y - 1)));
                left = -1;
            }
        }
        top = -1;
    }
    return runs;
}

// What does not read in `area` (image pixels) of a painted surface: each run
// of ink under 4.5:1 (3:1 when it is tall or an icon) against the colour most
// frequent around it; "<name>: <reason>".
// Ink in strong colours of hues far apart (a flag, a colour emoji, a photo)
// is a picture, not text in one colour.
[[nodiscard]] inline bool isPicture(const QImage& image, const QRect& run)
{
    int lowest = 360, highest = -1;
    for (int y = run.top(); y <= run.bottom(); ++y)
        for (int x = run.left(); x <= run.right(); ++x) {
            const QColor c = QColor::fromRgb(image.pixel(x, y));
            if (c.hsvSaturation() < 128 || c.value() < 96) continue;
            lowest = std::min(lowest, c.hsvHue());
            highest = std::max(highest, c.hsvHue());
        }
    const int spread = highest - lowest;
    return highest >= 0 && std::min(spread, 360 - spread) >= 90;
}

// A run taller than two lines is a surface (a card, a bubble, an avatar):
// what is painted on it is read against it in turn.
[[nodiscard]] inline QStringList unreadablePaintedArea(const QImage& image, const QRect& area, const QString& name,
                                                       int depth = 0)
{
    QStringList findings;
    const qreal scale = image.devicePixelRatio();
    for (const QRect& run : inkRuns(image, area, int(6 * scale))) {
        // A rule, a border line or a dot is no text.
        if (run.height() <= 2 * scale || run.width() <= 2 * scale || (run.height() < 6 * scale && run.width() < 6 * scale))
            continue;
        if (run.height() >= 30 * scale && depth < 2) {
            findings << unreadablePaintedArea(image, run.adjusted(6, 6, -6, -6), name, depth + 1);
            continue;
        }
        // What meets the area's top or bottom is a surface's rim or a glyph
        // ending on the row's last line (whether the row is tall enough is
        // the delegate's size hint's to say): not measured as text.
        if (run.top() == area.top() || run.bottom() == area.bottom()) continue;
        if (isPicture(image, run)) continue;
        // Large text, and a square mark of an icon's size (an icon, or one
        // large glyph), need 3:1.
        const bool square = run.height() >= 14 * scale && run.width() * 4 <= run.height() * 5 && run.height() * 4 <= run.width() * 5;
        const double needed = run.height() >= 18 * scale || square ? 3.0 : 4.5;
        const double contrast = textContrast(image, run.adjusted(-2, -2, 2, 2));
        if (contrast < needed)
            findings << name + QStringLiteral(": painted text at %1,%2 contrast %3 (needs %4)")
                                   .arg(run.left() / scale)
                                   .arg(run.top() / scale)
                                   .arg(contrast, 0, 'f', 2)
                                   .arg(needed, 0, 'f', 1);
    }
    return findings;
}

// "<view> <name> row r: <reason>" for each shown row of every item view in
// `window` whose painted text does not read (see unreadablePaintedArea), or
// that is lower than its delegate asks (its text cut down).
[[nodiscard]] inline QStringList unreadablePaintedRows(QWidget* window, QList<QRect>* where = nullptr)
{
    QStringList findings;
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal scale = image.devicePixelRatio();
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        QWidget* port = view->viewport();
        if (!view->isVisibleTo(window) || !view->model() || port->visibleRegion().isEmpty()) continue;
        // A combo box's list is read while it is open, not here. Qt's own
        // month view dims the days of the months around on purpose, as a
        // disabled control is.
        if (qobject_cast<QComboBox*>(view->parentWidget()) || view->window() != window->window() ||
            view->objectName() == QLatin1String("qt_calendar_calendarview"))
            continue;
        const QPoint origin = port->mapTo(window, QPoint(0, 0));
        const QRect shown = port->visibleRegion().boundingRect();
        QAbstractItemModel* model = view->model();
        for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
            for (int c = 0; c < model->columnCount(view->rootIndex()); ++c) {
                const QModelIndex index = model->index(r, c, view->rootIndex());
                const QRect rect = view->visualRect(index);
                // Partly scrolled out of sight, or under another widget (a modal
                // overlay): what is hidden is no reading fault.
                if (rect.isEmpty() || !shown.contains(rect)) continue;
                if (const QWidget* top = window->childAt(port->mapTo(window, rect.center()));
                    top != port && !port->isAncestorOf(top))
                    continue;
                const QString name = QStringLiteral("%1 %2 row %3 '%4'")
                                         .arg(QLatin1String(view->metaObject()->className()), view->objectName())
                                         .arg(r)
                                         .arg(index.data().toString().left(30));
                const int before = int(findings.size());
                QStyleOptionViewItem option;
                option.initFrom(view);
                option.rect = rect;
                const QSize wanted = view->itemDelegateForIndex(index)->sizeHint(option, index);
                if (wanted.height() > rect.height() + 1)
                    findings << name + QStringLiteral(": cut vertically (%1 of %2 px)").arg(rect.height()).arg(wanted.height());
                findings << unreadablePaintedArea(image, QRect((origin + rect.topLeft()) * scale, rect.size() * scale), name);
                if (where)
                    for (int i = before; i < findings.size(); ++i) where->append(QRect(origin + rect.topLeft(), rect.size()));
            }
        }
    }
    return findings;
}

}  // namespace orvo::test

namespace orvo::test {

// How many of an open combo box's entries its popup shows whole: each row
// from top to bottom inside the list's viewport (none scrolled away).
[[nodiscard]] inline int shownPopupRows(QComboBox* combo)
{
    QAbstractItemView* view = combo->view();
    int shown = 0;
    for (int row = 0; row < combo->count(); ++row) {
        const QRect rect = view->visualRect(combo->model()->index(row, combo->modelColumn(), combo->rootModelIndex()));
        if (!rect.isEmpty() && rect.top() >= 0 && rect.bottom() < view->viewport()->height()) ++shown;
    }
    return shown;
}

// "QComboBox <name>: its list shows n of m entries" when an open popup hides
// entries while it has room for them: it may stop at the box's most visible
// entries or at the screen's height, not before.
[[nodiscard]] inline QString popupHidingEntries(QComboBox* combo)
{
    const int expected = std::min(combo->count(), combo->maxVisibleItems());
    const int shown = shownPopupRows(combo);
    if (shown >= expected) return {};
    // Room on the screen for more than it shows: a row's height over the list.
    QWidget* popup = combo->view()->window();
    const QRect screen = popup->screen() ? popup->screen()->availableGeometry() : QRect();
    const int rowHeight = std::max(1, combo->view()->sizeHintForRow(0));
    if (!screen.isEmpty() && popup->height() + rowHeight > screen.height()) return {};
    return QStringLiteral("QComboBox %1: its list shows %2 of %3 entries").arg(combo->objectName()).arg(shown).arg(expected);
}

}  // namespace orvo::test

