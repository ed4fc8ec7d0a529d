/*
 * Shows one date as a header text and a month calendar, and reports the days the user picks. The
 * owner pushes dates in through setDates, which does not call back; a pick in the month goes
 * through choose, which stores the day, updates the display and then calls onChosen_. Both paths
 * work on held_ and first_, and shownDate decides whether the held day counts as shown. The
 * calendar widget itself is replaceable: rebuildCalendar makes a new one in the constructor and
 * when the first selectable day changes.
 */
#include "app/features/nursery/widgets/inline_calendar_picker.h"
#include "app/features/nursery/widgets/dialog_parts.h"
#include "app/features/nursery/widgets/school_icons.h"

#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QAbstractItemView>
#include "app/l10n/calendar_locale.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace orvo {

namespace {

// Equal to the starting value of first_ in the class, so a first setDates without a first day
// keeps the calendar the constructor built.
const QDate kDefaultFirst(2020, 1, 1);
const QDate kLast(2100, 1, 1);

}  // namespace

InlineCalendarPicker::InlineCalendarPicker(const QString& label, bool optional,
                                           std::function<void(const QDate&)> onChosen, QWidget* parent)
    : QFrame(parent), onChosen_(std::move(onChosen))
{
    setObjectName(QStringLiteral("inlineCalendarPicker"));
    setStyleSheet(QStringLiteral("QFrame#inlineCalendarPicker { border: 1px solid %1; border-radius: 12px; }")
                      .arg(appColors().border.name()));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(10, 8, 10, 8);
    auto* header = new QHBoxLayout;
    auto* icon = glyphLabel(this, school_icon::calendarToday, appColors().textSecondary, 18);
    auto* title = new QLabel(label, this);
    TextLook::apply(title, 13, QFont::DemiBold, appColors().textStrong);
    header->addWidget(icon);
    header->addWidget(title);
    optional_ = new QLabel(QStringLiteral(" (optional)"), this);
    TextLook::apply(optional_, 12, QFont::Normal, appColors().textHint);
    QFont italic = optional_->font();
    italic.setItalic(true);
    optional_->setFont(italic);
    optional_->setVisible(optional);
    header->addWidget(optional_);
    header->addStretch();
    value_ = new QLabel(this);
    TextLook::apply(value_, 13, QFont::Bold, AppTheme::current().scheme.primary);
    header->addWidget(value_);
    column_->addLayout(header);
    // Comes last: it appends the month below the header in column_, and from here on calendar_ is
    // set, which setDates and choose rely on.
    rebuildCalendar();
}

std::optional<QDate> InlineCalendarPicker::shownDate() const
{
    // held_ itself is left alone. With first_ at 10 May, a held 3 May gives none, while a held 10
    // May is shown.
    if (!held_ || *held_ < first_) return std::nullopt;
    return held_;
}

QString InlineCalendarPicker::shownText() const
{
    const auto shown = shownDate();
    return shown ? QLocale(QLocale::English).toString(*shown, QStringLiteral("MMM dd, yyyy")) : QString();
}

void InlineCalendarPicker::setDates(std::optional<QDate> held, std::optional<QDate> firstDate)
{
    held_ = held;
    // An invalid first day is treated like a missing one.
    const QDate first = firstDate && firstDate->isValid() ? *firstDate : kDefaultFirst;
    value_->setText(shownText());
    if (first != first_) {
        first_ = first;
        rebuildCalendar();
    } else if (const auto shown = shownDate()) {
        calendar_->setSelectedDate(*shown);
    }
    showChoice();
}

void InlineCalendarPicker::showChoice()
{
    // The month always has a current day; while no date is held it is not
    // filled, so it does not pass for a choice.
    calendar_->setStyleSheet(shownDate() ? QString()
                                         : QStringLiteral("QAbstractItemView { selection-background-color: transparent;"
                                                          " selection-color: palette(text); }"));
}

void InlineCalendarPicker::rebuildCalendar()
{
    // The owner may call setDates from onChosen_, while the old calendar is still emitting its
    // signal, so it is deleted later; hiding it at once keeps two months from showing together.
    if (calendar_) {
        calendar_->hide();
        calendar_->deleteLater();
    }
    calendar_ = new QCalendarWidget(this);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setGridVisible(false);
    calendar_->setFixedHeight(280);
    calendar_->setMinimumWidth(260);
    calendar_->setLocale(calendarLocale());
    calendar_->setFirstDayOfWeek(Qt::Sunday);  // as before, whatever week the language's locale starts
    calendar_->setDateRange(first_, kLast);
    // Opens on the shown day, else on today, but not before first_: with no date held and first_ a
    // month ahead, the month of first_ is opened.
    QDate open = shownDate().value_or(QDate::currentDate());
    if (open < first_) open = first_;
    calendar_->setSelectedDate(open);
    calendar_->setCurrentPage(open.year(), open.month());
    // Today in the theme's primary, bold: told apart from a chosen day, which is filled.
    QTextCharFormat today;
    today.setFontWeight(QFont::Bold);
    today.setForeground(AppTheme::current().scheme.primary);
    calendar_->setDateTextFormat(QDate::currentDate(), today);
    showChoice();
    // Listens for the click and not for a changed selection: the month has a selected day even
    // when none is held, and clicking that very day must still count as a choice.
    connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate day) { choose(day); });
    // The days keep Return to themselves: it chooses the day the arrows reached.
    connect(calendar_, &QCalendarWidget::activated, this, [this](QDate day) { choose(day); });
    // Wheel events arrive at the viewport of the day view, so the filter has to sit there and not
    // on the calendar.
    if (auto* days = calendar_->findChild<QAbstractItemView*>()) days->viewport()->installEventFilter(this);
    column_->addWidget(calendar_);
}

bool InlineCalendarPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel || !calendar_) return QFrame::eventFilter(watched, event);
    auto* days = calendar_->findChild<QAbstractItemView*>();
    if (days && days->hasFocus()) return false;
    // The search starts above the picker, so it cannot stop at the calendar's own day view, which
    // is a scroll area too.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            QCoreApplication::sendEvent(area->viewport(), event);
            break;
        }
    // Swallowed even when no scroll area was found, so the month does not turn.
    return true;
}

void InlineCalendarPicker::setOptional(bool optional) { optional_->setVisible(optional); }

void InlineCalendarPicker::choose(const QDate& day)
{
    // Both ends are allowed: first_ and kLast can themselves be chosen. Anything else is dropped
    // without a report.
    if (!day.isValid() || day < first_ || day > kLast) return;
    held_ = day;
    value_->setText(shownText());
    // Needed when choose is called from code. It cannot lead back here, because setSelectedDate
    // emits neither clicked nor activated.
    if (calendar_->selectedDate() != day) calendar_->setSelectedDate(day);
    showChoice();
    // Reported last, so an owner that calls setDates from the callback finds the day already held.
    if (onChosen_) onChosen_(day);
}

}  // namespace orvo
