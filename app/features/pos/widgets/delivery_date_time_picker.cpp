/*
 * Asks for a delivery moment in two dialogs, first the day and then the time, and passes both to
 * the callback as one QDateTime. Accepting the first opens the second; leaving either without
 * accepting ends the process without calling onPicked. Nothing is stored between the steps: the
 * day, the starting time and the callback travel in the lambdas.
 */
#include "app/features/pos/widgets/delivery_date_time_picker.h"

#include "app/widgets/open_dialog.h"
#include "app/widgets/till_dialog_parts.h"
#include "app/widgets/typed_sections.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QDialog>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>

namespace orvo {

namespace {

QDialog* pickerDialog(QWidget* parent, const char* name, const QString& title)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    // Fixed whatever the application's language is, in line with the English texts and calendar.
    dialog->setLayoutDirection(Qt::LeftToRight);
    return dialog;
}

void addButtons(QDialog* dialog, QVBoxLayout* column, const char* okName)
{
    auto* cancel = dialogEndButton(QStringLiteral("Cancel"), QString(), dialog);
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QString::fromLatin1(okName));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    addDialogActions(column, {cancel, ok});
}

}  // namespace

void DeliveryDateTimePicker::pick(QWidget* parent, const DeliveryPickerRange& range,
                                  std::function<void(QDateTime)> onPicked)
{
    QDialog* dialog = pickerDialog(parent, "deliveryDatePicker", QStringLiteral("Select date"));
    auto* column = new QVBoxLayout(dialog);
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("deliveryDateCalendar"));
    calendar->setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // Both limits can be picked themselves; days outside them cannot.
    calendar->setMinimumDate(range.earliest);
    calendar->setMaximumDate(range.latest);
    calendar->setSelectedDate(range.firstShown);
    // Enter or a double click on a day picks it, as OK does.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    column->addWidget(calendar);
    addButtons(dialog, column, "deliveryDateOk");
    // The parent may be destroyed while the calendar is open. The pointer then turns null, and the
    // time step is skipped instead of opening on a dead widget.
    QPointer<QWidget> owner(parent);
    // Copied because range is only a reference and may be gone when the dialog closes.
    const QTime first = range.firstTime;
    openDialogForResult(dialog, parent, std::function<void(int)>([calendar, owner, first, onPicked](int code) {
        if (code != QDialog::Accepted || !owner) return;
        pickTime(owner, calendar->selectedDate(), first, onPicked);
    }));
}

// Expects a day already chosen and a callable onPicked, which is called without a test.
void DeliveryDateTimePicker::pickTime(QWidget* parent, const QDate& day, const QTime& first,
                                      std::function<void(QDateTime)> onPicked)
{
    QDialog* dialog = pickerDialog(parent, "deliveryTimePicker", QStringLiteral("Select time"));
    auto* column = new QVBoxLayout(dialog);
    auto* clock = new QTimeEdit(dialog);
    clock->setObjectName(QStringLiteral("deliveryTimeEdit"));
    clock->setDisplayFormat(QStringLiteral("HH:mm"));
    // Drops the seconds, so 14:35:20 starts as 14:35. An invalid time is ignored by the editor,
    // which keeps its default.
    clock->setTime(QTime(first.hour(), first.minute()));
    TypedSections::installTime(clock);  // "8:00", "0800", "13:00" typed whole, or into the section clicked
    column->addWidget(clock);
    addButtons(dialog, column, "deliveryTimeOk");
    openDialogForResult(dialog, parent, std::function<void(int)>([day, clock, onPicked](int code) {
        if (code != QDialog::Accepted) return;
        const QTime time = clock->time();
        // Rebuilt from hour and minute, so the result falls on a whole minute.
        onPicked(QDateTime(day, QTime(time.hour(), time.minute())));
    }));
}

}  // namespace orvo
