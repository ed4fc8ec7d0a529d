// Attribute groups (sizes, toppings) with their options, and their assignment
// to products: the till's read of a product's groups, and the product page's
// assignment, group and option writes. Time stamps are whole seconds, as every
// other writer of these tables stores them. Failures reach the caller.
// Stateless over the database it is given; used on that database's thread.
#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace orvo {

class AppDatabase;
namespace sql {
class ResultRow;
}

struct ProductAttributeOption {
    QString id;
    QString name;
    double priceAdjustment = 0.0;
    bool defaultSelected = false;
    int displayOrder = 0;
};

struct ProductAttributeGroupWithOptions {
    QString id;
    QString name;
    QString type = QStringLiteral("variant");
    QString selectionType = QStringLiteral("single");
    bool required = false;
    int minSelections = 0;
    int maxSelections = 0;
    std::vector<ProductAttributeOption> options;
};

struct ProductAttributeGroupSummary {
    QString id;
    QString name;
    QString type = QStringLiteral("variant");
    int optionCount = 0;
    bool required = false;
};

// The values of the group form.
struct AttributeGroupFormData {
    QString name;
    QString type = QStringLiteral("variant");
    QString selectionType = QStringLiteral("single");
    bool required = false;
    int minSelections = 0;
    int maxSelections = 0;
    int displayOrder = 0;
};

class ProductAttributeService {
public:
    explicit ProductAttributeService(AppDatabase& db) : db_(db) {}

    // Groups of the product itself and of its category, each once.
    [[nodiscard]] std::vector<ProductAttributeGroupWithOptions> getAttributeGroupsForProduct(
        const QString& productId, const std::optional<QString>& categoryName = std::nullopt) const;
    [[nodiscard]] std::vector<ProductAttributeGroupSummary> getGroupsAssignedToProduct(const QString& productId) const;
    [[nodiscard]] std::vector<ProductAttributeGroupSummary> getUnassignedGroupsForProduct(
        const QString& productId) const;
    void assignGroupToProduct(const QString& productId, const QString& groupId);
    void unassignGroupFromProduct(const QString& productId, const QString& groupId);

    [[nodiscard]] QString createAttributeGroup(const AttributeGroupFormData& form);
    [[nodiscard]] std::optional<AttributeGroupFormData> loadGroup(const QString& groupId) const;
    // Every live group by display order, then name in byte order.
    [[nodiscard]] std::vector<std::pair<QString, AttributeGroupFormData>> listGroups() const;
    void updateAttributeGroup(const QString& groupId, const AttributeGroupFormData& form);

    [[nodiscard]] std::vector<ProductAttributeOption> loadOptions(const QString& groupId) const;
    [[nodiscard]] QString addOption(const QString& groupId, const ProductAttributeOption& option);
    void updateOption(const ProductAttributeOption& option);
    void deleteOption(const QString& optionId);

    // The typed price adjustment: the first "," read as ".", anything that is
    // no number 0.
    [[nodiscard]] static double parsePriceAdjustment(const QString& text);
    // The same reading, but none for text that is no number ("1,234.5", letters);
    // empty text is 0.
    [[nodiscard]] static std::optional<double> readPriceAdjustment(const QString& text);

private:
    [[nodiscard]] QStringList assignedGroupIds(const QString& productId) const;
    [[nodiscard]] int optionCount(const QString& groupId) const;
    // A row of product_attribute_groups with its live option count.
    [[nodiscard]] ProductAttributeGroupSummary attributeGroupSummaryOf(const sql::ResultRow& row) const;

    AppDatabase& db_;
};

}  // namespace orvo
