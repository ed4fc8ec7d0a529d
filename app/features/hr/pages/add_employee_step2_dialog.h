// The second step of hiring: the employment details of the chosen person
// (job title, department, type, manager, start date, salary in the main
// currency) and the hire itself. A failed hire shows "Error creating
// employee: ..." and keeps every input. UI thread; opened modally by the shell.
#pragma once

#include "app/data/tables/contacts_tables.h"
#include "app/features/hr/models/employee.h"
#include "app/features/hr/services/hr_service_context.h"
#include "app/features/hr/widgets/hr_form_dialog.h"

#include <optional>

namespace orvo {

class AddEmployeeStep2Dialog : public HrFormDialog {
    Q_OBJECT
public:
    // `currency`: the main currency of the moment, which the salary is typed in.
    AddEmployeeStep2Dialog(HrServiceContext context, db::Contact contact, QString currency,
                           QWidget* parent = nullptr);

    void createEmployee();
    void reloadDepartments(bool selectNewest);

    [[nodiscard]] const std::optional<Employee>& createdEmployee() const { return created_; }

private:
    void buildPerson();
    void addBackButton();
    void buildFields();

    HrServiceContext context_;
    db::Contact contact_;
    QString currency_;
    sql::DateTime openedAt_;
    std::optional<Employee> created_;
};

}  // namespace orvo
