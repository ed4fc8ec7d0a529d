// The two hiring steps offscreen on a real file: who is offered, the search,
// a new person going straight on, a refused salary keeping the form, and a
// hire storing what was typed.
#include "app/features/hr/pages/add_employee_step1_dialog.h"
#include "app/features/hr/pages/add_employee_step2_dialog.h"
#include "app/features/hr/pages/employee_screens.h"
#include "app/features/hr/widgets/hr_choice_field.h"
#include "tests/features/hr/employees/employees_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"
#include "tests/support/stand_in_contact_screens.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QToolButton>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

class AddEmployeeWizard : public test::EmployeesFixture {
public:
    void SetUp() override
    {
        EmployeesFixture::SetUp();
        addContact("c1", "Ana Maria Lopez", false, false, QStringLiteral("+961 555 101"));
        addContact("c2", "Badr Haddad");
        addContact("c3", "Celine Aoun");
        addStaff("e1", "Haddad", QStringLiteral("c2"));
        addStaff("e2", "Aoun", QStringLiteral("c3"), std::nullopt, true);
        addUnit("u1", "Kitchen");
    }
};

TEST_F(AddEmployeeWizard, StepOneOffersPeopleNotYetEmployed)
{
    AddEmployeeStep1Dialog step1(context(), {});
    EXPECT_EQ(step1.shownNames(), (QStringList{"Ana Maria Lopez", "Celine Aoun"}));
    step1.setSearchText(QStringLiteral("555"));
    EXPECT_EQ(step1.shownNames(), QStringList{"Ana Maria Lopez"});
    EXPECT_FALSE(step1.nextButton()->isEnabled());
    step1.selectRow(0);
    step1.setSearchText(QStringLiteral("celine"));
    EXPECT_TRUE(step1.nextButton()->isEnabled()) << "the choice stays while the search hides it";
    EXPECT_EQ(step1.selectedContact()->id, "c1");
    // Typing on narrows the last answer; a shorter or other query looks again.
    step1.setSearchText(QStringLiteral("CEL"));
    EXPECT_EQ(step1.shownNames(), QStringList{"Celine Aoun"});
    step1.setSearchText(QStringLiteral("a"));
    EXPECT_EQ(step1.shownNames(), (QStringList{"Ana Maria Lopez", "Celine Aoun"}));
    step1.setSearchText(QStringLiteral("an"));
    EXPECT_EQ(step1.shownNames(), (QStringList{"Ana Maria Lopez"}));
    step1.setSearchText(QString());
    step1.show();
    test::grabToPng(&step1, QStringLiteral("wizard_step1"));
}

// Each row: the letter circle, the name and the phone below; the empty state
// when a search matches nobody; the close button ends step 1 with nothing.
TEST_F(AddEmployeeWizard, StepOneRowsEmptyStateAndClose)
{
    addContact("c4", "", false, false);
    AddEmployeeStep1Dialog step1(context(), {});
    step1.show();
    QApplication::setActiveWindow(&step1);
    // Typing goes to the search at once, not to the close button before it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return step1.focusWidget() == step1.findChild<QLineEdit*>("contactSearch"); }));
    auto* list = step1.findChild<QListView*>(QStringLiteral("contactList"));
    ASSERT_TRUE(list);
    const struct {
        const char* name;
        const char* letter;
        const char* phone;
    } rows[] = {{"", "?", ""}, {"Ana Maria Lopez", "A", "+961 555 101"}, {"Celine Aoun", "C", ""}};
    ASSERT_EQ(list->model()->rowCount(), int(std::size(rows)));
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const QModelIndex index = list->model()->index(i, 0);
        EXPECT_EQ(index.data().toString(), QString::fromUtf8(rows[i].name)) << i;
        EXPECT_EQ(index.data(Qt::UserRole + 2).toString(), QString::fromUtf8(rows[i].letter)) << i;
        EXPECT_EQ(index.data(Qt::UserRole + 1).toString(), QString::fromUtf8(rows[i].phone)) << i;
        // Two lines fit: the name and the phone under it.
        EXPECT_GE(list->sizeHintForRow(i), 2 * list->fontMetrics().height()) << i;
    }
    step1.selectRow(1);
    EXPECT_TRUE(list->model()->index(1, 0).data(Qt::UserRole + 3).toBool());
    EXPECT_FALSE(list->model()->index(0, 0).data(Qt::UserRole + 3).toBool());

    auto* empty = step1.findChild<QWidget*>(QStringLiteral("noContacts"));
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->isVisible());
    step1.setSearchText(QStringLiteral("zzz"));
    EXPECT_TRUE(empty->isVisible());
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(step1.findChild<QLabel*>(QStringLiteral("noContactsIcon"))->pixmap().isNull());
    test::grabToPng(&step1, QStringLiteral("wizard_step1_empty"));

    // "Next" with a drawn forward arrow, not one typed after the word.
    EXPECT_EQ(step1.nextButton()->text(), "Next");
    EXPECT_EQ(step1.nextButton()->property("glyph").toInt(), 0xe5c8);
    auto* close = step1.findChild<QToolButton*>(QStringLiteral("closeButton"));
    ASSERT_TRUE(close);
    close->click();
    EXPECT_EQ(step1.result(), QDialog::Rejected);
}

