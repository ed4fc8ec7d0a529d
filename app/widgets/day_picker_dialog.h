// The small dialog that asks for one day on a month calendar: the range of
// days it offers, the day it opens on (moved into the range), its title, the
// language its months and days are named in, the week start of that
// language (or one the page keeps to) and the direction of the page it opens
// over. Enter or a double click takes the day shown; where a page asks for
// it a single click does too. UI thread; modal over its parent.
#pragma once

#include <QDate>
#include <QDialog>
#include <QLocale>
#include <QString>

#include <optional>

class QCalendarWidget;

namespace orvo {

class DayPickerDialog : public QDialog {
    Q_OBJECT
public:
    struct Setup {
        QDate current;   // the day selected when it opens
        QDate earliest;  // the first day offered; invalid: no limit
        QDate latest;    // the last day offered; invalid: no limit
        QString title;   // the window title; empty for none
        // Names the months and days; Arabic also gives the buttons' words.
        // None: the program's language.
        std::optional<QLocale> locale;
        std::optional<Qt::DayOfWeek> firstDayOfWeek;  // none: the locale's
        // None: the direction of the page it opens over.
        std::optional<Qt::LayoutDirection> direction;
        bool pickOnClick = false;  // a single click takes the day
        bool buttons = true;       // OK and Cancel under the calendar
    };

    DayPickerDialog(const Setup& setup, QWidget* parent);

    [[nodiscard]] QCalendarWidget* calendar() const { return calendar_; }
    // The day chosen, once accepted.
    [[nodiscard]] QDate day() const;

    // Runs the dialog: the day taken, or none when it was dismissed.
    [[nodiscard]] static std::optional<QDate> ask(QWidget* parent, const Setup& setup);

private:
    QCalendarWidget* calendar_;
};

}  // namespace orvo
