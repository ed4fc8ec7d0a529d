// Test helper: what a person using assistive tools or the keyboard alone
// could not use on a shown widget tree. Read through Qt's accessibility
// interfaces (what the desktop's bridge hands on) and by walking the Tab
// chain: a control with no name, a view whose rows are not exposed, a
// clickable widget that reads as no control or lies outside the tree, a Tab
// stop that reads as decoration, a Tab stop with no visible ring (3:1
// on screen against the pixels under and beside it), a Tab stop out of view,
// a stop that keeps Tab, a list named by its value, and a Tab step against
// reading order (rows top to bottom, each row in the language's direction).
// Focus moves by pressing Tab. Each finding starts with its kind
// ("unnamed", "not exposed", "wrong role", "no ring", "order", "hidden",
// "trap", "named by value", "blank", "focused twice") and names the widget. Header only; UI thread.
#pragma once

#include "app/widgets/accessible_names.h"
#include "app/widgets/focus_ring.h"
#include "tests/support/readability.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace orvo::test {

inline const QStringList kAccessibilityKinds{QStringLiteral("unnamed"),  QStringLiteral("not exposed"),
                                             QStringLiteral("wrong role"), QStringLiteral("no ring"),
                                             QStringLiteral("order"),      QStringLiteral("hidden"),
                                             QStringLiteral("trap"),       QStringLiteral("named by value"),
                                             QStringLiteral("blank"),      QStringLiteral("focused twice")};

// Groups deeper than this under the widget holding both stops are regions
// of their own (the rail and the page), not groups read in turn.
inline constexpr int kRegionDepth = 6;

// The widget's class and name, and for one without a name the nearest named widget around it.
[[nodiscard]] inline QString widgetName(const QWidget* widget)
{
    QString name = QStringLiteral("%1 '%2'").arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
    if (!widget->objectName().isEmpty()) return name;
    for (const QWidget* around = widget->parentWidget(); around; around = around->parentWidget())
        if (!around->objectName().isEmpty())
            return name + QStringLiteral(" in %1 '%2'").arg(QString::fromLatin1(around->metaObject()->className()),
                                                            around->objectName());
    return name;
}

[[nodiscard]] inline bool shownIn(const QWidget* widget, const QWidget* window)
{
    return widget->isVisibleTo(window) && widget->isVisible() && widget->isEnabled() && widget->width() > 0 &&
           widget->height() > 0;
}

// Roles that name no control a person works.
[[nodiscard]] inline bool isDecorationRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::NoRole:
    case QAccessible::Client:
    case QAccessible::Pane:
    case QAccessible::Grouping:
    case QAccessible::Border:
    case QAccessible::Graphic:
    case QAccessible::StaticText:
    case QAccessible::Separator:
    case QAccessible::Canvas: return true;
    default: return false;
    }
}

// The stops Tab visits in `window`, in order.
[[nodiscard]] inline QList<QWidget*> tabStops(QWidget* window)
{
    QList<QWidget*> stops;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (stops.contains(w)) break;
        if (!window->isAncestorOf(w) || !shownIn(w, window) || w->focusProxy()) continue;
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus) continue;
        stops << w;
    }
    return stops;
}

// Controls with no name, views hiding their rows, clickable widgets that
// read as nothing or sit outside the tree.
[[nodiscard]] inline QStringList namesAndExposure(QWidget* window)
{
    QStringList findings;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!shownIn(w, window)) continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
        if (!face) continue;
        const bool control = AccessibleNames::isControl(w) && !qobject_cast<QScrollBar*>(w);
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            if (view->model() && view->model()->rowCount(view->rootIndex()) > 0 && face->childCount() == 0)
                findings << QStringLiteral("not exposed: %1 hides its rows").arg(widgetName(w));
        } else if (control && !qobject_cast<QTabBar*>(w) && AccessibleNames::readName(w).isEmpty()) {
            findings << QStringLiteral("unnamed: %1").arg(widgetName(w));
        }
        // A list read by what it holds says nothing of what it asks.
        if (const auto* combo = qobject_cast<QComboBox*>(w); combo && control && !combo->currentText().isEmpty() &&
                                                              AccessibleNames::readName(w) == combo->currentText().trimmed())
            findings << QStringLiteral("named by value: %1 is read as '%2'").arg(widgetName(w), combo->currentText());
        // A viewport's rows are read through its view.
        const bool clickable = w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor &&
                               !qobject_cast<QAbstractScrollArea*>(w->parentWidget());
        if (clickable && !control && (isDecorationRole(face->role()) || AccessibleNames::readName(w).isEmpty()))
            findings << QStringLiteral("not exposed: clickable %1 reads as no control").arg(widgetName(w));
        QAccessibleInterface* parent = face->parent();
        if (control && parent && parent->indexOfChild(face) < 0)
            findings << QStringLiteral("not exposed: %1 is outside the tree").arg(widgetName(w));
    }
    return findings;
}

