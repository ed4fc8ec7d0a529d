// The sync requests that writers below the services layer may make. The sync
// orchestrator implements this and is registered in the service locator at
// start-up; the data layer asks through it without knowing the sync engine.
// UI thread, like the orchestrator.
#pragma once

#include "app/core/app_logger.h"
#include "app/core/service_locator.h"

#include <QString>

#include <exception>

namespace orvo {

class SyncTriggers {
public:
    virtual ~SyncTriggers() = default;

    virtual void triggerContactSync() = 0;
    virtual void triggerProductSync() = 0;
    virtual void triggerInvoiceSync() = 0;
    virtual void triggerSettingsSync() = 0;
    virtual void triggerWarehouseSync() = 0;
    virtual void triggerRecurringPricesSync() = 0;
    // No-ops by default so recorders written for other tables need not know them.
    virtual void triggerStudentSync() {}
    virtual void triggerTransferOrderSync() {}
    virtual void triggerStudentNotesSync() {}

    // Calls `trigger` on the registered instance. A failure (none registered,
    // or the trigger throws) is logged as the warning `failurePrefix` + error
    // and never reaches the caller: the write it follows stands. True when asked.
    static bool request(void (SyncTriggers::*trigger)(), const QString& failurePrefix)
    {
        try {
            (sl().get<SyncTriggers>().*trigger)();
            return true;
        } catch (const std::exception& error) {
            AppLogger::w(failurePrefix + QString::fromUtf8(error.what()));
            return false;
        }
    }
};

}  // namespace orvo
