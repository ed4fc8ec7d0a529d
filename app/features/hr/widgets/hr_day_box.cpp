/*
 * Turns a line edit into a day chooser by making it read-only, filtering its mouse and key events
 * and adding two icon actions. A pick goes through select and a clear through clear, and both end
 * in setDay. That is the one place where the stored day, the text and the clear button change
 * together, before dayChanged goes out.
 */
#include "app/features/hr/widgets/hr_day_box.h"

#include "app/widgets/day_picker_dialog.h"
#include "app/widgets/material_icons.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace orvo {

HrDayBox::HrDayBox(QLineEdit* box, Setup setup) : QObject(box), box_(box), setup_(std::move(setup))
{
    box_->setReadOnly(true);
    box_->setCursor(Qt::PointingHandCursor);
    box_->installEventFilter(this);
    // The calendar symbol is a button of its own: a press on it opens the calendar too.
    QAction* calendar = box_->addAction(MaterialIcons::icon(0xe935, QColor(0x6B, 0x72, 0x80), 18),  // calendar_today
                                        QLineEdit::LeadingPosition);
    calendar->setToolTip(setup_.title);
    connect(calendar, &QAction::triggered, this, &HrDayBox::select);
    clear_ = box_->addAction(MaterialIcons::icon(MaterialIcons::close, QColor(0x6B, 0x72, 0x80), 18),
                             QLineEdit::TrailingPosition);
    clear_->setToolTip(setup_.clearTip);
    clear_->setVisible(false);
    connect(clear_, &QAction::triggered, this, &HrDayBox::clear);
    // Captures the title by value, so the picker does not depend on this object; setPickDay
    // replaces it whole.
    pick_ = [title = setup_.title](QWidget* parent, QDate initial, QDate from) {
        return DayPickerDialog::ask(parent, {.current = initial, .earliest = from, .latest = QDate(2100, 1, 1), .title = title});
    };
}

void HrDayBox::setDay(std::optional<QDate> day)
{
    day_ = day;
    box_->setText(day_ ? setup_.show(*day_) : QString());
    clear_->setVisible(day_.has_value());
    // Sent on every call, even for an unchanged day, so a slot that calls setDay unconditionally
    // would recurse.
    emit dayChanged();
}

void HrDayBox::select()
{
    // A dismissed picker returns nullopt and skips setDay, so no signal follows.
    if (const auto picked = pick_(box_->window(), day_.value_or(setup_.opensAt), setup_.first)) setDay(*picked);
}

bool HrDayBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != box_) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        select();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Consumed here, Return cannot travel on to a dialog's default button.
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            select();
            return true;
        }
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            clear();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace orvo
