// The till's cash drawer: whether the business sells only inside a cash
// session, the signed-in user's open session (whatever that rule says: an
// open drawer owns the till's sales and refunds until it is closed), opening
// one, cash put in or taken out, the figures of a session at closing, and the
// close itself.
// Also the texts the cash dialogs type and show (amounts, times).
// Stateless over the business file it is given; UI thread (short local
// reads and writes). Writes throw: BusinessRuleError for a refused one.
#pragma once

#include "app/data/tables/sales_tables.h"
#include "app/models/money_settings.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace orvo {

class AppDatabase;

// A session's figures as the closing dialog, its print and the history show them.
struct CashSessionSummary {
    db::PosSession session;
    std::vector<db::PosSessionMovement> movements;  // in stored order
    double cashIn = 0.0;
    double cashOut = 0.0;
    double totalSales = 0.0;
    qint64 ordersCount = 0;
    // What went into the drawer: the session's sales not paid by another
    // method than cash, and cash paid later on documents of other sessions.
    double cashSales = 0.0;
    double laterCashPayments = 0.0;
    double returnsTotal = 0.0;
    qint64 returnsCount = 0;
    // What left the drawer for returns: the session's refunds given in cash,
    // and cash paid back later on returns of other sessions or of none.
    double cashRefunds = 0.0;
    // opening + cash in - cash out + cash taken - cash refunds, rounded in
    // the main currency as the counted balance is typed.
    double expectedClosingBalance = 0.0;

    // Movements of a type other than "cash_in" or "cash_out" count nowhere.
    // Without the cash figures every sale counts as paid in cash and every
    // return as refunded in cash.
    [[nodiscard]] static CashSessionSummary of(const db::PosSession& session,
                                               std::vector<db::PosSessionMovement> movements, double totalSales,
                                               qint64 ordersCount, double returnsTotal, qint64 returnsCount,
                                               std::optional<double> cashSales = std::nullopt,
                                               double laterCashPayments = 0.0,
                                               std::optional<double> cashRefunds = std::nullopt);
    // What of the session's sales never entered the drawer (card and other
    // methods, unpaid parts): shown beside "Total sales" so the rows add up
    // to the expected balance.
    [[nodiscard]] double notPaidInCash() const;

    // The counted balance less the expected one, to the currency's unit;
    // none when they agree once rounded.
    [[nodiscard]] static std::optional<double> discrepancy(double actual, double expected);
};

class CashSessionService {
public:
    static constexpr const char* kCashIn = "cash_in";
    static constexpr const char* kCashOut = "cash_out";

    struct State {
        bool requireSession = false;
        std::optional<db::PosSession> openSession;  // the user's, rule on or off
    };

    explicit CashSessionService(AppDatabase& db) : db_(db) {}

    // The rule "requirePosSessionBeforeSelling" and the open session of
    // `userId`. The rule only decides whether the till may sell without one.
    [[nodiscard]] State loadState(const std::optional<QString>& userId) const;
    // Opens the user's session; refuses a second one. Answers the stored row.
    [[nodiscard]] db::PosSession openSession(const std::optional<QString>& userId, double openingBalance);
    // Stores cash put in (`cashIn`) or taken out; nothing for an amount that
    // is not above 0 (answers false). An empty reason is stored as none.
    bool addMovement(const QString& sessionId, bool cashIn, double amount, const QString& reason);
    [[nodiscard]] CashSessionSummary summary(const db::PosSession& session) const;
    // Every session, newest first, and a session's sales total and order count.
    [[nodiscard]] std::vector<db::PosSession> allSessions() const;
    [[nodiscard]] std::pair<double, qint64> salesOf(const QString& sessionId) const;
    // Closes with the counted balance and the trimmed notes (blank: none).
    void closeSession(const CashSessionSummary& summary, double actualClosingBalance, const QString& notes);

    // The number in an amount field: the first "," read as ".", `fallback`
    // for anything that is not a finite number.
    [[nodiscard]] static double parseAmount(const QString& text, double fallback);
    // The same, none for anything that is not a finite number.
    [[nodiscard]] static std::optional<double> readAmount(const QString& text);
    // "12:05 AM", "01:07 PM".
    [[nodiscard]] static QString formatTime(const QDateTime& time);
    // "5/3/2025 09:07".
    [[nodiscard]] static QString openedAtText(const QDateTime& time);
    // Whether a stored payment method puts money in the drawer: "cash" in
    // any case, and no method at all (sales stored before methods were asked).
    [[nodiscard]] static bool isCashMethod(const std::optional<QString>& method);
    // The cash a document moved through the drawer: what was paid (or
    // refunded) in cash; the whole total for a paid one stored without a
    // method and without an amount paid, as documents were before either was
    // kept; nothing for one left unpaid.
    [[nodiscard]] static double cashOf(const db::Invoice& document);
    // "125.50": the closing dialog's prefilled counted balance.
    [[nodiscard]] static QString plainAmount(double amount);

private:
    // Cash payments made during the session on documents outside it: what
    // came in, and what was given back on returns.
    struct LaterCash {
        double taken = 0.0;
        double refunded = 0.0;
    };
    // What a document of the session brought into (or took from) its drawer.
    [[nodiscard]] double cashOfSessionDocument(const db::Invoice& document, const db::PosSession& session) const;
    [[nodiscard]] LaterCash laterCashPayments(const db::PosSession& session) const;
    // Cash paid when they were made on sales and delivery orders made while
    // the session was open: they carry no session, yet the money went into
    // the drawer.
    [[nodiscard]] double cashOfOrdersWithoutSession(const db::PosSession& session) const;

    AppDatabase& db_;
};

}  // namespace orvo
