// The product page's attributes tab: the attribute groups assigned to the
// product, assigning an existing or a new group, editing and removing a group,
// and the options of the one open group. Writes take effect at once. UI
// thread; owned by the page's tab view.
#pragma once

#include "app/features/inventory/services/product_attribute_service.h"

#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace orvo {

class ProductDetailsPage;

class ProductAttributesTab : public QWidget {
    Q_OBJECT
public:
    explicit ProductAttributesTab(ProductDetailsPage& page);

    // Another product came on show: nothing of the last one stays.
    void reset();
    void load();
    void refresh();
    [[nodiscard]] const std::vector<ProductAttributeGroupSummary>& assignedGroups() const { return assigned_; }

    void showAddAttributeDialog();
    void showCreateNewAttributeGroup();
    // "Add options to this group now?" and, on OK, the group's options page.
    void offerGroupOptions(const QString& groupId, const QString& groupName);
    void toggleGroup(const QString& groupId);
    void addOption(const QString& groupId);
    void editOption(const ProductAttributeOption& option, const QString& groupId);
    void deleteOption(const QString& optionId, const QString& groupId);
    void editGroup(const QString& groupId);
    void unassignGroup(const QString& groupId);

private:
    QWidget* groupCard(const ProductAttributeGroupSummary& group);
    void addOptionsPanel(QVBoxLayout* column, const QString& groupId, QWidget* card);
    [[nodiscard]] static QProgressBar* runningBar(QWidget* parent, const char* name);
    QWidget* optionRow(const ProductAttributeOption& option, const QString& groupId, QWidget* parent);
    void refreshCards();
    void loadOptions(const QString& groupId);
    void reportError(const std::exception& error);
    [[nodiscard]] ProductAttributeService service();
    [[nodiscard]] QString productId() const;

    ProductDetailsPage& page_;
    std::vector<ProductAttributeGroupSummary> assigned_;
    bool isLoadingAttributeGroups_ = false;
    std::optional<QString> expandedAttributeGroupId_;
    std::vector<ProductAttributeOption> expandedGroupOptions_;
    QLabel* message_ = nullptr;
    QProgressBar* loading_ = nullptr;
    QVBoxLayout* cards_ = nullptr;
    QPushButton* createGroup_ = nullptr;
    QPushButton* addAttribute_ = nullptr;
};

}  // namespace orvo
