// The program-wide keyboard focus ring and the fit of dialogs to a small
// screen, on plain widgets offscreen.
#include "app/widgets/deferred_delete.h"
#include "app/widgets/dialog_screen_fit.h"
#include "app/widgets/focus_return.h"
#include "app/widgets/focus_ring.h"
#include "app/widgets/navigator.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using orvo::DialogScreenFit;
using orvo::FocusReturn;
using orvo::FocusRing;

// Tab shows the ring around the control that took the focus, in its parent,
// a pixel off the control's edge (nothing moves), a text field's too; a
// mouse press or a focus set by the program shows none.
TEST(FocusRing, ShowsWhereTheKeyboardMovesTheFocusAndNeverMovesAControl)
{
    FocusRing::install(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* first = new QPushButton(QStringLiteral("First"), &window);
    auto* second = new QPushButton(QStringLiteral("Second"), &window);
    for (QWidget* w : std::initializer_list<QWidget*>{field, first, second}) column->addWidget(w);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    field->setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(FocusRing::shown());
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(first->hasFocus());
    QFrame* ring = FocusRing::shown();
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->parentWidget(), first->parentWidget());
    const auto around = [](const QWidget* control) { return control->geometry().adjusted(-3, -3, 3, 3); };
    EXPECT_EQ(ring->geometry(), around(first));
    EXPECT_TRUE(ring->testAttribute(Qt::WA_TransparentForMouseEvents));
    const QRect before = second->geometry();
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(second->hasFocus());
    ASSERT_TRUE(FocusRing::shown());
    EXPECT_EQ(FocusRing::shown()->geometry(), around(second));
    EXPECT_EQ(second->geometry(), before);
    QTest::keyClick(second, Qt::Key_Tab);
    EXPECT_TRUE(field->hasFocus());
    ASSERT_TRUE(FocusRing::shown()) << "a text field without a frame of its own shows the focus too";
    EXPECT_EQ(FocusRing::shown()->geometry(), around(field));

    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(FocusRing::shown());
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_FALSE(FocusRing::shown());
}

