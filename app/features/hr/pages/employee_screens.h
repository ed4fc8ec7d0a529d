// The employee screens as the shell makes them over the signed-in user's
// context: the Dashboard and Employees tabs, one employee's page with its
// profile buttons, and the two-step add-employee wizard. A person's contact
// screens are the ones the module is handed. UI thread.
#pragma once

#include "app/features/hr/models/employee.h"
#include "app/features/hr/services/hr_service_context.h"
#include "app/features/shared_contacts/widgets/contact_screens.h"
#include "app/utils/required.h"

#include <optional>

class QWidget;

namespace orvo {

class HrTabPage;

// The contact screens the employee screens open in a window of their own.
struct HrContactScreens {
    // A person's details ("View Contact").
    Required<ContactDetailsScreen> details;
    // The contact form for a new person (the hiring wizard's "Create New Person").
    Required<NewContactScreen> newPerson;
};

struct EmployeeScreens {
    [[nodiscard]] static HrTabPage* makeEmployeesPage(const HrServiceContext& context);
    [[nodiscard]] static HrTabPage* makeDashboardPage(const HrServiceContext& context);
    // "Edit Profile" edits the employee itself (the page's own dialog);
    // "View Contact" opens the contact's details, off for an employee
    // without a contact.
    [[nodiscard]] static HrTabPage* makeDetailsPage(const HrServiceContext& context, const Employee& employee,
                                                    const HrContactScreens& contacts);
    // Step 1, then step 2 with the chosen person; the employee when one was made.
    static std::optional<Employee> runAddEmployeeWizard(const HrServiceContext& context, QWidget* parent,
                                                        const HrContactScreens& contacts);
    // The contact form over `parent` for a new person; the saved contact's id.
    static std::optional<QString> createPerson(const HrServiceContext& context, const HrContactScreens& contacts,
                                               QWidget* parent);
};

}  // namespace orvo
