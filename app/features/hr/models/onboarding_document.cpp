/*
 * Builds an onboarding document from its stored row by plain field copies; a missing expiry date
 * stays missing, and isExpiredAt then answers false.
 */
#include "app/features/hr/models/onboarding_document.h"

namespace orvo {

OnboardingDocument OnboardingDocument::fromData(const db::OnboardingDocument& row)
{
    OnboardingDocument d;
    d.id = row.id;
    d.remoteId = row.remoteId;
    d.documentType = row.documentType;
    d.name = row.name;
    d.status = row.status;
    d.expiryDate = row.expiryDate;
    d.updatedAt = row.updatedAt;
    d.deletedAt = row.deletedAt;
    return d;
}

}  // namespace orvo
