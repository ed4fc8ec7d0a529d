/*
 * Takes a job offer from creation to its end and keeps the application's stage in step. Creating
 * and accepting write the offer and move the application under one transaction, while extending,
 * declining and withdrawing go through moveOpenOffer and leave the application alone. checkOpen
 * guards each of the status moves out of an existing offer, and it has to run inside the same
 * transaction as the write it protects. Broken rules surface as HrRuleError carrying one of the
 * texts below.
 */
#include "app/features/hr/services/offer_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/hr/services/application_service.h"
#include "app/features/hr/services/hr_records.h"
#include "app/features/hr/services/signed_in_employee.h"
#include "app/features/hr/services/recruiting_values.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include <QUuid>

namespace orvo {

// These texts are turned into QString with fromLatin1 in this file, so they must stay within
// Latin-1.
const char* const OfferService::kApplicationClosed = "This application is already hired or rejected: it takes no new offer";
const char* const OfferService::kApplicationRejected = "This offer's application was rejected";
const char* const OfferService::kAlreadyAccepted = "Another offer of this application was already accepted";
const char* const OfferService::kOfferClosed = "This offer was already accepted, declined or withdrawn";

namespace {

// The stage of the live application, none when there is no such application.
std::optional<QString> liveStage(sql::Connection& connection, const QString& applicationId)
{
    const auto stage =
        connection.queryValue("SELECT stage FROM applications WHERE id = ? AND deleted_at IS NULL", {applicationId});
    // No row and a row without a stage are kept apart: the first gives none, which acceptOffer
    // refuses, the second an empty text, which passes its "rejected" test.
    if (!stage) return std::nullopt;
    return stage->isNull() ? QString() : stage->text();
}

}  // namespace

std::vector<Offer> OfferService::getAllOffers() const
{
    return hr_records::read<Offer>(context_.database().offers(),
                                   QStringLiteral("WHERE deleted_at IS NULL ORDER BY created_at DESC"), {},
                                   QStringLiteral("all offers"));
}

std::optional<Offer> OfferService::getOfferById(const QString& id) const
{
    return hr_records::byId<Offer>(context_.database().offers(), id, QStringLiteral("offer"), hr_records::Rows::live);
}

Offer OfferService::createOffer(const QString& applicationId, const OfferFields& fields)
{
    try {
        const sql::DateTime now = context_.now();
        // Opened before the stage check, so the check, the insert and the stage move belong to one
        // unit; an exception before the commit keeps neither write.
        sql::Transaction transaction(context_.database().connection());
        // The dialog lists open applications only; another device may have
        // closed one since.
        (void)ApplicationService(context_).openStage(applicationId, kApplicationClosed);
        // The id is made here rather than by the database, so it is known for the log and for
        // reading the row back.
        auto row = db::OffersCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces), applicationId);
        row.salary = fields.salary;
        row.currency = fields.currency;
        row.employmentType = fields.employmentType;
        row.startDate = fields.startDate;
        row.expiresAt = fields.expiresAt;
        row.notes = recruiting::trimmedOrNone(fields.notes);
        row.status = QStringLiteral("pending");
        row.createdAt = now;
        row.updatedAt = now;
        row.isPushed = false;
        context_.database().offers().insert(row);
        (void)ApplicationService(context_).writeStage(applicationId, QStringLiteral("offer"), std::nullopt);
        transaction.commit();
        AppLogger::i(QStringLiteral("Created offer ") + row.id.value());
        // Read back after the commit, so the caller gets the offer as stored, for instance with
        // its notes trimmed, rather than as given.
        return Offer::fromData(*context_.database().offers().selectOne(QStringLiteral("WHERE id = ?"), {row.id.value()}));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating offer"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

bool OfferService::updateOffer(const QString& id, const OfferFields& fields)
{
    using recruiting::orNull;
    // Replaces all six columns at once: a field left as none is written as null, not skipped, so a
    // caller must pass the unchanged values along. The values must stay in the order of the
    // placeholders. The status is not touched.
    return hr_records::set(context_, context_.database().offers(), id,
                           QStringLiteral("salary = ?, currency = ?, employment_type = ?, start_date = ?, expires_at = ?, "
                                          "notes = ?"),
                           {orNull(fields.salary), orNull(fields.currency), orNull(fields.employmentType),
                            orNull(fields.startDate), orNull(fields.expiresAt),
                            orNull(recruiting::trimmedOrNone(fields.notes))},
                           QStringLiteral("Updated offer"), hr_records::Rows::live);
}

bool OfferService::extendOffer(const QString& id, const std::optional<sql::DateTime>& expiresAt)
{
    // The extender is looked up from the signed-in user; without an employee the column is set to
    // null, which also replaces an earlier extender.
    const auto extender = SignedInEmployee(context_).employeeId();
    // An offer already "extended" still counts as open, so extending again renews the time and the
    // expiry. Passing no expiry clears the stored one.
    return moveOpenOffer(id, QStringLiteral("status = 'extended', extended_by_id = ?, extended_at = ?, expires_at = ?"),
                         {recruiting::orNull(extender), context_.now(), recruiting::orNull(expiresAt)},
                         QStringLiteral("Extended offer"));
}

bool OfferService::acceptOffer(const QString& id)
{
    try {
        auto& connection = context_.database().connection();
        sql::Transaction transaction(connection);
        // A soft-deleted offer is treated like an unknown id and answers false rather than
        // throwing.
        const auto offer = connection.queryValue("SELECT application_id FROM offers WHERE id = ? AND deleted_at IS NULL",
                                                 {id});
        if (!offer) {
            AppLogger::w(QStringLiteral("Offer ") + id + QStringLiteral(" not found"));
            return false;
        }
        // Comes after the lookup because checkOpen lets a missing offer pass without complaint.
        checkOpen(id);
        const QString applicationId = offer->text();
        const auto stage = liveStage(connection, applicationId);
        if (!stage) {
            AppLogger::w(QStringLiteral("Application ") + applicationId + QStringLiteral(" not found"));
            throw HrRuleError(QStringLiteral("The offer's application no longer exists"));
        }
        // Only "rejected" is refused by stage; an application that already has its hire is caught
        // by the query for another accepted offer.
        if (*stage == QLatin1String("rejected")) throw HrRuleError(QString::fromLatin1(kApplicationRejected));
        // Leaves this offer out by id and ignores deleted ones. With offers A and B on one
        // application and A accepted, accepting B finds A and stops.
        if (connection.queryValue("SELECT 1 FROM offers WHERE application_id = ? AND id <> ? AND status = 'accepted' "
                                  "AND deleted_at IS NULL",
                                  {applicationId, id}))
            throw HrRuleError(QString::fromLatin1(kAlreadyAccepted));
        const sql::DateTime now = context_.now();
        // The offer's status and the "hired" stage wait for the same commit, so if writeStage
        // throws, the acceptance is not kept either.
        connection.execute("UPDATE offers SET status = 'accepted', updated_at = ?, is_pushed = 0 WHERE id = ?",
                           {now, id});
        (void)ApplicationService(context_).writeStage(applicationId, QStringLiteral("hired"), std::nullopt);
        transaction.commit();
        AppLogger::i(QStringLiteral("Accepted offer ") + id);
        return true;
    } catch (const HrRuleError&) {
        // Must stand before the std::exception handler, as the first matching handler wins:
        // refusals by rule then reach the caller without an error in the log.
        throw;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error accepting offer"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

bool OfferService::declineOffer(const QString& id)
{
    // The assignment holds no placeholder, so the argument list is empty.
    return moveOpenOffer(id, QStringLiteral("status = 'declined'"), {}, QStringLiteral("Declined offer"));
}

bool OfferService::withdrawOffer(const QString& id)
{
    return moveOpenOffer(id, QStringLiteral("status = 'withdrawn'"), {}, QStringLiteral("Withdrawn offer"));
}

// Names the closed states instead of the open ones: "pending", "extended" and any other status
// pass. An offer without a row or without a status passes as well, which leaves it to the caller
// to deal with an unknown id.
void OfferService::checkOpen(const QString& id) const
{
    const auto status = context_.database().connection().queryValue("SELECT status FROM offers WHERE id = ?", {id});
    if (!status || status->isNull()) return;
    const QString text = status->text();
    if (text == QLatin1String("accepted") || text == QLatin1String("declined") || text == QLatin1String("withdrawn"))
        throw HrRuleError(QString::fromLatin1(kOfferClosed));
}

// The shared path of extend, decline and withdraw. `assignments` is SQL text, so callers pass
// fixed literals and put values in `args`, one for each placeholder in order; `done` is the
// message for the write.
bool OfferService::moveOpenOffer(const QString& id, const QString& assignments, const sql::Args& args,
                                 const QString& done)
{
    sql::Transaction transaction(context_.database().connection());
    // Checked inside the transaction, so the status tested and the status replaced belong to the
    // same unit of work.
    checkOpen(id);
    const bool changed = hr_records::set(context_, context_.database().offers(), id, assignments, args, done);
    transaction.commit();
    return changed;
}

}  // namespace orvo
