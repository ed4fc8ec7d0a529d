// The task creation form's schedule section offscreen: the start card's two
// forms by width, the Repeat tile, the custom duration and end date boxes,
// and every text of the panel readable in both themes.
#include "app/features/calendar/widgets/task_assignee_cards.h"
#include "app/features/calendar/widgets/task_creation_dialog.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "tests/features/calendar/widgets/task_form_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/readability.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QListWidget>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTimeEdit>
#include <QToolButton>

#include <algorithm>

using namespace orvo;

namespace {

class TaskCreationScheduleTest : public test::TaskFormFixture {
protected:
    static QDateTime tomorrowAt(int hour, int minute)
    {
        return QDateTime(QDate::currentDate().addDays(1), QTime(hour, minute));
    }
    static QRect placeOf(const QWidget* w, const QWidget* in) { return QRect(w->mapTo(in, QPoint()), w->size()); }
};

}  // namespace

// From 400 pixels the start card stands beside the duration with the date
// above the time and a line across between them; narrower the card is one
// row, date beside time with an upright line, above the duration and the
// Repeat tile. Both directions of text.
TEST_F(TaskCreationScheduleTest, TheStartCardTakesTwoRowsBesideTheDurationOrOneRowAboveIt)
{
    struct Case {
        const char* locale;
        int width;
        bool twoRows;
    };
    for (const Case c : {Case{"en", 520, true}, Case{"en", 360, false}, Case{"ar", 520, true}, Case{"ar", 360, false}}) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.width));
        AppLocalizations::setActiveLocale(QString::fromLatin1(c.locale));
        TaskCreationDialog d(*db, tomorrowAt(9, 5), std::nullopt);
        d.resize(c.width, 900);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        auto* card = field<QFrame>(d, "start");
        auto* date = field<QDateEdit>(d, "startDate");
        auto* time = field<QTimeEdit>(d, "startTime");
        auto* line = field<QFrame>(d, "startDivider");
        auto* duration = field<QComboBox>(d, "duration");
        auto* tile = field<QFrame>(d, "repeatTile");
        EXPECT_EQ(date->text(), QStringLiteral("%1/%2/%3").arg(tomorrowAt(0, 0).date().day()).arg(tomorrowAt(0, 0).date().month()).arg(tomorrowAt(0, 0).date().year()));
        EXPECT_EQ(time->text(), QStringLiteral("09:05"));
        const bool rtl = QString::fromLatin1(c.locale) == QLatin1String("ar");
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QRect dr = placeOf(date, card), tr = placeOf(time, card);
            return c.twoRows ? dr.bottom() < tr.top() : (rtl ? dr.left() > tr.right() : dr.right() < tr.left());
        })) << placeOf(date, card).x() << "," << placeOf(date, card).y() << " / " << placeOf(time, card).x() << ","
            << placeOf(time, card).y();
        const QRect cr = placeOf(card, &d), dur = placeOf(duration, &d), tl = placeOf(tile, &d);
        if (c.twoRows) {
            EXPECT_EQ(line->height(), 1);
            EXPECT_GT(line->width(), 40);
            // Beside the duration, on the reading side's start, with the tile under the duration.
            EXPECT_TRUE(rtl ? cr.left() > dur.right() : cr.right() < dur.left());
            // At the same height as the duration column.
            EXPECT_LE(cr.top(), dur.top());
            EXPECT_GT(cr.bottom(), dur.top());
            EXPECT_LT(dur.bottom(), tl.top());
        } else {
            EXPECT_EQ(line->width(), 1);
            EXPECT_GT(line->height(), 10);
            EXPECT_LT(cr.bottom(), dur.top());
            EXPECT_LT(dur.bottom(), tl.top());
        }
        // The date's words stand by the card's icon: at the leading end left to
        // right, at the right end (the icon's side) right to left.
        const QImage dateShot = d.grab(placeOf(date, &d)).toImage();
        const QColor ground = dateShot.pixelColor(dateShot.width() / 2, 2);
        int inkLeft = 0, inkRight = 0;
        for (int y = 0; y < dateShot.height(); ++y)
            for (int x = 0; x < dateShot.width(); ++x) {
                if (std::abs(dateShot.pixelColor(x, y).lightness() - ground.lightness()) < 80) continue;
                // The halves clear of the arrow's 30 px at either end.
                if (x >= 30 && x < dateShot.width() / 2) ++inkLeft;
                if (x >= dateShot.width() / 2 && x < dateShot.width() - 30) ++inkRight;
            }
        EXPECT_GT(rtl ? inkRight : inkLeft, 20) << inkLeft << " / " << inkRight;
        EXPECT_LT(rtl ? inkLeft : inkRight, 5) << inkLeft << " / " << inkRight;
        // The closed list shows the timer mark; its open rows only their words.
        EXPECT_FALSE(duration->itemIcon(0).isNull());
        QStyleOptionViewItem option;
        option.initFrom(duration->view());
        option.rect = QRect(0, 0, 200, 26);
        option.state |= QStyle::State_Enabled;
        // Drawn as a plain row of the same words would be.
        QStandardItemModel words;
        words.appendRow(new QStandardItem(duration->itemText(0)));
        const QStyledItemDelegate plain;
        const auto ink = [](const QImage& image) {
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) n += QColor(image.pixel(x, y)).lightness() < 200 ? 1 : 0;
            return n;
        };
        const int shown = ink(orvo::test::paintedItem(*duration->view()->itemDelegate(), option,
                                                      duration->model()->index(0, 0), Qt::LeftToRight));
        const int wanted = ink(orvo::test::paintedItem(plain, option, words.index(0, 0), Qt::LeftToRight));
        EXPECT_LE(std::abs(shown - wanted), 4) << shown << " inked pixels for " << wanted << ": the open row carries a mark";
    }
}

