// Registers the document steps of the sync runs: "invoices", "delivery_orders" and "subscriptions". Each makes
// its service over its run's database when it runs.
#pragma once

namespace orvo {

class SyncServiceRegistry;

void addDocumentSyncSteps(SyncServiceRegistry& registry);

}  // namespace orvo