TEST_F(AddEmployeeWizard, ANewPersonGoesStraightToStepTwo)
{
    AddEmployeeStep1Dialog step1(context(), [this](QWidget*) -> std::optional<QString> {
        addContact("c9", "Dina Nasser");
        return QStringLiteral("c9");
    });
    step1.createNewPerson();
    EXPECT_EQ(step1.result(), QDialog::Accepted);
    ASSERT_TRUE(step1.selectedContact());
    EXPECT_EQ(step1.selectedContact()->name, "Dina Nasser");
}

// "Create New Person" shows the new-contact screen the module is handed, in a
// window of its own over the wizard, and goes on with the contact it saved;
// one left without saving gives none.
TEST_F(AddEmployeeWizard, ANewPersonIsMadeWithTheHandedContactForm)
{
    struct Case {
        const char* name;
        std::optional<QString> saved;
    };
    for (const Case& c : {Case{"saved", QStringLiteral("c9")}, Case{"left", std::nullopt}}) {
        SCOPED_TRACE(c.name);
        QWidget* shownOver = nullptr;
        const HrContactScreens contacts{
            &test::standInContactDetails,
            [&](AppDatabase& file, std::function<void(std::optional<Contact>)> onClose, QWidget* parent) -> QWidget* {
                EXPECT_EQ(&file, &context().database());
                shownOver = parent ? parent->parentWidget() : nullptr;
                auto* form = new QWidget(parent);
                QTimer::singleShot(0, form, [onClose, saved = c.saved] {
                    std::optional<Contact> contact;
                    if (saved) {
                        contact.emplace();
                        contact->id = saved;
                    }
                    onClose(contact);
                });
                return form;
            }};
        QWidget over;
        EXPECT_EQ(EmployeeScreens::createPerson(context(), contacts, &over), c.saved);
        EXPECT_EQ(shownOver, &over) << "the form's window opens over the wizard";
    }
}

