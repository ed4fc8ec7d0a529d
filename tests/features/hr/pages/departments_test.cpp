// The Departments tab and the department dialog on a real business file:
// which units the page lists with which counts, the parent and manager
// pickers, what a save stores, and the failure texts. Grabs in English and
// Arabic.
#include "app/features/hr/pages/department_dialog.h"
#include "app/features/hr/pages/departments_page.h"
#include "app/features/hr/pages/hr_record_list_model.h"
#include "app/features/hr/pages/hr_record_page.h"
#include "app/features/hr/services/organization_service.h"
#include "tests/features/hr/services/hr_service_fixture.h"
#include "tests/support/screenshot.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// Units go in through the service and staff through SQL, and both end up in the one file that the
// page, the dialogs and the checks read.
class Departments : public test::HrServiceFixture {
public:
    // Creates the unit by way of the service, so the rows are what the app itself would store. A
    // parent is given by id, and an inactive unit is stored like the others.
    QString addUnit(const QString& id, const QString& name, const QString& type,
                    std::optional<QString> parent = std::nullopt, bool active = true)
    {
        OrganizationalUnit unit;
        unit.id = id;
        unit.name = name;
        unit.type = type;
        unit.parentId = std::move(parent);
        unit.isActive = active;
        return OrganizationService(context()).createUnit(unit);
    }
    // The shared helper takes a last name but no first name or department, so those two are set by
    // a second statement on the same id.
    void addStaff(const QString& id, const QString& first, const QString& last, const QString& department,
                  const QString& status = "active")
    {
        addEmployee(id, last, status);
        db->connection().execute("UPDATE employees SET first_name = ?, department_id = ? WHERE id = ?",
                                 {first, department, id});
    }
    [[nodiscard]] OrganizationalUnit unit(const QString& id)
    {
        // Reads the unit anew on each call, so a check after a save sees what was stored. The id
        // must exist, as the result is taken without a test.
        return *OrganizationService(context()).getUnitById(id);
    }
    // The entries as shown and in their shown order, with the leading "None" included.
    static QStringList labels(const HrChoiceField* field)
    {
        QStringList out;
        for (int i = 0; i < field->count(); ++i) out << field->itemText(i);
        return out;
    }
    // A typical structure: a company with a division, departments and a team.
    void seed()
    {
        // Parents are added before their children, so a parent id names a unit already on file.
        // The chain co, ops, sales, field is four levels deep, which gives the parent picker both
        // a child and a grandchild to leave out.
        addUnit("co", "Acme", "company");
        addUnit("ops", "Operations", "division", QString("co"));
        addUnit("sales", "Sales", "department", QString("ops"));
        addUnit("field", "Field Team", "team", QString("sales"));
        addUnit("fin", "Finance", "department", QString("co"));
        // Inactive: the page, the pickers and the list by type must all pass over it.
        addUnit("old", "Archive", "department", QString("co"), false);
        db->connection().execute("UPDATE organizational_units SET description = 'Books and payroll' WHERE id = 'fin'");
        addStaff("e1", "Rana", "Haddad", "sales");
        // Omar is on leave, which keeps him out of Finance's head count and out of the manager
        // picker.
        addStaff("e2", "Omar", "Saleh", "fin", "on_leave");
        addStaff("e3", "Lina", "Aziz", "fin");
        addStaff("e4", "Sami", "Khoury", "fin");
    }
};

TEST_F(Departments, PageListsActiveDepartmentsWithTheirCounts)
{
    seed();
    // The maker hands over a bare pointer, so the test takes ownership of the page here.
    std::unique_ptr<HrRecordPage> page(makeDepartmentsPage(context()));
    page->resize(900, 420);
    page->show();
    // The page loads in the background after it is shown. Its model may be read only once loading
    // has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
    auto* model = page->listModel();
    // Two of the six units qualify, Finance and Sales. The company, division and team are of other
    // types and Archive is inactive.
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->cardAt(0).title, "Finance");
    EXPECT_EQ(model->cardAt(0).subtitle, "Books and payroll");
    // Finance has three people on file, but Omar is on leave, so the chip says 2.
    EXPECT_EQ(model->cardAt(0).chips, QStringList{"2 employees"});
    EXPECT_EQ(model->cardAt(1).title, "Sales");
    // Sales has no description, so its type stands in as the subtitle.
    EXPECT_EQ(model->cardAt(1).subtitle, "Department");
    EXPECT_EQ(model->cardAt(1).chips, QStringList{"1 employee"});
    test::grabToPng(page.get(), "hr_departments_page");
    page->setLayoutDirection(Qt::RightToLeft);
    test::grabToPng(page.get(), "hr_departments_page_rtl");

    EXPECT_EQ(employeeCountText(0), "0 employees");
    db->connection().execute("DELETE FROM organizational_units");
    // Deleting the rows by SQL does not touch the page; it shows the earlier units until it is
    // told to read again, and that read has to be waited for as well.
    page->reload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }));
    EXPECT_EQ(model->rowCount(), 0);
    test::grabToPng(page.get(), "hr_departments_empty");
}

