// The page registry's rules: a second registration of a route or a key is
// refused and remembered unless it says it replaces, and opening a route
// nobody registered is reported with its name.
#include "app/pages/page_registry.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace {

using orvo::LogicalPage;
using orvo::PageRegistry;

QWidget* labelled(const QString& text)
{
    return new QLabel(text);
}

TEST(PageRegistryRules, ASecondRegistrationIsRefusedUnlessItReplaces)
{
    constexpr orvo::Route route{"/registry_rule_probe"};
    const qsizetype errorsBefore = PageRegistry::registrationErrors().size();
    EXPECT_TRUE(PageRegistry::registerPage(route, [](const QVariantMap&) { return labelled("first"); }));
    EXPECT_FALSE(PageRegistry::registerPage(route, [](const QVariantMap&) { return labelled("second"); }));
    std::unique_ptr<QWidget> kept(PageRegistry::create(route));
    EXPECT_EQ(static_cast<QLabel*>(kept.get())->text(), "first");
    EXPECT_TRUE(PageRegistry::registerPage(route, [](const QVariantMap&) { return labelled("third"); },
                                           PageRegistry::Registration::replaces));
    std::unique_ptr<QWidget> replaced(PageRegistry::create(route));
    EXPECT_EQ(static_cast<QLabel*>(replaced.get())->text(), "third");

    constexpr orvo::PageKey key{"registry_rule_key"};
    EXPECT_TRUE(PageRegistry::registerLogicalPage(key, LogicalPage{[](orvo::HomeController&) { return labelled("k"); }}));
    EXPECT_FALSE(PageRegistry::registerLogicalPage(key, LogicalPage{[](orvo::HomeController&) { return labelled("k2"); }}));

    const QStringList errors = PageRegistry::registrationErrors().mid(errorsBefore);
    EXPECT_EQ(errors, QStringList({"route " + route.name(), "key " + key.name()}));
    PageRegistry::unregisterPage(route);
    PageRegistry::unregisterLogicalPage(key);
}

TEST(PageRegistryRules, OpeningAnUnregisteredRouteIsReportedWithItsName)
{
    QStringList reported;
    PageRegistry::setMissingRouteHandler([&reported](const QString& route) { reported << route; });
    EXPECT_EQ(PageRegistry::create(orvo::Route{"/nowhere_at_all"}), nullptr);
    EXPECT_EQ(PageRegistry::create(orvo::routes::addExpense), nullptr);
    PageRegistry::setMissingRouteHandler({});
    EXPECT_EQ(reported, QStringList({"/nowhere_at_all", "/add_expense"}));
}

}  // namespace