// Step 2 as the wizard shows it, at its own size, with the field messages
// shown: every label and field whole, none cut at the side or squeezed.
TEST_F(AddEmployeeWizard, StepTwoShowsItsFieldsWhole)
{
    const auto contact = *db->contacts().selectOne(QStringLiteral("WHERE id = 'c1'"));
    AddEmployeeStep2Dialog step2(context(), contact, QStringLiteral("USD"));
    step2.createEmployee();  // the required-field messages take room too
    step2.adjustSize();
    step2.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&step2));
    // A window manager keeps a maximum below the minimum: the fields were cut at the side.
    EXPECT_GE(step2.maximumWidth(), step2.minimumWidth());
    EXPECT_GE(step2.maximumHeight(), step2.minimumHeight());
    auto* scroll = step2.findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    const QRect viewport = scroll->viewport()->rect();
    for (const char* name : {"jobTitle", "department"}) {
        auto* field = step2.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_TRUE(field);
        const QRect at(field->mapTo(scroll->viewport(), QPoint(0, 0)), field->size());
        EXPECT_TRUE(viewport.contains(at)) << name << " is in view without scrolling";
    }
    for (const char* name : {"jobTitle", "department", "employmentType", "manager", "startDate", "salary"}) {
        SCOPED_TRACE(name);
        auto* field = step2.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_TRUE(field);
        const QRect at(field->mapTo(scroll->viewport(), QPoint(0, 0)), field->size());
        EXPECT_GE(at.left(), viewport.left());
        EXPECT_LE(at.right(), viewport.right()) << "cut at the side";
        EXPECT_GE(field->height(), field->minimumSizeHint().height()) << "squeezed";
        EXPECT_GE(field->width(), 200);
    }
    for (QLabel* label : step2.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty() || label->wordWrap()) continue;
        EXPECT_GE(label->width(), label->minimumSizeHint().width()) << label->text().toStdString();
    }
    // The person as step 1 showed it: the letter circle, the name and the phone under it; the badge in the header.
    const struct {
        const char* name;
        const char* text;
    } person[] = {{"chosenPersonLetter", "A"}, {"chosenPerson", "Ana Maria Lopez"}, {"chosenPersonPhone", "+961 555 101"}};
    for (const auto& p : person) {
        auto* label = step2.findChild<QLabel*>(QString::fromLatin1(p.name));
        ASSERT_TRUE(label) << p.name;
        EXPECT_EQ(label->text(), QString::fromUtf8(p.text));
    }
    EXPECT_GT(step2.findChild<QLabel*>("chosenPersonPhone")->y(), step2.findChild<QLabel*>("chosenPerson")->y());
    // Arrow and plus are drawn icons, not typed beside the words.
    auto* back = step2.findChild<QPushButton*>(QStringLiteral("backButton"));
    EXPECT_EQ(back->text(), "Back");
    EXPECT_EQ(back->property("glyph").toInt(), 0xe5c4);
    EXPECT_FALSE(back->icon().isNull());
    auto* addDepartment = step2.findChild<QToolButton*>(QStringLiteral("addDepartment"));
    EXPECT_EQ(addDepartment->text(), "Add new department");
    EXPECT_FALSE(addDepartment->icon().isNull());
    auto* icon = step2.findChild<QLabel*>(QStringLiteral("hrDialogIcon"));
    ASSERT_TRUE(icon);
    EXPECT_FALSE(icon->pixmap().isNull());
    test::grabToPng(&step2, QStringLiteral("wizard_step2_fields"));
}

// A long name, typed with tags in it, is the person's name as typed, and it
// wraps in its box: drawn as markup, it also pushed the fields out sideways.
TEST_F(AddEmployeeWizard, StepTwoShowsALongNameAsTypedWithinTheForm)
{
    auto contact = *db->contacts().selectOne(QStringLiteral("WHERE id = 'c1'"));
    contact.name = QStringLiteral("<b>Maximiliana</b> Alexandrovna Konstantinopoulou-Papadimitriou de la Fuente");
    AddEmployeeStep2Dialog step2(context(), contact, QStringLiteral("USD"));
    step2.adjustSize();
    step2.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&step2));
    auto* name = step2.findChild<QLabel*>(QStringLiteral("chosenPerson"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->textFormat(), Qt::PlainText);
    EXPECT_EQ(step2.findChild<QLabel*>(QStringLiteral("chosenPersonLetter"))->textFormat(), Qt::PlainText);
    auto* scroll = step2.findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    const QRect viewport = scroll->viewport()->rect();
    for (const char* field : {"jobTitle", "changePerson"}) {
        auto* widget = step2.findChild<QWidget*>(QString::fromLatin1(field));
        ASSERT_TRUE(widget) << field;
        const QRect at(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
        EXPECT_LE(at.right(), viewport.right()) << field << " cut at the side";
    }
}

// The add button stands beside the department drop-down, on its line and at
// its end in either direction (it stood under it, with its words), and opens
// the department dialog from there.
TEST_F(AddEmployeeWizard, AddNewDepartmentStandsBesideItsDropDown)
{
    const test::KeptTheme kept;
    const auto contact = *db->contacts().selectOne(QStringLiteral("WHERE id = 'c1'"));
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(int(direction));
        QApplication::setLayoutDirection(direction);
        AddEmployeeStep2Dialog step2(context(), contact, QStringLiteral("USD"));
        step2.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&step2));
        auto* field = step2.findChild<HrChoiceField*>(QStringLiteral("department"));
        auto* add = step2.findChild<QToolButton*>(QStringLiteral("addDepartment"));
        ASSERT_TRUE(field && add);
        const QRect f(field->mapTo(&step2, QPoint(0, 0)), field->size());
        const QRect a(add->mapTo(&step2, QPoint(0, 0)), add->size());
        EXPECT_TRUE(add->isVisible());
        EXPECT_LE(std::abs(a.center().y() - f.center().y()), 2) << "on the drop-down's line";
        if (direction == Qt::LeftToRight) {
            EXPECT_GE(a.left(), f.right()) << "after the drop-down";
            EXPECT_LE(a.left() - f.right(), 16);
        } else {
            EXPECT_LE(a.right(), f.left()) << "after the drop-down, read from the right";
            EXPECT_LE(f.left() - a.right(), 16);
        }
        EXPECT_EQ(add->toolButtonStyle(), Qt::ToolButtonIconOnly);
        EXPECT_EQ(add->toolTip(), "Add new department");
        EXPECT_GE(field->width(), 200) << "the drop-down keeps the row";
        // The error line still comes under the drop-down.
        step2.createEmployee();
        auto* error = step2.findChild<QLabel*>(QStringLiteral("departmentError"));
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->isVisible());
        EXPECT_GT(error->mapTo(&step2, QPoint(0, 0)).y(), f.bottom());
    }
}

