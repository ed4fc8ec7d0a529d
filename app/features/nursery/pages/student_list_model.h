// The students the list shows: the loaded rows kept by the status filter (a
// pure function), paged as PagedCardListModel pages. Holds what the card delegate paints
// beside the rows: class names, the selected id and the filter. UI thread;
// owned by the students page.
#pragma once

#include "app/data/tables/school_tables.h"
#include "app/features/nursery/pages/paged_card_list_model.h"

#include <QHash>

#include <optional>
#include <vector>

namespace orvo {

// Whether `filter` ("all", "active", "inactive", "graduated", "deleted")
// lists `student`. A soft-deleted student is listed under "deleted" only;
// an unknown filter lists every live student.
[[nodiscard]] bool studentPassesFilter(const db::Student& student, const QString& filter);
[[nodiscard]] std::vector<db::Student> filterStudents(std::vector<db::Student> rows, const QString& filter);

class StudentListModel : public PagedCardListModel {
    Q_OBJECT
public:
    explicit StudentListModel(QObject* parent = nullptr);

    // The rows already filtered, in the order read.
    void setStudents(std::vector<db::Student> students);
    // As setStudents, answering the list it held, for the caller to free.
    [[nodiscard]] std::vector<db::Student> replaceStudents(std::vector<db::Student> students);
    void setGroupNames(QHash<qint64, QString> names);
    void setSelectedId(std::optional<qint64> id);
    void setStatusFilter(const QString& filter) { statusFilter_ = filter; }
    void resetPaging();

    [[nodiscard]] const std::vector<db::Student>& students() const { return students_; }
    [[nodiscard]] const QHash<qint64, QString>& groupNames() const { return groupNames_; }
    [[nodiscard]] std::optional<qint64> selectedId() const { return selectedId_; }
    [[nodiscard]] const QString& statusFilter() const { return statusFilter_; }
    // The card's student, or nullptr for the progress row.
    [[nodiscard]] const db::Student* studentAt(int row) const;
    [[nodiscard]] int rowOf(qint64 id) const;

private:
    [[nodiscard]] int loadedCount() const override { return int(students_.size()); }
    [[nodiscard]] QVariant cardData(int row, int role) const override;

    std::vector<db::Student> students_;
    QHash<qint64, QString> groupNames_;
    std::optional<qint64> selectedId_;
    QString statusFilter_ = QStringLiteral("active");
};

}  // namespace orvo
