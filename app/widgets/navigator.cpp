#include "app/widgets/navigator.h"

#include <optional>

namespace orvo {

namespace {
QPointer<Navigator>& rootNavigator()
{
    static QPointer<Navigator> navigator;
    return navigator;
}
}  // namespace

Navigator::Navigator(QWidget* parent) : QStackedWidget(parent)
{
    if (!rootNavigator()) rootNavigator() = this;
}

Navigator::~Navigator() = default;

Navigator* Navigator::root()
{
    return rootNavigator();
}

QWidget* Navigator::currentPage() const
{
    return routes_.empty() ? nullptr : routes_.back().page.data();
}

void Navigator::push(QWidget* page, PopCallback onPopped)
{
    if (!page) return;
    addWidget(page);
    routes_.push_back({page, std::move(onPopped)});
    setCurrentWidget(page);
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
