// Payroll exports: the live ones the signed-in user may read (her own, her
// reports', all with people-management rights), newest period first; creation as
// "pending", the confirmation of an exported one and the soft delete. The
// export itself happens on the remote side. Reads log a failure and answer
// empty; writes log it and pass it on, and ask for the people-data sync after
// a change. Any thread with a context over its own connection.
#pragma once

#include "app/features/hr/models/payroll_export.h"
#include "app/features/hr/services/hr_service_context.h"

#include <vector>

namespace orvo {

class PayrollExportService : public HrService {
public:
    using HrService::HrService;

    [[nodiscard]] std::vector<PayrollExport> getAllExports() const;
    PayrollExport createExport(const QString& employeeId, const sql::DateTime& periodStart,
                               const sql::DateTime& periodEnd, const QString& vendorName, const QString& exportFormat);
    // Confirms: "confirmed" at `confirmedAt`, the error cleared; when the
    // data left stays as it was. False when no row has the id.
    bool updateExportStatus(const QString& id, const sql::DateTime& confirmedAt);
    bool deleteExport(const QString& id);
};

}  // namespace orvo
