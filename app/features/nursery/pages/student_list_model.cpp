/*
 * Filters student rows by status and serves them to a paged card list. Filtering is separate from
 * the model, which expects rows already filtered and keeps them in the given order. Row lookups
 * cover only the cards currently shown, so selection changes repaint nothing for a student on a
 * later page.
 */
#include "app/features/nursery/pages/student_list_model.h"

#include <algorithm>

namespace orvo {

bool studentPassesFilter(const db::Student& student, const QString& filter)
{
    // Must precede the deletedAt check, which would otherwise leave the "deleted" list empty.
    if (filter == QLatin1String("deleted")) return student.deletedAt.has_value();
    if (student.deletedAt) return false;
    if (filter == QLatin1String("active") || filter == QLatin1String("inactive") ||
        filter == QLatin1String("graduated"))
        return student.status == filter;
    return true;
}

std::vector<db::Student> filterStudents(std::vector<db::Student> rows, const QString& filter)
{
    std::erase_if(rows, [&](const db::Student& s) { return !studentPassesFilter(s, filter); });
    return rows;
}

StudentListModel::StudentListModel(QObject* parent) : PagedCardListModel(parent) {}

void StudentListModel::setStudents(std::vector<db::Student> students)
{
    (void)replaceStudents(std::move(students));
}

std::vector<db::Student> StudentListModel::replaceStudents(std::vector<db::Student> students)
{
    beginResetModel();
    // After the swap the parameter holds the previous list, which is returned to the caller.
    std::swap(students_, students);
    endResetModel();
    return students;
}

void StudentListModel::setGroupNames(QHash<qint64, QString> names)
{
    groupNames_ = std::move(names);
    if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1));
}

void StudentListModel::setSelectedId(std::optional<qint64> id)
{
    if (id == selectedId_) return;
    const int before = selectedId_ ? rowOf(*selectedId_) : -1;
    selectedId_ = id;
    const int after = id ? rowOf(*id) : -1;
    // Moving the selection from row 2 to row 5 repaints both; -1 marks a student not shown.
    for (const int row : {before, after}) {
        if (row >= 0 && row < rowCount()) emit dataChanged(index(row), index(row));
    }
}

void StudentListModel::resetPaging()
{
    beginResetModel();
    showFirstPage();
    endResetModel();
}

const db::Student* StudentListModel::studentAt(int row) const
{
    // Rows past the cards, such as the progress row, have no student behind them.
    if (row < 0 || row >= cardRows()) return nullptr;
    return &students_[std::size_t(row)];
}

int StudentListModel::rowOf(qint64 id) const
{
    const int shown = cardRows();
    for (int i = 0; i < shown; ++i) {
        if (students_[std::size_t(i)].id == id) return i;
    }
    return -1;
}

QVariant StudentListModel::cardData(int row, int role) const
{
    const db::Student& s = students_[std::size_t(row)];
    if (role == Qt::DisplayRole) return s.firstName + QLatin1Char(' ') + s.lastName;
    return {};
}

}  // namespace orvo
