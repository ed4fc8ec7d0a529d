// What accepting an offer leaves for the user, and the one step that settles
// it. Acceptance moves the offer and its application only: the candidate
// already is an employee record and stays as she is, while the requisition
// the application was filed against stays as it was and its position stays
// vacant. Here: what those two are now, and, when the user says so, the
// requisition closed as filled and the position filled by the candidate, in
// one transaction. Reads log a failure and answer empty; the write logs and
// passes it on. UI thread or a worker's own connection.
#pragma once

#include "app/features/hr/services/hr_service_context.h"

#include <QString>

#include <optional>

namespace orvo {

struct OfferHireState {
    QString candidateName;  // empty: no employee here for the candidate
    std::optional<QString> candidateId;
    std::optional<QString> requisitionId;
    QString requisitionNumber;
    QString requisitionStatus;
    std::optional<QString> positionId;
    QString positionCode;
    QString positionStatus;

    // The requisition is still to be closed, or the position still to be filled.
    [[nodiscard]] bool requisitionLeftOpen() const;
    [[nodiscard]] bool positionLeftUnfilled() const;
};

class OfferHireFollowUp : public HrService {
public:
    using HrService::HrService;

    [[nodiscard]] OfferHireState stateOf(const QString& offerId) const;
    // Closes the requisition as filled (when still open) and marks the
    // position filled by the candidate; false when the offer has neither.
    bool closeAndFill(const QString& offerId);
};

}  // namespace orvo