TEST_F(AddEmployeeWizard, StepTwoRefusesABadSalaryAndHiresAGoodOne)
{
    const auto contact = *db->contacts().selectOne(QStringLiteral("WHERE id = 'c1'"));
    AddEmployeeStep2Dialog step2(context(), contact, QStringLiteral("USD"));
    QStringList messages;
    QObject::connect(&step2, &HrFormDialog::messageShown, [&messages](const QString& m) { messages << m; });
    step2.createEmployee();
    EXPECT_EQ(step2.fieldError("jobTitle"), "Job title is required");
    EXPECT_EQ(step2.fieldError("department"), "Department is required");
    step2.findChild<QLineEdit*>("jobTitle")->setText(QStringLiteral("Cook"));
    step2.findChild<HrChoiceField*>("department")->select(QStringLiteral("u1"));
    step2.findChild<QDateEdit*>("startDate")->setDate(QDate(2024, 3, 5));
    EXPECT_EQ(step2.findChild<QDateEdit*>("startDate")->text(), "5/3/2024") << "no leading zeros";
    step2.findChild<QLineEdit*>("salary")->setText(QStringLiteral("abc"));
    step2.createEmployee();
    EXPECT_EQ(messages.value(0), "Error creating employee: Salary is not a number");
    EXPECT_EQ(count("employees"), 2);
    step2.resize(500, 600);
    step2.show();
    test::grabToPng(&step2, QStringLiteral("wizard_step2_error"));

    step2.findChild<QLineEdit*>("salary")->setText(QStringLiteral("1500.5"));
    step2.createEmployee();
    EXPECT_EQ(step2.result(), QDialog::Accepted);
    ASSERT_TRUE(step2.createdEmployee());
    const auto row = db->employees().selectOne(QStringLiteral("WHERE id = ?"), {step2.createdEmployee()->id});
    EXPECT_EQ(row->firstName, "Ana");
    EXPECT_EQ(row->lastName, "Maria Lopez");
    EXPECT_EQ(row->baseSalary, 1500.5);
    EXPECT_EQ(row->currency, QStringLiteral("USD"));
    EXPECT_EQ(row->hireDate, sql::DateTime::fromLocal(2024, 3, 5));
}

TEST_F(AddEmployeeWizard, StepTwoBackAndChangeEndTheWizardStoringNothing)
{
    const auto contact = *db->contacts().selectOne(QStringLiteral("WHERE id = 'c1'"));
    for (const char* button : {"backButton", "changePerson", "hrDialogCancel"}) {
        AddEmployeeStep2Dialog step2(context(), contact, QStringLiteral("USD"));
        step2.findChild<QLineEdit*>("jobTitle")->setText(QStringLiteral("Cook"));
        step2.findChild<HrChoiceField*>("department")->select(QStringLiteral("u1"));
        auto* pressed = step2.findChild<QPushButton*>(button);
        ASSERT_TRUE(pressed) << button;
        pressed->click();
        EXPECT_EQ(step2.result(), QDialog::Rejected) << button;
        EXPECT_FALSE(step2.createdEmployee()) << button;
        EXPECT_EQ(count("employees"), 2) << button;
    }
}

}  // namespace

