// The page registry's rules: a second registration of a route or a key is
// refused and remembered unless it says it replaces, opening a route nobody
// registered is reported with its name, and a route's arguments reach its
// factory as they were given, by struct or by map.
#include "app/pages/page_registry.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace {

using orvo::LogicalPage;
using orvo::PageRegistry;

// Hands back a label without a parent, so whoever asks the registry for the page owns it; the
// tests take it into a unique_ptr. Its text tells which factory built it.
QWidget* labelled(const QString& text)
{
    return new QLabel(text);
}

TEST(PageRegistryRules, ASecondRegistrationIsRefusedUnlessItReplaces)
{
    constexpr orvo::Route route{"/registry_rule_probe"};
    // The error list outlives one test, so its length is noted here and the comparison at the end
    // looks just at what was added after it.
    const qsizetype errorsBefore = PageRegistry::registrationErrors().size();
    EXPECT_TRUE(PageRegistry::registerPage(route, [](const QVariantMap&) { return labelled("first"); }));
    EXPECT_FALSE(PageRegistry::registerPage(route, [](const QVariantMap&) { return labelled("second"); }));
    // A refused registration must leave the earlier factory in place, so the page built now still
    // reads "first". The cast below holds because the three factories put on this route go through
    // labelled, which makes a QLabel.
    std::unique_ptr<QWidget> kept(PageRegistry::create(route));
    EXPECT_EQ(static_cast<QLabel*>(kept.get())->text(), "first");
    EXPECT_TRUE(PageRegistry::registerPage(route, [](const QVariantMap&) { return labelled("third"); },
                                           PageRegistry::Registration::replaces));
    std::unique_ptr<QWidget> replaced(PageRegistry::create(route));
    EXPECT_EQ(static_cast<QLabel*>(replaced.get())->text(), "third");

    constexpr orvo::PageKey key{"registry_rule_key"};
    // Neither key factory is run: what counts is the answer of the registration, and the
    // controller parameter is there for the signature.
    EXPECT_TRUE(PageRegistry::registerLogicalPage(key, LogicalPage{[](orvo::HomeController&) { return labelled("k"); }}));
    EXPECT_FALSE(PageRegistry::registerLogicalPage(key, LogicalPage{[](orvo::HomeController&) { return labelled("k2"); }}));

    // Two refusals leave two entries in the order they were made, the route's and then the key's.
    // The registration that says it replaces adds none.
    const QStringList errors = PageRegistry::registrationErrors().mid(errorsBefore);
    EXPECT_EQ(errors, QStringList({"route " + route.name(), "key " + key.name()}));
    // The registry is shared by the whole process, so the probe route and key are taken out again
    // for the tests that follow.
    PageRegistry::unregisterPage(route);
    PageRegistry::unregisterLogicalPage(key);
}

TEST(PageRegistryRules, OpeningAnUnregisteredRouteIsReportedWithItsName)
{
    QStringList reported;
    // The handler holds a reference to a local list, so it is cleared before the list goes, and
    // before the expectation that reads it.
    PageRegistry::setMissingRouteHandler([&reported](const QString& route) { reported << route; });
    EXPECT_EQ(PageRegistry::create(orvo::Route{"/nowhere_at_all"}), nullptr);
    EXPECT_EQ(PageRegistry::create(orvo::routes::addExpense), nullptr);
    PageRegistry::setMissingRouteHandler({});
    EXPECT_EQ(reported, QStringList({"/nowhere_at_all", "/add_expense"}));
}

