/*
 * Keeps one MonthGridSelection as the truth and treats the year label, the month cells and the
 * calendar as views of it. An arrow, a month cell or a calendar signal changes the selection, and
 * sync() then writes it to all three. Writing to the calendar makes it emit the signals a user
 * would cause, so syncing_ mutes two of the handlers meanwhile. pick() opens the dialog and hands
 * the selection's date to the callback once it is accepted.
 */
#include "app/features/reports/widgets/month_grid_date_picker.h"

#include "app/features/reports/widgets/report_ui.h"
#include "app/l10n/calendar_locale.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

MonthGridDatePicker::MonthGridDatePicker(const QDateTime& initial, QWidget* parent)
    : QDialog(parent), selection_(initial)
{
    setObjectName(QStringLiteral("monthGridDatePicker"));
    auto* column = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    const QColor primary = AppTheme::current().scheme.primary;
    const auto arrow = [&](char16_t icon, int step, const QString& name) {
        auto* b = new QToolButton;
        b->setObjectName(name);
        b->setIcon(MaterialIcons::icon(icon, primary, 22));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, [this, step] { changeYear(step); });
        return b;
    };
    top->addWidget(arrow(0xe408, -1, QStringLiteral("previousYear")));
    year_ = ReportUi::text(QString(), 24, 700);
    year_->setAlignment(Qt::AlignCenter);
    top->addWidget(year_, 1);
    top->addWidget(arrow(0xe409, 1, QStringLiteral("nextYear")));
    column->addLayout(top);
    months_ = new QGridLayout;
    // The program's language, with the Western digits its other dates use.
    const QLocale locale = calendarLocale();
    for (int m = 1; m <= 12; ++m) {
        auto* cell = new QPushButton(locale.monthName(m, QLocale::ShortFormat));
        cell->setObjectName(QStringLiteral("month%1").arg(m));
        // A click toggles the checkable cell before changeMonth() runs. The sync() in there sets
        // the checks from the shown month again, so clicking the month already shown leaves it
        // checked.
        cell->setCheckable(true);
        connect(cell, &QPushButton::clicked, this, [this, m] { changeMonth(m); });
        // Four to a row: July, m = 7, lands in row 1, column 2. sync() finds the cells by the same
        // formula, so the two must change together.
        months_->addWidget(cell, (m - 1) / 4, (m - 1) % 4);
    }
    column->addLayout(months_);
    calendar_ = new QCalendarWidget;
    calendar_->setLocale(locale);
    calendar_->setMinimumDate(QDate(2000, 1, 1));
    calendar_->setMaximumDate(QDate(2100, 1, 1));
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Clicking the day the calendar already has selected emits no selectionChanged. After paging
    // from a choice of 15 March to April, sync() has selected 1 April without choosing it, and a
    // click there reaches the selection only through this signal.
    connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate day) {
        selection_.pickDay(day);
        sync();
    });
    // By keyboard: the day the arrow keys reach is the choice, and Enter on it answers.
    connect(calendar_, &QCalendarWidget::selectionChanged, this, [this] {
        if (syncing_) return;
        selection_.pickDay(calendar_->selectedDate());
        sync();
    });
    connect(calendar_, &QCalendarWidget::activated, this, &QDialog::accept);
    connect(calendar_, &QCalendarWidget::currentPageChanged, this, [this](int year, int month) {
        if (syncing_) return;
        // An arrow key over the month's end turns the page with the day it
        // reached already selected: that day is the choice. The month
        // buttons turn it and keep the choice.
        const QDate reached = calendar_->selectedDate();
        if (reached.year() == year && reached.month() == month) selection_.pickDay(reached);
        else selection_.showMonth(year, month);
        sync();
    });
    column->addWidget(calendar_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    sync();
}

MonthGridDatePicker* MonthGridDatePicker::pick(QWidget* parent, const QDateTime& initial,
                                               std::function<void(QDateTime)> onChosen)
{
    auto* dialog = new MonthGridDatePicker(initial, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Closing defers the deletion to the event loop, so the selection can still be read here. A
    // cancelled dialog does not get to this slot.
    connect(dialog, &QDialog::accepted, dialog, [dialog, onChosen = std::move(onChosen)] {
        if (onChosen) onChosen(dialog->selection_.selected());
    });
    dialog->setWindowModality(Qt::WindowModal);
    // Returns at once, so the caller gets the pointer while the dialog is still up; it dangles
    // once the closed dialog has been deleted.
    dialog->open();
    return dialog;
}

void MonthGridDatePicker::changeMonth(int month)
{
    selection_.changeMonth(month);
    sync();
}

void MonthGridDatePicker::changeYear(int step)
{
    selection_.changeYear(step);
    sync();
}

void MonthGridDatePicker::sync()
{
    // The calendar's setters emit their signals before they return. Unmuted, selecting the first
    // of a month merely browsed to would make it the choice and call sync() from inside itself.
    syncing_ = true;
    year_->setText(QString::number(selection_.shownYear()));
    for (int m = 1; m <= 12; ++m) {
        auto* cell = qobject_cast<QPushButton*>(months_->itemAtPosition((m - 1) / 4, (m - 1) % 4)->widget());
        const bool shown = m == selection_.shownMonth();
        cell->setChecked(shown);
        // The program's style fills every button alike, checked or not: the
        // other months are outlined so the shown one stands out.
        const QVariant variant = shown ? QVariant() : QVariant(QStringLiteral("outlined"));
        // A changed property does not restyle a button until it is polished again. Comparing first
        // limits that, after the first run, to the two cells that trade places; an empty QVariant
        // removes the property.
        if (cell->property("variant") != variant) {
            cell->setProperty("variant", variant);
            cell->style()->unpolish(cell);
            cell->style()->polish(cell);
        }
    }
    const QDate chosen = selection_.selected().date();
    const bool inShown = chosen.year() == selection_.shownYear() && chosen.month() == selection_.shownMonth();
    // Outside 2000 to 2100 the calendar stays at its nearest month; the year and grid still follow.
    calendar_->setSelectedDate(inShown ? chosen : QDate(selection_.shownYear(), selection_.shownMonth(), 1));
    calendar_->setCurrentPage(selection_.shownYear(), selection_.shownMonth());
    syncing_ = false;
}

}  // namespace orvo

#include "moc_month_grid_date_picker.cpp"
