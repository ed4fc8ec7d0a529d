/*
 * Keeps one set of money settings in the signed-in user's session and rounds amounts by them.
 * Readers copy the values out under the mutex and never create the session's part; update and load
 * create it when it is missing. Only load marks the values as loaded, so after update alone
 * loaded() still answers nullopt.
 */
#include "app/models/money_settings.h"

#include "app/core/user_session.h"
#include "app/models/round_half_away.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace orvo {

namespace {

// The session's part: made with the start values the first time the session is asked.
struct SessionMoney {
    std::mutex mutex;
    MoneySettings values;
    bool loaded = false;
};

std::shared_ptr<SessionMoney> sessionMoney(bool create)
{
    const auto session = UserSession::current();
    if (!session) {
        if (create) throw std::logic_error("No user is signed in: there are no money settings to change");
        return nullptr;
    }
    auto money = session->part<SessionMoney>();
    if (!money && create) {
        money = std::make_shared<SessionMoney>();
        session->setPart(money);
    }
    return money;
}

}  // namespace

double MoneySettings::lineNet(double price, double quantity, double discountPercent) const
{
    const double gross = price * quantity;
    // Only the result is rounded: 3 x 19.99 less 15 % is 59.97 - 8.9955 = 50.9745, which is 50.97
    // in USD with the start values. A discount of zero or below changes nothing.
    return round(discountPercent > 0 ? gross - gross * discountPercent / 100.0 : gross);
}

double MoneySettings::round(const QString& currency, double amount) const
{
    const bool usd = currency == QLatin1String("USD");
    // Every currency other than "USD" takes the LBP settings. With the start values 1,234,567 is
    // 1234.567 steps of 1000, rounded to 1235 steps, so 1,235,000.
    const double step = usd ? usdRoundingIncrement : lbpRoundingIncrement;
    const double factor = std::pow(10.0, usd ? usdDecimalPlaces : lbpDecimalPlaces);
    const double stepped = step > 0 ? roundHalfAway(amount / step) * step : amount;
    // Multiplying by the step can leave a tiny binary remainder, which this second rounding
    // clears. Adding 0.0 turns a negative zero into a plain one, so no "-0" is shown.
    return roundHalfAway(stepped * factor) / factor + 0.0;
}

MoneySettings MoneySettings::current()
{
    const auto money = sessionMoney(false);
    if (!money) return MoneySettings{};
    std::lock_guard lock(money->mutex);
    return money->values;
}

std::optional<MoneySettings> MoneySettings::loaded()
{
    const auto money = sessionMoney(false);
    if (!money) return std::nullopt;
    std::lock_guard lock(money->mutex);
    if (!money->loaded) return std::nullopt;
    return money->values;
}

// The callback runs with the mutex held, so it must not call current(), loaded() or update()
// itself: that would lock the same mutex twice on one thread.
void MoneySettings::update(const std::function<void(MoneySettings&)>& change)
{
    const auto money = sessionMoney(true);
    std::lock_guard lock(money->mutex);
    change(money->values);
}

void MoneySettings::load(const MoneySettings& values)
{
    const auto money = sessionMoney(true);
    std::lock_guard lock(money->mutex);
    money->values = values;
    money->loaded = true;
}

void MoneySettings::resetForTesting()
{
    const auto money = sessionMoney(false);
    if (!money) return;
    std::lock_guard lock(money->mutex);
    money->values = MoneySettings{};
    money->loaded = false;
}

}  // namespace orvo
