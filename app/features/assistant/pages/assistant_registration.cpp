/*
 * The starter handed to ZibboFeature holds the service by reference, so the service must outlive
 * it.
 */
#include "app/features/assistant/pages/assistant_registration.h"

#include "app/features/assistant/services/zibbo_service.h"
#include "app/features/zibbo/zibbo_feature.h"

namespace orvo {

void registerAssistant(ZibboService& service)
{
    ZibboFeature::setAssistantStarter([&service] { service.initialize(); });
}

}  // namespace orvo
