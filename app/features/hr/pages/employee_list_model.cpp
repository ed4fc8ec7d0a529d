/*
 * Holds the loaded employees and shows a view only those in shown_, a list of indexes into
 * employees_. Both setters rebuild that list inside a model reset, so a view does not read indexes
 * meant for the replaced vector. A reset also loses the view's current row, which
 * setEmployeesKeepingCurrent finds again by employee id.
 */
#include "app/features/hr/pages/employee_list_model.h"

#include <QAbstractItemView>

namespace orvo {

void EmployeeListModel::setEmployees(std::vector<Employee> employees, QHash<QString, EmployeeCardFacts> facts)
{
    beginResetModel();
    employees_ = std::move(employees);
    facts_ = std::move(facts);
    refilter();
    endResetModel();
}

int EmployeeListModel::rowOf(const QString& id) const
{
    for (int row = 0; row < int(shown_.size()); ++row)
        if (employeeAt(row).id == id) return row;
    return -1;
}

void setEmployeesKeepingCurrent(QAbstractItemView& view, EmployeeListModel& model, std::vector<Employee> employees,
                                QHash<QString, EmployeeCardFacts> facts)
{
    const QModelIndex was = view.currentIndex();
    // The id is copied, since the employee it belongs to is about to be replaced.
    const QString id = was.isValid() && was.model() == &model ? model.employeeAt(was.row()).id : QString();
    model.setEmployees(std::move(employees), std::move(facts));
    // An employee who is gone or hidden by the search gives -1, and no row is chosen instead.
    if (const int row = id.isEmpty() ? -1 : model.rowOf(id); row >= 0)
        view.setCurrentIndex(model.index(row));
}

void EmployeeListModel::setSearchQuery(const QString& query)
{
    if (query == query_) return;
    beginResetModel();
    query_ = query;
    refilter();
    endResetModel();
}

// q must already be in lower case, as refilter passes it.
bool EmployeeListModel::matches(const Employee& e, const QString& q)
{
    return e.fullName().toLower().contains(q) || e.email.value_or(QString()).toLower().contains(q) ||
           e.phone.value_or(QString()).toLower().contains(q);
}

void EmployeeListModel::refilter()
{
    shown_.clear();
    shown_.reserve(employees_.size());
    const QString q = query_.toLower();
    for (int i = 0; i < int(employees_.size()); ++i)
        if (q.isEmpty() || matches(employees_[i], q)) shown_.push_back(i);
}

int EmployeeListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shown_.size());
}

QVariant EmployeeListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(shown_.size())) return {};
    if (role == Qt::DisplayRole) return employeeAt(index.row()).fullName();
    if (role == EmployeeIndexRole) return shown_[index.row()];
    return {};
}

}  // namespace orvo

#include "moc_employee_list_model.cpp"
