// The recruiting records of the people module as the services hand them
// around: job requisitions, applications, interviews and offers, each the
// stored row plus its status questions. Values; any thread.
#pragma once

#include "app/data/tables/people_recruiting_tables.h"
#include "app/features/hr/models/hr_record_fields.h"

#include <QString>
#include <QStringList>

namespace orvo {

struct JobRequisition : db::JobRequisition {
    [[nodiscard]] static JobRequisition fromData(const db::JobRequisition& row)
    {
        return hr_fields::fromBaseRow<JobRequisition>(row);
    }
    [[nodiscard]] bool isDraft() const { return status == QLatin1String("draft"); }
    [[nodiscard]] bool isPendingApproval() const { return status == QLatin1String("pending_approval"); }
    [[nodiscard]] bool isOpen() const { return status == QLatin1String("open"); }
    [[nodiscard]] bool isFilled() const { return status == QLatin1String("filled"); }
    [[nodiscard]] bool isCancelled() const { return status == QLatin1String("cancelled"); }
    // "Draft", "Pending Approval", ...; an unknown text as stored.
    [[nodiscard]] static QString statusLabel(const QString& status);
};

struct Application : db::Application {
    static inline const QStringList stages = {QStringLiteral("applied"),   QStringLiteral("screening"),
                                              QStringLiteral("interview"), QStringLiteral("offer"),
                                              QStringLiteral("hired"),     QStringLiteral("rejected")};
    [[nodiscard]] static Application fromData(const db::Application& row)
    {
        return hr_fields::fromBaseRow<Application>(row);
    }
    [[nodiscard]] bool isApplied() const { return stage == QLatin1String("applied"); }
    [[nodiscard]] bool isScreening() const { return stage == QLatin1String("screening"); }
    [[nodiscard]] bool isInterview() const { return stage == QLatin1String("interview"); }
    [[nodiscard]] bool isOffer() const { return stage == QLatin1String("offer"); }
    [[nodiscard]] bool isHired() const { return stage == QLatin1String("hired"); }
    [[nodiscard]] bool isRejected() const { return stage == QLatin1String("rejected"); }
    // "Applied", "Screening", ...; an unknown text as stored.
    [[nodiscard]] static QString stageLabel(const QString& stage);
};

struct Interview : db::Interview {
    static inline const QStringList types = {QStringLiteral("phone"), QStringLiteral("video"),
                                             QStringLiteral("onsite"), QStringLiteral("panel")};
    [[nodiscard]] static Interview fromData(const db::Interview& row) { return hr_fields::fromBaseRow<Interview>(row); }
    [[nodiscard]] bool isScheduled() const { return status == QLatin1String("scheduled"); }
    [[nodiscard]] static QString statusLabel(const QString& status);
    // "Phone", "Video", "On-site", "Panel"; an unknown text as stored.
    [[nodiscard]] static QString typeLabel(const QString& type);
};

struct Offer : db::Offer {
    static inline const QStringList currencies = {QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("GBP"),
                                                  QStringLiteral("LBP")};
    static inline const QStringList employmentTypes = {QStringLiteral("full_time"), QStringLiteral("part_time"),
                                                       QStringLiteral("contract")};
    [[nodiscard]] static Offer fromData(const db::Offer& row) { return hr_fields::fromBaseRow<Offer>(row); }
    [[nodiscard]] bool isPending() const { return status == QLatin1String("pending"); }
    [[nodiscard]] bool isExtended() const { return status == QLatin1String("extended"); }
    // The expiry's calendar day lies before today's: an offer expiring
    // today holds all day.
    [[nodiscard]] bool isExpired(const sql::DateTime& now) const;
    [[nodiscard]] static QString statusLabel(const QString& status);
    // "Full-time", "Part-time", "Contract"; an unknown text as stored.
    [[nodiscard]] static QString employmentTypeLabel(const QString& type);
};

}  // namespace orvo
