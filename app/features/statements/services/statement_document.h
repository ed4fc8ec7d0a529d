// The A4 statement of account of one contact: header with the contact and
// the period, the summary box, the table of documents flowing over as many
// pages as it needs (its title row once, on the first) and the closing
// lines. Each row is in its document's own currency; the summary gives one
// line per currency. Any thread: nothing here touches a widget.
#pragma once

#include "app/features/statements/services/statement_figures.h"
#include "app/models/contact.h"
#include "app/models/invoice.h"

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QSizeF>

#include <array>
#include <optional>
#include <vector>

namespace orvo {

class DocumentPainter;

struct StatementRequest {
    Contact contact;
    std::vector<Invoice> documents;  // already filtered and sorted by the page
    std::optional<QDate> startDate;
    std::optional<QDate> endDate;
    bool unpaidOnly = true;
    StatementTotals totals;
    QSet<qint64> purchaseCreditNotes;  // StatementFigures::purchaseCreditNotes of the contact's documents
    QDateTime now;  // the printed date, the "Generated:" line and the file name
};

// One printed table cell, or one item of the summary box.
struct StatementCell {
    QString text;
    Qt::Alignment align = Qt::AlignLeft;
    QColor color = Qt::black;
};
struct StatementSummaryItem {
    QString label;
    QColor color;
    QStringList amounts;  // one per currency
    bool bold = false;
};

class StatementDocument {
public:
    static constexpr double kMargin = 40;
    [[nodiscard]] static QSizeF pageSize() { return {595.28, 841.89}; }

    static void paint(DocumentPainter& doc, const StatementRequest& request);
    [[nodiscard]] static QByteArray render(const StatementRequest& request);

    // Date, number, type, total, paid and balance of one document, in its own currency.
    [[nodiscard]] static std::array<StatementCell, 6> rowCells(const Invoice& invoice, bool purchaseCreditNote = false);
    [[nodiscard]] static std::array<StatementSummaryItem, 3> summaryItems(const StatementTotals& totals);

    // "Jan 5, 2024".
    [[nodiscard]] static QString dateText(const QDate& date);
};

}  // namespace orvo
