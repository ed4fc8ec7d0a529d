/*
 * Keeps page factories by route name and logical pages by key in one static state that every
 * function here reaches through state(). Registrations pass through registerOnce, which stores the
 * value or records a refusal. Opening a route looks its factory up and calls it. Nothing is
 * locked, so all calls have to come from one thread.
 */
#include "app/pages/page_registry.h"

#include "app/core/app_logger.h"

#include <QHash>

namespace orvo {

namespace {
struct RegistryState {
    QHash<QString, PageRegistry::Factory> factories;
    QHash<QString, LogicalPage> logicalPages;
    std::function<bool()> dueSubscriptionsProbe;
    std::function<void(const QString&)> missingRouteHandler;
    QStringList errors;
    bool complete = false;
};

RegistryState& state()
{
    // Built on the first call, so a registration run from another static initialiser finds the
    // tables ready.
    static RegistryState registry;
    return registry;
}

void refuse(const QString& what)
{
    AppLogger::e(QStringLiteral("Registered twice (the first stays): ") + what);
    state().errors.append(what);
}

// `what` names the kind of key in the refusal.
template <typename Value>
bool registerOnce(QHash<QString, Value>& map, const QString& key, Value value, PageRegistry::Registration how,
                  const QString& what)
{
    // A second `first` for "/x" leaves the table alone and adds "route /x" to the errors;
    // `replaces` skips this test, and insert overwrites the old value.
    if (how == PageRegistry::Registration::first && map.contains(key)) {
        refuse(what + key);
        return false;
    }
    map.insert(key, std::move(value));
    return true;
}
}  // namespace

void PageRegistry::setDueSubscriptionsProbe(std::function<bool()> probe)
{
    state().dueSubscriptionsProbe = std::move(probe);
}

bool PageRegistry::hasDueSubscriptions()
{
    // Tested before the call: an empty std::function throws when called.
    const auto& probe = state().dueSubscriptionsProbe;
    return probe && probe();
}

bool PageRegistry::registerPage(const QString& route, Factory factory, Registration how)
{
    return registerOnce(state().factories, route, std::move(factory), how, QStringLiteral("route "));
}

void PageRegistry::unregisterPage(const QString& route)
{
    state().factories.remove(route);
}

bool PageRegistry::has(const QString& route)
{
    return state().factories.contains(route);
}

QStringList PageRegistry::routes()
{
    // QHash keeps no fixed order; sorting makes the list the same on every call.
    QStringList names = state().factories.keys();
    names.sort();
    return names;
}

QWidget* PageRegistry::create(const QString& route, const QVariantMap& arguments)
{
    const auto it = state().factories.constFind(route);
    // The factory runs in place from the table, so it must not register or unregister routes while
    // it builds the page.
    if (it != state().factories.constEnd()) return (*it)(arguments);
    AppLogger::e(QStringLiteral("Opening a route nothing registered: ") + route);
    // A handler takes precedence over the assertion, complete or not. With neither, a miss is only
    // logged and the caller gets nullptr.
    if (state().missingRouteHandler) {
        state().missingRouteHandler(route);
    } else if (state().complete) {
        Q_ASSERT_X(false, "PageRegistry::create", qPrintable(QStringLiteral("unregistered route ") + route));
    }
    return nullptr;
}

bool PageRegistry::registerLogicalPage(const QString& key, LogicalPage page, Registration how)
{
    return registerOnce(state().logicalPages, key, std::move(page), how, QStringLiteral("key "));
}

void PageRegistry::unregisterLogicalPage(const QString& key)
{
    state().logicalPages.remove(key);
}

std::optional<LogicalPage> PageRegistry::logicalPage(const QString& key)
{
    const auto it = state().logicalPages.constFind(key);
    // An entry with an empty factory reads as absent here, yet logicalPageKeys still lists it.
    if (it == state().logicalPages.constEnd() || !it->factory) return std::nullopt;
    return *it;
}

QStringList PageRegistry::logicalPageKeys()
{
    QStringList keys = state().logicalPages.keys();
    keys.sort();
    return keys;
}

QStringList PageRegistry::registrationErrors()
{
    return state().errors;
}

void PageRegistry::setComplete(bool complete)
{
    state().complete = complete;
}

bool PageRegistry::isComplete()
{
    return state().complete;
}

void PageRegistry::setMissingRouteHandler(std::function<void(const QString& route)> handler)
{
    state().missingRouteHandler = std::move(handler);
}

}  // namespace orvo
