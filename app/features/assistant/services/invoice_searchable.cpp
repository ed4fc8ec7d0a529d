#include "app/features/assistant/services/invoice_searchable.h"

#include "app/data/app_database.h"
#include "app/data/queries/invoice_queries.h"
#include "app/features/assistant/services/search_adapter_support.h"

#include <QStringList>

namespace orvo {

namespace {

double invoiceScore(const db::Invoice& invoice, const db::Contact& customer, const QString& q)
{
    const QString id = QString::number(invoice.id);
    double score = id == q ? 1.0 : id.contains(q) ? 0.7 : 0.0;
    score += 0.8 * SearchEngine::fuzzyScore(q, customer.name);
    if (InvoiceSearchable::orderTypeDisplay(invoice.orderType).toLower().contains(q)) score += 0.5;
    if (invoice.paymentStatus.toLower().contains(q)) score += 0.4;
    if (assistant::dayText(invoice.date).toLower().contains(q)) score += 0.3;
    if (QString::number(invoice.total, 'f', 2).contains(q)) score += 0.3;
    return score;
}

SearchResult invoiceResult(const db::Invoice& invoice, const db::Contact& customer, double score)
{
    const QString type = InvoiceSearchable::orderTypeDisplay(invoice.orderType);
    const QString currency = invoice.historicalMainCurrency;
    QStringList preview{QStringLiteral("Total: ") + currency + QLatin1Char(' ') + QString::number(invoice.total, 'f', 2)};
    if (invoice.amountPaid > 0 && invoice.amountPaid < invoice.total) {
        preview << QStringLiteral("Paid: ") + currency + QLatin1Char(' ') + QString::number(invoice.amountPaid, 'f', 2);
    }
    if (assistant::hasText(invoice.paymentMethod)) preview << *invoice.paymentMethod;
    SearchResult result;
    result.id = QString::number(invoice.id);
    result.entityType = QStringLiteral("invoice");
    result.title = type + QStringLiteral(" #") + result.id + QStringLiteral(" - ") + customer.name;
    result.subtitle = QStringList{type, assistant::dayText(invoice.date),
                                  InvoiceSearchable::paymentStatusDisplay(invoice.paymentStatus)}
                          .join(QStringLiteral(" \u2022 "));
    result.preview = preview.join(QStringLiteral(" | "));
    result.score = score;
    result.icon = InvoiceSearchable::iconForOrderType(invoice.orderType);
    result.actions = {{"open", "Open", "open_in_new", true}, {"print", "Print", "print", false}};
    return result;
}

}  // namespace

QString InvoiceSearchable::orderTypeDisplay(const QString& orderType)
{
    if (orderType == QLatin1String("posOrder")) return QStringLiteral("POS Order");
    if (orderType == QLatin1String("salesOrder")) return QStringLiteral("Sales Order");
    if (orderType == QLatin1String("purchaseOrder")) return QStringLiteral("Purchase Order");
    if (orderType == QLatin1String("salesReturn")) return QStringLiteral("Return");
    if (orderType == QLatin1String("creditNote")) return QStringLiteral("Credit Note");
    if (orderType == QLatin1String("quotation") || orderType == QLatin1String("quote")) return QStringLiteral("Quote");
    return orderType;
}

QString InvoiceSearchable::iconForOrderType(const QString& orderType)
{
    if (orderType == QLatin1String("posOrder")) return QStringLiteral("point_of_sale");
    if (orderType == QLatin1String("salesOrder")) return QStringLiteral("receipt_long");
    if (orderType == QLatin1String("purchaseOrder")) return QStringLiteral("shopping_cart");
    if (orderType == QLatin1String("salesReturn")) return QStringLiteral("assignment_return");
    if (orderType == QLatin1String("creditNote")) return QStringLiteral("credit_card");
    if (orderType == QLatin1String("quotation") || orderType == QLatin1String("quote")) {
        return QStringLiteral("request_quote");
    }
    return QStringLiteral("receipt");
}

QString InvoiceSearchable::paymentStatusDisplay(const QString& status)
{
    if (status == QLatin1String("paid")) return QStringLiteral("Paid");
    if (status == QLatin1String("partiallyPaid") || status == QLatin1String("partial")) return QStringLiteral("Partial");
    if (status == QLatin1String("unpaid")) return QStringLiteral("Unpaid");
    if (status == QLatin1String("refunded")) return QStringLiteral("Refunded");
    return status;
}

std::vector<SearchResult> InvoiceSearchable::search(const QString& query, int, const SearchContext& context) const
{
    if (query.trimmed().isEmpty()) return {};
    const QString q = query.toLower();
    struct Pair {
        db::Invoice invoice;
        db::Contact customer;
    };
    std::vector<std::pair<Pair, double>> scored;
    for (auto& [invoice, customer] : InvoiceQueries(*context.db).invoicesWithCustomer()) {
        if (invoice.deletedAt) continue;
        const double score = invoiceScore(invoice, customer, q);
        if (score > 0) scored.emplace_back(Pair{std::move(invoice), std::move(customer)}, score);
    }
    std::vector<SearchResult> results;
    for (const auto& [pair, score] : assistant::keepBest(std::move(scored), SearchEngine::kMaxResults)) {
        results.push_back(invoiceResult(pair.invoice, pair.customer, score));
    }
    return results;
}

}  // namespace orvo