// A click anywhere on the Repeat tile turns the switch and the state below
// the word; the repetition box follows. The custom box names its two fields
// and totals them; the end date card reads the day without leading zeros.
TEST_F(TaskCreationScheduleTest, TheRepeatTileCustomDurationAndEndDateCards)
{
    TaskCreationDialog d(*db, tomorrowAt(10, 0), std::nullopt);
    d.resize(520, 900);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    auto* tile = field<QFrame>(d, "repeatTile");
    auto* state = field<QLabel>(d, "repeatState");
    auto* settings = field<QWidget>(d, "repeatSettings");
    EXPECT_EQ(state->text(), QStringLiteral("OFF"));
    EXPECT_FALSE(settings->isVisible());
    // On the tile's words, away from the switch.
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(placeOf(state, tile).center()));
    EXPECT_TRUE(field<QCheckBox>(d, "repeat")->isChecked());
    EXPECT_EQ(state->text(), QStringLiteral("ON"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return settings->isVisible(); }));
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(4, tile->height() / 2));
    EXPECT_EQ(state->text(), QStringLiteral("OFF"));

    auto* duration = field<QComboBox>(d, "duration");
    duration->setCurrentIndex(duration->findData(-1));
    emit duration->activated(duration->currentIndex());
    auto* custom = field<QWidget>(d, "customDuration");
    EXPECT_TRUE(QTest::qWaitFor([&] { return custom->isVisible(); }));
    QStringList shown;
    for (QLabel* label : custom->findChildren<QLabel*>())
        if (label->isVisible()) shown << label->text();
    for (const char* text : {"Custom Duration", "Hours", "Minutes"}) EXPECT_TRUE(shown.contains(QString::fromLatin1(text))) << text;
    field<QLineEdit>(d, "hours")->setText(QStringLiteral("2"));
    EXPECT_EQ(field<QLabel>(d, "customTotal")->text(), QStringLiteral("Total: 150 minutes"));

    field<QCheckBox>(d, "repeat")->setChecked(true);
    field<QRadioButton>(d, "dateRange")->setChecked(true);
    auto* endCard = field<QFrame>(d, "endDateCard");
    EXPECT_TRUE(QTest::qWaitFor([&] { return endCard->isVisible(); }));
    auto* end = field<QDateEdit>(d, "endDate");
    end->setDate(QDate(QDate::currentDate().year() + 1, 3, 5));
    EXPECT_EQ(end->text(), QStringLiteral("5/3/%1").arg(QDate::currentDate().year() + 1));
    shown.clear();
    for (QLabel* label : endCard->findChildren<QLabel*>()) shown << label->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("End Date")));
}

