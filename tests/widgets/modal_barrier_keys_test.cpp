// A dialog drawn inside the window by keys: it takes the keys as it opens
// (its first field, else its first button), Tab and Shift+Tab go round its
// own stops and never to the page behind it, Escape closes it without a
// result as a click beside it does, and the keys go back to the control
// that opened it.
#include "app/widgets/modal_barrier.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>

using namespace orvo;

namespace {

struct Window {
    QWidget window;
    QPushButton* opener = new QPushButton(QStringLiteral("Open"));
    QLineEdit* behind = new QLineEdit;
    Window()
    {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(opener);
        column->addWidget(behind);
        window.resize(800, 600);
        window.show();
        window.activateWindow();
    }
};

QWidget* page(bool withFields)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    if (withFields) {
        for (const char* name : {"first", "second"}) {
            auto* field = new QLineEdit(box);
            field->setObjectName(QString::fromLatin1(name));
            column->addWidget(field);
        }
    }
    for (const char* name : {"cancel", "confirm"}) {
        auto* button = new QPushButton(QString::fromLatin1(name), box);
        button->setObjectName(QString::fromLatin1(name));
        column->addWidget(button);
    }
    return box;
}

QString focusedName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("(none)");
}

TEST(ModalBarrierKeys, TheDialogHoldsTheKeysUntilEscapeGivesThemBack)
{
    struct Case {
        bool withFields;
        QStringList round;  // the stops Tab reaches from the first, round to it again
    };
    const Case cases[] = {
        {true, {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("cancel"), QStringLiteral("confirm")}},
        {false, {QStringLiteral("cancel"), QStringLiteral("confirm")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withFields ? "with fields" : "buttons only");
        Window w;
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
        w.opener->setFocus(Qt::TabFocusReason);
        std::optional<QVariant> result;
        new ModalBarrier(&w.window, page(c.withFields), QSize(400, 300), [&result](const QVariant& r) { result = r; });
        EXPECT_EQ(focusedName(), c.round.front()) << "the keys stayed behind the dialog";
        QStringList forth;
        for (qsizetype i = 0; i < c.round.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forth << focusedName();
        }
        EXPECT_EQ(forth, c.round.mid(1) << c.round.front());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_EQ(focusedName(), c.round.back());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(result.has_value()) << "Escape left the dialog open";
        EXPECT_FALSE(result->isValid());
        EXPECT_TRUE(w.opener->hasFocus()) << focusedName().toStdString();
    }
}

// A page that answers Escape itself (its own shortcut) keeps it: the dialog
// stays for the page to close.
TEST(ModalBarrierKeys, APageWithItsOwnEscapeKeepsIt)
{
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    QWidget* box = page(true);
    int ownEscapes = 0;
    auto* own = new QShortcut(QKeySequence(Qt::Key_Escape), box);
    own->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(own, &QShortcut::activated, [&ownEscapes] { ++ownEscapes; });
    std::optional<QVariant> result;
    new ModalBarrier(&w.window, box, QSize(400, 300), [&result](const QVariant& r) { result = r; });
    ASSERT_EQ(focusedName(), QStringLiteral("first"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(ownEscapes, 1);
    EXPECT_FALSE(result.has_value());
}

}  // namespace
