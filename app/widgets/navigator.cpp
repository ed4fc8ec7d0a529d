#include "app/widgets/navigator.h"

#include <QAction>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QShortcut>
#include <QTextEdit>

#include <optional>

namespace orvo {

namespace {
QPointer<Navigator>& rootNavigator()
{
    static QPointer<Navigator> navigator;
    return navigator;
}
// A page pushed over another goes back by Escape, Alt+Left or the Back key
// where it does not answer that key itself (its own wins; two would cancel out).
void addBackKeys(QWidget* page)
{
    const auto taken = [page](const QKeySequence& key) {
        for (const QShortcut* own : page->findChildren<QShortcut*>())
            if (own->key() == key) return true;
        for (const QAction* action : page->findChildren<QAction*>())
            if (action->shortcuts().contains(key)) return true;
        return false;
    };
    // A dialog shown as a page: its own close (Escape, its Close button) takes it off.
    if (auto* dialog = qobject_cast<QDialog*>(page))
        QObject::connect(dialog, &QDialog::finished, page, [page] { Navigator::leave(page); });
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)}) {
        if (taken(key)) continue;
        auto* back = new QShortcut(key, page);
        back->setObjectName(QStringLiteral("navigatorBack"));
        back->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(back, &QShortcut::activated, page, [page] { Navigator::leave(page); });
    }
}
}  // namespace

Navigator::Navigator(QWidget* parent) : QStackedWidget(parent)
{
    if (!rootNavigator()) rootNavigator() = this;
}

Navigator::~Navigator() = default;

QWidget* Navigator::firstField(QWidget* page)
{
    const auto changeable = [](const QWidget* w) {
        if (const auto* line = qobject_cast<const QLineEdit*>(w)) return !line->isReadOnly();
        if (const auto* text = qobject_cast<const QTextEdit*>(w)) return !text->isReadOnly();
        if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return !plain->isReadOnly();
        return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
    };
    QSet<QWidget*> seen;
    for (QWidget* w = page->nextInFocusChain(); w && w != page && !seen.contains(w); w = w->nextInFocusChain()) {
        seen.insert(w);
        if (!page->isAncestorOf(w) || !w->isVisibleTo(page) || !w->isEnabled()) continue;
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && changeable(w)) return w;
    }
    return nullptr;
}

QWidget* Navigator::firstStop(QWidget* page)
{
    if (!page) return nullptr;
    if (QWidget* field = firstField(page)) return field;
    QSet<QWidget*> seen;
    for (QWidget* w = page->nextInFocusChain(); w && w != page && !seen.contains(w); w = w->nextInFocusChain()) {
        seen.insert(w);
        if (page->isAncestorOf(w) && w->isVisibleTo(page) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            return w;
    }
    return nullptr;
}

Navigator* Navigator::root()
{
    return rootNavigator();
}

Navigator* Navigator::forOpening(QWidget* from)
{
    for (QWidget* w = from; w; w = w->parentWidget())
        if (auto* navigator = qobject_cast<Navigator*>(w); navigator && navigator->keepsOpenedPages()) return navigator;
    return root();
}

QWidget* Navigator::currentPage() const
{
    return routes_.empty() ? nullptr : routes_.back().page.data();
}

void Navigator::push(QWidget* page, PopCallback onPopped)
{
    if (!page) return;
    if (!routes_.empty()) addBackKeys(page);
    QWidget* before = window()->focusWidget();
    const bool keysBelow = before && currentWidget() && currentWidget()->isAncestorOf(before);
    QWidget* chosen = page->focusWidget();
    addWidget(page);
    routes_.push_back({page, std::move(onPopped)});
    setCurrentWidget(page);
    // The keys reach the page shown, not one hidden under it: the field the
    // page chose, else its first field, else the page itself. Keys that were
    // on the page below were handed by the stack to this page's first stop
    // (its Back), which the page did not choose.
    if (routes_.size() > 1) {
        QWidget* now = window()->focusWidget();
        const bool onPage = now && (now == page || page->isAncestorOf(now));
        QWidget* field = chosen ? chosen : firstField(page);
        if (!onPage) (field ? field : page)->setFocus(Qt::OtherFocusReason);
        else if (keysBelow && field && now != field) field->setFocus(Qt::OtherFocusReason);
    }
    emit routeChanged();
}

bool Navigator::pushNamed(const QString& name, const QVariantMap& arguments, PopCallback onPopped)
{
    QWidget* page = factory_ ? factory_(name, arguments) : nullptr;
    if (!page) return false;
    push(page, std::move(onPopped));
    return true;
}

void Navigator::pushReplacement(QWidget* page)
{
    if (!page) return;
    std::optional<Route> old;
    if (!routes_.empty()) {
        old = std::move(routes_.back());
        routes_.pop_back();
    }
    addWidget(page);
    routes_.push_back({page, {}});
    setCurrentWidget(page);
    if (old) removeRoute(std::move(*old));
    emit routeChanged();
}

bool Navigator::pushReplacementNamed(const QString& name, const QVariantMap& arguments)
{
    QWidget* page = factory_ ? factory_(name, arguments) : nullptr;
    if (!page) return false;
    pushReplacement(page);
    return true;
}

bool Navigator::pop(const QVariant& result)
{
    if (routes_.size() <= 1) return false;
    Route top = std::move(routes_.back());
    routes_.pop_back();
    if (QWidget* below = currentPage()) setCurrentWidget(below);
    PopCallback callback = std::move(top.onPopped);
    removeRoute(std::move(top));
    emit routeChanged();
    if (callback) callback(result);
    return true;
}

void Navigator::leave(QWidget* page)
{
    if (!page) return;
    for (QWidget* holder = page->parentWidget(); holder; holder = holder->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(holder)) {
            if (navigator->currentPage() == page) navigator->pop();
            return;
        }
    }
    page->close();
}

void Navigator::removeRoute(Route route)
{
    if (!route.page) return;
    removeWidget(route.page);
    route.page->hide();
    route.page->deleteLater();
}

}  // namespace orvo

#include "moc_navigator.cpp"
