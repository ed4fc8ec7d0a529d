// The one height rule of the people forms' line fields (text, choice, date):
// the field's own hint, which holds its text under the program-wide field
// padding, and never less than the 36 px the forms are laid out for. A form
// too tall for its dialog then scrolls instead of squeezing its fields until
// their text is cut. Header only.
#pragma once

#include <QSize>

#include <algorithm>

namespace orvo {

inline constexpr int kHrFieldMinHeight = 36;

[[nodiscard]] inline QSize hrFieldSize(QSize hinted)
{
    hinted.setHeight(std::max(hinted.height(), kHrFieldMinHeight));
    return hinted;
}

// A stock field under that rule.
template <class Field>
class HrSizedField : public Field {
public:
    using Field::Field;
    [[nodiscard]] QSize sizeHint() const override { return hrFieldSize(Field::sizeHint()); }
    [[nodiscard]] QSize minimumSizeHint() const override { return hrFieldSize(Field::minimumSizeHint()); }
};

}  // namespace orvo
