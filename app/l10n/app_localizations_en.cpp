/*
 * Builds English texts from names, labels and counts, and holds the fixed texts of the Apps page.
 * Counted texts hand PluralRules::select() a finished singular and an "other" form that already
 * contains the number, and get one of the two back. Texts with a name join it to fixed pieces
 * instead of filling a placeholder, so a percent sign in the name comes through as typed. Nothing
 * is stored between calls, so their order does not matter.
 */
#include "app/l10n/app_localizations_en.h"

#include "app/l10n/plural_rules.h"

namespace orvo {

namespace {
// Plain digits without grouping: 1234 gives "1234", not "1,234".
QString n(qint64 count)
{
    return QString::number(count);
}
}  // namespace

// The percentage arrives as finished text and the sign is added here: "12.5" gives "Order Discount
// (12.5%)", so the argument must not carry its own sign.
QString AppLocalizationsEn::orderDiscountPercent(const QString& percent) const
{
    return QStringLiteral("Order Discount (") + percent + QStringLiteral("%)");
}

// A bare heading: the parameter is unnamed because the count changes nothing, and the number is
// not in the result.
QString AppLocalizationsEn::ordersCount(qint64) const
{
    return QStringLiteral("Orders");
}

// Zero has no form of its own and falls to other: 0 gives "0 orders", 1 gives "1 order", 5 gives
// "5 orders".
QString AppLocalizationsEn::orderCount(qint64 count) const
{
    return PluralRules::select(localeName(), count,
                               {.one = QStringLiteral("1 order"), .other = n(count) + QStringLiteral(" orders")});
}

QString AppLocalizationsEn::openTaskCount(qint64 count) const
{
    return PluralRules::select(localeName(), count,
                               {.one = QStringLiteral("1 open task"), .other = n(count) + QStringLiteral(" open tasks")});
}

// The label stays outside the plural choice: "Gym" with 3 gives "Gym • 3 events".
QString AppLocalizationsEn::eventCountFormat(const QString& label, qint64 count) const
{
    return label + QStringLiteral(" \u2022 ") +
           PluralRules::select(localeName(), count,
                               {.one = QStringLiteral("1 event"), .other = n(count) + QStringLiteral(" events")});
}

// Apps page.
QString AppLocalizationsEn::apps() const { return QStringLiteral("Apps"); }
QString AppLocalizationsEn::searchApps() const { return QStringLiteral("Search apps..."); }
QString AppLocalizationsEn::noAppsFoundFor(const QString& query) const
{
    return QStringLiteral("No apps found for \"") + query + QStringLiteral("\"");
}
QString AppLocalizationsEn::allApps() const { return QStringLiteral("All Apps"); }
QString AppLocalizationsEn::comingSoon() const { return QStringLiteral("Coming Soon"); }
QString AppLocalizationsEn::soon() const { return QStringLiteral("Soon"); }
QString AppLocalizationsEn::mainFunctions() const { return QStringLiteral("Main Functions"); }
QString AppLocalizationsEn::close() const { return QStringLiteral("Close"); }
QString AppLocalizationsEn::cancel() const { return QStringLiteral("Cancel"); }
QString AppLocalizationsEn::ok() const { return QStringLiteral("OK"); }
QString AppLocalizationsEn::disable() const { return QStringLiteral("Disable"); }
QString AppLocalizationsEn::error() const { return QStringLiteral("Error"); }
QString AppLocalizationsEn::appCannotBeDisabled(const QString& name) const
{
    return name + QStringLiteral(" cannot be disabled");
}
QString AppLocalizationsEn::appEnabledSuccessfully(const QString& name) const
{
    return name + QStringLiteral(" app enabled successfully");
}
// The menu path is spelled out in the text, so it does not follow a renaming of those settings.
QString AppLocalizationsEn::restaurantNextStep() const
{
    return QStringLiteral("Switch on Tables Management and the Kitchen Display in Settings > Restaurant.");
}
QString AppLocalizationsEn::appDisabledSuccessfully(const QString& name) const
{
    return name + QStringLiteral(" app disabled successfully");
}
QString AppLocalizationsEn::failedToEnableApp(const QString& name) const
{
    return QStringLiteral("Failed to enable ") + name + QStringLiteral(" app");
}
QString AppLocalizationsEn::failedToDisableApp(const QString& name) const
{
    return QStringLiteral("Failed to disable ") + name + QStringLiteral(" app");
}
QString AppLocalizationsEn::disableAppTitle(const QString& name) const
{
    return QStringLiteral("Disable ") + name + QStringLiteral("?");
}
QString AppLocalizationsEn::disableAppWarning() const
{
    return QStringLiteral("Some functionalities will not be active if this app is disabled. "
                          "You can enable it again at any time.");
}

}  // namespace orvo
