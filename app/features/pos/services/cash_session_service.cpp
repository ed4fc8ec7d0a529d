#include "app/features/pos/services/cash_session_service.h"

#include "app/data/app_database.h"
#include "app/data/data_service/document_data_service.h"
#include "app/data/data_service/settings_data_service.h"
#include "app/data/queries/pos_session_queries.h"
#include "app/models/order_type.h"

#include "base/sqlite/connection.h"

#include <algorithm>
#include <cmath>

namespace orvo {

CashSessionSummary CashSessionSummary::of(const db::PosSession& session, std::vector<db::PosSessionMovement> movements,
                                          double totalSales, qint64 ordersCount, double returnsTotal,
                                          qint64 returnsCount, std::optional<double> cashSales,
                                          double laterCashPayments, std::optional<double> cashRefunds)
{
    const MoneySettings money = MoneySettings::current();
    CashSessionSummary s;
    s.session = session;
    s.movements = std::move(movements);
    for (const db::PosSessionMovement& m : s.movements) {
        if (m.type == QLatin1String(CashSessionService::kCashIn)) s.cashIn += m.amount;
        else if (m.type == QLatin1String(CashSessionService::kCashOut)) s.cashOut += m.amount;
    }
    s.totalSales = totalSales;
    s.ordersCount = ordersCount;
    s.returnsTotal = returnsTotal;
    s.returnsCount = returnsCount;
    s.cashSales = money.round(cashSales.value_or(totalSales));
    s.laterCashPayments = money.round(laterCashPayments);
    s.cashRefunds = money.round(cashRefunds.value_or(returnsTotal));
    s.expectedClosingBalance = money.round(session.openingBalance + s.cashIn - s.cashOut + s.cashSales +
                                           s.laterCashPayments - s.cashRefunds);
    return s;
}

double CashSessionSummary::notPaidInCash() const
{
    return MoneySettings::current().round(totalSales - cashSales);
}

std::optional<double> CashSessionSummary::discrepancy(double actual, double expected)
{
    const MoneySettings money = MoneySettings::current();
    const double gap = money.round(money.round(actual) - money.round(expected));
    return gap == 0.0 ? std::nullopt : std::optional<double>(gap);
}

bool CashSessionService::isCashMethod(const std::optional<QString>& method)
{
    return !method || method->trimmed().isEmpty() || method->trimmed().compare(QLatin1String("cash"), Qt::CaseInsensitive) == 0;
}

double CashSessionService::cashOf(const db::Invoice& document)
{
    if (!isCashMethod(document.paymentMethod)) return 0.0;
    if (document.amountPaid > 0) return document.amountPaid;
    if (document.paymentMethod && !document.paymentMethod->trimmed().isEmpty()) return 0.0;
    // Without a method or an amount, a sale was taken whole when paid (as
    // before either was kept) and brought nothing yet when left to pay later;
    // a return stored so is from before refunds were kept, given back whole.
    const OrderType type = parseStoredOrderType(document.orderType);
    const bool isReturn = type == OrderType::salesReturn || type == OrderType::creditNote;
    return !isReturn && document.paymentStatus == QLatin1String("unpaid") ? 0.0 : document.total;
}

CashSessionService::State CashSessionService::loadState(const std::optional<QString>& userId) const
{
    State state;
    state.requireSession =
        SettingsDataService(db_).loadSettings().value(QStringLiteral("requirePosSessionBeforeSelling"), false).toBool();
    // A drawer opened while the rule was on (or before the settings arrived)
    // still holds the day's cash: its sales stay its own after the rule goes.
    state.openSession = PosSessionQueries(db_).getOpenPosSessionForUser(userId);
    return state;
}

db::PosSession CashSessionService::openSession(const std::optional<QString>& userId, double openingBalance)
{
    PosSessionQueries queries(db_);
    const QString id = queries.openPosSession(userId, openingBalance);
    return *db_.posSessions().findByKey(id);
}

bool CashSessionService::addMovement(const QString& sessionId, bool cashIn, double amount, const QString& reason)
{
    if (!(amount > 0.0) || !std::isfinite(amount)) return false;
    (void)PosSessionQueries(db_).addPosSessionMovement(
        sessionId, QString::fromLatin1(cashIn ? kCashIn : kCashOut),
        reason.isEmpty() ? std::nullopt : std::optional<QString>(reason), amount);
    return true;
}

CashSessionSummary CashSessionService::summary(const db::PosSession& session) const
{
    PosSessionQueries queries(db_);
    const auto sales = queries.getInvoicesForPosSession(session.id);
    const auto returns = queries.getReturnsForPosSession(session.id);
    double salesTotal = 0.0;
    double cashSales = 0.0;
    for (const db::Invoice& invoice : sales) {
        salesTotal += invoice.total;
        // A sale paid (in part) at the till brings what was paid.
        cashSales += cashOfSessionDocument(invoice, session);
    }
    double returnsTotal = 0.0;
    double cashRefunds = 0.0;
    for (const db::Invoice& invoice : returns) {
        returnsTotal += invoice.total;
        // A card refund or a credit kept for the customer takes nothing from the drawer.
        cashRefunds += cashOfSessionDocument(invoice, session);
    }
    cashSales += cashOfOrdersWithoutSession(session);
    const LaterCash later = laterCashPayments(session);
    return CashSessionSummary::of(session, queries.getPosSessionMovements(session.id), salesTotal,
                                  qint64(sales.size()), returnsTotal, qint64(returns.size()), cashSales,
                                  later.taken, cashRefunds + later.refunded);
}

double CashSessionService::cashOfSessionDocument(const db::Invoice& document, const db::PosSession& session) const
{
    // Once paid in parts the document holds only the last part's method: each
    // part counts by its own, the first as recorded when the next came. A
    // part paid after this drawer closed went into the next one.
    const sql::SqlValue end =
        session.closedAt ? sql::SqlValue(*session.closedAt) : sql::SqlValue(sql::DateTime::currentDateTime());
    auto st = db_.connection().prepare(
        "SELECT amount, payment_method, COALESCE(notes = ?1, 0), date >= ?3 AND date <= ?4 FROM payments "
        "WHERE invoice_id = ?2");
    st->bind(1, QString::fromLatin1(DocumentDataService::kPaidWhenMadeNote));
    st->bind(2, document.id);
    st->bind(3, sql::SqlValue(session.openedAt));
    st->bind(4, end);
    bool parts = false;
    double later = 0.0;
    double cash = 0.0;
    db::Invoice made = document;
    while (st->step()) {
        parts = true;
        const std::optional<QString> method = st->isNull(1) ? std::nullopt : std::optional<QString>(st->columnText(1));
        if (st->columnInt64(2) != 0) {
            made.paymentMethod = method;
            continue;
        }
        later += st->columnDouble(0);
        if (isCashMethod(method) && st->columnInt64(3) != 0) cash += st->columnDouble(0);
    }
    if (!parts) return cashOf(document);
    made.amountPaid = std::max(0.0, document.amountPaid - later);
    // Nothing paid at the making (a bill paid later) brought nothing then.
    return (made.amountPaid > 0 ? cashOf(made) : 0.0) + cash;
}

CashSessionService::LaterCash CashSessionService::laterCashPayments(const db::PosSession& session) const
{
    // Payments made while the session was open on documents of no session or
    // another one (those of the session count through their amount paid). A
    // payment on a return is money given back to the customer, and one on a
    // purchase order money paid to a supplier: neither came into the drawer.
    const sql::SqlValue end =
        session.closedAt ? sql::SqlValue(*session.closedAt) : sql::SqlValue(sql::DateTime::currentDateTime());
    LaterCash sum;
    auto st = db_.connection().prepare(
        "SELECT p.amount, p.payment_method, i.order_type FROM payments p JOIN invoices i ON i.id = p.invoice_id "
        "WHERE p.date >= ? AND p.date <= ? AND (i.pos_session_id IS NULL OR i.pos_session_id <> ?) "
        "AND (p.notes IS NULL OR p.notes <> ?)");
    st->bind(1, sql::SqlValue(session.openedAt));
    st->bind(2, end);
    st->bind(3, session.id);
    // What was paid at the making counts with the order (cashOfOrdersWithoutSession).
    st->bind(4, QString::fromLatin1(DocumentDataService::kPaidWhenMadeNote));
    while (st->step()) {
        const std::optional<QString> method =
            st->isNull(1) ? std::nullopt : std::optional<QString>(st->columnText(1));
        if (!isCashMethod(method)) continue;
        const OrderType type = parseStoredOrderType(st->isNull(2) ? QString() : st->columnText(2));
        if (type == OrderType::salesReturn || type == OrderType::creditNote) sum.refunded += st->columnDouble(0);
        else if (type != OrderType::purchaseOrder) sum.taken += st->columnDouble(0);
    }
    return sum;
}

double CashSessionService::cashOfOrdersWithoutSession(const db::PosSession& session) const
{
    const sql::SqlValue end =
        session.closedAt ? sql::SqlValue(*session.closedAt) : sql::SqlValue(sql::DateTime::currentDateTime());
    // What was paid at the making: the amount paid less the payments taken
    // after it (those count in laterCashPayments while a session is open).
    auto st = db_.connection().prepare(
        "SELECT i.amount_paid - COALESCE((SELECT SUM(p.amount) FROM payments p WHERE p.invoice_id = i.id "
        "AND (p.notes IS NULL OR p.notes <> ?1)), 0), "
        "COALESCE((SELECT p.payment_method FROM payments p WHERE p.invoice_id = i.id AND p.notes = ?1), "
        "i.payment_method) FROM invoices i WHERE i.pos_session_id IS NULL AND i.deleted_at IS NULL "
        "AND i.order_type IN ('salesOrder', 'deliveryOrder') AND i.amount_paid > 0 AND i.date >= ?2 AND i.date <= ?3");
    st->bind(1, QString::fromLatin1(DocumentDataService::kPaidWhenMadeNote));
    st->bind(2, sql::SqlValue(session.openedAt));
    st->bind(3, end);
    double sum = 0.0;
    while (st->step()) {
        const std::optional<QString> method =
            st->isNull(1) ? std::nullopt : std::optional<QString>(st->columnText(1));
        const double paid = st->columnDouble(0);
        if (paid > 0 && method && !method->trimmed().isEmpty() && isCashMethod(method)) sum += paid;
    }
    return sum;
}

std::vector<db::PosSession> CashSessionService::allSessions() const
{
    return PosSessionQueries(db_).getAllPosSessions();
}

std::pair<double, qint64> CashSessionService::salesOf(const QString& sessionId) const
{
    PosSessionQueries queries(db_);
    return {queries.getSessionSalesTotal(sessionId), queries.getSessionOrderCount(sessionId)};
}

void CashSessionService::closeSession(const CashSessionSummary& summary, double actualClosingBalance,
                                      const QString& notes)
{
    const QString trimmed = notes.trimmed();
    PosSessionQueries(db_).closePosSession(summary.session.id,
                                           trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed),
                                           actualClosingBalance, summary.expectedClosingBalance);
}

double CashSessionService::parseAmount(const QString& text, double fallback)
{
    return readAmount(text).value_or(fallback);
}

std::optional<double> CashSessionService::readAmount(const QString& text)
{
    QString normalised = text;
    const qsizetype comma = normalised.indexOf(QLatin1Char(','));
    if (comma >= 0) normalised[comma] = QLatin1Char('.');
    bool ok = false;
    const double value = normalised.trimmed().toDouble(&ok);
    // "inf" or "nan" would make every later balance meaningless.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

QString CashSessionService::formatTime(const QDateTime& time)
{
    const int hour = time.time().hour();
    const int twelve = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(twelve, 2, 10, QLatin1Char('0'))
        .arg(time.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString CashSessionService::openedAtText(const QDateTime& time)
{
    const QDate d = time.date();
    return QStringLiteral("%1/%2/%3 %4").arg(d.day()).arg(d.month()).arg(d.year()).arg(time.toString(QStringLiteral("HH:mm")));
}

QString CashSessionService::plainAmount(double amount)
{
    return QString::number(amount, 'f', 2);
}

}  // namespace orvo
