/*
 * Turns a typed line into at most one action by scoring it against a table of titles and keywords.
 * matchQuery lower-cases the line, walks the table by title, and walks it again by keyword if no
 * title scored. Equal scores go to the earlier row, so the order of the table is part of the
 * result. The match also tells whether the line names the action by a whole word, which is worked
 * out apart from the score.
 */
#include "app/features/assistant/services/navigation_action_provider.h"

#include "app/features/assistant/services/assistant_texts.h"

#include <algorithm>
#include <tuple>

namespace orvo {

// matchQuery keeps pointers to these rows while it compares them, so the vector must not change
// once it is built. Keywords have to be written in lower case, because namesAction compares them
// with the lower-cased line as they stand.
const std::vector<ZibboAction>& NavigationActionProvider::table()
{
    static const QString nav = QStringLiteral("Navigate");
    static const QString create = QStringLiteral("Create");
    static const std::vector<ZibboAction> actions{
        {"nav_pos", "Go to POS", "Open the point of sale", "point_of_sale",
         {"pos", "sale", "sell", "checkout", "register"}, nav, std::nullopt, 10},
        {"nav_inventory", "Go to Inventory", "Open inventory management", "inventory_2",
         {"inventory", "products", "stock", "items"}, nav, std::nullopt, 11},
        {"nav_contacts", "Go to Contacts", "Open contacts/customers", "people",
         {"contacts", "customers", "vendors", "clients"}, nav, std::nullopt, 12},
        {"nav_orders", "Go to Orders", "View all orders", "receipt_long",
         {"orders", "invoices", "sales", "transactions"}, nav, std::nullopt, 13},
        {"nav_calendar", "Go to Calendar", "Open calendar view", "calendar_month",
         {"calendar", "schedule", "appointments", "events"}, nav, std::nullopt, 14},
        {"nav_settings", "Go to Settings", "Open app settings", "settings",
         {"settings", "preferences", "config", "options"}, nav, std::nullopt, 20},
        {"create_invoice", "New Invoice", "Create a new invoice", "add_shopping_cart",
         {"new invoice", "create invoice", "new order", "new sale"}, create, ActionParameterType::contact, 1},
        {"create_product", "New Product", "Add a new product", "add_box",
         {"new product", "add product", "create product", "add item"}, create, std::nullopt, 2},
        {"create_contact", "New Contact", "Add a new contact", "person_add",
         {"new contact", "add contact", "new customer", "add customer"}, create, std::nullopt, 3},
        {"create_expense", "New Expense", "Record a new expense", "money_off",
         {"new expense", "add expense", "record expense"}, create, std::nullopt, 4},
        {"nav_students", "Go to Students", "Open student management", "school",
         {"students", "nursery", "classes", "attendance"}, nav, std::nullopt, 15},
        {"nav_expenses", "Go to Expenses", "Open expense tracking", "money_off",
         {"expenses", "spending", "costs"}, nav, std::nullopt, 16},
        {"nav_recurring", "Go to Recurring", "Open recurring products/subscriptions", "repeat",
         {"recurring", "subscriptions", "repeat"}, nav, std::nullopt, 17},
    };
    return actions;
}

namespace {

// The tests run from strictest to loosest, since an equal title also starts with the line and
// contains it. Against "go to pos", the line "go to pos" gives 1.0, "go to" gives 0.9 and "pos"
// gives 0.7.
double scoreOfTitle(const QString& title, const QString& lowerQuery)
{
    if (title == lowerQuery) return 1.0;
    if (title.startsWith(lowerQuery)) return 0.9;
    if (title.contains(lowerQuery)) return 0.7;
    return 0;
}

}  // namespace

double NavigationActionProvider::titleScore(const ZibboAction& action, const QString& lowerQuery)
{
    // The title an Arabic program shows counts too, so the words a user reads find the action.
    return std::max(scoreOfTitle(action.title.toLower(), lowerQuery),
                    scoreOfTitle(assistant::shownAction(action, true).title, lowerQuery));
}

// For the line "s" and the inventory keywords, "products" gives 0.5, "stock" raises it to 0.75 and
// "items" sets it back to 0.5, which is returned.
double NavigationActionProvider::keywordScore(const ZibboAction& action, const QString& lowerQuery)
{
    double value = 0;
    for (const QString& keyword : action.keywords) {
        const QString k = keyword.toLower();
        if (k == lowerQuery) return 0.85;
        if (k.startsWith(lowerQuery)) {
            value = 0.75;
        } else if (k.contains(lowerQuery)) {
            value = 0.5;
        }
    }
    return value;
}

// Part of a word is not enough: "inventory" names the inventory page, while "inv" scores on its
// title but does not name it.
bool NavigationActionProvider::namesAction(const ZibboAction& action, const QString& lowerQuery)
{
    if (lowerQuery.isEmpty()) return false;
    if (action.keywords.contains(lowerQuery)) return true;
    for (const QString& title : {action.title.toLower(), assistant::shownAction(action, true).title}) {
        if (title == lowerQuery || title.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(lowerQuery)) return true;
    }
    return false;
}

std::optional<ZibboActionMatch> NavigationActionProvider::matchQuery(const QString& query) const
{
    // A lone space is contained in "go to pos" and would score 0.7, so a blank line has to leave
    // before the scoring.
    if (query.trimmed().isEmpty()) return std::nullopt;
    const QString q = query.toLower();
    const auto best = [&](double (*score)(const ZibboAction&, const QString&)) {
        std::pair<const ZibboAction*, double> found{nullptr, 0.0};
        for (const ZibboAction& action : table()) {
            const double s = score(action, q);
            // The strict comparison keeps the first of equal rows. By keyword, "sal" gets 0.75
            // from "sale" in the POS row and from "sales" in the orders row, and POS wins by
            // standing first.
            if (s > found.second) found = {&action, s};
        }
        return found;
    };
    // Keywords count only when no title holds the line: "inv" is the
    // inventory's title before it is the start of the orders' "invoices".
    auto [action, score] = best(&titleScore);
    if (!action) std::tie(action, score) = best(&keywordScore);
    if (!action || score <= 0.3) return std::nullopt;
    return ZibboActionMatch{*action, {}, score, namesAction(*action, q.trimmed())};
}

}  // namespace orvo
