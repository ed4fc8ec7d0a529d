// The form of one attribute option: name, price adjustment (US dollars,
// "2,5" reads 2.5), default selected and display order. Writes nothing; hands
// the option back on "Save", none on "Cancel" or close. A blank name or a
// price that is no number keeps it open with a message. UI thread; deleted
// once closed.
#pragma once

#include "app/features/inventory/services/product_attribute_service.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;

namespace orvo {

class AttributeOptionDialog : public QDialog {
    Q_OBJECT
public:
    using Done = std::function<void(const std::optional<ProductAttributeOption>&)>;

    // `option` holds the starting values (its id kept); `editing` picks the title.
    AttributeOptionDialog(const ProductAttributeOption& option, bool editing, Done done, QWidget* parent);

    // "5.0" for 5, "2.5" for 2.5.
    [[nodiscard]] static QString priceText(double price);
    void save();

private:
    Done done_;
    ProductAttributeOption option_;
    QLineEdit* name_ = nullptr;
    QLineEdit* price_ = nullptr;
    QCheckBox* default_ = nullptr;
    QLineEdit* order_ = nullptr;
};

}  // namespace orvo