// The chosen person reads in every theme and direction: on step 1's rows (the
// chosen one's fixed pale violet held white names on the dark theme, the grey
// circle a white letter) with a Latin name beside its circle on an Arabic
// desktop (it stood at the row's far end), on step 2's person box, and the
// arrows of Next and Back in their filled buttons' label colour.
TEST_F(AddEmployeeWizard, ThePersonReadsBesideItsCircleInEveryThemeAndDirection)
{
    const test::KeptTheme kept;
    const auto contact = *db->contacts().selectOne(QStringLiteral("WHERE id = 'c1'"));
    for (const auto theme : {&AppTheme::lightTheme, &AppTheme::darkTheme}) {
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(testing::Message() << (theme().isDark() ? "dark" : "light") << " " << int(direction));
            test::applyTheme(theme());
            QApplication::setLayoutDirection(direction);
            const bool rtl = direction == Qt::RightToLeft;
            AddEmployeeStep1Dialog step1(context(), {});
            step1.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&step1));
            step1.selectRow(0);  // Ana Maria Lopez, with a phone; Celine Aoun stays unchosen
            auto* list = step1.findChild<QListView*>(QStringLiteral("contactList"));
            ASSERT_TRUE(list);
            const QImage shot = list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            for (int row = 0; row < 2; ++row) {
                SCOPED_TRACE(row);
                const QRect r = list->visualRect(list->model()->index(row, 0)).adjusted(2, 2, -2, -2);
                const int d = r.height() - 12;
                const QRect circle = rtl ? QRect(r.right() - 6 - d, r.top() + 6, d, d) : QRect(r.left() + 6, r.top() + 6, d, d);
                EXPECT_GE(test::textContrast(shot, circle.adjusted(d / 4, d / 4, -d / 4, -d / 4)), 3.0) << "the letter";
                // The words beside the circle, clear of it and of the check mark.
                const QRect words = rtl ? QRect(r.left() + 36, r.top() + 4, r.width() - d - 54, r.height() - 8)
                                        : QRect(r.left() + d + 18, r.top() + 4, r.width() - d - 54, r.height() - 8);
                const QRect name = row == 0 ? words.adjusted(0, 0, 0, -words.height() / 2) : words;
                EXPECT_GE(test::textContrast(shot, name), 4.5) << "the name";
                if (row == 0) EXPECT_GE(test::textContrast(shot, words.adjusted(0, words.height() / 2, 0, 0)), 4.5) << "the phone";
                // The name's ink starts within a few pixels of the circle.
                const QRgb ground = shot.pixel(rtl ? name.left() : name.right(), name.top());
                int nearest = -1;
                for (int step = 0; step < name.width() && nearest < 0; ++step) {
                    const int x = rtl ? name.right() - step : name.left() + step;
                    for (int y = name.top(); y <= name.bottom(); ++y)
                        if (test::contrastRatio(shot.pixel(x, y), ground) > 1.5) {
                            nearest = step;
                            break;
                        }
                }
                EXPECT_GE(nearest, 0) << "the name is drawn";
                EXPECT_LE(nearest, 16) << "the name stands beside its circle";
            }
            EXPECT_GE(test::contrastRatio(test::glyphInk(step1.nextButton()->icon()), theme().scheme.primary.rgb()), 3.0)
                << "Next's arrow";

            AddEmployeeStep2Dialog step2(context(), contact, QStringLiteral("USD"));
            step2.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&step2));
            const QImage form = step2.grab().toImage().convertToFormat(QImage::Format_RGB32);
            for (const char* label : {"chosenPerson", "chosenPersonPhone"}) {
                auto* w = step2.findChild<QLabel*>(QLatin1String(label));
                ASSERT_TRUE(w) << label;
                EXPECT_GE(test::textContrast(form, QRect(w->mapTo(&step2, QPoint(0, 0)), w->size())), 4.5) << label;
            }
            auto* back = step2.findChild<QPushButton*>(QStringLiteral("backButton"));
            ASSERT_TRUE(back);
            // A plain word on the dialog, as Cancel.
            EXPECT_GE(test::contrastRatio(test::glyphInk(back->icon()), step2.palette().color(QPalette::Window).rgb()), 3.0)
                << "Back's arrow";
        }
    }
}