[[nodiscard]] inline QImage onScreen(QWidget* window, const QRect& area);

// A month calendar's cells as the tools read them: each day named by more
// than its number, and none read where the screen shows an empty square
// (the days of the months beside it on a calendar that leaves them blank).
[[nodiscard]] inline QStringList calendarCells(QWidget* window)
{
    QStringList findings;
    static const QRegularExpression numberAlone(QStringLiteral("^\\d+$"));
    for (QCalendarWidget* calendar : window->findChildren<QCalendarWidget*>()) {
        auto* table = calendar->findChild<QAbstractItemView*>();
        QAccessibleInterface* face = table ? QAccessible::queryAccessibleInterface(table) : nullptr;
        if (!face || !shownIn(table, window)) continue;
        const QRect port(table->viewport()->mapTo(window, QPoint(0, 0)), table->viewport()->size());
        // Only what its parents leave in sight is judged by its pixels.
        const QRegion inSight = table->viewport()->visibleRegion();
        const QImage shown = onScreen(window, port);
        const QPoint origin = window->mapToGlobal(port.topLeft());
        QStringList numbered, blank;
        for (int i = 0; i < face->childCount(); ++i) {
            QAccessibleInterface* cell = face->child(i);
            if (!cell || cell->role() == QAccessible::ColumnHeader) continue;
            const QString name = cell->text(QAccessible::Name).trimmed();
            if (numberAlone.match(name).hasMatch()) numbered << name;
            const QRect at = cell->rect().translated(-origin).adjusted(2, 2, -2, -2);
            if (at.isEmpty() || !shown.rect().contains(at) || inSight.intersected(at) != QRegion(at)) continue;
            const QColor first = shown.pixelColor(at.topLeft());
            bool flat = true;
            for (int y = at.top(); flat && y <= at.bottom(); ++y)
                for (int x = at.left(); flat && x <= at.right(); ++x) {
                    const QColor c = shown.pixelColor(x, y);
                    flat = std::abs(c.red() - first.red()) + std::abs(c.green() - first.green()) +
                               std::abs(c.blue() - first.blue()) <= 24;
                }
            if (flat && !name.isEmpty()) blank << name;
        }
        if (!numbered.isEmpty())
            findings << QStringLiteral("unnamed: %1 days of %2 are read by their number alone ('%3', ...)")
                            .arg(numbered.size())
                            .arg(widgetName(calendar), numbered.first());
        if (!blank.isEmpty())
            findings << QStringLiteral("blank: %1 reads %2 cells that show nothing ('%3', ...)")
                            .arg(widgetName(calendar))
                            .arg(blank.size())
                            .arg(blank.first());
    }
    return findings;
}

// What a person sees of `area` (window coordinates) of `window` now: the
// screen's pixels, painted afresh (the window's own rendering where the
// platform grabs no screen).
[[nodiscard]] inline QImage onScreen(QWidget* window, const QRect& area)
{
    window->repaint(area);
    QPixmap shot;
    if (QScreen* screen = window->screen())
        shot = screen->grabWindow(window->winId(), area.x(), area.y(), area.width(), area.height());
    if (shot.isNull()) shot = window->grab(area);
    QImage image = shot.toImage().convertToFormat(QImage::Format_RGB32);
    if (image.size() != area.size()) image = image.scaled(area.size());
    return image;
}

