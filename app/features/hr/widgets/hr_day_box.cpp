#include "app/features/hr/widgets/hr_day_box.h"

#include "app/l10n/calendar_locale.h"
#include "app/widgets/material_icons.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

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
    pick_ = [title = setup_.title](QWidget* parent, QDate initial, QDate from) {
        return calendarDay(parent, title, initial, from);
    };
}

void HrDayBox::setDay(std::optional<QDate> day)
{
    day_ = day;
    box_->setText(day_ ? setup_.show(*day_) : QString());
    clear_->setVisible(day_.has_value());
    emit dayChanged();
}

void HrDayBox::select()
{
    if (const auto picked = pick_(box_->window(), day_.value_or(setup_.opensAt), setup_.first)) setDay(*picked);
}

std::optional<QDate> HrDayBox::calendarDay(QWidget* parent, const QString& title, QDate initial, QDate first)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dayPicker"));
    dialog.setWindowTitle(title);
    auto* column = new QVBoxLayout(&dialog);
    auto* calendar = new QCalendarWidget(&dialog);
    calendar->setLocale(calendarLocale());
    calendar->setDateRange(first, QDate(2100, 1, 1));
    calendar->setSelectedDate(initial);
    column->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    column->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return calendar->selectedDate();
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
