// Refuses a document whose stock moves would take a figure past what the
// server keeps: each warehouse's stock of a product, and the product's total
// over its warehouses, are 32-bit integers there, so a larger figure would be
// stored here but its document could never go up. Run inside the document's
// own transaction after its moves: a refusal throws, and the rollback leaves
// nothing stored. UI thread (whatever thread owns the connection).
#pragma once

#include "app/models/business_rule_error.h"

#include <QString>

#include <limits>

namespace orvo {

class AppDatabase;

// The figure that does not fit; what() is the English message.
class StockFigureTooLarge : public BusinessRuleError {
public:
    StockFigureTooLarge(QString productName, QString warehouseName, qint64 figure);
    [[nodiscard]] const QString& productName() const { return productName_; }
    // Empty when the product's total over its warehouses is what overflows.
    [[nodiscard]] const QString& warehouseName() const { return warehouseName_; }
    [[nodiscard]] qint64 figure() const { return figure_; }
    // The message in the program's language.
    [[nodiscard]] QString localized() const;

private:
    QString productName_;
    QString warehouseName_;
    qint64 figure_;
};

class StockFigureCheck {
public:
    static constexpr qint64 kLargestFigure = std::numeric_limits<qint32>::max();
    [[nodiscard]] static bool fits(qint64 figure) { return figure >= -kLargestFigure && figure <= kLargestFigure; }

    explicit StockFigureCheck(AppDatabase& db);

    // Throws StockFigureTooLarge when a move recorded after `mark` (a
    // StockQueries::unbookedMark taken before the document's moves) leaves a
    // figure that does not fit, unless it only brought an earlier figure
    // out of range closer to fitting.
    void afterMovesSince(qint64 mark) const;

private:
    AppDatabase& db_;
};

}  // namespace orvo
