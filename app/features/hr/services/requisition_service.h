// Job requisitions: the lists, creation under a fresh number, the edit of
// the hiring manager and notes, and the approval machine's status writes.
// Reads log a failure and answer empty; writes log it and pass it on.
// Stateless over its context; UI thread or a worker's own connection.
#pragma once

#include "app/features/hr/models/recruiting_records.h"
#include "app/features/hr/services/hr_service_context.h"

#include <initializer_list>
#include <optional>
#include <vector>

namespace orvo {

class RequisitionService : public HrService {
public:
    using HrService::HrService;

    // Live requisitions, newest first.
    [[nodiscard]] std::vector<JobRequisition> getAllRequisitions() const;
    // Live "open" ones, newest opening first.
    [[nodiscard]] std::vector<JobRequisition> getOpenRequisitions() const;
    [[nodiscard]] std::optional<JobRequisition> getRequisitionById(const QString& id) const;

    // A draft under a number no other requisition holds; notes trimmed,
    // none when blank.
    JobRequisition createRequisition(const QString& positionId, const QString& hiringManagerId,
                                     const std::optional<QString>& notes);
    // Writes the hiring manager and notes, nothing else; false when no row
    // has the id.
    bool updateRequisition(const QString& id, const QString& hiringManagerId, const std::optional<QString>& notes);

    // Each status move goes forward only (submit a draft, approve what is
    // not yet open, open an approved one, close an open one); from any other
    // status it throws HrRuleError(kMovedOn) and writes nothing.
    bool submitForApproval(const QString& id);
    // Approves and opens in one write, recording the signed-in user's
    // employee as approver. Only the position's budget owner or a current
    // manager of the hiring manager may: anyone else, a sign-in linked to
    // no employee, or a requisition nobody may approve throws HrRuleError
    // and nothing is written.
    bool approveRequisition(const QString& id);
    bool openRequisition(const QString& id);
    // `status`: "filled" or "cancelled".
    bool closeRequisition(const QString& id, const QString& status);

    // "REQ-" yyMMdd "-" the clock's milliseconds modulo 10000, four digits.
    [[nodiscard]] static QString numberAt(const sql::DateTime& when, int suffix);

    static const char* const kMovedOn;

private:
    void checkApprover(const QString& id, const std::optional<QString>& approver) const;
    void checkFrom(const QString& id, std::initializer_list<const char*> from) const;
    bool writeStatus(const QString& id, const QString& setSql, const sql::Args& args, const QString& done,
                     const QString& failed);
};

}  // namespace orvo
