// The assistant's service over the process's signed-in user, its ports bound
// as the composition binds them: what the assistant's tests and benchmarks
// hand the screens that take a service.
#pragma once

#include "app/data/app_database.h"
#include "app/features/assistant/services/zibbo_service.h"
#include "app/features/core/feature_manager.h"

namespace orvo::test {

[[nodiscard]] inline ZibboServicePorts signedInAssistantPorts()
{
    return {&AppDatabase::getInstance, [](const QString& id) { return FeatureManager::instance().isFeatureEnabled(id); }};
}

// One for the test program's life, as the program has one: page factories
// registered with it may outlive a test.
[[nodiscard]] inline ZibboService& programAssistant()
{
    static auto* service = new ZibboService(signedInAssistantPorts());
    return *service;
}

}  // namespace orvo::test
