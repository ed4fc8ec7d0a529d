// The modal attendance history of a student or of a contact's own
// attendance: header with the period navigation and the linked-students
// switcher, the period's figures, event filter chips, the view menu and the
// four calendar views, with sheets for a day, a record and a pending session
// (from which the person is marked). English only. UI thread; owns its
// controller, whose loads run on a worker.
#pragma once

#include "app/features/nursery/services/attendance_history_controller.h"
#include "app/core/routes.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace orvo {

struct LinkedStudentInfo {
    qint64 id = 0;
    QString name;
};

struct StudentAttendanceOptions {
    std::optional<QString> contactId;
    std::optional<QString> contactName;
    bool isContact = false;
    std::optional<std::vector<LinkedStudentInfo>> linkedStudents;
};

class StudentAttendanceDialog : public QDialog {
    Q_OBJECT
public:
    StudentAttendanceDialog(AppDatabase& db, qint64 studentId, const QString& studentName,
                            StudentAttendanceOptions options, QDate today,
                            AttendanceHistoryController::WorkerDatabase workerDatabase = {},
                            QWidget* parent = nullptr);

    // Opens the history modally over the context; returns when it closes.
    static void show(QWidget* context, AppDatabase& db, qint64 studentId, const QString& studentName,
                     StudentAttendanceOptions options = {});
    // The contact's own history, with the children as the switcher offers.
    static void showForContact(QWidget* context, AppDatabase& db, const QString& contactId, const QString& contactName);
    // The history as a page of the route "/student_attendance": "contactId"
    // and "contactName" for a contact's own, else "studentId" and
    // "studentName". Closing pops it; a switch replaces it.
    [[nodiscard]] static QWidget* routePage(AppDatabase& db, const routes::StudentAttendanceArgs& arguments);
    // The contact's live children, in table order; none when there are none.
    [[nodiscard]] static std::optional<std::vector<LinkedStudentInfo>> linkedStudentsOf(AppDatabase& db,
                                                                                        const QString& contactId);

    [[nodiscard]] AttendanceHistoryController& controller() { return *controller_; }
    [[nodiscard]] int filterPage() const { return filterPage_; }
    void setFilterPage(int page);
    // The sheets, opened window-modal over the dialog; also from the views.
    QDialog* showDayDetails(QDate day);
    QDialog* showRecordDetails(const AttendanceRecord& record);
    QDialog* showPendingSessionDetails(const PendingSession& session);
    // Set after a switch: the person to open next, once this one closed.
    struct Switch {
        qint64 studentId = 0;
        QString name;
        StudentAttendanceOptions options;
    };
    [[nodiscard]] const std::optional<Switch>& requestedSwitch() const { return switch_; }

    // The period the header names for a view and day, in the program's language.
    [[nodiscard]] static QString periodText(CalendarView view, QDate date);

private:
    // The view menu shows `view` and marks it in its list.
    void showView(CalendarView view);
    // The count badge at the switcher's end, before its arrow.
    static void placeBadge(QToolButton* button, QLabel* badge);
    void buildHeader(QVBoxLayout* layout);
    void buildSwitcher(QHBoxLayout* row);
    void buildFigures(QVBoxLayout* layout);
    void buildFilters(QVBoxLayout* layout);
    void refresh();
    void refreshChips();
    // The filter chip's look, `selected` from 0 (not chosen) to 1 (chosen).
    [[nodiscard]] QString chipLook(double selected) const;
    void requestSwitch(Switch next);
    void mark(QDialog* sheet, const PendingSession& session, const QString& status);

    AppDatabase& db_;
    qint64 studentId_ = 0;
    QString studentName_;
    StudentAttendanceOptions options_;
    QDate today_;
    std::unique_ptr<AttendanceHistoryController> controller_;
    int filterPage_ = 0;
    std::optional<Switch> switch_;
    QLabel* periodLabel_ = nullptr;
    QLabel* figures_[4] = {};
    QHBoxLayout* chips_ = nullptr;
    QToolButton* viewMenu_ = nullptr;
    QVBoxLayout* content_ = nullptr;
    QPointer<QWidget> shown_;
    // The chosen chip changes colour over 150 ms: the choice shown before and
    // when it changed, so chips made again meanwhile go on from where they were.
    std::optional<std::optional<qint64>> chipsShowSelection_;
    std::optional<qint64> chipsFromSelection_;
    QElapsedTimer chipChange_;
};

}  // namespace orvo
