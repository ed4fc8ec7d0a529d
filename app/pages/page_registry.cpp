#include "app/pages/page_registry.h"

#include <QHash>

namespace orvo {

namespace {
QHash<QString, PageRegistry::Factory>& factories()
{
    static QHash<QString, PageRegistry::Factory> map;
    return map;
}

QHash<QString, LogicalPage>& logicalPages()
{
    static QHash<QString, LogicalPage> map;
    return map;
}

std::function<bool()>& dueSubscriptionsProbe()
{
    static std::function<bool()> probe;
    return probe;
}
}  // namespace

void PageRegistry::setDueSubscriptionsProbe(std::function<bool()> probe)
{
    dueSubscriptionsProbe() = std::move(probe);
}

bool PageRegistry::hasDueSubscriptions()
{
    const auto& probe = dueSubscriptionsProbe();
    return probe && probe();
}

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

void PageRegistry::registerLogicalPage(const QString& key, LogicalPage page)
{
    logicalPages().insert(key, std::move(page));
}

void PageRegistry::unregisterLogicalPage(const QString& key)
{
    logicalPages().remove(key);
}

std::optional<LogicalPage> PageRegistry::logicalPage(const QString& key)
{
    const auto it = logicalPages().constFind(key);
    if (it == logicalPages().constEnd() || !it->factory) return std::nullopt;
    return *it;
}

QStringList PageRegistry::logicalPageKeys()
{
    QStringList keys = logicalPages().keys();
    keys.sort();
    return keys;
}

}  // namespace orvo
