// One two-digit number of a time wheel (hour or minute) that can also be
// typed: the entry is checked when focus leaves or on Enter, a number below
// the bound is reported, anything else puts the shown text back. While the
// user types, a new value from the owner does not replace the text. UI thread.
#pragma once

#include <QLineEdit>

#include <functional>
#include <optional>

namespace orvo {

class InlineTimeInput : public QLineEdit {
public:
    // `maxValue` is exclusive: 24 for hours, 60 for minutes.
    InlineTimeInput(int maxValue, std::function<void(int)> onChanged, QWidget* parent = nullptr);

    // What the owner holds; none shows "--".
    void setValue(std::optional<int> value);
    [[nodiscard]] bool isEditing() const { return editing_; }
    [[nodiscard]] QString displayText() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void validateAndSubmit();

    int maxValue_;
    std::function<void(int)> onChanged_;
    std::optional<int> value_;
    bool editing_ = false;
};

}  // namespace orvo