// A stop Tab reaches in a scroll area is scrolled into view whole, ring
// included: a text field too (Qt's own scrolling shows only its cursor, and
// left the lower part of a field or an address box under the edge).
TEST(FocusRing, ScrollsTheWholeStopTabReachesIntoView)
{
    FocusRing::install(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QWidget window;
    auto* outer = new QVBoxLayout(&window);
    auto* scroll = new QScrollArea(&window);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(120);
    outer->addWidget(scroll);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    auto* top = new QPushButton(QStringLiteral("Top"));
    column->addWidget(top);
    column->addSpacing(90);
    auto* line = new QLineEdit;
    auto* address = new QPlainTextEdit;
    address->setFixedHeight(80);
    auto* after = new QPushButton(QStringLiteral("After"));
    for (QWidget* w : std::initializer_list<QWidget*>{line, address, after}) column->addWidget(w);
    column->addSpacing(200);
    scroll->setWidget(inner);
    window.resize(300, 140);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const auto wholeInSight = [scroll](const QWidget* stop) {
        const QRect inViewport(stop->mapTo(scroll->viewport(), QPoint(0, 0)), stop->size());
        return scroll->viewport()->rect().contains(inViewport.adjusted(0, -3, 0, 3));
    };
    top->setFocus(Qt::OtherFocusReason);
    for (QWidget* stop : std::initializer_list<QWidget*>{line, address, after}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(stop->hasFocus());
        EXPECT_TRUE(wholeInSight(stop)) << stop->metaObject()->className();
    }
}

// A dialog that closes gives the keys back to the control they left, its
// window active again; one that opens the next dialog as it closes leaves
// the keys to that one until it closes too; one left open while the keys
// went elsewhere takes nothing back; a control deleted meanwhile is skipped.
TEST(FocusReturn, GivesTheKeysBackToTheControlTheyLeftWhenTheLastDialogCloses)
{
    auto& app = *qobject_cast<QApplication*>(QCoreApplication::instance());
    FocusReturn::install(app);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* first = new QPushButton(QStringLiteral("First"), &window);
    auto* second = new QPushButton(QStringLiteral("Second"), &window);
    auto* third = new QPushButton(QStringLiteral("Third"), &window);
    for (QWidget* w : std::initializer_list<QWidget*>{first, second, third}) column->addWidget(w);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto openDialog = [&window](QWidget* parent) {
        auto* dialog = new QDialog(parent ? parent : &window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        (new QVBoxLayout(dialog))->addWidget(new QLineEdit(dialog));
        dialog->open();
        QApplication::setActiveWindow(dialog);
        return dialog;
    };

    second->setFocus(Qt::TabFocusReason);
    QDialog* dialog = openDialog(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog; }));
    dialog->accept();
    EXPECT_TRUE(QTest::qWaitFor([&] { return second->hasFocus() && QApplication::activeWindow() == &window; }))
        << "after one dialog";

    // Checkout, then payment: the keys go to the payment, then come back.
    third->setFocus(Qt::TabFocusReason);
    QDialog* checkout = openDialog(nullptr);
    QPointer<QDialog> payment;
    QObject::connect(checkout, &QDialog::accepted, &window, [&] { payment = openDialog(nullptr); });
    checkout->accept();
    ASSERT_TRUE(QTest::qWaitFor([&] { return payment && QApplication::activeWindow() == payment.data(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(third->hasFocus()) << "the payment dialog keeps the keys while it is open";
    payment->accept();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; })) << "after the payment";

    // A dialog left open while the keys went back to the window takes nothing from them as it closes.
    auto* aside = new QDialog(&window);
    aside->setAttribute(Qt::WA_DeleteOnClose);
    (new QVBoxLayout(aside))->addWidget(new QLineEdit(aside));
    aside->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == aside; })) << "a dialog takes the keys as it shows";
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
    first->setFocus(Qt::MouseFocusReason);
    aside->reject();
    QCoreApplication::processEvents();
    EXPECT_TRUE(first->hasFocus()) << "the keys were taken back to the control the dialog once left";

    first->setFocus(Qt::TabFocusReason);
    QDialog* last = openDialog(nullptr);
    delete first;
    last->accept();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; })) << "its control deleted";
}

// A list made anew by what the dialog stored (an option added, a row
// renamed): the keys go to the control made in the place of the one that
// opened it, not to the window's first.
TEST(FocusReturn, GivesTheKeysToTheControlMadeInThePlaceOfTheOneThatWent)
{
    auto& app = *qobject_cast<QApplication*>(QCoreApplication::instance());
    FocusReturn::install(app);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new QPushButton(QStringLiteral("First"), &window));
    auto* rows = new QVBoxLayout;
    column->addLayout(rows);
    const auto makeRows = [&window, rows] {
        while (QLayoutItem* item = rows->takeAt(0)) {
            orvo::deleteAfterSignal(item->widget());
            delete item;
        }
        for (const char* text : {"Small", "Large"}) {
            auto* edit = new QPushButton(QString::fromLatin1(text), &window);
            edit->setObjectName(QStringLiteral("row_edit"));
            rows->addWidget(edit);
        }
    };
    makeRows();
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto focusedText = [] {
        auto* b = qobject_cast<QPushButton*>(QApplication::focusWidget());
        return (b ? b->text() : QStringLiteral("(not a button)")).toStdString();
    };
    for (const char* opener : {"Large", "Small"}) {
        SCOPED_TRACE(opener);
        for (auto* b : window.findChildren<QPushButton*>(QStringLiteral("row_edit")))
            if (b->text() == QLatin1String(opener)) b->setFocus(Qt::TabFocusReason);
        auto* dialog = new QDialog(&window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        (new QVBoxLayout(dialog))->addWidget(new QLineEdit(dialog));
        dialog->open();
        QApplication::setActiveWindow(dialog);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == dialog; }));
        makeRows();
        dialog->accept();
        EXPECT_TRUE(QTest::qWaitFor([&] { return focusedText() == opener; })) << focusedText();
    }
}

