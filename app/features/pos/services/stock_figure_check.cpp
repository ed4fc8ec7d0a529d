/*
 * Reads the stock moves recorded after a mark together with the figures they left, and throws for
 * the first figure that is out of range because of them. The figures are already written when this
 * runs, so the earlier value is recovered by subtracting what was moved. The caller must still
 * hold its transaction open, or the exception would undo nothing.
 */
#include "app/features/pos/services/stock_figure_check.h"

#include "app/data/app_database.h"
#include "app/l10n/bidi_text.h"
#include "app/l10n/program_language.h"
#include "base/sqlite/connection.h"

#include <QHash>
#include <QLocale>

#include <cstdlib>

namespace orvo {

namespace {

// Worse means out of range and further from zero than before the moves.
bool madeWorse(qint64 after, qint64 delta)
{
    const qint64 before = after - delta;
    // With the limit at 2,147,483,647, a move of +10 that ends at 2,147,483,650 started from a
    // fitting 2,147,483,640 and is refused. A move of -100 ending at the same figure came from
    // 2,147,483,750, so it is let through.
    return !StockFigureCheck::fits(after) && (StockFigureCheck::fits(before) || std::llabs(after) > std::llabs(before));
}

// The subqueries give NULL when no undeleted stock row exists; that counts as 0, which fits.
qint64 number(const sql::SqlValue& v)
{
    return v.isNull() ? 0 : v.integer();
}

QString grouped(qint64 n)
{
    return QLocale(QLocale::English).toString(n);
}

}  // namespace

// The base class is initialised before the members, so the message is built while both names are
// still intact; the moves come after. An empty warehouse name selects the wording for the
// product's total.
StockFigureTooLarge::StockFigureTooLarge(QString productName, QString warehouseName, qint64 figure)
    : BusinessRuleError(
          warehouseName.isEmpty()
              ? QStringLiteral("The total stock of \"%1\" would become %2, past the %3 units a stock figure can hold. "
                               "Nothing was stored: lower the quantity.")
                    .arg(productName, grouped(figure), grouped(StockFigureCheck::kLargestFigure))
              : QStringLiteral("The stock of \"%1\" in \"%2\" would become %3, past the %4 units a stock figure "
                               "can hold. Nothing was stored: lower the quantity.")
                    .arg(productName, warehouseName, grouped(figure), grouped(StockFigureCheck::kLargestFigure))),
      productName_(std::move(productName)),
      warehouseName_(std::move(warehouseName)),
      figure_(figure)
{
}

QString StockFigureTooLarge::localized() const
{
    if (!programIsArabic()) return message();
    // Names isolated in their own direction, figures left to right (a sign
    // before Arabic words otherwise moves to the figure's other end).
    const auto name = [](const QString& s) { return textInLine(s, true); };
    const auto figure = [](qint64 n) { return figureInLine(grouped(n), true); };
    const QString limit = figure(StockFigureCheck::kLargestFigure);
    if (warehouseName_.isEmpty()) {
        return QStringLiteral("سيصبح إجمالي مخزون \"%1\" %2، متجاوزاً %3 وحدة وهو أقصى ما يحمله رقم المخزون. "
                              "لم يُحفظ شيء: خفّض الكمية.")
            .arg(name(productName_), figure(figure_), limit);
    }
    return QStringLiteral("سيصبح مخزون \"%1\" في \"%2\" %3، متجاوزاً %4 وحدة وهو أقصى ما يحمله رقم المخزون. "
                          "لم يُحفظ شيء: خفّض الكمية.")
        .arg(name(productName_), name(warehouseName_), figure(figure_), limit);
}

StockFigureCheck::StockFigureCheck(AppDatabase& db) : db_(db) {}

// Moves are summed per product and warehouse, so several lines of one product are judged by their
// joint effect. Rows come in the order of each pair's first move, which decides the figure named
// when several do not fit.
void StockFigureCheck::afterMovesSince(qint64 mark) const
{
    auto& c = db_.connection();
    // Each pair this document moved, with the figure it left and the product's total after it.
    const auto rows = c.query(
        "SELECT m.product_id, m.warehouse_id, SUM(m.quantity) AS moved, "
        "(SELECT s.display_stock_quantity FROM warehouse_stock s WHERE s.warehouse_id = m.warehouse_id "
        " AND s.product_id = m.product_id AND s.deleted_at IS NULL) AS figure, "
        "(SELECT SUM(t.display_stock_quantity) FROM warehouse_stock t WHERE t.product_id = m.product_id "
        " AND t.deleted_at IS NULL) AS total, "
        "(SELECT name FROM products p WHERE p.id = m.product_id) AS product, "
        "(SELECT name FROM warehouses w WHERE w.id = m.warehouse_id) AS warehouse "
        "FROM sync_unbooked_stock m WHERE m.id > ? GROUP BY m.product_id, m.warehouse_id ORDER BY MIN(m.id)",
        {mark});
    // A product moved in several warehouses moves its total by all of them.
    QHash<QString, qint64> movedOfProduct;
    // This pass must finish before the checks, because each row's total already includes the
    // product's moves in all warehouses. Moving 5 units from one warehouse to another sums to 0,
    // so the total is not blamed on that document.
    for (const auto& row : rows) movedOfProduct[row.valueAt(0).text()] += number(row.valueAt(2));
    for (const auto& row : rows) {
        // A product whose name cannot be found is named by its id.
        const QString product = row.valueAt(5).isNull() ? row.valueAt(0).text() : row.valueAt(5).text();
        const qint64 moved = number(row.valueAt(2));
        const qint64 figure = number(row.valueAt(3));
        if (madeWorse(figure, moved)) throw StockFigureTooLarge(product, row.valueAt(6).text(), figure);
        const qint64 total = number(row.valueAt(4));
        if (madeWorse(total, movedOfProduct.value(row.valueAt(0).text()))) throw StockFigureTooLarge(product, {}, total);
    }
}

}  // namespace orvo
