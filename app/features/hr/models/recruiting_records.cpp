/*
 * Turns the stored codes of the recruiting records into display text through one shared lookup,
 * and tells whether an offer has expired. Each label method passes its own table and a fallback:
 * some return the stored text for an unlisted code, while interview status and offer status return
 * a fixed word.
 */
#include "app/features/hr/models/recruiting_records.h"

#include "app/features/hr/models/hr_labels.h"

namespace orvo {

QString JobRequisition::statusLabel(const QString& status)
{
    return hr_labels::labelOf(status, {{"draft", "Draft"}, {"pending_approval", "Pending Approval"},
                               {"approved", "Approved"}, {"open", "Open"}, {"filled", "Filled"},
                               {"cancelled", "Cancelled"}},
                              status);
}

QString Application::stageLabel(const QString& stage)
{
    return hr_labels::labelOf(stage, {{"applied", "Applied"}, {"screening", "Screening"}, {"interview", "Interview"},
                               {"offer", "Offer"}, {"hired", "Hired"}, {"rejected", "Rejected"}},
                              stage);
}

QString Interview::statusLabel(const QString& status)
{
    // "scheduled" is covered by the fallback, and so is an unknown status; a new status needs an
    // entry here to be shown under its own name.
    return hr_labels::labelOf(status, {{"completed", "Completed"}, {"cancelled", "Cancelled"}, {"no_show", "No Show"}},
                              QStringLiteral("Scheduled"));
}

QString Interview::typeLabel(const QString& type)
{
    return hr_labels::labelOf(type, {{"phone", "Phone"}, {"video", "Video"}, {"onsite", "On-site"}, {"panel", "Panel"}},
                              type);
}

bool Offer::isExpired(const sql::DateTime& now) const
{
    // An offer without an expiry date never expires. Times of day are dropped: one ending at 09:00
    // on March 5 first counts as expired on March 6.
    return expiresAt && expiresAt->toQDateTime().date() < now.toQDateTime().date();
}

QString Offer::statusLabel(const QString& status)
{
    // "pending" has no entry, so it and an unknown status get the same label.
    return hr_labels::labelOf(status, {{"extended", "Extended"}, {"accepted", "Accepted"}, {"declined", "Declined"},
                               {"withdrawn", "Withdrawn"}},
                              QStringLiteral("Pending"));
}

QString Offer::employmentTypeLabel(const QString& type)
{
    return hr_labels::labelOf(type, {{"full_time", "Full-time"}, {"part_time", "Part-time"}, {"contract", "Contract"}},
                              type);
}

}  // namespace orvo