// How the focus shows on a control at `control` in two grabs of the same
// area, with the focus (`focused`) and without it: across the middle of each
// side, the pixels the focus changed must form a stroke at least two pixels
// thick that stands out 3:1 from what it was drawn over and from the pixels
// beside it on both sides. The weakest side's figure (1 where a side shows
// no change).
[[nodiscard]] inline double focusContrast(const QImage& focused, const QImage& unfocused, const QRect& control)
{
    const auto changed = [&](QPoint p) {
        const QColor a = focused.pixelColor(p), b = unfocused.pixelColor(p);
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 24;
    };
    const auto contrast = [&](QPoint p, QPoint q) { return contrastRatio(focused.pixel(p), focused.pixel(q)); };
    const auto under = [&](QPoint p) { return contrastRatio(focused.pixel(p), unfocused.pixel(p)); };
    // Each side's scan, from outside the control inwards.
    const QPoint c = control.center();
    const QList<std::pair<QPoint, QPoint>> sides{{{c.x(), control.top() - 6}, {0, 1}},
                                                 {{c.x(), control.bottom() + 6}, {0, -1}},
                                                 {{control.left() - 6, c.y()}, {1, 0}},
                                                 {{control.right() + 6, c.y()}, {-1, 0}}};
    double worst = 21;
    for (const auto& [start, step] : sides) {
        QList<QPoint> line;
        for (int i = 0; i <= 12; ++i)
            if (const QPoint p = start + step * i; focused.rect().contains(p)) line << p;
        double best = 1;
        for (qsizetype i = 0; i < line.size();) {
            if (!changed(line[i])) {
                ++i;
                continue;
            }
            qsizetype end = i;
            double figure = 21;
            while (end < line.size() && changed(line[end])) figure = std::min(figure, under(line[end++]));
            if (end - i >= 2) {
                if (i > 0) figure = std::min(figure, contrast(line[i], line[i - 1]));
                if (end < line.size()) figure = std::min(figure, contrast(line[end - 1], line[end]));
                best = std::max(best, figure);
            }
            i = end;
        }
        worst = std::min(worst, best);
    }
    return worst;
}

// Why `widget` is out of its window's view, empty when it is in view: cut
// by a parent where there was room to show it whole, or under another widget.
[[nodiscard]] inline QString outOfView(const QWidget* widget)
{
    const QWidget* window = widget->window();
    const QRect whole(widget->mapTo(window, QPoint(0, 0)), widget->size());
    QRect clip = window->rect();
    for (const QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget())
        clip &= QRect(up->mapTo(window, QPoint(0, 0)), up->size());
    const QRect shown = whole & clip;
    if (shown.isEmpty()) return QStringLiteral("outside its parents");
    if ((shown.height() < whole.height() && clip.height() >= whole.height()) ||
        (shown.width() < whole.width() && clip.width() >= whole.width())) {
        // The nearest parent that cuts it, for whoever mends the form.
        for (const QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget())
            if (!QRect(up->mapTo(window, QPoint(0, 0)), up->size()).contains(whole))
                return QStringLiteral("cut by %1").arg(widgetName(up));
        return QStringLiteral("cut by its parents");
    }
    const QRect inner = shown.adjusted(2, 2, -2, -2);
    for (const QPoint p : {shown.center(), inner.topLeft(), inner.topRight(), inner.bottomLeft(), inner.bottomRight()}) {
        const QWidget* at = window->childAt(p);
        if (at && at != widget && !widget->isAncestorOf(at)) return QStringLiteral("under ") + widgetName(at);
    }
    return {};
}

