/*
 * Works out, for one offer, which requisition and position its hire would settle, and settles them
 * on request. A single joined read fills an OfferHireState, whose two predicates decide what still
 * needs writing. closeAndFill takes that state first, then writes the unsettled parts under one
 * transaction.
 */
#include "app/features/hr/services/offer_hire_follow_up.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"

namespace orvo {

namespace {

QString textOf(const sql::ResultRow& row, const char* column)
{
    const auto value = row.value(QString::fromLatin1(column));
    return value.isNull() ? QString() : value.text();
}

// A null column and an empty text both become none, so an id that is present can be bound to an
// update without a further check.
std::optional<QString> idOf(const sql::ResultRow& row, const char* column)
{
    const QString text = textOf(row, column);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

// A requisition without a status reads as empty text and so counts as open.
bool OfferHireState::requisitionLeftOpen() const
{
    return requisitionId && requisitionStatus != QLatin1String("filled") &&
           requisitionStatus != QLatin1String("cancelled");
}

bool OfferHireState::positionLeftUnfilled() const
{
    return positionId && positionStatus != QLatin1String("filled");
}

OfferHireState OfferHireFollowUp::stateOf(const QString& offerId) const
{
    OfferHireState state;
    try {
        // The deleted_at tests sit in the ON clauses: a deleted employee, requisition or position
        // gives null columns but keeps the offer's row. In a WHERE clause they would drop the
        // whole row. The position is joined through the requisition, so a deleted requisition
        // hides its position too.
        const auto rows = context_.database().connection().query(
            "SELECT a.candidate_id, e.first_name, e.last_name, r.id AS requisition_id, r.requisition_number, "
            "r.status AS requisition_status, p.id AS position_id, p.position_code, p.status AS position_status "
            "FROM offers o JOIN applications a ON a.id = o.application_id "
            "LEFT JOIN employees e ON e.id = a.candidate_id AND e.deleted_at IS NULL "
            "LEFT JOIN job_requisitions r ON r.id = a.requisition_id AND r.deleted_at IS NULL "
            "LEFT JOIN positions p ON p.id = r.position_id AND p.deleted_at IS NULL WHERE o.id = ?",
            {offerId});
        if (rows.empty()) return state;
        const auto& row = rows.front();
        state.candidateId = idOf(row, "candidate_id");
        // Trimming covers missing parts: "Ana" with no last name gives "Ana", and no employee at
        // all gives an empty name.
        state.candidateName = (textOf(row, "first_name") + QLatin1Char(' ') + textOf(row, "last_name")).trimmed();
        state.requisitionId = idOf(row, "requisition_id");
        state.requisitionNumber = textOf(row, "requisition_number");
        state.requisitionStatus = textOf(row, "requisition_status");
        state.positionId = idOf(row, "position_id");
        state.positionCode = textOf(row, "position_code");
        state.positionStatus = textOf(row, "position_status");
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error reading what the offer's hire leaves"), HrServiceContext::safeErrorText(error));
    }
    return state;
}

bool OfferHireFollowUp::closeAndFill(const QString& offerId)
{
    const OfferHireState state = stateOf(offerId);
    // A failed read or an unknown offer gives an empty state and ends here too, with nothing
    // written.
    if (!state.requisitionLeftOpen() && !state.positionLeftUnfilled()) return false;
    try {
        auto& c = context_.database().connection();
        sql::Transaction transaction(c);
        const sql::DateTime now = context_.now();
        // Each part is tested again on its own: with the requisition already "filled" and the
        // position not, the position alone is written and the old close_date stays.
        if (state.requisitionLeftOpen())
            c.execute("UPDATE job_requisitions SET status = 'filled', close_date = ?, updated_at = ?, is_pushed = 0 "
                      "WHERE id = ?",
                      {now, now, *state.requisitionId});
        if (state.positionLeftUnfilled())
            c.execute("UPDATE positions SET status = 'filled', current_employee_id = ?, updated_at = ?, is_pushed = 0 "
                      "WHERE id = ?",
                      {sql::SqlValue(state.candidateId), now, *state.positionId});
        transaction.commit();
        AppLogger::i(QStringLiteral("Closed the requisition and filled the position of offer ") + offerId);
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error closing the requisition of offer ") + offerId,
                     HrServiceContext::safeErrorText(error));
        throw;
    }
}

}  // namespace orvo
