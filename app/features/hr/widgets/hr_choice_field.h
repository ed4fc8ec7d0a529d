// A drop-down of labelled stored values for the people dialogs. A stored
// value the choices do not list (an inactive parent, a manager who left) is
// kept as an entry of its own instead of turning into the first choice.
// UI thread; owned by its dialog.
#pragma once

#include <QComboBox>

#include <optional>
#include <vector>

namespace orvo {

struct HrChoice {
    QString label;
    std::optional<QString> value;  // none: the "None" entry
};

class HrChoiceField : public QComboBox {
    Q_OBJECT
public:
    explicit HrChoiceField(QWidget* parent = nullptr);

    // Replaces the entries, keeping the selected value when it is still
    // there (or the entry kept for it).
    void setChoices(const std::vector<HrChoice>& choices);
    // Selects the entry of `value`; a value not listed gets an entry labelled
    // `unlistedLabel`. Nothing selected for none without a "None" entry.
    void select(const std::optional<QString>& value, const QString& unlistedLabel = {});
    [[nodiscard]] std::optional<QString> value() const;
    [[nodiscard]] bool hasSelection() const { return currentIndex() >= 0; }
    [[nodiscard]] bool lists(const QString& value) const;
    // The people forms' field height (hr_field_height.h).
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
};

}  // namespace orvo
