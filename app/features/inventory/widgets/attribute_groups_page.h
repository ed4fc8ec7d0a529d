// The catalogue's attribute groups: one card per live group (type, selection,
// required), one expanded at a time with its options (order, name, default,
// price adjustment in US dollars) and their add, edit and delete. Every write
// goes through the attribute service. UI thread; owned by the inventory page.
#pragma once

#include "app/features/inventory/services/product_attribute_service.h"

#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace orvo {

class AppDatabase;

class AttributeGroupsPage : public QWidget {
    Q_OBJECT
public:
    explicit AttributeGroupsPage(AppDatabase& db, QWidget* parent = nullptr);

    [[nodiscard]] const std::vector<std::pair<QString, AttributeGroupFormData>>& groups() const { return groups_; }
    [[nodiscard]] const std::optional<QString>& expandedGroupId() const { return expandedGroupId_; }
    [[nodiscard]] const std::vector<ProductAttributeOption>& expandedOptions() const { return expandedOptions_; }

    void load();
    void toggleGroupExpansion(const QString& groupId);
    void addGroup();
    void editGroup(const QString& groupId);
    void addOptionToGroup(const QString& groupId);
    void editOption(const ProductAttributeOption& option, const QString& groupId);
    void deleteOption(const ProductAttributeOption& option, const QString& groupId);

    // "+$5.00", "-$2.00"; empty for 0.
    [[nodiscard]] static QString priceBadge(double usd);

private:
    void loadOptions();
    void rebuild();
    QWidget* buildCard(const QString& id, const AttributeGroupFormData& group);
    QWidget* buildOptions(const QString& groupId);
    QWidget* buildOptionRow(const ProductAttributeOption& option, const QString& groupId, QWidget* parent);
    // Runs a write; a failure is shown and nothing reloads.
    bool write(const std::function<void()>& action);
    bool eventFilter(QObject* watched, QEvent* event) override;

    AppDatabase& db_;
    std::vector<std::pair<QString, AttributeGroupFormData>> groups_;
    std::optional<QString> expandedGroupId_;
    std::vector<ProductAttributeOption> expandedOptions_;
    QPushButton* headerAdd_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
};

}  // namespace orvo
