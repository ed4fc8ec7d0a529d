// The option picker the till opens for a product with attribute groups: one
// section per group (radio rows for a single choice, check rows otherwise,
// rows beyond a group's maximum disabled), the quantity, and "Add" or "Skip".
// Hands back the choice, or none on "Cancel". UI thread; deleted once closed.
#pragma once

#include "app/features/inventory/widgets/attribute_selection.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvo {

class AttributeSelectionDialog : public QDialog {
    Q_OBJECT
public:
    using Done = std::function<void(const std::optional<AttributeSelectionResult>&)>;

    AttributeSelectionDialog(std::vector<ProductAttributeGroupWithOptions> groups, const QString& productName,
                             Done done, QWidget* parent);

    // Opens without waiting; `done` runs once when it closes.
    static AttributeSelectionDialog* showProductAttributeSelectionDialog(
        QWidget* context, std::vector<ProductAttributeGroupWithOptions> groups, const QString& productName,
        Done done);

    // "+1.50", "-0.50" in the main currency without its symbol; empty for 0.
    [[nodiscard]] static QString adjustmentText(double usd);

    [[nodiscard]] AttributeSelection& selection() { return selection_; }
    [[nodiscard]] QPushButton* confirmButton() const { return confirm_; }
    // Redraws rows, quantity and the primary action from the selection.
    void refresh();

private:
    void buildGroups(QVBoxLayout* body);
    QWidget* buildQuantity();

    AttributeSelection selection_;
    Done done_;
    QWidget* rows_ = nullptr;
    QLabel* quantity_ = nullptr;
    QToolButton* minus_ = nullptr;
    QPushButton* confirm_ = nullptr;
};

}  // namespace orvo
