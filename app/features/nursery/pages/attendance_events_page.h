// The attendance module's main screen, "attendance": the business's events
// as painted cards (model/view, paged 40 then 20 more) or on the week
// calendar, with search, a type filter, a subject filter, archived events,
// the quick preview of an occurrence, archive and restore, and the event
// editor and take-attendance page laid over it. Everything it holds (view
// mode, filters, calendar settings) lives in memory: each opening starts on
// the calendar with no filter. Events are read on a worker with its own
// connection; the latest load started wins and late answers are dropped, as
// are answers that come after the page is gone. UI thread.
#pragma once

#include "app/features/nursery/pages/attendance_event_list_model.h"
#include "app/features/nursery/services/attendance_subject.h"
#include "app/features/nursery/widgets/attendance_calendar_view.h"
#include "app/pages/unsaved_changes_page.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QHBoxLayout;

namespace orvo {

class AppDatabase;
class EventCardDelegate;

enum class AttendanceViewMode { cards, calendar };

struct AttendanceEventsPageOptions {
    // A worker's own database on the same file; the signed-in user's unless set.
    std::function<std::unique_ptr<AppDatabase>()> workerDatabase;
    // Now; the system clock unless set.
    std::function<QDateTime()> clock;
    // Questions and dialogs; the real ones unless set.
    // `tone`: the confirming button's colour (warning to archive, success to restore).
    std::function<bool(QWidget* page, const QString& title, const QString& text, const QString& confirm, const QColor& tone)>
        confirm;
    std::function<std::optional<std::vector<qint64>>(QWidget* page, const std::vector<qint64>& selected)> pickSubjects;
    // Shows the quick preview of one day of an event; the real dialog unless set.
    std::function<void(QWidget* page, const AttendanceEvent& event, const QDateTime& day)> preview;
    // The calendar's date picker and settings dialog.
    std::function<std::optional<QDate>(QWidget*, QDate)> pickDate;
    std::function<std::optional<CalendarSettings>(QWidget*, const CalendarSettings&)> editSettings;
    // Whether a module is switched on, for an event's add-subject dialog; none answers no.
    std::function<bool(const QString&)> featureOn;
};

class AttendanceEventsPage : public QWidget, public UnsavedChangesPage {
    Q_OBJECT
public:
    static constexpr int kNarrowBelow = 700;
    static constexpr int kLongTitleFrom = 500;
    static constexpr int kRevealMarginPx = 200;
    static constexpr int kRevealDelayMs = 50;
    static constexpr int kCombinedPillFrom = 3;
    // How far back the background job fills in absences of ended sessions.
    static constexpr int kAbsenceLookbackDays = 31;

    AttendanceEventsPage(AppDatabase& db, AttendanceEventsPageOptions options, QWidget* parent = nullptr);
    ~AttendanceEventsPage() override;

    void loadEvents();
    void setSearchText(const QString& text);
    void openSearch(bool open);
    // "all", "recurring", "one_time"; any other value is ignored.
    void chooseType(const QString& type);
    void setShowArchived(bool show);
    void setViewMode(AttendanceViewMode mode);
    void showSubjectFilterDialog();
    void setSelectedSubjects(std::vector<qint64> ids);
    void removeSubjectFromFilter(qint64 subjectId);
    void clearSubjectFilter();
    void archiveEvent(const AttendanceEvent& event);
    void editEvent(const AttendanceEvent& event);
    void createNewEvent();
    void createEventFromSlot(const QDateTime& day, QTime slot);
    void handleCardTap(const AttendanceEvent& event);
    void showEventQuickPreview(const AttendanceEvent& event, const QDateTime& day);
    void openEventAttendance(const AttendanceEvent& event);
    void closeEventAttendance();
    void closeCreateEventPage();

    // UnsavedChangesPage: the edits of the editor laid over the page (or of
    // the take-attendance page's own editor); the main window asks first.
    [[nodiscard]] bool hasUnsavedChanges() const override { return shownEdits() != nullptr; }
    void saveChanges(std::function<void(bool saved)> done) override;

    // "Subject #<id>" until the subject is loaded; long names cut to 12 characters and "...".
    [[nodiscard]] static QString pillLabel(const QString& name);