// Each route's arguments read back what they wrote: a key spelt one way in
// toMap and another in fromMap loses the field.
template <class Arguments>
void expectRoundTrip(const char* name, const Arguments& arguments)
{
    SCOPED_TRACE(name);
    // Built-in value types have meta type ids below QMetaType::User and registered ones start
    // there, so the id tells plain fields from the rest.
    const auto plain = [](QVariantMap map) {
        // Callbacks and hosts have no equality; they are followed below.
        map.removeIf([](const auto& entry) { return entry.value().metaType().id() >= QMetaType::User; });
        return map;
    };
    // Maps are compared rather than structs, so the structs need no equality operator. For student
    // 7, a key misspelt in fromMap would leave the default id, and the second map would differ
    // from the first.
    EXPECT_EQ(plain(Arguments::fromMap(arguments.toMap()).toMap()), plain(arguments.toMap()));
}

TEST(PageRegistryRules, ARoutesArgumentsReachItsFactoryAsTheyWereGiven)
{
    namespace routes = orvo::routes;
    expectRoundTrip("home on a page", routes::HomeArgs{QStringLiteral("sales")});
    expectRoundTrip("home", routes::HomeArgs{});
    expectRoundTrip("contact details", routes::ContactDetailsArgs{QStringLiteral("c-1"), 2});
    expectRoundTrip("add contact", routes::AddContactArgs{QStringLiteral("c-1")});
    expectRoundTrip("new contact", routes::AddContactArgs{});
    expectRoundTrip("student details", routes::StudentDetailsArgs{7, 1, true});
    expectRoundTrip("student form", routes::StudentFormArgs{7});
    expectRoundTrip("new student", routes::StudentFormArgs{});
    expectRoundTrip("contact's attendance", routes::StudentAttendanceArgs{QStringLiteral("c-1"), QStringLiteral("Mona"), {}, {}});
    expectRoundTrip("student's attendance", routes::StudentAttendanceArgs{{}, {}, 7, QStringLiteral("Ali")});
    expectRoundTrip("product", routes::ProductDetailsArgs{QStringLiteral("p-1")});
    expectRoundTrip("document", routes::InvoiceDetailsArgs{42});
    expectRoundTrip("task", routes::TaskDetailsArgs{5});
    expectRoundTrip("contact's documents", routes::ContactOrdersArgs{QStringLiteral("c-1"), QStringLiteral("Mona")});
    expectRoundTrip("chat", routes::ChatArgs{QStringLiteral("v-1"), QStringLiteral("h-1"), QStringLiteral("u-1"),
                                             QStringLiteral("Mona"), true, QStringLiteral("m-1"), {}, true});
    expectRoundTrip("event", routes::EventAttendanceArgs{3, {1, 3, 5}, {}});
    expectRoundTrip("event form", routes::CreateEventArgs{3});
    expectRoundTrip("new event", routes::CreateEventArgs{});

    // A typed factory hears a map opener (a link, the assistant) and a
    // struct opener alike, callbacks included.
    int backs = 0;
    // Each opening overwrites this copy as a whole, so a callback left from the first opening
    // cannot linger in the second.
    routes::ContactStatementArgs heard;
    ASSERT_TRUE(PageRegistry::registerPage(routes::contactStatement, [&heard](const routes::ContactStatementArgs& arguments) {
        heard = arguments;
        return labelled(arguments.contactId);
    }, PageRegistry::Registration::replaces));
    std::unique_ptr<QWidget> byStruct(
        PageRegistry::open(routes::contactStatement, routes::ContactStatementArgs{QStringLiteral("c-9"), [&backs] { ++backs; }, {}}));
    EXPECT_EQ(heard.contactId, QStringLiteral("c-9"));
    // Asserted before the call, because an empty callback must not be invoked.
    ASSERT_TRUE(heard.onBack);
    heard.onBack();
    EXPECT_EQ(backs, 1);
    // The map names just the contact, so the back callback has to arrive empty.
    std::unique_ptr<QWidget> byMap(PageRegistry::create(routes::contactStatement, {{QStringLiteral("contactId"), QStringLiteral("c-8")}}));
    EXPECT_EQ(heard.contactId, QStringLiteral("c-8"));
    EXPECT_FALSE(heard.onBack);
    PageRegistry::unregisterPage(routes::contactStatement);
}

}  // namespace