TEST_F(Departments, ParentPickerOffersAnyTypeButNeverTheUnitOrItsChildren)
{
    seed();
    DepartmentDialog adding(context(), std::nullopt);
    // Units of all four types are offered, sorted by name after "None". The inactive Archive is
    // missing.
    EXPECT_EQ(labels(adding.parentField()), (QStringList{"None", "Acme (company)", "Field Team (team)",
                                                         "Finance (department)", "Operations (division)",
                                                         "Sales (department)"}));
    EXPECT_EQ(adding.typeField()->value(), QString("department"));
    EXPECT_EQ(labels(adding.managerField()), (QStringList{"None", "Lina Aziz", "Rana Haddad", "Sami Khoury"}));

    DepartmentDialog editing(context(), unit("ops"));
    // Operations itself, its child Sales and its grandchild Field Team are gone from the list.
    // Choosing one of them as parent would close the tree into a loop.
    EXPECT_EQ(labels(editing.parentField()), (QStringList{"None", "Acme (company)", "Finance (department)"}));
    EXPECT_EQ(editing.parentField()->value(), QString("co"));
}

TEST_F(Departments, StoredParentAndManagerOutsideThePickersSurviveAnEdit)
{
    seed();
    addStaff("gone", "Nour", "Fares", "fin", "terminated");
    // Neither value is one the pickers would normally offer: "old" is inactive and "gone" is
    // terminated. The remote id is set as well to show that a save keeps a column the test does
    // not touch in the form.
    db->connection().execute(
        "UPDATE organizational_units SET parent_id = 'old', manager_id = 'gone', remote_id = 12 WHERE id = 'fin'");
    DepartmentDialog dialog(context(), unit("fin"));
    // The stored choices have to be added to the pickers when the dialog opens. If they fell back
    // to "None", saving a new name would silently wipe the parent and the manager.
    EXPECT_EQ(dialog.parentField()->value(), QString("old"));
    EXPECT_EQ(dialog.parentField()->currentText(), "Archive (department)");
    EXPECT_EQ(dialog.managerField()->value(), QString("gone"));
    EXPECT_EQ(dialog.managerField()->currentText(), "Nour Fares");
    dialog.findChild<QLineEdit*>("departmentName")->setText("  Finance & Tax  ");
    // Blanks alone count as no text, so the stored description becomes null and not an empty
    // string.
    dialog.findChild<QPlainTextEdit*>("departmentDescription")->setPlainText("   ");
    dialog.submit();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.successMessage(), "Department updated successfully");
    const auto stored = unit("fin");
    EXPECT_EQ(stored.name, "Finance & Tax");
    EXPECT_EQ(stored.parentId, QString("old"));
    EXPECT_EQ(stored.managerId, QString("gone"));
    EXPECT_FALSE(stored.description);
    EXPECT_EQ(stored.remoteId, 12);
    EXPECT_FALSE(stored.isPushed);
}

