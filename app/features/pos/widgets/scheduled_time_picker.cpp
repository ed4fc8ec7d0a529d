#include "app/features/pos/widgets/scheduled_time_picker.h"

#include "app/features/pos/services/twelve_hour_clock.h"
#include "app/l10n/calendar_locale.h"
#include "app/widgets/open_dialog.h"
#include "app/widgets/till_dialog_parts.h"

#include "app/widgets/till_text.h"
#include "app/theme/app_theme.h"
#include "app/widgets/typed_sections.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>

namespace orvo {

namespace {

QLocale scheduleLocale()
{
    return tillIsArabic() ? QLocale(QLocale::Arabic) : QLocale(QLocale::English, QLocale::UnitedStates);
}

}  // namespace

ScheduledTimePicker::ScheduledTimePicker(const std::optional<QDateTime>& initial, QWidget* parent, QDateTime now)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("scheduledTimePicker"));
    setWindowTitle(tillText("Schedule Order", "جدولة الطلب"));
    setModal(true);
    setLayoutDirection(LocaleService::instance().layoutDirection());
    auto* column = new QVBoxLayout(this);
    calendar_ = new QCalendarWidget(this);
    calendar_->setObjectName(QStringLiteral("scheduledDay"));
    // As the scheduled orders page's picker: Arabic month and day names with the
    // Western digits the program writes, weeks from Monday (a locale brings its
    // own first weekday, so Monday is set after it).
    calendar_->setLocale(calendarLocale(!tillIsArabic()));
    calendar_->setFirstDayOfWeek(Qt::Monday);
    calendar_->setMinimumDate(now.date());
    calendar_->setMaximumDate(now.date().addDays(365));
    const bool inRange = initial && initial->date() >= now.date() && initial->date() <= now.date().addDays(365);
    calendar_->setSelectedDate(inRange ? initial->date() : now.date());
    column->addWidget(calendar_);

    timeEdit_ = new QTimeEdit(this);
    timeEdit_->setObjectName(QStringLiteral("scheduledClock"));
    // A 24-hour clock, hours first: the box lays its sections out by its locale and
    // direction when the format is set, so both come first (the Arabic dialog showed
    // 12:18 as "١٨:١٢" and a typed 20:30 as "٣٠:٢٠").
    timeEdit_->setLocale(QLocale(QLocale::English));
    timeEdit_->setLayoutDirection(Qt::LeftToRight);
    timeEdit_->setDisplayFormat(QStringLiteral("HH:mm"));
    const QTime start = initial ? initial->time() : now.time();
    timeEdit_->setTime(QTime(start.hour(), start.minute()));
    // Typed as everywhere: a whole time over the box or its hours ("8:00",
    // "0800", "13:00"), or into the section clicked.
    TypedSections::installTime(timeEdit_);
    column->addWidget(timeEdit_);

    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("scheduledError"));
    error_->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(appColors().error.name()));
    error_->hide();
    column->addWidget(error_);

    auto* cancel = dialogEndButton(tillText("Cancel", "إلغاء"), QString(), this);
    auto* ok = dialogButton(tillText("OK", "حسناً"), QStringLiteral("scheduledConfirm"), this);
    ok->setDefault(true);  // Return in the time field takes the time typed
    connect(ok, &QPushButton::clicked, this, &ScheduledTimePicker::confirm);
    // The days keep Return (and a double click) to themselves: both take the day as OK does.
    connect(calendar_, &QCalendarWidget::activated, this, &ScheduledTimePicker::confirm);
    addDialogActions(column, {cancel, ok});
}

void ScheduledTimePicker::setChoice(const QDate& day, const QTime& time)
{
    calendar_->setSelectedDate(day);
    timeEdit_->setTime(time);
}

void ScheduledTimePicker::confirm()
{
    const QTime t = timeEdit_->time();
    const QDateTime chosen(calendar_->selectedDate(), QTime(t.hour(), t.minute()));
    if (chosen < QDateTime::currentDateTime()) {
        // Refused here, so nothing in the past ever reaches the tab.
        error_->setText(tillText("Please select a future time.", "يرجى اختيار وقت في المستقبل."));
        error_->show();
        return;
    }
    result_ = chosen;
    accept();
}

QString ScheduledTimePicker::errorText() const
{
    return error_->isHidden() ? QString() : error_->text();
}

QString ScheduledTimePicker::describe(const QDateTime& time, const QDateTime& now)
{
    const QLocale locale = scheduleLocale();
    const QString clock = locale.toString(time.time(), QLocale::ShortFormat);
    const qint64 days = now.date().daysTo(time.date());
    if (days == 0) return tillText("Today at ", "اليوم في ") + clock;
    if (days == 1) return tillText("Tomorrow at ", "غداً في ") + clock;
    return locale.toString(time.date(), QStringLiteral("MMM d")) + tillText(" at ", " في ") + clock;
}

QString ScheduledTimePicker::checkoutWording(const QDateTime& time, const QDateTime& now)
{
    QString day;
    if (time.date() == now.date()) {
        day = tillText("Today", "اليوم");
    } else if (time.date() == now.date().addDays(1)) {
        day = tillText("Tomorrow", "غداً");
    } else {
        day = QStringLiteral("%1/%2/%3").arg(time.date().day()).arg(time.date().month()).arg(time.date().year());
    }
    return day + QLatin1Char(' ') + twelveHourClock(time.time());
}

ScheduledTimePicker* showScheduledTimePicker(QWidget* context, const std::optional<QDateTime>& initial,
                                             std::function<void(std::optional<QDateTime>)> onResult)
{
    return openDialogForResult(new ScheduledTimePicker(initial, context), context, std::move(onResult));
}

}  // namespace orvo

#include "moc_scheduled_time_picker.cpp"
