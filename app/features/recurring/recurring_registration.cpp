#include "app/features/recurring/recurring_registration.h"

#include "app/features/recurring/services/subscription_alert_service.h"
#include "app/pages/page_registry.h"

namespace orvo {

void registerRecurringFeature()
{
    PageRegistry::setDueSubscriptionsProbe([] { return SubscriptionAlertService::hasDueSubscriptions(); });
}

}  // namespace orvo
