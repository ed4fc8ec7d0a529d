// The form of an attribute group's settings: name, type, selection kind,
// required, minimum, maximum and display order. Writes nothing; hands the
// form back on "Save", none on "Cancel" or close. A blank name keeps it open
// silently; limits no choice could meet keep it open with a message.
// UI thread; deleted once closed.
#pragma once

#include "app/features/inventory/services/product_attribute_service.h"

#include <QDialog>

#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QLineEdit;

namespace orvo {

class AttributeGroupDialog : public QDialog {
    Q_OBJECT
public:
    using Done = std::function<void(const std::optional<AttributeGroupFormData>&)>;

    // `initial` fills the form of an edited group; its display order is `displayOrder`.
    AttributeGroupDialog(int displayOrder, bool editing, const std::optional<AttributeGroupFormData>& initial,
                         Done done, QWidget* parent);

    static AttributeGroupDialog* showAttributeGroupDialog(QWidget* context, int displayOrder, bool editing,
                                                          const std::optional<AttributeGroupFormData>& initial,
                                                          Done done);
    static AttributeGroupDialog* showNewAttributeGroupDialog(QWidget* context, int displayOrder, Done done)
    {
        return showAttributeGroupDialog(context, displayOrder, false, std::nullopt, std::move(done));
    }

    // A whole number as typed (a leading minus allowed), else 0.
    [[nodiscard]] static int readNumber(const QString& text);
    // Why no choice could ever meet these limits, or empty.
    [[nodiscard]] static QString limitsProblem(const AttributeGroupFormData& form);
    // The form as it stands, name trimmed.
    [[nodiscard]] AttributeGroupFormData form() const;

    void save();

private:
    struct ChoiceCard {
        QString value;
        QString label;
        QString hint;
    };
    QWidget* buildChoices(const QString& objectName, QButtonGroup*& group,
                          const std::vector<ChoiceCard>& cards, const QString& current);
    QLineEdit* numberField(const QString& objectName, int value);

    Done done_;
    int displayOrder_ = 0;
    QLineEdit* name_ = nullptr;
    QButtonGroup* type_ = nullptr;
    QButtonGroup* selection_ = nullptr;
    QCheckBox* required_ = nullptr;
    QLineEdit* min_ = nullptr;
    QLineEdit* max_ = nullptr;
    QLineEdit* order_ = nullptr;
};

}  // namespace orvo
