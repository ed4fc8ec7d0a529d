/*
 * Makes the employee tabs and the details page, and runs the modal windows for viewing a contact,
 * creating a person and adding an employee. Contact screens come in through HrContactScreens and
 * are wrapped by runContactWindow, which blocks until its window closes. The wizard hands
 * createPerson to its first step as a callback, and opens the second step only with a contact
 * chosen in the first.
 */
#include "app/features/hr/pages/employee_screens.h"
#include "app/features/hr/pages/hr_page_words.h"

#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/features/hr/pages/add_employee_step1_dialog.h"
#include "app/features/hr/pages/add_employee_step2_dialog.h"
#include "app/features/hr/pages/employee_details_page.h"
#include "app/features/hr/pages/employees_page.h"
#include "app/features/hr/pages/hr_dashboard_page.h"
#include "app/services/money/currency_service.h"

#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>

namespace orvo {

namespace {

// A full-size modal window around a contacts page; `done` closes it.
template <class Make>
void runContactWindow(QWidget* parent, const QString& title, Make make)
{
    // The window lives on the stack and takes the contact page as a child, so both are gone when
    // this function returns. The `make` callback runs before exec, within this call, which is why
    // callers may capture their locals by reference.
    QDialog window(parent);
    window.setWindowTitle(title);
    window.resize(1000, 720);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The close callback may be kept by the page it is given to. The guarded pointer turns null
    // with the window, so a call after that does nothing.
    QPointer<QDialog> guard(&window);
    layout->addWidget(make(&window, [guard] {
        if (guard) guard->accept();
    }));
    window.exec();
}

// Reads the contact anew by id at each opening, so the window shows the stored state and not one
// from when the page was made. If the id finds no contact, no window opens.
void openContactDetails(const HrServiceContext& context, const HrContactScreens& contacts, QWidget* parent,
                        const QString& contactId)
{
    const auto contact = ContactDataService(context.database()).loadContact(contactId);
    if (!contact) return;
    runContactWindow(parent, contact->name, [&](QDialog* window, auto close) -> QWidget* {
        ContactDetailsRequest request;
        request.contact = *contact;
        request.onClose = close;
        return contacts.details(context.database(), std::move(request), window);
    });
}

}  // namespace

HrTabPage* EmployeeScreens::makeEmployeesPage(const HrServiceContext& context) { return new EmployeesPage(context); }

HrTabPage* EmployeeScreens::makeDashboardPage(const HrServiceContext& context) { return new HrDashboardPage(context); }

HrTabPage* EmployeeScreens::makeDetailsPage(const HrServiceContext& context, const Employee& employee,
                                            const HrContactScreens& contacts)
{
    // The page is the windows' parent; it exists only once the actions are made.
    auto owner = std::make_shared<QPointer<QWidget>>();
    EmployeeDetailsPage::ProfileActions actions;
    // Without a contact id, or with an empty one, viewContact stays an empty function.
    if (employee.contactId && !employee.contactId->isEmpty()) {
        actions.viewContact = [context, contacts, owner, id = *employee.contactId] {
            // The shared pointer is filled after the page is built, further down, and turns null
            // when the page is destroyed; a call outside that span opens nothing.
            if (*owner) openContactDetails(context, contacts, *owner, id);
        };
    }
    auto* page = new EmployeeDetailsPage(context, employee, actions);
    *owner = page;
    return page;
}

// Returns the id of the saved contact, or nothing when the window closes without one.
std::optional<QString> EmployeeScreens::createPerson(const HrServiceContext& context, const HrContactScreens& contacts,
                                                     QWidget* parent)
{
    std::optional<QString> saved;
    runContactWindow(parent, HrPageWords()("Create New Person", "إنشاء شخص جديد"), [&](QDialog* window, auto close) -> QWidget* {
        return contacts.newPerson(
            context.database(),
            [close, &saved](std::optional<Contact> contact) {
                // The id is stored before the window is closed. Writing to the local by reference
                // works because runContactWindow does not return until the window has closed.
                if (contact) saved = contact->id;
                close();
            },
            window);
    });
    return saved;
}

std::optional<Employee> EmployeeScreens::runAddEmployeeWizard(const HrServiceContext& context, QWidget* parent,
                                                              const HrContactScreens& contacts)
{
    // Each exec runs an event loop in which the parent may be destroyed, so the guard is checked
    // after both steps, before the parent or a result is used.
    QPointer<QWidget> guard(parent);
    AddEmployeeStep1Dialog step1(
        context, [context, contacts](QWidget* over) { return createPerson(context, contacts, over); }, parent);
    if (step1.exec() != QDialog::Accepted || !guard || !step1.selectedContact()) return std::nullopt;
    AddEmployeeStep2Dialog step2(context, *step1.selectedContact(), CurrencyService::mainCurrency(), parent);
    if (step2.exec() != QDialog::Accepted || !guard) return std::nullopt;
    return step2.createdEmployee();
}

}  // namespace orvo