// Where a stop that holds other stops reads itself, against the branch
// under it that holds `inner`: a header along its top is read before the
// body under it, a footer along its bottom after the body above it. Any
// other branch (a viewport filling it, a side column) leaves the whole.
[[nodiscard]] inline QRect ownPlace(const QWidget* outer, const QWidget* inner, const QWidget* window)
{
    while (inner->parentWidget() != outer) inner = inner->parentWidget();
    const QRect whole(outer->mapTo(window, QPoint(0, 0)), outer->size());
    const QRect part(inner->mapTo(window, QPoint(0, 0)), inner->size());
    const int above = part.top() - whole.top();
    const int below = whole.bottom() - part.bottom();
    if (above < part.height() && below >= part.height())
        return QRect(QPoint(whole.left(), part.bottom() + 1), whole.bottomRight());
    if (below < part.height() && above >= part.height())
        return QRect(whole.topLeft(), QPoint(whole.right(), part.top() - 1));
    return whole;
}

// Whether Tab from `from` to `to` goes against reading order: back up a
// row, or back along a row against the language's direction. Stops in
// different groups are judged by their groups (the branches under the
// widget holding both), so a group is read whole before the next: a column
// of its own reads down, then the column beside it. A stop holding the
// other is judged by its own place (ownPlace). Stops far apart in the tree
// (the rail and the page) are regions of their own.
[[nodiscard]] inline bool againstReading(const QWidget* from, const QWidget* to, const QWidget* window)
{
    const auto depth = [](const QWidget* w) {
        int d = 0;
        for (; w; w = w->parentWidget()) ++d;
        return d;
    };
    // The nearest widget holding both, or one of them holding the other.
    const QWidget* common = from;
    while (common && !common->isAncestorOf(to)) common = common->parentWidget();
    if (!common || depth(from) - depth(common) > kRegionDepth || depth(to) - depth(common) > kRegionDepth)
        return false;
    const auto branch = [common, window](const QWidget* w) {
        while (w->parentWidget() != common) w = w->parentWidget();
        return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
    };
    const QRect a = from == common ? ownPlace(common, to, window) : branch(from);
    const QRect b = to == common ? ownPlace(common, from, window) : branch(to);
    if (b.bottom() < a.top()) return true;
    const bool sameRow = b.top() < a.bottom() && a.top() < b.bottom();
    if (!sameRow) return false;
    // The direction of the part both sit in (a part laid out left to right on purpose reads so).
    return common->isRightToLeft() ? b.left() > a.right() : b.right() < a.left();
}

// A scroll area that is a stop because nothing inside it is: Tab stops
// there to scroll it. One holding stops of its own reads as an empty frame.
[[nodiscard]] inline bool scrollsAlone(const QWidget* widget)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget);
    if (!area) return false;
    const auto inner = area->viewport()->findChildren<QWidget*>();
    return std::none_of(inner.begin(), inner.end(), [](const QWidget* w) {
        return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible();
    });
}

// For a scroll area in the Tab chain: the first stop it holds, named.
[[nodiscard]] inline QString heldStop(const QWidget* widget)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget);
    if (!area) return {};
    for (const QWidget* w : area->viewport()->findChildren<QWidget*>())
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible())
            return QStringLiteral(" (it holds %1)").arg(widgetName(w));
    return {};
}

// The stop after `from` in the Tab chain of `window` that a person sees
// (what Tab would reach had `from` let it go; none under a cover).
[[nodiscard]] inline QWidget* stopAfter(QWidget* from, QWidget* window)
{
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain())
        if (window->isAncestorOf(w) && shownIn(w, window) && !w->focusProxy() &&
            (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && outOfView(w).isEmpty())
            return w;
    return nullptr;
}

// Tab pressed from the focus (the window itself at first); the stop it
// reaches, after closing a list it opened. A view that walks its cells by
// Tab is left at its last cell; a stop that keeps Tab is left by the chain.
[[nodiscard]] inline QWidget* pressTab(QWidget* window, QStringList& findings)
{
    QWidget* from = QApplication::focusWidget();
    if (from && !window->isAncestorOf(from)) from = nullptr;
    for (int press = 0; press < 64; ++press) {
        QTest::keyClick(from ? from : window, Qt::Key_Tab);
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        QWidget* now = QApplication::focusWidget();
        if (now != from || !from) return now;
        // The only stop: Tab comes back to it.
        if (stopAfter(from, window) == from || !stopAfter(from, window)) return now;
        // A view walks its cells and a date field its parts before Tab leaves them.
        if (!qobject_cast<QAbstractItemView*>(from) && !qobject_cast<QDateTimeEdit*>(from)) break;
    }
    findings << QStringLiteral("trap: Tab stays in %1").arg(widgetName(from));
    QWidget* next = stopAfter(from, window);
    if (next) next->setFocus(Qt::TabFocusReason);
    return next;
}

