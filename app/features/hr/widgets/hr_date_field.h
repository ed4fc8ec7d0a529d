// The people forms' date box: a calendar symbol at the reading start, the
// date, and the drop-down arrow at the reading end, both turned around on a
// right-to-left form while the date keeps its own left-to-right sections.
// A press on the symbol or the arrow opens the calendar, and so do Alt+Down,
// F4 and Space. It takes the wheel only once the user has clicked or tabbed
// into it: the focus the form gives its first field on opening is no
// pointing, and a wheel meant to scroll the form turned the year under the
// pointer. UI thread; owned by its form.
#pragma once

#include "app/features/hr/widgets/hr_field_height.h"

#include <QDateEdit>

namespace orvo {

class HrDateField : public HrSizedField<QDateEdit> {
public:
    explicit HrDateField(QWidget* parent);

    // Where the calendar symbol and the arrow are drawn, in the box's own
    // coordinates (the reading start and end of the form).
    [[nodiscard]] QRect calendarRect() const;
    [[nodiscard]] QRect arrowRect() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The text field and the arrow as the toolkit places them, left to right.
    [[nodiscard]] QRect plainEditRect() const;
    [[nodiscard]] QRect plainArrowRect() const;
    [[nodiscard]] QRect onReadingSide(const QRect& leftToRight) const;
    void placeText();
    void openCalendar();

    bool rightToLeft_ = false;
    bool chosen_ = false;
};

}  // namespace orvo