// A question over a dialog gives the keys back to the dialog's field as it
// closes: the dialog is modal, and the question's own return must not wait
// behind it as behind a next dialog.
TEST(FocusReturn, AQuestionOverADialogGivesTheKeysBackToTheDialogsField)
{
    auto& app = *qobject_cast<QApplication*>(QCoreApplication::instance());
    FocusReturn::install(app);
    QWidget window;
    (new QVBoxLayout(&window))->addWidget(new QPushButton(QStringLiteral("Open"), &window));
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QDialog dialog(&window);
    auto* field = new QLineEdit(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(field);
    dialog.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }));
    field->setFocus(Qt::TabFocusReason);
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Sure?"), QStringLiteral("Sure?"),
                                QMessageBox::Ok | QMessageBox::Cancel, &dialog);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == box; }));
    // As a window system without a manager leaves it: nothing is active once the box goes.
    QObject::connect(box, &QDialog::finished, &dialog, [] { QApplication::setActiveWindow(nullptr); });
    box->button(QMessageBox::Cancel)->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog && field->hasFocus(); }))
        << "the keys went nowhere after the question";
}

// Escape closes only what is on top: an open choice list closes, and the
// page's own Escape (its back or its unsaved-changes question) waits for
// the next press.
TEST(FocusReturn, EscapeInAnOpenListClosesTheListAlone)
{
    FocusReturn::install(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* box = new QComboBox(&page);
    box->addItems({QStringLiteral("One"), QStringLiteral("Two")});
    column->addWidget(box);
    int backs = 0;
    auto* back = new QShortcut(QKeySequence(Qt::Key_Escape), &page);
    back->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(back, &QShortcut::activated, &page, [&backs] { ++backs; });
    page.show();
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    box->setFocus(Qt::TabFocusReason);

    box->showPopup();
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_TRUE(popup);
    QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, Qt::Key_Escape);
    EXPECT_FALSE(QApplication::activePopupWidget());
    EXPECT_EQ(backs, 0) << "the page's Escape ran under the open list";
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(backs, 1);
}

QDialog* dialogOfRows(int rows, bool withOwnScroll)
{
    auto* dialog = new QDialog;
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(new QLabel(QStringLiteral("Title"), dialog));
    QWidget* body = dialog;
    QVBoxLayout* bodyColumn = column;
    if (withOwnScroll) {
        auto* scroll = new QScrollArea(dialog);
        scroll->setWidgetResizable(true);
        body = new QWidget(scroll);
        bodyColumn = new QVBoxLayout(body);
        scroll->setMinimumHeight(rows * 30);
        scroll->setWidget(body);
        column->addWidget(scroll, 1);
    }
    for (int i = 0; i < rows; ++i) {
        auto* row = new QLineEdit(body);
        row->setObjectName(QStringLiteral("row%1").arg(i));
        row->setMinimumHeight(28);
        bodyColumn->addWidget(row);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(new QPushButton(QStringLiteral("Cancel"), dialog));
    buttons->addWidget(new QPushButton(QStringLiteral("Save"), dialog));
    column->addLayout(buttons);
    return dialog;
}

// A dialog taller than the room scrolls its body and keeps its buttons in
// sight; one that fits is left as it is.
// A page pushed from a button of the page below opens where its keys
// belong: the field it chose, else its first field; its Back, the first
// stop, only when it has no field. The stack handed keys leaving the page
// below to that first stop, Back.
TEST(NavigatorFocus, APagePushedFromAButtonOpensOnItsFieldNotOnItsBack)
{
    const struct {
        const char* what;
        bool hasField;
        bool choosesSecond;
        const char* focused;
    } cases[] = {
        {"a form", true, false, "name"},
        {"a form that chose its second field", true, true, "phone"},
        {"a page with no field", false, false, "back"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        auto* stack = new orvo::Navigator(&window);
        (new QVBoxLayout(&window))->addWidget(stack);
        auto* below = new QWidget;
        auto* opener = new QPushButton(QStringLiteral("Add Contact"), below);
        stack->push(below);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        opener->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(opener->hasFocus());

        auto* form = new QWidget;
        auto* column = new QVBoxLayout(form);
        auto* back = new QPushButton(QStringLiteral("Back"), form);
        back->setObjectName(QStringLiteral("back"));
        column->addWidget(back);
        if (c.hasField)
            for (const char* name : {"name", "phone"}) {
                auto* field = new QLineEdit(form);
                field->setObjectName(QString::fromLatin1(name));
                column->addWidget(field);
            }
        if (c.choosesSecond) form->findChild<QLineEdit*>(QStringLiteral("phone"))->setFocus();
        stack->push(form);
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focused));
    }
}