TEST_F(Departments, CreatingStoresTheFormAndATeamStaysOffThePage)
{
    seed();
    DepartmentDialog dialog(context(), std::nullopt);
    dialog.findChild<QLineEdit*>("departmentName")->setText(" Support ");
    // Choices are selected by stored value, "team" or an id, and not by the label shown.
    dialog.typeField()->select(QString("team"));
    dialog.parentField()->select(QString("sales"));
    dialog.managerField()->select(QString("e3"));
    dialog.submit();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.successMessage(), "Department created successfully");
    const auto all = OrganizationService(context()).getOrgChart();
    // The form does not ask for an id, one is made on saving, so the unit is looked up by name.
    // The match also shows that the blanks around " Support " were trimmed.
    const auto made = std::find_if(all.begin(), all.end(), [](const auto& u) { return u.name == "Support"; });
    ASSERT_NE(made, all.end());
    EXPECT_EQ(made->type, "team");
    EXPECT_EQ(made->parentId, QString("sales"));
    EXPECT_EQ(made->managerId, QString("e3"));
    EXPECT_TRUE(made->isActive);
    EXPECT_EQ(made->id->size(), 36);
    // Still just Finance and Sales: the new team has another type and Archive is inactive.
    EXPECT_EQ(OrganizationService(context()).getUnitsByType("department").size(), 2u);
}

TEST_F(Departments, FailuresKeepTheDialogOpenWithItsInput)
{
    seed();
    // The change is made to the fixture or to the open dialog just before the submit. The field
    // error is the one expected at the name, and an empty message means that none may be shown.
    struct Case {
        const char* name;
        std::function<void(Departments&, DepartmentDialog&)> arrange;
        QString fieldError;
        QString message;
    };
    // The lambdas take their arguments as auto, which is why findChild needs the template keyword
    // in the first one. The missing type has empty texts here because its error belongs to another
    // field and is checked inside the loop.
    const std::vector<Case> cases = {
        {"blank name", [](auto&, auto& d) { d.template findChild<QLineEdit*>("departmentName")->setText("  "); },
         "Department name is required", ""},
        {"no type", [](auto&, auto& d) { d.typeField()->setCurrentIndex(-1); }, "", ""},
        {"deleted meanwhile",
         [](auto& t, auto&) { t.db->connection().execute("UPDATE organizational_units SET deleted_at = 5"); }, "",
         "Error saving department: it no longer exists"},
        {"refused by the file",
         [](auto& t, auto&) {
             // Makes SQLite abort updates of the table. The text given to RAISE must reach the
             // user behind the dialog's own prefix.
             t.db->connection().execute("CREATE TRIGGER refuse BEFORE UPDATE ON organizational_units "
                                        "BEGIN SELECT RAISE(ABORT, 'disk refused'); END");
         },
         "", "Error saving department: disk refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened before the case is arranged, so the dialog has already loaded the unit when the
        // row is deleted or the trigger appears.
        DepartmentDialog dialog(context(), unit("sales"));
        dialog.resize(600, 640);
        dialog.show();
        QSignalSpy messages(&dialog, &HrFormDialog::messageShown);
        c.arrange(*this, dialog);
        dialog.submit();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        // After a refusal the user has to be able to correct and retry: the dialog stays up, the
        // saving state is over and the button works again.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dialog.isSaving());
        EXPECT_TRUE(dialog.actionButton()->isEnabled());
        EXPECT_EQ(dialog.fieldError("departmentName"), c.fieldError);
        if (QString(c.name) == "no type") { EXPECT_EQ(dialog.fieldError("departmentType"), "Type is required"); }
        EXPECT_EQ(messages.isEmpty() ? QString() : messages.last().at(0).toString(), c.message);
        if (QString(c.name) == "refused by the file") test::grabToPng(&dialog, "hr_department_dialog_error");
        // The trigger has to go first. It would also abort the next statement, which brings back
        // the units marked deleted for the cases still to come.
        db->connection().execute("DROP TRIGGER IF EXISTS refuse");
        db->connection().execute("UPDATE organizational_units SET deleted_at = NULL");
    }
}

TEST_F(Departments, DialogGrabs)
{
    seed();
    DepartmentDialog adding(context(), std::nullopt);
    adding.resize(600, 640);
    adding.show();
    test::grabToPng(&adding, "hr_department_dialog_add");
    DepartmentDialog editing(context(), unit("fin"));
    // Turns the layout around without changing the language, so the picture shows the mirrored
    // form with Finance filled in.
    editing.setLayoutDirection(Qt::RightToLeft);
    editing.resize(600, 640);
    editing.show();
    test::grabToPng(&editing, "hr_department_dialog_edit_rtl");
}

}  // namespace
