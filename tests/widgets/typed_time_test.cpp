// Time boxes take a time typed the way staff type it: over the whole box or
// from its hours, "8", "8:00", "08:00", "0800" and "13:00" are that time, in
// a 24-hour, a 12-hour and a date-and-time box alike; typed into the minutes
// it is the minutes; a key that can no longer make a time is refused. A
// keyboard sends Shift (or another modifier) alone before the colon: that
// key ends nothing.
#include "app/widgets/typed_sections.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace orvo;

namespace {

enum class Way { wholeBox, hours, minutes };
// Keys as a keyboard sends them (the colon under Shift, pressed alone first),
// or each character alone, as an input method or a test tool may.
enum class Keys { keyboard, charactersOnly };

std::unique_ptr<QDateTimeEdit> box(const char* format)
{
    auto edit = std::make_unique<QDateTimeEdit>(QDateTime(QDate(2027, 1, 4), QTime(11, 11)));
    edit->setDisplayFormat(QString::fromLatin1(format));
    TypedSections::installTime(edit.get());
    edit->show();
    return edit;
}

void type(QDateTimeEdit& edit, Way way, const QString& typed, Keys keys)
{
    edit.setFocus();
    QCoreApplication::processEvents();
    auto* line = edit.findChild<QLineEdit*>();
    if (way == Way::wholeBox) line->selectAll();
    else edit.setSelectedSection(way == Way::hours ? QDateTimeEdit::HourSection : QDateTimeEdit::MinuteSection);
    // Key by key with its text, to the box, as a keyboard sends them.
    for (const QChar c : typed) {
        const bool shifted = keys == Keys::keyboard && !c.isDigit();
        const Qt::KeyboardModifiers mods = shifted ? Qt::ShiftModifier : Qt::NoModifier;
        if (shifted) {
            QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
            QApplication::sendEvent(&edit, &shift);
        }
        QKeyEvent press(QEvent::KeyPress, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_Colon, mods, QString(c));
        QApplication::sendEvent(&edit, &press);
        QKeyEvent release(QEvent::KeyRelease, press.key(), mods, QString(c));
        QApplication::sendEvent(&edit, &release);
        if (shifted) {
            QKeyEvent shift(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
            QApplication::sendEvent(&edit, &shift);
        }
    }
}

TEST(TypedTimeTest, EveryFormStaffTypeIsThatTimeInEveryKindOfBox)
{
    struct Case {
        const char* format;
        Way way;
        const char* typed;
        QTime expected;
    };
    std::vector<Case> cases;
    for (const char* format : {"HH:mm", "h:mm AP", "d/M/yyyy  HH:mm"}) {
        for (const Way way : {Way::wholeBox, Way::hours}) {
            if (way == Way::wholeBox && QLatin1String(format).contains(u'y')) continue;  // a date is no time typed whole
            for (const auto& [typed, time] : {std::pair{"8", QTime(8, 0)}, std::pair{"8:00", QTime(8, 0)},
                                              std::pair{"08:00", QTime(8, 0)}, std::pair{"0800", QTime(8, 0)},
                                              std::pair{"13:00", QTime(13, 0)}, std::pair{"15:00", QTime(15, 0)},
                                              std::pair{"8:05", QTime(8, 5)},
                                              std::pair{"25", QTime(2, 0)}})
                cases.push_back({format, way, typed, time});
        }
    }
    cases.push_back({"HH:mm", Way::minutes, "45", QTime(11, 45)});
    cases.push_back({"d/M/yyyy  HH:mm", Way::minutes, "30", QTime(11, 30)});
    for (const Case& c : cases) {
        for (const Keys keys : {Keys::keyboard, Keys::charactersOnly}) {
            SCOPED_TRACE(std::string(c.format) + " / " + std::to_string(int(c.way)) + " / " + c.typed +
                         (keys == Keys::keyboard ? " / keyboard" : " / characters only"));
            auto edit = box(c.format);
            type(*edit, c.way, QString::fromLatin1(c.typed), keys);
            EXPECT_EQ(edit->time(), c.expected);
            EXPECT_EQ(edit->date(), QDate(2027, 1, 4)) << "the day stays";
        }
    }
}

}  // namespace