TEST(DialogScreenFit, ATallDialogScrollsItsBodyAndKeepsItsButtonsInSight)
{
    struct Case {
        const char* name;
        int rows;
        bool ownScroll;
        bool scrolls;
    };
    const Case cases[] = {
        {"fits", 4, false, false},
        {"tall, no scroll of its own", 40, false, true},
        {"tall, its own scroll too tall", 40, true, true},
    };
    const QSize room(1016, 560);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> dialog(dialogOfRows(c.rows, c.ownScroll));
        EXPECT_EQ(DialogScreenFit::fit(dialog.get(), room), c.scrolls);
        dialog->show();
        QCoreApplication::processEvents();
        EXPECT_LE(dialog->height(), room.height());
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            const QRect at(button->mapTo(dialog.get(), QPoint(0, 0)), button->size());
            EXPECT_TRUE(dialog->rect().contains(at)) << button->text().toStdString();
        }
        // Every row is still there, reachable by scrolling.
        EXPECT_EQ(dialog->findChildren<QLineEdit*>().size(), c.rows);
        if (c.scrolls && !c.ownScroll) EXPECT_TRUE(dialog->findChild<QScrollArea*>(QStringLiteral("dialogBodyScroll")));
    }
}

// A body put in a scroll area keeps its whole width beside the scroll bar
// (nothing cut at the reading start of a right-to-left dialog) and stands on
// the dialog's own colour, not on the window's.
TEST(DialogScreenFit, AScrolledBodyKeepsItsWidthAndTheDialogsColour)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        std::unique_ptr<QDialog> dialog(dialogOfRows(40, false));
        dialog->setLayoutDirection(direction);
        dialog->setStyleSheet(QStringLiteral("QDialog { background: #2d2d2d; }"));
        dialog->setAttribute(Qt::WA_StyledBackground);
        QPalette palette = dialog->palette();
        palette.setColor(QPalette::Window, QColor(0x11, 0x11, 0x11));
        dialog->setPalette(palette);
        for (QLineEdit* row : dialog->findChildren<QLineEdit*>()) row->setMinimumWidth(420);
        // Sized to its rows, as a dialog of a fixed width is.
        dialog->setFixedWidth(dialog->sizeHint().width());
        ASSERT_TRUE(DialogScreenFit::fit(dialog.get(), QSize(1016, 560)));
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        auto* area = dialog->findChild<QScrollArea*>(QStringLiteral("dialogBodyScroll"));
        ASSERT_TRUE(area);
        QLineEdit* row = dialog->findChild<QLineEdit*>(QStringLiteral("row0"));
        const QRect inView(row->mapTo(area->viewport(), QPoint(0, 0)), row->size());
        EXPECT_TRUE(area->viewport()->rect().contains(inView))
            << inView.left() << ".." << inView.right() << " in " << area->viewport()->width();
        // Between two rows away from the focused first one, where nothing but the body is painted.
        QLineEdit* later = dialog->findChild<QLineEdit*>(QStringLiteral("row5"));
        const QRect laterInView(later->mapTo(area->viewport(), QPoint(0, 0)), later->size());
        const QImage image = dialog->grab().toImage();
        const QPoint under = area->viewport()->mapTo(dialog.get(), QPoint(laterInView.center().x(), laterInView.bottom() + 3));
        EXPECT_EQ(QColor(image.pixel(under)).name(), QStringLiteral("#2d2d2d"));
    }
}

}  // namespace
