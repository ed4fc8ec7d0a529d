// One occurrence of an attendance event at a glance: name, day, hours, place
// and capacity, and the linked subjects with their attendance of that day,
// each markable present or absent by its buttons (a tap on the row asks
// first; an arrival is never marked away without a question). On a day the event does not
// take place the marks are disabled, as on the take-attendance page, so no
// record is written for a day that is none. Reads and writes on a worker
// through the attendance services (student names in one query); a change
// reloads the whole list. UI thread.
#pragma once

#include "app/features/nursery/models/attendance_event.h"
#include "app/features/nursery/services/attendance_subject.h"
#include "app/features/nursery/services/generic_attendance_service.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace orvo {

class AppDatabase;

class EventQuickPreviewDialog : public QDialog {
public:
    using WorkerDatabase = std::function<std::unique_ptr<AppDatabase>()>;

    struct Options {
        std::function<void()> onGoToEventPage;
        std::function<void()> onEdit;
        WorkerDatabase workerDatabase;
        // Title, question, the label of the action: true to go on. None: a
        // message box over the preview.
        std::function<bool(const QString&, const QString&, const QString&)> confirm;
    };

    EventQuickPreviewDialog(AttendanceEvent event, QDateTime date, Options options, QWidget* parent = nullptr);

    // "All day", "09:00 - 10:30", "09:00 - ?": the hours of the date's weekday.
    [[nodiscard]] static QString timeRange(const AttendanceEvent& event, QDate date);

    [[nodiscard]] bool isLoading() const { return loading_; }
    [[nodiscard]] bool isBusy() const { return busy_ > 0; }
    [[nodiscard]] bool occursOnDay() const { return occurs_; }
    [[nodiscard]] const std::vector<AttendanceSubject>& subjects() const { return subjects_; }
    [[nodiscard]] QString status(qint64 subjectId) const;
    [[nodiscard]] QString rowTitle(qint64 subjectId) const;
    [[nodiscard]] QString rowSubtitle(qint64 subjectId) const;
    [[nodiscard]] QToolButton* presentButton(qint64 subjectId) const;
    [[nodiscard]] QToolButton* absentButton(qint64 subjectId) const;
    [[nodiscard]] QString infoText() const;

    void setAttendance(qint64 subjectId, const QString& target);
    // A tap on the row: asks before the mark changes, naming what it does.
    void toggleAttendance(qint64 subjectId);
    void goToEventPage();
    void edit();

protected:
    // A tap on a subject's row asks whether to flip its attendance.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Load {
        bool ok = false;
        std::vector<AttendanceSubject> subjects;
        QHash<qint64, AttendanceRecord> records;
        QHash<qint64, QString> names;
    };
    [[nodiscard]] static Load read(AppDatabase& db, qint64 eventId, const QDateTime& date);
    QWidget* buildHeader(const QColor& colour);
    QWidget* buildBody();
    void load();
    void render();
    void renderInfo();
    QWidget* buildRow(const AttendanceSubject& subject);
    [[nodiscard]] const AttendanceSubject* subjectOf(qint64 id) const;
    [[nodiscard]] QString pick(const char* english, const char* arabic) const;
    bool ask(const QString& title, const QString& body, const QString& label);
    [[nodiscard]] Qt::Alignment leading() const;

    AttendanceEvent event_;
    QDateTime date_;
    Options options_;
    bool english_ = true;
    bool occurs_ = true;
    bool loading_ = true;
    int busy_ = 0;
    std::vector<AttendanceSubject> subjects_;
    QHash<qint64, AttendanceRecord> records_;
    QHash<qint64, QString> names_;
    QHash<qint64, bool> updating_;
    QWidget* info_ = nullptr;
    QStringList infoTexts_;
    QStackedWidget* body_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QWidget* rowsHost_ = nullptr;
};

}  // namespace orvo
