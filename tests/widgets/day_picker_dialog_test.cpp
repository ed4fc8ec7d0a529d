// The day-picking dialog: the day it opens on kept inside its range, the week
// start and words of its language, the direction of the page it opens over,
// and each way of taking or dismissing it.
#include "app/widgets/day_picker_dialog.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using orvo::DayPickerDialog;

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kArabic(QLocale::Arabic, QLocale::UnitedArabEmirates);

QTableView* daysOf(QCalendarWidget* calendar)
{
    return calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
}

// Clicks the cell of `day` in the month shown (days 13 to 20 show once).
bool clickDay(QCalendarWidget* calendar, int day)
{
    QTableView* view = daysOf(calendar);
    if (!view) return false;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            const QModelIndex cell = view->model()->index(row, column);
            if (view->model()->data(cell).toInt() != day) continue;
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
            return true;
        }
    return false;
}

// Runs `act` on the dialog once it is open and modal, then dismisses what is
// still open, so a step that fails never leaves the test waiting.
std::optional<QDate> askAndDo(QWidget* parent, const DayPickerDialog::Setup& setup,
                              std::function<void(DayPickerDialog&)> act)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        auto* dialog = qobject_cast<DayPickerDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        act(*dialog);
        if (dialog->isVisible()) dialog->reject();
    });
    poll->start(5);
    return DayPickerDialog::ask(parent, setup);
}

TEST(DayPickerDialog, OpensOnADayInsideItsRange)
{
    const QDate first(2024, 3, 10), last(2024, 6, 20);
    const struct {
        const char* what;
        QDate current;
        QDate earliest, latest;
        QDate shown;
    } cases[] = {
        {"inside", QDate(2024, 4, 2), first, last, QDate(2024, 4, 2)},
        {"before the first day", QDate(2023, 12, 31), first, last, first},
        {"after the last day", QDate(2025, 1, 1), first, last, last},
        {"no limit", QDate(1990, 5, 6), {}, {}, QDate(1990, 5, 6)},
        {"only a last day", QDate(2024, 7, 1), {}, last, last},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DayPickerDialog dialog({.current = c.current, .earliest = c.earliest, .latest = c.latest, .locale = kEnglish},
                               nullptr);
        EXPECT_EQ(dialog.day(), c.shown);
        if (c.earliest.isValid()) EXPECT_EQ(dialog.calendar()->minimumDate(), c.earliest);
        if (c.latest.isValid()) EXPECT_EQ(dialog.calendar()->maximumDate(), c.latest);
        // A day past the range cannot be taken either.
        dialog.calendar()->setSelectedDate(c.latest.isValid() ? c.latest.addDays(30) : c.current);
        EXPECT_EQ(dialog.day(), c.latest.isValid() ? c.latest : c.current);
    }
}

// The week starts where the calendar's language starts it, unless the page
// keeps to a week of its own; Arabic names the buttons in Arabic.
TEST(DayPickerDialog, TakesTheWeekAndWordsOfItsLanguage)
{
    const struct {
        const char* what;
        QLocale locale;
        std::optional<Qt::DayOfWeek> pageWeek;
        Qt::DayOfWeek first;
        const char* ok;
        const char* cancel;
    } cases[] = {
        {"English", kEnglish, std::nullopt, Qt::Sunday, "OK", "Cancel"},
        {"British English", QLocale(QLocale::English, QLocale::UnitedKingdom), std::nullopt, Qt::Monday, "OK", "Cancel"},
        {"Arabic", kArabic, std::nullopt, Qt::Saturday, "حسناً", "إلغاء"},
        {"Arabic on a Monday page", kArabic, Qt::Monday, Qt::Monday, "حسناً", "إلغاء"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DayPickerDialog dialog({.current = QDate(2026, 3, 5), .locale = c.locale, .firstDayOfWeek = c.pageWeek}, nullptr);
        EXPECT_EQ(dialog.calendar()->locale(), c.locale);
        EXPECT_EQ(dialog.calendar()->firstDayOfWeek(), c.first);
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("dayPickerOk"));
        auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("dayPickerCancel"));
        ASSERT_TRUE(ok && cancel);
        EXPECT_EQ(ok->text(), QString::fromUtf8(c.ok));
        EXPECT_EQ(cancel->text(), QString::fromUtf8(c.cancel));
    }
}

// A dialog is a window of its own: it reads the way the page it opens over
// reads, whichever way the program does, unless told otherwise.
TEST(DayPickerDialog, ReadsTheWayItsPageReads)
{
    const Qt::LayoutDirection program = QGuiApplication::layoutDirection();
    const struct {
        const char* what;
        Qt::LayoutDirection programDirection;
        Qt::LayoutDirection page;
        std::optional<Qt::LayoutDirection> asked;
        Qt::LayoutDirection shown;
    } cases[] = {
        {"right-to-left page in a left-to-right program", Qt::LeftToRight, Qt::RightToLeft, std::nullopt, Qt::RightToLeft},
        {"left-to-right page in a right-to-left program", Qt::RightToLeft, Qt::LeftToRight, std::nullopt, Qt::LeftToRight},
        {"asked right to left", Qt::LeftToRight, Qt::LeftToRight, Qt::RightToLeft, Qt::RightToLeft},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QGuiApplication::setLayoutDirection(c.programDirection);
        QWidget page;
        page.setLayoutDirection(c.page);
        DayPickerDialog dialog({.current = QDate(2026, 3, 5), .direction = c.asked}, &page);
        EXPECT_EQ(dialog.layoutDirection(), c.shown);
        EXPECT_EQ(dialog.calendar()->layoutDirection(), c.shown);
    }
    QGuiApplication::setLayoutDirection(program);
}

// OK, Enter and (where the page asks for it) a click take the day; Cancel,
// closing and a click on a calendar with buttons give nothing.
TEST(DayPickerDialog, GivesTheDayTakenOrNothing)
{
    const QDate opens(2026, 3, 5);
    const struct {
        const char* what;
        bool pickOnClick;
        bool buttons;
        std::function<void(DayPickerDialog&)> act;
        std::optional<QDate> taken;
    } cases[] = {
        {"OK", false, true,
         [](DayPickerDialog& d) {
             d.calendar()->setSelectedDate(QDate(2026, 3, 9));
             d.findChild<QPushButton*>(QStringLiteral("dayPickerOk"))->click();
         },
         QDate(2026, 3, 9)},
        {"Cancel", false, true,
         [](DayPickerDialog& d) {
             d.calendar()->setSelectedDate(QDate(2026, 3, 9));
             d.findChild<QPushButton*>(QStringLiteral("dayPickerCancel"))->click();
         },
         std::nullopt},
        {"closed", false, false, [](DayPickerDialog& d) { d.close(); }, std::nullopt},
        {"Enter", false, true, [](DayPickerDialog& d) { QTest::keyClick(daysOf(d.calendar()), Qt::Key_Return); }, opens},
        {"a click where a click takes the day", true, false, [](DayPickerDialog& d) { clickDay(d.calendar(), 17); },
         QDate(2026, 3, 17)},
        {"a click beside OK and Cancel", false, true, [](DayPickerDialog& d) { clickDay(d.calendar(), 17); },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget page;
        page.show();
        const auto taken = askAndDo(&page, {.current = opens, .locale = kEnglish, .pickOnClick = c.pickOnClick,
                                            .buttons = c.buttons},
                                    c.act);
        EXPECT_EQ(taken, c.taken);
    }
}

}  // namespace
