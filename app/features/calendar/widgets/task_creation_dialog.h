// The form that creates a task: once, as a daily, weekly or monthly series,
// or on chosen weekdays. Title, description with attached files, start,
// duration (presets or custom), repetition, priority, category, colour and
// assignees (contacts, and a student with the nursery module), in English or
// Arabic. "Create Task" is disabled while storing; a series is
// stored whole or not at all, on a worker with its own connection (up to
// hundreds of rows), and a failure is shown with the form left open.
// `result()` holds the created task once accepted. UI thread.
#pragma once

#include "app/features/calendar/models/task.h"
#include "app/features/calendar/services/task_attachments.h"

#include <QDateTime>
#include <QBoxLayout>
#include <QDialog>

#include <optional>
#include <set>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QFrame;
class QTimeEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QToolButton;
class QWidget;

namespace orvo {

class AppDatabase;
class TaskAssigneeCards;

class TaskCreationDialog : public QDialog {
    Q_OBJECT
public:
    TaskCreationDialog(AppDatabase& db, const QDateTime& initialDateTime, std::optional<qint64> calendarId,
                       QWidget* parent = nullptr);
    ~TaskCreationDialog() override;

    [[nodiscard]] const std::optional<Task>& result() const { return result_; }
    // Runs "Create Task": false when refused, nothing stored. A single task
    // is stored at once and the dialog accepted; a series is stored on a
    // worker (`storing()` meanwhile) and the dialog accepted when it is in,
    // or left open with the failure shown. True once a store has begun.
    bool createTask();
    [[nodiscard]] bool storing() const { return storing_; }
    // Closing is held off while a series is being stored: the dialog closes with it.
    void reject() override;
    void addAttachments(const std::vector<AttachmentData>& files);
    // The contact and student cards with their pickers.
    [[nodiscard]] TaskAssigneeCards& assignees() const { return *assignees_; }
    // The last message the form showed (empty when none).
    [[nodiscard]] const QString& lastMessage() const { return lastMessage_; }
    [[nodiscard]] const QDateTime& selectedDateTime() const { return start_; }
    [[nodiscard]] int durationMinutes() const { return durationMinutes_; }

    // Its width on the window it opens over (the bottom-centre panel's).
    [[nodiscard]] QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] QString t(const char* en, const char* ar) const;
    QWidget* buildHeader();
    // A row the dialog lays out by its width (eventFilter), named `name`, in `holder`.
    QBoxLayout* widthFollowingRow(QWidget*& holder, const char* name, QBoxLayout::Direction direction);
    QWidget* buildSchedule();
    QWidget* buildStartCard();
    // The start card's two rows (date above time) or one row (side by side).
    void layStartCard(bool twoRows);
    QWidget* buildRepeatTile();
    [[nodiscard]] bool repeatTileClicked(QObject* watched, QEvent* event);
    QWidget* buildCustomDuration();
    QWidget* buildRepeat();
    QWidget* buildDayChips();
    QWidget* buildEndDate();
    QWidget* buildDetails();
    QWidget* buildFooter();
    void refresh();
    [[nodiscard]] int contentHeight() const;
    void showMessage(const QString& text, const QColor& colour, int millis = 3000);
    void pickAttachments();
    void rebuildAttachmentChips();
    QWidget* buildAssignees();
    void setStart(const QDateTime& candidate);
    void chooseDuration(int index);
    [[nodiscard]] Task baseTask() const;
    // Stores the single task or starts the series' worker; throws on failure.
    void store();
    void storeSeriesOnWorker(Task base);
    // The series' worker ended: accepted with `first`, or its failure shown.
    void seriesStored(const std::optional<QString>& failure, const Task& first);
    [[nodiscard]] bool makesSeries() const;
    // How many tasks the series set up now would hold.
    [[nodiscard]] int seriesSize() const;
    [[nodiscard]] QString seriesLimitText() const;

    AppDatabase& db_;
    std::optional<qint64> calendarId_;
    bool arabic_ = false;
    std::optional<Task> result_;
    QString lastMessage_;
    bool storing_ = false;

    QDateTime start_;
    int durationMinutes_ = 30;
    bool customDuration_ = false;
    bool periodic_ = false;
    QString frequency_ = QStringLiteral("daily");
    std::set<int> days_;
    bool useEndDate_ = false;
    int occurrenceCount_ = 5;
    QDateTime endDate_;
    QString priority_ = QStringLiteral("medium");
    QString category_ = QStringLiteral("work");
    QRgb color_ = 0xFF2196F3;
    std::vector<AttachmentData> attachments_;
    TaskAssigneeCards* assignees_ = nullptr;

    QLineEdit* title_ = nullptr;
    QLabel* titleError_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QWidget* chips_ = nullptr;
    QLabel* noAttachments_ = nullptr;
    QToolButton* clip_ = nullptr;
    QLabel* dateChip_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* lists_ = nullptr;
    QWidget* footer_ = nullptr;
    QFrame* startCard_ = nullptr;
    QBoxLayout* startCardLayout_ = nullptr;
    QFrame* startDivider_ = nullptr;
    QDateEdit* startDate_ = nullptr;
    QTimeEdit* startTime_ = nullptr;
    QWidget* scheduleRow_ = nullptr;
    QComboBox* duration_ = nullptr;
    QWidget* customBox_ = nullptr;
    QLineEdit* hours_ = nullptr;
    QLineEdit* minutes_ = nullptr;
    QLabel* total_ = nullptr;
    QCheckBox* repeat_ = nullptr;
    QWidget* repeatTile_ = nullptr;
    QLabel* repeatIcon_ = nullptr;
    QLabel* repeatState_ = nullptr;
    QWidget* repeatBox_ = nullptr;
    QComboBox* frequencyBox_ = nullptr;
    QWidget* dayRow_ = nullptr;
    QRadioButton* countMode_ = nullptr;
    QRadioButton* rangeMode_ = nullptr;
    QLineEdit* count_ = nullptr;
    QLabel* seriesLimit_ = nullptr;
    QWidget* rangeBox_ = nullptr;
    QDateEdit* endEdit_ = nullptr;
    QLabel* willCreate_ = nullptr;
    QPushButton* create_ = nullptr;
};

}  // namespace orvo
