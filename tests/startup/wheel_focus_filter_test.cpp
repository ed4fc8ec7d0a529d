// The program-wide wheel rule: a combo box or spin box under the mouse wheel
// keeps its value unless it has the focus, and the wheel scrolls the form.
#include "app/startup/wheel_focus_filter.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace orvo {
namespace {

void turnWheel(QWidget* over)
{
    const QPointF at(over->width() / 2.0, over->height() / 2.0);
    QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(over, &wheel);
}

TEST(WheelFocusFilter, AValueFieldTurnsOnlyWithTheFocusAndOtherwiseTheFormScrolls)
{
    WheelFocusFilter::install(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QScrollArea scroll;
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    auto* type = new QComboBox(form);
    type->addItems({QStringLiteral("Individual"), QStringLiteral("Business")});
    auto* count = new QSpinBox(form);
    column->addWidget(type);
    column->addWidget(count);
    column->addSpacing(2000);
    scroll.setWidget(form);
    scroll.resize(300, 200);
    scroll.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scroll));

    scroll.setFocus();
    turnWheel(type);
    turnWheel(count);
    EXPECT_EQ(type->currentIndex(), 0);
    EXPECT_EQ(count->value(), 0);
    EXPECT_GT(scroll.verticalScrollBar()->value(), 0) << "the form scrolls instead";

    scroll.verticalScrollBar()->setValue(0);
    type->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return type->hasFocus(); }));
    turnWheel(type);
    EXPECT_EQ(type->currentIndex(), 1);
}

}  // namespace
}  // namespace orvo
