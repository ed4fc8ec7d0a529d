/*
 * Builds a calendar dialog from a Setup, filling each choice left open from the parent, the locale
 * or today's date. Every way of taking a day ends in accept(), and the day is then read from the
 * calendar's own selection. ask() wraps this in one blocking call.
 */
#include "app/widgets/day_picker_dialog.h"

#include "app/l10n/calendar_locale.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

DayPickerDialog::DayPickerDialog(const Setup& setup, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dayPicker"));
    if (!setup.title.isEmpty()) setWindowTitle(setup.title);
    // A dialog is a window of its own and would take the program's direction,
    // not that of a page written the other way.
    setLayoutDirection(setup.direction.value_or(parent ? parent->layoutDirection() : QGuiApplication::layoutDirection()));
    const QLocale locale = setup.locale.value_or(calendarLocale());
    auto* column = new QVBoxLayout(this);
    calendar_ = new QCalendarWidget(this);
    calendar_->setObjectName(QStringLiteral("dayPickerCalendar"));
    calendar_->setLocale(locale);
    // Comes after setLocale, which brings that locale's own week start and would replace one the
    // caller gave.
    calendar_->setFirstDayOfWeek(setup.firstDayOfWeek.value_or(locale.firstDayOfWeek()));
    if (setup.earliest.isValid()) calendar_->setMinimumDate(setup.earliest);
    if (setup.latest.isValid()) calendar_->setMaximumDate(setup.latest);
    // A day outside the range opens on the nearest day the range offers.
    calendar_->setSelectedDate(std::clamp(setup.current.isValid() ? setup.current : QDate::currentDate(),
                                          calendar_->minimumDate(), calendar_->maximumDate()));
    column->addWidget(calendar_);
    connect(calendar_, &QCalendarWidget::activated, this, &QDialog::accept);
    if (setup.pickOnClick) connect(calendar_, &QCalendarWidget::clicked, this, &QDialog::accept);
    if (setup.buttons) {
        // The words follow the calendar's language, which a caller may set apart from the
        // program's.
        const bool arabic = locale.language() == QLocale::Arabic;
        auto* buttons = new QDialogButtonBox(this);
        buttons->addButton(arabic ? QStringLiteral("حسناً") : QStringLiteral("OK"), QDialogButtonBox::AcceptRole)
            ->setObjectName(QStringLiteral("dayPickerOk"));
        buttons->addButton(arabic ? QStringLiteral("إلغاء") : QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)
            ->setObjectName(QStringLiteral("dayPickerCancel"));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        column->addWidget(buttons);
    }
    // Gives the calendar the keys from the start, so arrows move the day and Enter takes it.
    calendar_->setFocus();
}

QDate DayPickerDialog::day() const { return calendar_->selectedDate(); }

std::optional<QDate> DayPickerDialog::ask(QWidget* parent, const Setup& setup)
{
    DayPickerDialog dialog(setup, parent);
    // Cancel, Escape and closing the window all end here with no day, though the calendar still
    // has one selected.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.day();
}

}  // namespace orvo
