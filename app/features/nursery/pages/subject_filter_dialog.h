// Chooses the attendance subjects whose events the events page shows: every
// live subject once (two subjects of one student, contact or group show as
// one tile), in an "Individuals" and a "Groups" section, with a search over
// names and subtitles. Subjects and student names are read on a worker, the
// names in one query. Hands back the chosen ids on Apply only; writes
// nothing. UI thread.
#pragma once

#include "app/features/nursery/services/attendance_subject.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <memory>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace orvo {

class AppDatabase;
class BusySpinner;

class SubjectFilterDialog : public QDialog {
public:
    using WorkerDatabase = std::function<std::unique_ptr<AppDatabase>()>;

    SubjectFilterDialog(std::vector<qint64> selected, WorkerDatabase workerDatabase, QWidget* parent = nullptr);

    // "student_<id>", "contact_<id>", "group_<id>", "studentGroup_<id>", else by the subject's own id.
    [[nodiscard]] static QString subjectKey(const AttendanceSubject& subject);
    [[nodiscard]] static std::vector<AttendanceSubject> deduplicate(const std::vector<AttendanceSubject>& subjects);
    // The student's name when known, else the subject's own.
    [[nodiscard]] static QString displayName(const AttendanceSubject& subject, const QHash<qint64, QString>& names);
    // "Parent: <contact>", "Student Class", "Contact Group" or empty.
    [[nodiscard]] static QString subtitle(const AttendanceSubject& subject, const QHash<qint64, QString>& names);
    // Lower-cased, untrimmed `search` within the display name or the subtitle.
    [[nodiscard]] static std::vector<AttendanceSubject> filter(const std::vector<AttendanceSubject>& subjects,
                                                              const QHash<qint64, QString>& names, const QString& search);

    [[nodiscard]] bool isLoading() const { return loading_; }
    [[nodiscard]] const std::vector<qint64>& selected() const { return selected_; }
    [[nodiscard]] QLineEdit* searchField() const { return search_; }
    [[nodiscard]] QListWidget* list() const { return list_; }
    // The tiles shown, as "<name>|<subtitle>", section headers as "# <section> (<n>)".
    [[nodiscard]] QStringList rowTexts() const;
    void toggle(qint64 subjectId);
    void clearAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QHBoxLayout* buildHeader();
    void load(WorkerDatabase workerDatabase);
    void refresh();
    void showTicks();
    void showFooter();

    std::vector<qint64> selected_;
    std::vector<AttendanceSubject> subjects_;
    QHash<qint64, QString> names_;
    bool loading_ = true;
    QLineEdit* search_ = nullptr;
    QListWidget* list_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QLabel* empty_ = nullptr;
    QLabel* emptyIcon_ = nullptr;
    BusySpinner* spinner_ = nullptr;
    QLabel* count_ = nullptr;
    QPushButton* clear_ = nullptr;
};

}  // namespace orvo
