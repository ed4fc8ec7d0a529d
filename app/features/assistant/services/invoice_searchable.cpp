/*
 * Finds sales documents in two passes. The first streams each document through a DocumentScorer
 * and keeps just id and score; the second reads the best ones again by id and builds their
 * results. One scorer serves both passes, so the day texts it cached while scoring are reused for
 * English subtitles. The display functions turn stored type and status codes into English words,
 * which are also the keys for the Arabic ones.
 */
#include "app/features/assistant/services/invoice_searchable.h"

#include "app/data/app_database.h"
#include "app/features/assistant/services/assistant_reads.h"
#include "app/features/assistant/services/assistant_texts.h"
#include "app/features/assistant/services/search_adapter_support.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace orvo {

namespace {

// Scores documents against one lower-cased line. What many documents share
// (a customer's name, an order type, a status, a day) is worked out once.
class DocumentScorer {
public:
    // The three flags rule out, once for the query, fields whose text cannot contain it, so
    // score() skips formatting ids, dates and amounts that could not match.
    DocumentScorer(QString q, bool arabic)
        : q_(std::move(q)),
          arabic_(arabic),
          mayBeInId_(std::all_of(q_.begin(), q_.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); })),
          mayBeInDate_(assistant::mayBeInDayText(q_)),
          mayBeInAmount_(mayBeInAmountText(q_))
    {
    }

    // Adds up independent matches: for "1024", a document with order number 1024 and total 1024.00
    // gets 1.0 + 0.3 = 1.3 if nothing else matches. Zero means no match, and the caller drops the
    // document.
    double score(const AssistantDocument& d)
    {
        double score = 0;
        if (!d.orderNumber.isEmpty()) {
            // Found by the number it was sold under, as the receipt shows it.
            const QString number = d.orderNumber.toLower();
            // A single character counts only when it is the entire order number; from two on, a
            // part is enough, so "24" finds "A-1024" with 0.7. The internal id is tried only for
            // documents without an order number.
            score = number == q_ ? 1.0 : number.contains(q_) && q_.size() >= 2 ? 0.7 : 0.0;
        } else if (mayBeInId_) {
            const QString id = QString::number(d.id);
            score = id == q_ ? 1.0 : id.contains(q_) ? 0.7 : 0.0;
        }
        // Cached under the customer's id, so the name is matched once however many documents that
        // customer has.
        score += 0.8 * memo(names_, d.customerId, [&] { return SearchEngine::matchScoreOfLower(q_, d.customerName); });
        if (memo(types_, d.orderType, [&] {
                // The kind as shown matches too, so an Arabic word finds what it reads.
                const QString english = InvoiceSearchable::orderTypeDisplay(d.orderType);
                return english.toLower().contains(q_) || assistant::shownWord(english, arabic_).contains(q_) ? 1.0 : 0.0;
            }) > 0) {
            score += 0.5;
        }
        // Matches the stored status code, not the word shown for it.
        if (memo(statuses_, d.paymentStatus, [&] { return d.paymentStatus.toLower().contains(q_) ? 1.0 : 0.0; }) > 0) {
            score += 0.4;
        }
        if (mayBeInDate_ && dayText(d.date).toLower().contains(q_)) score += 0.3;
        if (mayBeInAmount_ && QString::number(d.total, 'f', 2).contains(q_)) score += 0.3;
        return score;
    }

    // "Jun 18, 2025", computed once per quarter hour (every zone's day starts on one).
    QString dayText(const sql::DateTime& when)
    {
        // Times within the same 900 seconds share a bucket: seconds 1800 to 2699 all give 2, and
        // so one formatted text.
        const qint64 bucket = when.toSecsSinceEpoch() / 900;
        auto it = days_.constFind(bucket);
        if (it == days_.constEnd()) it = days_.insert(bucket, assistant::dayText(when));
        return *it;
    }
    [[nodiscard]] bool arabic() const { return arabic_; }

private:
    template <typename F>
    static double memo(QHash<QString, double>& cache, const QString& key, F compute)
    {
        // `compute` runs only when the key is missing. The cached value depends on the query, so a
        // scorer must not be reused for another one.
        auto it = cache.constFind(key);
        if (it == cache.constEnd()) it = cache.insert(key, compute());
        return *it;
    }
    static bool mayBeInAmountText(const QString& q)
    {
        for (const QChar c : q) {
            // An amount written with two decimals consists of digits, a point and perhaps a minus,
            // so any other character in the query rules out a match.
            if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('.') && c != QLatin1Char('-')) {
                return false;
            }
        }
        return true;
    }

    // Must stay declared before the flags: members are initialized in declaration order, and the
    // flags are worked out from q_.
    QString q_;
    bool arabic_;
    bool mayBeInId_;
    bool mayBeInDate_;
    bool mayBeInAmount_;
    QHash<QString, double> names_;
    QHash<QString, double> types_;
    QHash<QString, double> statuses_;
    QHash<qint64, QString> days_;
};

