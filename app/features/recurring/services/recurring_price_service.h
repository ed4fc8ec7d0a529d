// Reads and writes the price plans of recurring products (`recurring_prices`):
// live plans of a product in period order, its price lists, and add (refusing
// a plan that repeats a live one, bringing back a deleted one instead of a
// second row), update and soft delete, each followed by a sync request. Reads
// never throw: a failure is logged and reads as empty. Stateless over the
// database it is given; used on that database's thread.
#pragma once

#include "app/features/recurring/services/recurring_price.h"

#include <QHash>
#include <QStringList>

#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

class RecurringPriceService {
public:
    explicit RecurringPriceService(AppDatabase& db) : db_(db) {}

    // Active, not deleted plans ordered by period value, unit text, price list.
    [[nodiscard]] std::vector<RecurringPrice> getRecurringPricesForProduct(const QString& productId) const;
    // Active, live plans of each of the products in one read, each list in
    // the order above; products without plans have no entry.
    [[nodiscard]] QHash<QString, std::vector<RecurringPrice>> getRecurringPricesForProducts(
        const QStringList& productIds) const;
    // Every plan not deleted, inactive ones too, in the same order.
    [[nodiscard]] std::vector<RecurringPrice> getPricesForProduct(const QString& productId) const;
    // Distinct price list names of the product's active plans, in code-unit order.
    [[nodiscard]] QStringList getPriceListsForProduct(const QString& productId) const;
    // Products owning at least one active, live plan.
    [[nodiscard]] QStringList getProductIdsWithRecurringPrices() const;
    // Whatever its state, deleted included.
    [[nodiscard]] std::optional<RecurringPrice> getRecurringPriceById(const QString& id) const;
    // Plans by id in one read, deleted and inactive ones included.
    [[nodiscard]] QHash<QString, RecurringPrice> getRecurringPricesByIds(const QStringList& ids) const;

    // The new plan's id, or the id of the deleted plan brought back. Throws
    // std::invalid_argument for a bad period or limit and
    // UniqueConstraintException for a plan that repeats a live one.
    [[nodiscard]] QString addRecurringPrice(const QString& productId, qint64 periodValue, const QString& periodUnit,
                                            const QString& priceList, double price,
                                            const std::optional<QString>& notes = std::nullopt,
                                            const std::optional<qint64>& sessionLimit = std::nullopt);
    // Notes and limit of none clear them. False when refused (bad period or
    // limit, a live plan with the same period, list and limit) or failed.
    [[nodiscard]] bool updateRecurringPrice(const QString& id, const std::optional<qint64>& periodValue,
                                            const QString& periodUnit, const QString& priceList, double price,
                                            const std::optional<QString>& notes,
                                            const std::optional<qint64>& sessionLimit);
    // Soft delete: inactive, `deleted_at` set, marked for sync. False on failure.
    [[nodiscard]] bool deleteRecurringPrice(const QString& id);
    // Every live plan of a product deleted at one moment (activity kept), in
    // one statement; the product archive runs the same statement. Throws.
    void softDeletePricesByProductId(const QString& productId);
    // The statement shared with the product archive: (deleted_at, updated_at, product_id).
    static constexpr const char* kSoftDeleteByProductSql =
        "UPDATE recurring_prices SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE deleted_at IS NULL "
        "AND product_id = ?";

    [[nodiscard]] static QString duplicateMessage(qint64 periodValue, const QString& unit, const QString& priceList,
                                                  const std::optional<qint64>& sessionLimit);

private:
    [[nodiscard]] std::vector<RecurringPrice> readPlans(const QString& productId, bool activeOnly) const;
    // A plan with these five values: live (`deleted` false) or deleted; `except` left out.
    [[nodiscard]] std::optional<QString> findPlan(const QString& productId, qint64 periodValue, const QString& unit,
                                                  const QString& priceList, const std::optional<qint64>& sessionLimit,
                                                  bool deleted, const QString& except = {}) const;

    AppDatabase& db_;
};

}  // namespace orvo
