// The program-wide wheel rule: a combo box, spin box, date box or slider
// under the mouse wheel keeps its value unless it has the focus, and the
// wheel scrolls the form; a scroll that brings the focused field under the
// pointer goes on scrolling until the wheel rests.
#include "app/startup/wheel_focus_filter.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <functional>

namespace orvo {
namespace {

// As a real mouse delivers it: spontaneous, so Qt first hands the focus to a
// widget whose policy takes it by the wheel (what let every box turn before).
// `when`: the event's time in ms, as the window system stamps it.
void turnWheel(QWidget* over, unsigned long when)
{
    const QPoint centre(over->width() / 2, over->height() / 2);
    QWidget* target = over->childAt(centre) ? over->childAt(centre) : over;
    const QPointF at = target->mapFrom(over, centre);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    wheel.setTimestamp(when);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(target, &wheel);
}

struct Field {
    const char* kind;
    std::function<QWidget*(QWidget*)> make;
    std::function<QString(QWidget*)> value;
    // A date box steps only the part of the date its cursor is in, which a
    // wheel sent by hand does not set: there only the refusal is checked.
    bool turnsByHand = true;
};

TEST(WheelFocusFilter, AValueFieldTurnsOnlyWithTheFocusAndOtherwiseTheFormScrolls)
{
    WheelFocusFilter::install(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    const Field fields[] = {
        {"combo box",
         [](QWidget* p) {
             auto* box = new QComboBox(p);
             box->addItems({QStringLiteral("Lebanon"), QStringLiteral("Greece"), QStringLiteral("France")});
             return box;
         },
         [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); }},
        {"editable combo box",
         [](QWidget* p) {
             auto* box = new QComboBox(p);
             box->setEditable(true);
             box->addItems({QStringLiteral("-"), QStringLiteral("A+"), QStringLiteral("AB+")});
             return box;
         },
         [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); }},
        {"spin box",
         [](QWidget* p) {
             auto* box = new QSpinBox(p);
             box->setValue(5);
             return box;
         },
         [](QWidget* w) { return QString::number(static_cast<QSpinBox*>(w)->value()); }},
        {"date box",
         [](QWidget* p) {
             auto* box = new QDateEdit(QDate(2020, 5, 1), p);
             return box;
         },
         [](QWidget* w) { return static_cast<QDateEdit*>(w)->date().toString(Qt::ISODate); }, false},
        {"slider",
         [](QWidget* p) {
             auto* slider = new QSlider(Qt::Horizontal, p);
             slider->setValue(50);
             return slider;
         },
         [](QWidget* w) { return QString::number(static_cast<QSlider*>(w)->value()); }},
    };
    for (const Field& field : fields) {
        SCOPED_TRACE(field.kind);
        QScrollArea scroll;
        auto* form = new QWidget;
        auto* column = new QVBoxLayout(form);
        QWidget* box = field.make(form);
        column->addWidget(box);
        column->addSpacing(2000);
        scroll.setWidget(form);
        scroll.resize(300, 200);
        scroll.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&scroll));
        const QString before = field.value(box);

        unsigned long now = 100000;
        scroll.setFocus();
        turnWheel(box, now += 1000);
        EXPECT_EQ(field.value(box), before);
        EXPECT_FALSE(box->hasFocus()) << "the wheel gave it the focus";
        EXPECT_GT(scroll.verticalScrollBar()->value(), 0) << "the form scrolls instead";

        if (!field.turnsByHand) continue;
        scroll.verticalScrollBar()->setValue(0);
        box->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));
        turnWheel(box, now += 1000);
        EXPECT_NE(field.value(box), before) << "with the focus the wheel turns it";
    }
}

// Scrolling a form (Add New Customer's, its first box focused) brings the
// focused box under the pointer: the wheel goes on scrolling the form and
// the box keeps its value; turned over it once the wheel rested, it turns.
TEST(WheelFocusFilter, AScrollThatBringsTheFocusedFieldUnderThePointerGoesOnScrolling)
{
    WheelFocusFilter::install(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QScrollArea scroll;
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    auto* above = new QWidget(form);
    above->setMinimumHeight(150);
    column->addWidget(above);
    auto* type = new QComboBox(form);
    type->addItems({QStringLiteral("Individual"), QStringLiteral("Business")});
    column->addWidget(type);
    column->addSpacing(2000);
    scroll.setWidget(form);
    scroll.resize(300, 200);
    scroll.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scroll));
    type->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return type->hasFocus(); }));

    unsigned long now = 500000;
    turnWheel(above, now);
    const int scrolled = scroll.verticalScrollBar()->value();
    EXPECT_GT(scrolled, 0);
    for (int step = 0; step < 3; ++step) turnWheel(type, now += 40);
    EXPECT_EQ(type->currentText(), QStringLiteral("Individual")) << "the scroll turned the focused box";
    EXPECT_GT(scroll.verticalScrollBar()->value(), scrolled) << "the form goes on scrolling";

    turnWheel(type, now += 2000);
    EXPECT_EQ(type->currentText(), QStringLiteral("Business")) << "turned over it after a rest, it turns";
}

}  // namespace
}  // namespace orvo
