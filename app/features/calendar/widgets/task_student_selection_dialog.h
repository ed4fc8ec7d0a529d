// The details dialog's student list: every student (inactive and deleted
// ones too), searchable by name, the task's current one ticked. Choosing a
// row only reports it; the opener writes and closes the dialog, which stays
// open when the write fails. English only. UI thread; owned by the details
// dialog (deleted on close).
#pragma once

#include "app/data/tables/school_tables.h"

#include "app/features/calendar/widgets/searchable_list_frame.h"

#include <QDialog>

#include <optional>
#include <vector>

namespace orvo {

class TaskStudentSelectionDialog : public QDialog {
    Q_OBJECT
public:
    TaskStudentSelectionDialog(std::vector<db::Student> students, std::optional<qint64> current,
                               QWidget* parent = nullptr);

    // The names listed now, in order, and the text shown when none is.
    [[nodiscard]] QStringList shownNames() const;
    [[nodiscard]] QString emptyText() const;

signals:
    void chosen(qint64 studentId);

private:
    void fill();
    QWidget* row(const db::Student& student);

    std::vector<db::Student> students_;
    std::optional<qint64> current_;
    SearchableListFrame list_;
};

}  // namespace orvo