// The scorer is taken as non-const because asking it for a day may add to its cache.
SearchResult invoiceResult(const AssistantDocument& invoice, double score, DocumentScorer& scorer)
{
    const bool arabic = scorer.arabic();
    const QString type = assistant::shownWord(InvoiceSearchable::orderTypeDisplay(invoice.orderType), arabic);
    const QString& currency = invoice.currency;
    const auto amount = [&](double value) {
        return assistant::isolated(currency + QLatin1Char(' ') + QString::number(value, 'f', 2), arabic);
    };
    QStringList preview{assistant::pick(arabic, "Total: ", "الإجمالي: ") + amount(invoice.total)};
    // Shown only for a part payment: with a total of 100, a paid amount of 40 appears, while 0 and
    // 100 do not.
    if (invoice.amountPaid > 0 && invoice.amountPaid < invoice.total) {
        preview << assistant::pick(arabic, "Paid: ", "المدفوع: ") + amount(invoice.amountPaid);
    }
    if (assistant::hasText(invoice.paymentMethod)) preview << *invoice.paymentMethod;
    SearchResult result;
    result.id = QString::number(invoice.id);
    result.entityType = QStringLiteral("invoice");
    result.title = type + QStringLiteral(" #") + invoice.number() + QStringLiteral(" - ") + invoice.customerName;
    // The scorer caches the English day only, so the Arabic one is formatted here.
    const QString day = arabic ? assistant::shownDay(invoice.date, true) : scorer.dayText(invoice.date);
    result.subtitle =
        QStringList{type, day, assistant::shownWord(InvoiceSearchable::paymentStatusDisplay(invoice.paymentStatus), arabic)}
            .join(QStringLiteral(" \u2022 "));
    result.preview = preview.join(QStringLiteral(" | "));
    result.score = score;
    result.icon = InvoiceSearchable::iconForOrderType(invoice.orderType);
    result.actions = {{"open", "Open", "open_in_new", true}, {"print", "Print", "print", false}};
    return result;
}

}  // namespace

// Codes are compared exactly, and an unknown one is returned as it is, so a new order type still
// shows something. The words returned are looked up by assistant::shownWord and must match its
// table.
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

// Knows the same codes as orderTypeDisplay; a new type needs an entry in both, or it gets the
// general receipt icon.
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

// Two stored spellings, "partiallyPaid" and "partial", share one word. As with order types, the
// words are keys for the Arabic table and an unknown status passes through.
QString InvoiceSearchable::paymentStatusDisplay(const QString& status)
{
    if (status == QLatin1String("paid")) return QStringLiteral("Paid");
    if (status == QLatin1String("partiallyPaid") || status == QLatin1String("partial")) return QStringLiteral("Partial");
    if (status == QLatin1String("unpaid")) return QStringLiteral("Unpaid");
    if (status == QLatin1String("refunded")) return QStringLiteral("Refunded");
    return status;
}

namespace {

std::vector<SearchResult> findDocuments(const QString& q, const SearchContext& context)
{
    DocumentScorer scorer(q, context.arabic);
    // Only each match's number and score are kept while reading (nearly every
    // document matches a few scattered letters); the best ten are read again.
    std::vector<std::pair<qint64, double>> scored;
    const AssistantReads reads(*context.db);
    reads.eachDocument([&](const AssistantDocument& document) {
        // Skipped before scoring, so deleted documents neither appear nor take a place among the
        // best.
        if (document.deleted) return;
        const double score = scorer.score(document);
        if (score > 0) scored.emplace_back(document.id, score);
    });
    std::vector<SearchResult> results;
    for (const auto& [id, score] : assistant::keepBest(std::move(scored), SearchEngine::kMaxResults)) {
        // The second read may find nothing for an id, in which case that result is left out. The
        // score comes from the first pass and is not worked out again.
        if (const auto document = reads.document(id)) results.push_back(invoiceResult(*document, score, scorer));
    }
    return results;
}

}  // namespace

InvoiceSearchable::InvoiceSearchable()
    : KindSearchable({QStringLiteral("invoice"), QStringLiteral("Orders"), QStringLiteral("receipt_long"), 30, true},
                     &findDocuments)
{
}

}  // namespace orvo
