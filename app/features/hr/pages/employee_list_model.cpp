#include "app/features/hr/pages/employee_list_model.h"

namespace orvo {

void EmployeeListModel::setEmployees(std::vector<Employee> employees, QHash<QString, EmployeeCardFacts> facts)
{
    beginResetModel();
    employees_ = std::move(employees);
    facts_ = std::move(facts);
    refilter();
    endResetModel();
}

void EmployeeListModel::setSearchQuery(const QString& query)
{
    if (query == query_) return;
    beginResetModel();
    query_ = query;
    refilter();
    endResetModel();
}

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
