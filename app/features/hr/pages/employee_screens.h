// The employee screens as the shell makes them over the signed-in user's
// context: the Dashboard and Employees tabs, one employee's page with its
// profile buttons, and the two-step add-employee wizard. UI thread.
#pragma once

#include "app/features/hr/models/employee.h"
#include "app/features/hr/services/hr_service_context.h"

#include <optional>

class QWidget;

namespace orvo {

class HrTabPage;

struct EmployeeScreens {
    [[nodiscard]] static HrTabPage* makeEmployeesPage(const HrServiceContext& context);
    [[nodiscard]] static HrTabPage* makeDashboardPage(const HrServiceContext& context);
    // "Edit Profile" edits the employee itself (the page's own dialog);
    // "View Contact" opens the contact's details, off for an employee
    // without a contact.
    [[nodiscard]] static HrTabPage* makeDetailsPage(const HrServiceContext& context, const Employee& employee);
    // Step 1, then step 2 with the chosen person; the employee when one was made.
    static std::optional<Employee> runAddEmployeeWizard(const HrServiceContext& context, QWidget* parent);
    // The contact form over `parent` for a new person; the saved contact's id.
    static std::optional<QString> createPerson(const HrServiceContext& context, QWidget* parent);
};

}  // namespace orvo