// A time typed into the start card's time part moves the start; one in the
// past is refused and the part shows the start again.
TEST_F(TaskCreationScheduleTest, TheTimePartMovesTheStartOrIsRefused)
{
    TaskCreationDialog d(*db, tomorrowAt(10, 0), std::nullopt);
    auto* time = field<QTimeEdit>(d, "startTime");
    auto* date = field<QDateEdit>(d, "startDate");
    time->setTime(QTime(11, 30));
    emit time->editingFinished();
    EXPECT_EQ(d.selectedDateTime(), tomorrowAt(11, 30));
    date->setDate(QDate::currentDate().addDays(-2));
    emit date->editingFinished();
    EXPECT_EQ(d.lastMessage(), QStringLiteral("Please select a future time."));
    EXPECT_EQ(d.selectedDateTime(), tomorrowAt(11, 30));
    EXPECT_EQ(date->date(), tomorrowAt(0, 0).date());
}

// A time typed by keys over the whole time box (Ctrl+A, then "15:00" with
// the colon under Shift) is the start once the keys leave the box, in
// either language.
TEST_F(TaskCreationScheduleTest, ATimeTypedByKeysOverTheWholeBoxIsTheStart)
{
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        AppLocalizations::setActiveLocale(QString::fromLatin1(language));
        TaskCreationDialog d(*db, tomorrowAt(10, 0), std::nullopt);
        d.show();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        auto* time = field<QTimeEdit>(d, "startTime");
        time->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([time] { return time->hasFocus(); }));
        QTest::keyClick(time, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(time, QStringLiteral("15"));
        QTest::keyPress(time, Qt::Key_Shift);
        QTest::keyClick(time, ':', Qt::ShiftModifier);
        QTest::keyRelease(time, Qt::Key_Shift);
        QTest::keyClicks(time, QStringLiteral("00"));
        EXPECT_EQ(time->time(), QTime(15, 0)) << time->text().toStdString();
        // Tab goes over the minutes first, then on out of the box.
        for (int i = 0; i < 3 && time->hasFocus(); ++i) QTest::keyClick(time, Qt::Key_Tab);
        EXPECT_FALSE(time->hasFocus());
        EXPECT_EQ(d.selectedDateTime(), tomorrowAt(15, 0));
    }
}

// Closed while the keys are in a date or time box, the form goes without
// taking the box's last editing as a start (that part of it is gone then).
TEST_F(TaskCreationScheduleTest, ClosingTheFormWithTheKeysInADateOrTimeBoxSetsNoStart)
{
    for (const char* box : {"startTime", "startDate"}) {
        SCOPED_TRACE(box);
        auto* d = new TaskCreationDialog(*db, tomorrowAt(10, 0), std::nullopt);
        d->show();
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        auto* field = d->findChild<QWidget*>(QString::fromLatin1(box));
        field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }));
        QTest::keyClick(field, Qt::Key_Up);
        delete d;  // the sanitizer of the test build reports a call into the part already gone
    }
}

// Every text of the open panel, its repetition and custom boxes and the
// assignee cards shown, stands out from its ground in both themes and languages.
TEST_F(TaskCreationScheduleTest, EveryTextIsReadableInBothThemes)
{
    inEachLanguageAndLook([&](const char*) {
        TaskCreationDialog d(*db, tomorrowAt(10, 0), std::nullopt);
        field<QCheckBox>(d, "repeat")->setChecked(true);
        auto* duration = field<QComboBox>(d, "duration");
        duration->setCurrentIndex(duration->findData(-1));
        emit duration->activated(duration->currentIndex());
        d.resize(520, 1400);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        EXPECT_EQ(unreadableOn(&d).toStdString(), "");
    });
}

