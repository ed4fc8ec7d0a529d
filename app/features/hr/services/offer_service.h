// Job offers on applications: the lists, creation and acceptance (each with
// the application's stage move in the same transaction), the edit of what
// the dialog shows, and the extend, decline and withdraw writes. Salaries are
// kept as typed with their own currency code, never converted. Reads log a
// failure and answer empty; writes log it and pass it on. Stateless over its
// context; UI thread or a worker's own connection.
#pragma once

#include "app/features/hr/models/recruiting_records.h"
#include "app/features/hr/services/hr_service_context.h"

#include <optional>
#include <vector>

namespace orvo {

struct OfferFields {
    std::optional<double> salary;
    std::optional<QString> currency;
    std::optional<QString> employmentType;
    std::optional<sql::DateTime> startDate;
    std::optional<sql::DateTime> expiresAt;
    std::optional<QString> notes;  // trimmed; none when blank
};

class OfferService : public HrService {
public:
    using HrService::HrService;

    // Live offers, newest first.
    [[nodiscard]] std::vector<Offer> getAllOffers() const;
    [[nodiscard]] std::optional<Offer> getOfferById(const QString& id) const;

    // A "pending" offer; its application moves to "offer"; both or neither.
    Offer createOffer(const QString& applicationId, const OfferFields& fields);
    // Writes salary, currency, type, dates and notes of a live offer; false
    // when none has the id.
    bool updateOffer(const QString& id, const OfferFields& fields);
    // "extended", the signed-in user's employee (else none) as extender.
    bool extendOffer(const QString& id, const std::optional<sql::DateTime>& expiresAt);
    // "accepted" and its live application "hired", both or neither: false
    // when no live offer has the id; HrRuleError when its application is
    // gone, with nothing written.
    bool acceptOffer(const QString& id);
    bool declineOffer(const QString& id);
    bool withdrawOffer(const QString& id);
};

}  // namespace orvo
