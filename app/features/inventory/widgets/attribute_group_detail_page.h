// The options of one attribute group as a page of its own (titled with the
// group's name): a card per live option with its default mark and price
// adjustment, and their add, edit and delete through the attribute service
// with the catalogue's one option form. UI thread; owned by whoever shows it.
#pragma once

#include "app/features/inventory/services/product_attribute_service.h"

#include <QWidget>

#include <vector>

class QPushButton;
class QVBoxLayout;

namespace orvo {

class AppDatabase;

class AttributeGroupDetailPage : public QWidget {
    Q_OBJECT
public:
    AttributeGroupDetailPage(AppDatabase& db, QString groupId, const QString& groupName, QWidget* parent = nullptr);

    [[nodiscard]] const std::vector<ProductAttributeOption>& options() const { return options_; }
    void load();
    void addOption();
    void editOption(const ProductAttributeOption& option);
    void deleteOption(const ProductAttributeOption& option);

    // "+5.00", "-2.00" without a currency sign; empty for 0.
    [[nodiscard]] static QString adjustmentSubtitle(double usd);

private:
    void rebuild();
    QWidget* buildCard(const ProductAttributeOption& option);
    void buildEmptyState();
    QPushButton* newOptionButton(QWidget* parent);
    void write(const std::function<void()>& action);

    AppDatabase& db_;
    QString groupId_;
    std::vector<ProductAttributeOption> options_;
    QWidget* list_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QPushButton* add_ = nullptr;
};

}  // namespace orvo