// The contact picker's tick box of a chosen row is filled in the theme's
// primary; an unchosen one is not.
TEST_F(TaskCreationScheduleTest, AChosenContactsTickBoxIsFilledInThePrimary)
{
    db->connection().execute("INSERT INTO contacts (id, name) VALUES ('c1', 'Maya'), ('c2', 'Omar')");
    const orvo::test::KeptTheme kept;
    for (const orvo::test::NamedLook& look : orvo::test::kLightAndDark) {
        SCOPED_TRACE(look.name);
        orvo::test::applyTheme(look.theme());
        TaskCreationDialog d(*db, tomorrowAt(10, 0), std::nullopt);
        d.assignees().toggleContact(QStringLiteral("c1"));
        d.resize(520, 900);
        d.show();
        QDialog* picker = d.assignees().showContactSelection();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
        auto* list = field<QListWidget>(*picker, "contacts");
        ASSERT_EQ(list->count(), 2);
        const QColor primary = AppTheme::current().scheme.primary;
        const auto filled = [&](int row) {
            const QRect item = list->visualItemRect(list->item(row));
            // The box before the avatar, at the row's leading end.
            const QImage image = list->viewport()->grab(QRect(item.left(), item.top(), 22, item.height())).toImage();
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    n += std::abs(c.red() - primary.red()) + std::abs(c.green() - primary.green()) +
                                 std::abs(c.blue() - primary.blue()) < 40 ? 1 : 0;
                }
            return n;
        };
        EXPECT_GT(filled(0), 60) << "Maya is chosen";
        EXPECT_LT(filled(1), 10) << "Omar is not";
        picker->reject();
    }
}

// Chips too many for the bar scroll sideways, each shown whole above the
// scroll bar (the bar's room was taken from their bottom edge).
TEST_F(TaskCreationScheduleTest, AttachmentChipsShowWholeAboveTheirScrollBar)
{
    const orvo::test::KeptTheme kept;
    orvo::test::applyTheme();
    TaskCreationDialog d(*db, tomorrowAt(10, 0), std::nullopt);
    d.resize(520, 900);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    std::vector<AttachmentData> files;
    for (const char* name : {"notes.txt", "REPORT.PDF", "budget.xlsx", "README", "minutes.docx"})
        files.push_back({.name = QString::fromLatin1(name), .data = QStringLiteral("eA=="), .type = QStringLiteral("text/plain")});
    d.addAttachments(files);
    auto* scroll = field<QScrollArea>(d, "attachmentScroll");
    EXPECT_TRUE(QTest::qWaitFor([&] { return scroll->horizontalScrollBar()->isVisible(); }));
    const QWidget* viewport = scroll->viewport();
    for (QWidget* chip : d.findChildren<QWidget*>(QStringLiteral("attachmentChip"))) {
        const QRect r(chip->mapTo(viewport, QPoint()), chip->size());
        EXPECT_GE(r.top(), 0);
        EXPECT_LE(r.bottom(), viewport->height() - 1) << "a chip of " << chip->height() << " px in a view of "
                                                      << viewport->height();
    }
}

// While contacts or a student are chosen, the card's end holds a round red
// remove mark (a filled disc, not a bare cross); otherwise a plus.
TEST_F(TaskCreationScheduleTest, AChosenCardEndsInARoundRedRemoveMark)
{
    db->connection().execute("INSERT INTO contacts (id, name) VALUES ('c1', 'Maya')");
    TaskCreationDialog d(*db, tomorrowAt(10, 0), std::nullopt);
    auto* end = field<QToolButton>(d, "contactsEnd");
    const auto redInk = [&] {
        const QImage image = end->icon().pixmap(QSize(22, 22)).toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += c.alpha() > 128 && c.red() > 150 && c.green() < 100 ? 1 : 0;
            }
        return n;
    };
    EXPECT_EQ(redInk(), 0);
    d.assignees().toggleContact(QStringLiteral("c1"));
    // A disc of 22 px covers well over a hundred pixels; a cross of two strokes far fewer.
    EXPECT_GT(redInk(), 150);
}
