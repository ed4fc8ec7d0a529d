#include "app/pages/page_registry.h"

#include <QHash>

namespace orvo {

namespace {
QHash<QString, PageRegistry::Factory>& factories()
{
    static QHash<QString, PageRegistry::Factory> map;
    return map;
}
}  // namespace

void PageRegistry::registerPage(const QString& route, Factory factory)
{
    factories().insert(route, std::move(factory));
}

void PageRegistry::unregisterPage(const QString& route)
{
    factories().remove(route);
}

bool PageRegistry::has(const QString& route)
{
    return factories().contains(route);
}

QWidget* PageRegistry::create(const QString& route, const QVariantMap& arguments)
{
    const auto it = factories().constFind(route);
    return it == factories().constEnd() ? nullptr : (*it)(arguments);
}

}  // namespace orvo
