/*
 * Keeps each choice's stored value as item data beside its label, with a null QVariant standing
 * for "None". Selecting and reading go by that data, not by the label, so two entries may share a
 * label.
 */
#include "app/features/hr/widgets/hr_choice_field.h"

#include "app/features/hr/widgets/hr_field_height.h"

namespace orvo {

namespace {

QVariant stored(const std::optional<QString>& value) { return value ? QVariant(*value) : QVariant(); }

}  // namespace

HrChoiceField::HrChoiceField(QWidget* parent) : QComboBox(parent)
{
    // As wide as the form gives it, a long name elided: sized to its longest
    // entry, one long name pushed the form's fields out sideways.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
}

QSize HrChoiceField::sizeHint() const { return hrFieldSize(QComboBox::sizeHint()); }

QSize HrChoiceField::minimumSizeHint() const { return hrFieldSize(QComboBox::minimumSizeHint()); }

void HrChoiceField::setChoices(const std::vector<HrChoice>& choices)
{
    // Read before `clear` empties the box. The flag is needed because `value` answers nullopt both
    // for "None" and for no selection.
    const bool had = hasSelection();
    const auto previous = value();
    const QString previousLabel = currentText();
    clear();
    for (const auto& choice : choices) addItem(choice.label, stored(choice.value));
    // A value missing from the new choices is added again under its old label. Without a former
    // selection the index is reset, since a combo box selects the first item added to it.
    if (had) select(previous, previousLabel);
    else setCurrentIndex(-1);
}

void HrChoiceField::select(const std::optional<QString>& value, const QString& unlistedLabel)
{
    for (int i = 0; i < count(); ++i) {
        const QVariant data = itemData(i);
        if (value ? (!data.isNull() && data.toString() == *value) : data.isNull()) {
            setCurrentIndex(i);
            return;
        }
    }
    if (!value) {
        setCurrentIndex(-1);
        return;
    }
    // This entry stays in the list until the next `setChoices`.
    addItem(unlistedLabel.isEmpty() ? *value : unlistedLabel, *value);
    setCurrentIndex(count() - 1);
}

std::optional<QString> HrChoiceField::value() const
{
    if (currentIndex() < 0) return std::nullopt;
    const QVariant data = currentData();
    if (data.isNull()) return std::nullopt;
    return data.toString();
}

// Counts an entry added by `select` too, so ask before selecting to learn whether the choices
// themselves hold the value.
bool HrChoiceField::lists(const QString& value) const
{
    for (int i = 0; i < count(); ++i)
        if (!itemData(i).isNull() && itemData(i).toString() == value) return true;
    return false;
}

}  // namespace orvo

#include "moc_hr_choice_field.cpp"
