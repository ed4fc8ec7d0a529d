#include "app/models/money_settings.h"

#include <mutex>

namespace orvo {

namespace {

std::mutex g_mutex;
MoneySettings g_settings;

}  // namespace

MoneySettings MoneySettings::current()
{
    std::lock_guard lock(g_mutex);
    return g_settings;
}

void MoneySettings::update(const std::function<void(MoneySettings&)>& change)
{
    std::lock_guard lock(g_mutex);
    change(g_settings);
}

void MoneySettings::resetForTesting()
{
    std::lock_guard lock(g_mutex);
    g_settings = MoneySettings{};
}

}  // namespace orvo
