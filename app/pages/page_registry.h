// Factories of the pages that other parts of the program provide, filled at
// start-up so the root view and the main window never include the features:
// named routes (the main window's home page, the chat screen) and the main
// window's logical pages, each with its factory, label and icon. A route or a
// key registered twice is an error unless the second says it replaces; an
// opened route nobody registered is a programming error. UI thread.
#pragma once

#include "app/core/routes.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <type_traits>
#include <optional>

class QWidget;

namespace orvo {

class HomeController;

// A page of the main window, shown by its logical key ("sales", "settings").
struct LogicalPage {
    // Makes the page; it is made once per pane and kept while the pane shows that key.
    std::function<QWidget*(HomeController& home)> factory;
    // Navigation label and Material icon; empty or 0 takes the main window's own.
    QString label;
    char16_t icon = 0;
};

class PageRegistry {
public:
    using Factory = std::function<QWidget*(const QVariantMap& arguments)>;
    // Whether a registration may take the place of an earlier one.
    enum class Registration { first, replaces };

    // Routes are named by their routes:: constants only (a test's own route
    // is a Route of the test's).
    // False (logged, kept in registrationErrors) when the route already has a
    // factory and `how` is not `replaces`: the earlier factory stays.
    static bool registerPage(Route route, Factory factory, Registration how = Registration::first)
    {
        return registerPage(route.name(), std::move(factory), how);
    }
    // A route with arguments is registered with a factory of its arguments,
    // read from the map once, by the arguments' own `fromMap`.
    template <class Arguments>
    static bool registerPage(RouteWith<Arguments> route,
                             std::type_identity_t<std::function<QWidget*(const Arguments&)>> factory,
                             Registration how = Registration::first)
    {
        return registerPage(
            route.name(),
            [factory = std::move(factory)](const QVariantMap& arguments) { return factory(Arguments::fromMap(arguments)); },
            how);
    }
    template <class Arguments>
    static bool registerPage(RouteWith<Arguments> route, Factory factory, Registration how = Registration::first) = delete;
    static void unregisterPage(Route route) { unregisterPage(route.name()); }
    [[nodiscard]] static bool has(Route route) { return has(route.name()); }
    [[nodiscard]] static QStringList routes();
    // The page, or nullptr when its factory made none (a record gone). An
    // unregistered route is logged with its name and, once the program's
    // composition is complete, breaks the test build's assertion.
    [[nodiscard]] static QWidget* create(Route route, const QVariantMap& arguments = {})
    {
        return create(route.name(), arguments);
    }
    template <class Arguments>
    [[nodiscard]] static QWidget* open(RouteWith<Arguments> route, const Arguments& arguments)
    {
        return create(route.name(), arguments.toMap());
    }

    static bool registerLogicalPage(PageKey key, LogicalPage page, Registration how = Registration::first)
    {
        return registerLogicalPage(key.name(), std::move(page), how);
    }
    static void unregisterLogicalPage(PageKey key) { unregisterLogicalPage(key.name()); }
    [[nodiscard]] static std::optional<LogicalPage> logicalPage(const QString& key);
    [[nodiscard]] static QStringList logicalPageKeys();

    // Every refused second registration since start, "route /x" or "key y".
    [[nodiscard]] static QStringList registrationErrors();
    // Set by the composition once every page is registered: from then on an
    // unregistered route is a fault of the program, not of a test's set-up.
    static void setComplete(bool complete);
    [[nodiscard]] static bool isComplete();
    // Replaces the assertion (tests that open a missing route on purpose);
    // an empty function restores it.
    static void setMissingRouteHandler(std::function<void(const QString& route)> handler);

    // Whether a subscription is due for invoicing, for the dot on the
    // Services entry: the recurring module's answer, set at start-up. False
    // while none is set; an empty function removes it.
    static void setDueSubscriptionsProbe(std::function<bool()> probe);
    [[nodiscard]] static bool hasDueSubscriptions();

private:
    static bool registerLogicalPage(const QString& key, LogicalPage page, Registration how);
    static void unregisterLogicalPage(const QString& key);
    static bool registerPage(const QString& route, Factory factory, Registration how);
    static void unregisterPage(const QString& route);
    [[nodiscard]] static bool has(const QString& route);
    [[nodiscard]] static QWidget* create(const QString& route, const QVariantMap& arguments);
};

}  // namespace orvo
