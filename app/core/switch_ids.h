// Every module switch's id, in one place: the switch stores itself under the
// same constant its readers ask for, so a misspelt id does not compile.
// Header only; any thread.
#pragma once

#include <QLatin1String>
#include <QString>

namespace orvo {

struct SwitchId {
    const char* id;

    [[nodiscard]] QString name() const { return QString::fromLatin1(id); }
    friend bool operator==(const SwitchId& a, const SwitchId& b) { return QLatin1String(a.id) == QLatin1String(b.id); }
    friend bool operator==(const SwitchId& a, const QString& b) { return b == QLatin1String(a.id); }
};

namespace switches {

inline constexpr SwitchId nursery{"nursery"};
inline constexpr SwitchId expenses{"expenses"};
inline constexpr SwitchId recurringSubscriptions{"recurring_subscriptions"};
inline constexpr SwitchId pos{"pos"};
inline constexpr SwitchId ecommerce{"ecommerce"};
inline constexpr SwitchId packaging{"packaging"};
inline constexpr SwitchId warehouse{"warehouse"};
inline constexpr SwitchId productAttributes{"product_attributes"};
inline constexpr SwitchId restaurant{"restaurant"};
inline constexpr SwitchId tablesManagement{"tables_management"};
inline constexpr SwitchId kitchenDisplay{"kitchen_display"};
inline constexpr SwitchId preparationPrinter{"preparation_printer"};
inline constexpr SwitchId hr{"hr"};
inline constexpr SwitchId zibbo{"zibbo"};

}  // namespace switches

}  // namespace orvo
