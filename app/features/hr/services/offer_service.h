// Job offers on applications: the lists, creation and acceptance (each with
// the application's stage move in the same transaction), the edit of what
// the dialog shows, and the extend, decline and withdraw writes. Salaries are
// kept as typed with their own currency code, never converted. Reads log a
// failure and answer empty; writes log it and pass it on. Stateless over its
// context; UI thread or a worker's own connection.
#pragma once

#include "app/features/hr/models/recruiting_records.h"
#include "app/features/hr/services/hr_service_context.h"
#include "base/sqlite/sql_value.h"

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

    // A "pending" offer; its application moves to "offer"; both or neither;
    // HrRuleError for a missing, hired or rejected application.
    Offer createOffer(const QString& applicationId, const OfferFields& fields);
    // Writes salary, currency, type, dates and notes of a live offer; false
    // when none has the id.
    bool updateOffer(const QString& id, const OfferFields& fields);
    // "extended", the signed-in user's employee (else none) as extender.
    // Extend, accept, decline and withdraw move an open offer only.
    bool extendOffer(const QString& id, const std::optional<sql::DateTime>& expiresAt);
    // "accepted" and its live application "hired", both or neither: false
    // when no live offer has the id; HrRuleError when its application is
    // gone, with nothing written.
    bool acceptOffer(const QString& id);
    bool declineOffer(const QString& id);
    bool withdrawOffer(const QString& id);

    // The rules a stale page or another device meets (HrRuleError texts):
    // no offer for a hired or rejected application, no acceptance for a
    // rejected one or a second acceptance for one application, and no move
    // out of "accepted", "declined" or "withdrawn".
    static const char* const kApplicationClosed;
    static const char* const kApplicationRejected;
    static const char* const kAlreadyAccepted;
    static const char* const kOfferClosed;

private:
    // HrRuleError(kOfferClosed) when the offer is closed.
    void checkOpen(const QString& id) const;
    bool moveOpenOffer(const QString& id, const QString& assignments, const sql::Args& args, const QString& done);
};

}  // namespace orvo
