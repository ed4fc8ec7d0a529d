// The people dialogs by keys alone: the focus starts in the first field,
// Tab walks the form in reading order (header, fields, then the footer's
// buttons), and the hiring wizard's first step can be passed without a mouse.
#include "app/features/hr/pages/add_employee_step1_dialog.h"
#include "app/features/hr/pages/add_employee_step2_dialog.h"
#include "app/features/hr/pages/department_dialog.h"
#include "app/features/hr/pages/leave_request_dialog.h"
#include "tests/features/hr/employees/employees_fixture.h"

#include <QApplication>
#include "app/features/hr/widgets/hr_choice_field.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QKeySequence>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

class HrDialogKeys : public test::EmployeesFixture {
public:
    void SetUp() override
    {
        EmployeesFixture::SetUp();
        addContact("c1", "Ana Lopez", false, false, QStringLiteral("+961 555 101"));
        addContact("c2", "Celine Aoun");
        addUnit("u1", "Kitchen");
    }

    static bool shownWithKeys(QDialog& dialog)
    {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        return QTest::qWaitForWindowActive(&dialog);
    }
    // The names of the controls Tab visits from the focused one, once round.
    static QStringList tabRound(QDialog& dialog)
    {
        QStringList names;
        QWidget* start = QApplication::focusWidget();
        if (!start) return names;
        for (int i = 0; i < 40; ++i) {
            // A date box's sections take Tab in turn: one stop for the box.
            if (names.isEmpty() || names.constLast() != QApplication::focusWidget()->objectName())
                names << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (QApplication::focusWidget() == start || !dialog.isAncestorOf(QApplication::focusWidget())) break;
        }
        return names;
    }
};

// Every form opens in its first field and Tab reads it top to bottom, the
// footer last: the fields were added after the footer was built, so Tab went
// from the close button to Cancel and the action before any field.
TEST_F(HrDialogKeys, TabWalksEachFormTopToBottomWithTheFooterLast)
{
    const auto contact = *db->contacts().selectOne(QStringLiteral("WHERE id = 'c1'"));
    const struct {
        std::function<std::unique_ptr<QDialog>()> make;
        QStringList round;
    } cases[] = {
        {[this] { return std::make_unique<DepartmentDialog>(context(), std::nullopt); },
         {"departmentName", "departmentType", "departmentParent", "departmentManager", "departmentDescription",
          "hrDialogCancel", "hrDialogAction", "hrDialogClose"}},
        {[this, contact] { return std::make_unique<AddEmployeeStep2Dialog>(context(), contact, QStringLiteral("USD")); },
         {"jobTitle", "department", "addDepartment", "employmentType", "manager", "startDate", "salary", "backButton",
          "hrDialogCancel", "hrDialogAction", "hrDialogClose", "changePerson"}},
    };
    for (const auto& c : cases) {
        const auto dialog = c.make();
        ASSERT_TRUE(shownWithKeys(*dialog));
        EXPECT_EQ(tabRound(*dialog).join(' ').toStdString(), c.round.join(' ').toStdString())
            << dialog->objectName().toStdString();
    }
}

// Step 1 by keys: from the search Tab reaches the list, the arrows move in
// it, Space or Return chooses the row, and Return then goes on with it.
TEST_F(HrDialogKeys, StepOneIsPassedByKeys)
{
    for (const Qt::Key choose : {Qt::Key_Space, Qt::Key_Return}) {
        AddEmployeeStep1Dialog step1(context(), {});
        ASSERT_TRUE(shownWithKeys(step1));
        auto* list = step1.findChild<QListView*>(QStringLiteral("contactList"));
        ASSERT_TRUE(list);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), list) << "Tab from the search and Create New Person";
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, choose);
        ASSERT_TRUE(step1.selectedContact()) << "the key chose nobody";
        EXPECT_EQ(step1.selectedContact()->name, list->currentIndex().data().toString());
        EXPECT_TRUE(step1.nextButton()->isEnabled());
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_EQ(step1.result(), QDialog::Accepted) << "Return on the chosen row did not go on";
        EXPECT_FALSE(step1.isVisible());
    }
}

// Return on a focused tool button presses it: on the header's close button
// and on the add-department button it pressed the form's default instead,
// creating the employee.
TEST_F(HrDialogKeys, ReturnPressesTheFocusedCloseAndAddButtons)
{
    const auto contact = *db->contacts().selectOne(QStringLiteral("WHERE id = 'c1'"));
    for (const char* name : {"hrDialogClose", "addDepartment"}) {
        SCOPED_TRACE(name);
        AddEmployeeStep2Dialog step2(context(), contact, QStringLiteral("USD"));
        ASSERT_TRUE(shownWithKeys(step2));
        step2.findChild<QLineEdit*>("jobTitle")->setText(QStringLiteral("Cook"));
        step2.findChild<HrChoiceField*>("department")->select(QStringLiteral("u1"));
        auto* button = step2.findChild<QToolButton*>(name);
        ASSERT_TRUE(button);
        button->setFocus(Qt::TabFocusReason);
        QString opened;
        QTimer::singleShot(0, &step2, [&opened] {
            if (auto* over = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened = over->objectName();
                over->reject();
            }
        });
        QTest::keyClick(button, Qt::Key_Return);
        EXPECT_FALSE(step2.createdEmployee()) << "Return pressed Create Employee";
        EXPECT_EQ(count("employees"), 0);
        if (QByteArray(name) == "hrDialogClose") EXPECT_EQ(step2.result(), QDialog::Rejected);
        else EXPECT_EQ(opened, "departmentDialog");
    }
}

// The start date's calendar opens by keys (Alt+Down, F4, Space), as by a
// press on its arrow; in it the arrows move the day, Return picks it and
// Escape leaves it, the date as it was and the form still open.
TEST_F(HrDialogKeys, TheStartDatesCalendarOpensAndPicksByKeys)
{
    const auto contact = *db->contacts().selectOne(QStringLiteral("WHERE id = 'c1'"));
    for (auto [key, modifiers] : {std::pair{Qt::Key_Down, Qt::KeyboardModifiers(Qt::AltModifier)},
                                  std::pair{Qt::Key_F4, Qt::KeyboardModifiers()},
                                  std::pair{Qt::Key_Space, Qt::KeyboardModifiers()}}) {
        SCOPED_TRACE(QKeySequence(int(key) | int(modifiers)).toString().toStdString());
        AddEmployeeStep2Dialog step2(context(), contact, QStringLiteral("USD"));
        ASSERT_TRUE(shownWithKeys(step2));
        auto* date = step2.findChild<QDateEdit*>(QStringLiteral("startDate"));
        ASSERT_TRUE(date);
        const QDate before = date->date();
        QCalendarWidget* calendar = date->calendarWidget();
        const auto open = [&] {
            date->setFocus(Qt::TabFocusReason);
            QTest::keyClick(date, key, modifiers);
            return QTest::qWaitFor([&] { return calendar->isVisible(); }, 5000);
        };
        ASSERT_TRUE(open()) << "no calendar";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !calendar->isVisible(); }, 5000));
        EXPECT_EQ(date->date(), before);
        EXPECT_TRUE(step2.isVisible()) << "Escape closed the form";
        ASSERT_TRUE(open());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);  // the start date ends today
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !calendar->isVisible(); }, 5000));
        EXPECT_EQ(date->date(), before.addDays(-1));
        EXPECT_TRUE(step2.isVisible());
        EXPECT_FALSE(step2.createdEmployee());
    }
}

}  // namespace