    // What the page holds and shows, for its tests.
    [[nodiscard]] AttendanceEventListModel& model() const { return *model_; }
    [[nodiscard]] QListView* listView() const { return list_; }
    [[nodiscard]] AttendanceCalendarView* calendar() const { return calendar_; }
    [[nodiscard]] bool isLoading() const { return loading_; }
    [[nodiscard]] bool subjectQueryRunning() const { return subjectQueries_ > 0; }
    [[nodiscard]] int loadsStarted() const { return int(loadGeneration_); }
    [[nodiscard]] AttendanceViewMode viewMode() const { return viewMode_; }
    [[nodiscard]] const CalendarSettings& calendarSettings() const { return settings_; }
    [[nodiscard]] const QString& typeFilter() const { return typeFilter_; }
    [[nodiscard]] bool showArchived() const { return showArchived_; }
    [[nodiscard]] const std::vector<qint64>& selectedSubjects() const { return selectedSubjects_; }
    [[nodiscard]] const std::vector<AttendanceEvent>& events() const { return events_; }
    [[nodiscard]] std::vector<AttendanceEvent> filteredEvents() const;
    [[nodiscard]] QWidget* editor() const { return editor_; }
    [[nodiscard]] QWidget* attendancePage() const { return attendance_; }
    [[nodiscard]] QWidget* currentView() const;
    [[nodiscard]] QString emptyText() const;
    [[nodiscard]] QPushButton* emptyButton() const { return emptyButton_; }
    // The header's filter chips, in order.
    [[nodiscard]] QStringList chipTexts() const;

    // The bounded job that fills in absences of ended sessions over the last
    // month of every event, on a worker with its own connection. The program
    // starts it when the attendance page opens; the history dialog only reads.
    static void markRecentAbsences(const std::function<std::unique_ptr<AppDatabase>()>& open);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildBody();
    void buildFilterMenu(QToolButton* button);
    void refresh();
    void refreshHeader();
    void refreshChips();
    void addChip(const QString& text, std::function<void()> onClose);
    void refreshOverlays();
    void updateEventIdsForSelectedSubjects();
    void updateSubjectsCache();
    void onScroll(int value);
    void onCardAction(int row, int action);
    void onEventSaved();
    void openEditor(std::optional<AttendanceEvent> event);
    [[nodiscard]] bool ask(const QString& title, const QString& text, const QString& confirm, const QColor& tone);
    [[nodiscard]] QDateTime now() const { return options_.clock(); }

    AttendanceEventsPageOptions options_;
    AppDatabase& db_;
    AttendanceEventListModel* model_ = nullptr;
    EventCardDelegate* delegate_ = nullptr;
    QListView* list_ = nullptr;
    AttendanceCalendarView* calendar_ = nullptr;
    QStackedWidget* views_ = nullptr;
    QWidget* main_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* bodyLoading_ = nullptr;
    QWidget* bodyEmpty_ = nullptr;
    QLabel* empty_ = nullptr;
    QPushButton* emptyButton_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* count_ = nullptr;
    QLineEdit* search_ = nullptr;
    QToolButton* searchButton_ = nullptr;
    QWidget* chips_ = nullptr;
    QHBoxLayout* chipsRow_ = nullptr;
    QToolButton* filterButton_ = nullptr;
    QToolButton* cardsButton_ = nullptr;
    QToolButton* calendarButton_ = nullptr;
    QToolButton* newButton_ = nullptr;
    [[nodiscard]] UnsavedChangesPage* shownEdits() const;
    QPointer<QWidget> editor_;
    QPointer<QWidget> attendance_;

    std::vector<AttendanceEvent> events_;
    bool loading_ = true;
    bool searchOpen_ = false;
    bool revealPending_ = false;
    bool showArchived_ = false;
    QString searchText_;
    QString typeFilter_ = QStringLiteral("all");
    std::vector<qint64> selectedSubjects_;
    QHash<qint64, AttendanceSubject> subjectCache_;
    QSet<qint64> subjectEventIds_;
    AttendanceViewMode viewMode_ = AttendanceViewMode::calendar;
    CalendarSettings settings_;
    std::optional<AttendanceEvent> editing_;
    std::optional<AttendanceEvent> attending_;
    quint64 loadGeneration_ = 0;
    quint64 subjectGeneration_ = 0;
    int subjectQueries_ = 0;
    int cardsWidth_ = 0;
};

}  // namespace orvo
