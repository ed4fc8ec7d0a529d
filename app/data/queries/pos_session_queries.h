// Cash sessions of the till, their cash movements, and the counts behind the
// daily order numbers. Local tables: no sync columns are written.
#pragma once

#include "app/data/tables/app_database_base.h"
#include "app/data/tables/sales_tables.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace orvo {

class PosSessionQueries {
public:
    explicit PosSessionQueries(db::AppDatabaseBase& db) : db_(db) {}

    // Opens a session and answers its id. Refuses, inside one immediate
    // transaction, a second open session of the same user (of the unnamed user
    // when `userId` is null or empty) with BusinessRuleError.
    [[nodiscard]] QString openPosSession(const std::optional<QString>& userId, double openingBalance);
    // The movement and the close refuse a session that is closed (or unknown)
    // with BusinessRuleError, so nothing changes after the drawer was counted.
    [[nodiscard]] QString addPosSessionMovement(const QString& sessionId, const QString& type,
                                                const std::optional<QString>& reason, double amount);
    void closePosSession(const QString& sessionId, const std::optional<QString>& notes, double actualClosingBalance,
                         double expectedClosingBalance);

    // The first open session of the user; of anyone for a null or empty id.
    [[nodiscard]] std::optional<db::PosSession> getOpenPosSessionForUser(const std::optional<QString>& userId) const;
    // Newest first.
    [[nodiscard]] std::vector<db::PosSession> getAllPosSessions() const;
    [[nodiscard]] std::vector<db::PosSessionMovement> getPosSessionMovements(const QString& sessionId) const;
    [[nodiscard]] bool isOpen(const QString& sessionId) const;
    // The session's documents and their figures leave deleted documents out.
    [[nodiscard]] std::vector<db::Invoice> getInvoicesForPosSession(const QString& sessionId) const;
    [[nodiscard]] std::vector<db::Invoice> getReturnsForPosSession(const QString& sessionId) const;
    [[nodiscard]] double getSessionSalesTotal(const QString& sessionId) const;
    [[nodiscard]] qint64 getSessionOrderCount(const QString& sessionId) const;
    [[nodiscard]] double getSessionReturnsTotal(const QString& sessionId) const;
    [[nodiscard]] qint64 getSessionReturnsCount(const QString& sessionId) const;

    // Day counts for today, or for `day` (local calendar day).
    [[nodiscard]] qint64 getSessionsOpenedToday() const { return getSessionsOpenedOn(QDate::currentDate()); }
    [[nodiscard]] qint64 getSessionsOpenedOn(const QDate& day) const;
    // Point-of-sale orders dated today, soft-deleted ones included so that a
    // deleted order never frees its number for another.
    [[nodiscard]] qint64 getPosOrdersToday() const { return getPosOrdersOn(QDate::currentDate()); }
    [[nodiscard]] qint64 getPosOrdersOn(const QDate& day) const;
    // Scheduled orders created that day that still hold a reserved number.
    [[nodiscard]] qint64 getPendingScheduledOrdersWithReservedNumberToday() const
    {
        return getPendingScheduledOrdersWithReservedNumberOn(QDate::currentDate());
    }
    [[nodiscard]] qint64 getPendingScheduledOrdersWithReservedNumberOn(const QDate& day) const;

private:
    [[nodiscard]] qint64 count(const char* sql, const sql::Args& args) const;
    [[nodiscard]] double sum(const char* sql, const sql::Args& args) const;

    db::AppDatabaseBase& db_;
};

}  // namespace orvo