// Each Tab stop in turn, reached by pressing Tab as a person does: its role,
// that it is in view, the step to it, and its ring as the screen shows it
// (against the same pixels with the focus elsewhere).
[[nodiscard]] inline QStringList tabChain(QWidget* window)
{
    QStringList findings;
    window->activateWindow();
    static_cast<void>(QTest::qWaitForWindowActive(window, 2000));
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    QCoreApplication::processEvents();
    QList<QWidget*> seen;
    QPointer<QWidget> previous;
    const qsizetype limit = tabStops(window).size() + 2;
    for (qsizetype step = 0; step < limit; ++step) {
        QPointer<QWidget> stop = pressTab(window, findings);
        QCoreApplication::processEvents();
        if (!stop || !window->isAncestorOf(stop) || seen.contains(stop)) break;
        seen << stop;
        if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(stop);
            face && isDecorationRole(face->role()) && !scrollsAlone(stop))
            findings << QStringLiteral("wrong role: Tab stop %1 reads as decoration%2").arg(widgetName(stop), heldStop(stop));
        if (previous && againstReading(previous, stop, window))
            findings << QStringLiteral("order: Tab goes from %1 back to %2").arg(widgetName(previous), widgetName(stop));
        previous = stop;
        // The tools follow one focused control: a part of it that is no
        // control (a viewport) read as focused too hides which. The text of
        // an editable list or a date field is the part one types in.
        for (QWidget* part : stop->findChildren<QWidget*>()) {
            QAccessibleInterface* read = shownIn(part, window) ? QAccessible::queryAccessibleInterface(part) : nullptr;
            if (read && read->state().focused && isDecorationRole(read->role())) {
                findings << QStringLiteral("focused twice: %1 reads as focused inside %2").arg(widgetName(part), widgetName(stop));
                break;
            }
        }
        if (const QString why = outOfView(stop); !why.isEmpty()) {
            findings << QStringLiteral("hidden: %1 is out of view when Tab reaches it (%2)").arg(widgetName(stop), why);
            continue;
        }
        const QRect control(stop->mapTo(window, QPoint(0, 0)), stop->size());
        const QRect area = control.adjusted(-8, -8, 8, 8) & window->rect();
        const QImage focused = onScreen(window, area);
        stop->clearFocus();
        QCoreApplication::processEvents();
        const QImage unfocused = onScreen(window, area);
        if (!stop) break;
        // A stop that moves as the focus leaves it (a field whose list opens
        // below it) cannot be judged by the same pixels.
        const bool stayed = QRect(stop->mapTo(window, QPoint(0, 0)), stop->size()) == control;
        stop->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        if (const double contrast = focusContrast(focused, unfocused, control.translated(-area.topLeft()));
            stayed && contrast < 3.0) {
            // Both grabs kept where a person can look at them.
            if (const QString folder = qEnvironmentVariable("ORVO_SCREENSHOTS"); !folder.isEmpty()) {
                const QString base = QStringLiteral("%1/no_ring_%2_%3").arg(folder, stop->objectName()).arg(findings.size());
                focused.save(base + QStringLiteral("_focused.png"));
                unfocused.save(base + QStringLiteral("_unfocused.png"));
            }
            findings << QStringLiteral("no ring: %1's focus stands out %2:1 on screen (3:1 needed)")
                            .arg(widgetName(stop))
                            .arg(contrast, 0, 'f', 1);
        }
        if (!stop || !stop->hasFocus()) break;
    }
    return findings;
}

[[nodiscard]] inline QStringList accessibilityFindings(QWidget* window)
{
    return namesAndExposure(window) << calendarCells(window) << tabChain(window);
}

}  // namespace orvo::test
