// The employees a list shows: the loaded employees with their card facts,
// narrowed by a search over name, e-mail and phone (case ignored, blanks
// kept) without reloading. UI thread; owned by its page.
#pragma once

#include "app/features/hr/models/employee.h"
#include "app/features/hr/services/employee_card_facts.h"

#include <QAbstractListModel>
#include <QHash>

class QAbstractItemView;

#include <vector>

namespace orvo {

class EmployeeListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { EmployeeIndexRole = Qt::UserRole + 1 };

    explicit EmployeeListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void setEmployees(std::vector<Employee> employees, QHash<QString, EmployeeCardFacts> facts);
    void setSearchQuery(const QString& query);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

    [[nodiscard]] const Employee& employeeAt(int row) const { return employees_[shown_[row]]; }
    [[nodiscard]] EmployeeCardFacts factsAt(int row) const { return facts_.value(employeeAt(row).id); }
    [[nodiscard]] int loadedCount() const { return int(employees_.size()); }

    [[nodiscard]] static bool matches(const Employee& employee, const QString& lowerQuery);
    // The row showing employee `id`, or -1.
    [[nodiscard]] int rowOf(const QString& id) const;

private:
    void refilter();

    std::vector<Employee> employees_;
    QHash<QString, EmployeeCardFacts> facts_;
    std::vector<int> shown_;
    QString query_;
};

// Sets `model`'s rows anew and keeps `view`'s current employee current: a
// quiet reload (a sync's pull) under the user's keys left no current row, so
// Return on the focused list opened nothing.
void setEmployeesKeepingCurrent(QAbstractItemView& view, EmployeeListModel& model, std::vector<Employee> employees,
                                QHash<QString, EmployeeCardFacts> facts);

}  // namespace orvo
