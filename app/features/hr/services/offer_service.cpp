#include "app/features/hr/services/offer_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/hr/services/application_service.h"
#include "app/features/hr/services/signed_in_employee.h"
#include "app/features/hr/services/recruiting_values.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

#include <QUuid>

namespace orvo {

std::vector<Offer> OfferService::getAllOffers() const
{
    try {
        std::vector<Offer> out;
        for (const auto& row :
             context_.database().offers().select(QStringLiteral("WHERE deleted_at IS NULL ORDER BY created_at DESC")))
            out.push_back(Offer::fromData(row));
        return out;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting all offers"), HrServiceContext::safeErrorText(error));
        return {};
    }
}

std::optional<Offer> OfferService::getOfferById(const QString& id) const
{
    try {
        const auto row =
            context_.database().offers().selectOne(QStringLiteral("WHERE id = ? AND deleted_at IS NULL"), {id});
        if (!row) return std::nullopt;
        return Offer::fromData(*row);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting offer ") + id, HrServiceContext::safeErrorText(error));
        return std::nullopt;
    }
}

Offer OfferService::createOffer(const QString& applicationId, const OfferFields& fields)
{
    try {
        const sql::DateTime now = context_.now();
        sql::Transaction transaction(context_.database().connection());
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
        context_.syncAfterWrite();
        return Offer::fromData(*context_.database().offers().selectOne(QStringLiteral("WHERE id = ?"), {row.id.value()}));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating offer"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

bool OfferService::updateOffer(const QString& id, const OfferFields& fields)
{
    try {
        const int changed = context_.database().connection().execute(
            "UPDATE offers SET salary = ?, currency = ?, employment_type = ?, start_date = ?, expires_at = ?, "
            "notes = ?, updated_at = ?, is_pushed = 0 WHERE id = ? AND deleted_at IS NULL",
            {recruiting::orNull(fields.salary), recruiting::orNull(fields.currency), recruiting::orNull(fields.employmentType), recruiting::orNull(fields.startDate),
             recruiting::orNull(fields.expiresAt), recruiting::orNull(recruiting::trimmedOrNone(fields.notes)), context_.now(), id});
        if (changed == 0) return false;
        AppLogger::i(QStringLiteral("Updated offer ") + id);
        context_.syncAfterWrite();
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating offer"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

bool OfferService::extendOffer(const QString& id, const std::optional<sql::DateTime>& expiresAt)
{
    try {
        const auto extender = SignedInEmployee(context_).employeeId();
        const sql::DateTime now = context_.now();
        const int changed = context_.database().connection().execute(
            "UPDATE offers SET status = 'extended', extended_by_id = ?, extended_at = ?, expires_at = ?, "
            "updated_at = ?, is_pushed = 0 WHERE id = ?",
            {recruiting::orNull(extender), now, recruiting::orNull(expiresAt), now, id});
        if (changed == 0) return false;
        AppLogger::i(QStringLiteral("Extended offer ") + id);
        context_.syncAfterWrite();
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error extending offer"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

bool OfferService::acceptOffer(const QString& id)
{
    try {
        auto& connection = context_.database().connection();
        sql::Transaction transaction(connection);
        const auto offer = connection.queryValue("SELECT application_id FROM offers WHERE id = ? AND deleted_at IS NULL",
                                                 {id});
        if (!offer) {
            AppLogger::w(QStringLiteral("Offer ") + id + QStringLiteral(" not found"));
            return false;
        }
        const QString applicationId = offer->text();
        if (!connection.queryValue("SELECT 1 FROM applications WHERE id = ? AND deleted_at IS NULL", {applicationId})) {
            AppLogger::w(QStringLiteral("Application ") + applicationId + QStringLiteral(" not found"));
            throw HrRuleError(QStringLiteral("The offer's application no longer exists"));
        }
        const sql::DateTime now = context_.now();
        connection.execute("UPDATE offers SET status = 'accepted', updated_at = ?, is_pushed = 0 WHERE id = ?",
                           {now, id});
        (void)ApplicationService(context_).writeStage(applicationId, QStringLiteral("hired"), std::nullopt);
        transaction.commit();
        AppLogger::i(QStringLiteral("Accepted offer ") + id);
        context_.syncAfterWrite();
        return true;
    } catch (const HrRuleError&) {
        throw;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error accepting offer"), HrServiceContext::safeErrorText(error));
        throw;
    }
}

bool OfferService::declineOffer(const QString& id)
{
    return writeStatus(id, QStringLiteral("declined"), QStringLiteral("Declined offer "),
                       QStringLiteral("Error declining offer"));
}

bool OfferService::withdrawOffer(const QString& id)
{
    return writeStatus(id, QStringLiteral("withdrawn"), QStringLiteral("Withdrawn offer "),
                       QStringLiteral("Error withdrawing offer"));
}

bool OfferService::writeStatus(const QString& id, const QString& status, const QString& done, const QString& failed)
{
    try {
        const int changed = context_.database().connection().execute(
            "UPDATE offers SET status = ?, updated_at = ?, is_pushed = 0 WHERE id = ?", {status, context_.now(), id});
        if (changed == 0) return false;
        AppLogger::i(done + id);
        context_.syncAfterWrite();
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(failed, HrServiceContext::safeErrorText(error));
        throw;
    }
}

}  // namespace orvo
