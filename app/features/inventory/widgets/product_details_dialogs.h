// The product page's questions as real dialogs: each opens over the page,
// returns at once and answers through its callback when closed. UI thread;
// each dialog deletes itself when closed.
#pragma once

#include "app/features/inventory/widgets/product_details_prompts.h"
#include "app/features/warehouse/services/warehouse_stock_info.h"

#include <vector>

namespace orvo {

class ProductDetailsDialogs : public ProductDetailsPrompts {
public:
    void askUnsavedChanges(QWidget* page, const QString& saveLabel, std::function<void(Unsaved)> answered) override;
    void confirm(QWidget* page, const QString& title, const QString& text, const QString& acceptLabel,
                 const QColor& acceptFill, std::function<void(bool)> answered,
                 const QString& rejectLabel = QString()) override;
    void askChangedElsewhere(QWidget* page, const QStringList& fields,
                             std::function<void(ChangedElsewhere)> answered) override;
    void showMessage(QWidget* page, const QString& title, const QString& text) override;
    void chooseType(QWidget* page, ProductType current, std::function<void(ProductType)> chosen) override;
    void chooseStatus(QWidget* page, bool active, std::function<void(bool)> chosen) override;
    void pickImage(QWidget* page, std::function<void(QString)> picked) override;
    void addContact(QWidget* page, const QString& initialName,
                    std::function<bool(const NewContactForm&)> store) override;
    void createPackage(QWidget* page, const QString& defaultName, std::function<void(NewPackageForm)> created) override;
    void selectBaseProduct(QWidget* page, const std::vector<Product>& offered,
                           const std::optional<BaseProductChoice>& current,
                           std::function<void(BaseProductChoice)> chosen) override;
    void chooseAttributeGroup(QWidget* page, const std::vector<ProductAttributeGroupSummary>& groups,
                              std::function<void(QString)> chosen) override;
    void editAttributeGroup(QWidget* page, const AttributeGroupFormData& initial, bool editing,
                            std::function<void(AttributeGroupFormData)> done) override;
    void editOption(QWidget* page, const OptionForm& initial, bool editing,
                    std::function<void(OptionForm)> done) override;
    void openGroupOptions(QWidget* page, AppDatabase& db, const QString& groupId, const QString& groupName,
                          std::function<void()> closed) override;

    // The stock of each active warehouse with the total, as it stands now; a
    // row's "Adjust Stock" closes it and hands `adjust` the row's warehouse.
    static void showWarehouseStock(QWidget* page, const std::vector<WarehouseStockInfo>& breakdown, bool loading,
                                   std::function<void(const QString& warehouseId)> adjust = {});
};

}  // namespace orvo
