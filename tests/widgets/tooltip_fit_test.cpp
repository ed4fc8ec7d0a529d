// A long tooltip wraps at the program's width and stays whole on the screen
// beside the pointer, reading in its own direction; a short one is left on
// its line.
#include "app/widgets/tooltip_fit.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace orvo {
namespace {

QLabel* shownTip()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("QTipLabel") && top->isVisible()) return static_cast<QLabel*>(top);
    return nullptr;
}

TEST(TooltipFit, ALongTipWrapsAndStaysOnTheScreenBesideThePointer)
{
    TooltipFit::install(*qApp);
    QWidget window;
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect screen = window.screen()->availableGeometry();
    const QString longArabic = QString::fromUtf8(
        "ليس مستخدم أورفو: أضفه من خلال التعديل لمراسلة جهة الاتصال هذه، ثم احفظ البطاقة وافتح المحادثة من "
        "جديد من القائمة الجانبية حتى تظهر الرسائل السابقة كلها في مكانها الصحيح على الشاشة");
    const QString longEnglish = QStringLiteral(
        "Not an Orvo user: add one through Edit to message this contact, then save the card and open the chat "
        "again from the side list so that every earlier message shows in its right place on the screen");
    struct Case {
        const char* name;
        QString text;
        int pointerX;  // from the screen's left edge; negative: from its right edge
        bool wraps;
        Qt::LayoutDirection direction;
    };
    const Case cases[] = {
        {"Arabic near the left edge", longArabic, 30, true, Qt::RightToLeft},
        {"Arabic near the right edge", longArabic, -30, true, Qt::RightToLeft},
        {"English near the right edge", longEnglish, -30, true, Qt::LeftToRight},
        {"English mid-screen", longEnglish, screen.width() / 2, true, Qt::LeftToRight},
        {"a short Arabic tip", QString::fromUtf8("مسح"), 30, false, Qt::RightToLeft},
        {"rich text in Arabic", QStringLiteral("<b>") + longArabic + QStringLiteral("</b>"), 30, true, Qt::RightToLeft},
    };
    // Twice: the first round makes the label, the second reuses the shown one.
    // Each text is told apart by a number: Qt leaves a tip showing the same
    // text for the same widget where it stands.
    int shown = 0;
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (round ? " (label reused)" : ""));
            const QPoint pointer(c.pointerX >= 0 ? screen.left() + c.pointerX : screen.right() + c.pointerX,
                                 screen.top() + screen.height() / 2);
            QCursor::setPos(window.screen(), pointer);
            QToolTip::showText(pointer, c.text + QStringLiteral(" %1").arg(++shown), &window);
            QLabel* tip = shownTip();
            ASSERT_NE(tip, nullptr);
            const QRect at = tip->geometry();
            EXPECT_TRUE(screen.contains(at)) << "outside the screen: " << at.x() << "," << at.y() << " " << at.width()
                                             << "x" << at.height();
            EXPECT_LE(at.width(), TooltipFit::kMaxWidth);
            EXPECT_EQ(tip->layoutDirection(), c.direction);
            if (c.wraps) {
                EXPECT_TRUE(tip->wordWrap());
                EXPECT_GT(at.height(), 2 * tip->fontMetrics().height()) << "not wrapped onto lines";
                EXPECT_GE(at.height(), tip->heightForWidth(at.width())) << "lines cut off";
                // Beside the pointer: it starts or ends within a few pixels of it unless the edge stops it.
                const bool besideLeft = std::abs(at.right() + 1 - pointer.x()) <= 4;
                const bool besideRight = std::abs(at.left() - pointer.x()) <= 4;
                const bool atAnEdge = at.left() == screen.left() || at.right() == screen.right();
                EXPECT_TRUE(besideLeft || besideRight || atAnEdge) << at.left() << ".." << at.right() << " pointer "
                                                                   << pointer.x();
            } else {
                EXPECT_LT(at.height(), 2 * tip->fontMetrics().height()) << "a short tip on one line";
            }
        }
    QToolTip::hideText();
}

}  // namespace
}  // namespace orvo
