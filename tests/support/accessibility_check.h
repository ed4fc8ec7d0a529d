// Test helper: what a person using assistive tools or the keyboard alone
// could not use on a shown widget tree. Read through Qt's accessibility
// interfaces (what the desktop's bridge hands on) and by walking the Tab
// chain: a control with no name, a view whose rows are not exposed, a
// clickable widget that reads as no control or lies outside the tree, a Tab
// stop that reads as decoration, a Tab stop with no visible ring (3:1
// against what is around it), and a Tab step against reading order (rows
// top to bottom, each row in the language's direction). Each finding starts
// with its kind ("unnamed", "not exposed", "wrong role", "no ring",
// "order") and names the widget. Header only; UI thread.
#pragma once

#include "app/widgets/accessible_names.h"
#include "app/widgets/focus_ring.h"
#include "tests/support/readability.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QWidget>

#include <algorithm>

namespace orvo::test {

inline const QStringList kAccessibilityKinds{QStringLiteral("unnamed"), QStringLiteral("not exposed"),
                                             QStringLiteral("wrong role"), QStringLiteral("no ring"),
                                             QStringLiteral("order")};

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

// The ring's contrast with what lies just outside it (else just inside it).
[[nodiscard]] inline double ringContrast(const QFrame& ring)
{
    QWidget* parent = ring.parentWidget();
    const QRect around = ring.geometry().adjusted(-3, -3, 3, 3) & parent->rect();
    const QImage image = parent->grab(around).toImage();
    const QPoint origin = around.topLeft();
    const QRect r = ring.geometry().translated(-origin);
    double worst = 21;
    bool seen = false;
    // The middle of each side: the ring's stroke, and a pixel beyond it.
    const QList<std::pair<QPoint, QPoint>> sides{{{r.center().x(), r.top() + 1}, {r.center().x(), r.top() - 2}},
                                                 {{r.center().x(), r.bottom() - 1}, {r.center().x(), r.bottom() + 2}},
                                                 {{r.left() + 1, r.center().y()}, {r.left() - 2, r.center().y()}},
                                                 {{r.right() - 1, r.center().y()}, {r.right() + 2, r.center().y()}}};
    const qreal scale = image.devicePixelRatio();
    const auto at = [&](QPoint p) { return image.pixel(QPoint(int(p.x() * scale), int(p.y() * scale))); };
    const auto inImage = [&](QPoint p) { return QRect(QPoint(0, 0), image.deviceIndependentSize().toSize()).contains(p); };
    for (const auto& [stroke, beyond] : sides) {
        if (!inImage(stroke) || !inImage(beyond)) continue;
        worst = std::min(worst, contrastRatio(at(stroke), at(beyond)));
        seen = true;
    }
    if (!seen && inImage(QPoint(r.center().x(), r.top() + 5)))
        worst = contrastRatio(at(QPoint(r.center().x(), r.top() + 1)), at(QPoint(r.center().x(), r.top() + 5)));
    return worst;
}

// Whether Tab from `from` to `to` goes against reading order: back up a
// row, or back along a row against the language's direction. Stops in
// different groups are judged by their groups (the branches under the
// widget holding both), so a group is read whole before the next: a column
// of its own reads down, then the column beside it. Stops far apart in the
// tree (the rail and the page) are regions of their own.
[[nodiscard]] inline bool againstReading(const QWidget* from, const QWidget* to, const QWidget* window)
{
    const auto depth = [](const QWidget* w) {
        int d = 0;
        for (; w; w = w->parentWidget()) ++d;
        return d;
    };
    const QWidget* common = from->parentWidget();
    while (common && !common->isAncestorOf(to)) common = common->parentWidget();
    if (!common || depth(from) - depth(common) > 3 || depth(to) - depth(common) > 3) return false;
    const auto branch = [common](const QWidget* w) {
        while (w->parentWidget() != common) w = w->parentWidget();
        return w;
    };
    const QWidget* fromGroup = branch(from);
    const QWidget* toGroup = branch(to);
    const QRect a(fromGroup->mapTo(window, QPoint(0, 0)), fromGroup->size());
    const QRect b(toGroup->mapTo(window, QPoint(0, 0)), toGroup->size());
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

// Each Tab stop in turn: its role, its ring and the step to the next.
[[nodiscard]] inline QStringList tabChain(QWidget* window)
{
    QStringList findings;
    window->activateWindow();
    static_cast<void>(QTest::qWaitForWindowActive(window, 2000));
    // Guarded: a stop that takes the focus may remove others.
    QList<QPointer<QWidget>> stops;
    for (QWidget* stop : tabStops(window)) stops << stop;
    QPointer<QWidget> previous;
    for (const QPointer<QWidget>& stop : stops) {
        if (!stop || !shownIn(stop, window)) continue;
        if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(stop);
            face && isDecorationRole(face->role()) && !scrollsAlone(stop))
            findings << QStringLiteral("wrong role: Tab stop %1 reads as decoration%2").arg(widgetName(stop), heldStop(stop));
        if (previous && againstReading(previous, stop, window))
            findings << QStringLiteral("order: Tab goes from %1 back to %2").arg(widgetName(previous), widgetName(stop));
        previous = stop;
        // Taken afresh, as Tab gives it, even where the window gave it first.
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        stop->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        if (!stop || !stop->hasFocus() || !FocusRing::ringsWidget(stop)) continue;
        QFrame* ring = FocusRing::shown();
        if (!ring || ring->geometry() != stop->geometry() || ring->parentWidget() != stop->parentWidget())
            findings << QStringLiteral("no ring: %1 shows no ring when Tab reaches it").arg(widgetName(stop));
        else if (const double contrast = ringContrast(*ring); contrast < 3.0)
            findings << QStringLiteral("no ring: %1's ring stands out %2:1 (3:1 needed)")
                            .arg(widgetName(stop))
                            .arg(contrast, 0, 'f', 1);
    }
    return findings;
}

[[nodiscard]] inline QStringList accessibilityFindings(QWidget* window)
{
    return namesAndExposure(window) << tabChain(window);
}

}  // namespace orvo::test
