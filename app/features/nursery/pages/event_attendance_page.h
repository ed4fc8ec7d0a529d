// Taking attendance for one event on one day: a header (back, title, search,
// add, previous/next event), a toolbar (attendance figure, status filter,
// actions), the subject area (banners, group summary, subjects by status)
// and the event panel with its month calendar. The state and actions live in
// EventAttendanceController; the questions the page asks (confirmations,
// dates, the session limit, adding subjects) go through Prompts so that tests
// can answer them. UI thread; made by the events or calendar page for one
// event and replaced for another.
#pragma once

#include "app/features/nursery/services/event_attendance_controller.h"
#include "app/core/routes.h"

#include "app/pages/unsaved_changes_page.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QMenu;
class QColor;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace orvo {

class AppDatabase;

class EventAttendancePage : public QWidget, public UnsavedChangesPage {
public:
    struct Prompts {
        // Title, body, confirm label and the colour of what it does
        // (warning, error, success): true to go on.
        std::function<bool(const QString&, const QString&, const QString&, const QColor&)> confirm;
        // A day, or none when dismissed.
        std::function<std::optional<QDate>(QDate initial)> pickDate;
        // The session limit dialog: true after a bonus check-in or a renewal.
        std::function<bool(const AttendanceSubject&, qint64 subscriptionId, const SessionUsageInfo&)> sessionLimit;
        // The add-subject dialog: true when subjects were added.
        std::function<bool()> addSubjects;
        // The typed times of a subject on the day: check-in and check-out
        // to set (none: unchanged), or none when dismissed.
        std::function<std::optional<std::pair<std::optional<QTime>, std::optional<QTime>>>(
            const AttendanceSubject&, const AttendanceRecord*)>
            times;
    };

    struct Options {
        std::vector<AttendanceEvent> events;
        int currentIndex = -1;
        std::function<void()> onClose;
        std::function<void(const AttendanceEvent&)> onNavigate;
        QDate today;
        EventAttendanceController::WorkerDatabase workerDatabase;
        EventAttendanceController::DayReader dayReader;
        Prompts prompts;
        // Whether a module is switched on, for the add-subject dialog's choices; none answers no.
        std::function<bool(const QString&)> featureOn;
    };

    EventAttendancePage(AppDatabase& db, AttendanceEvent event, Options options, QWidget* parent = nullptr);

    [[nodiscard]] EventAttendanceController& controller() { return *controller_; }
    [[nodiscard]] bool compact() const { return compact_; }
    [[nodiscard]] QString badgeText() const;
    [[nodiscard]] QCalendarWidget* calendar() const { return calendar_; }
    // True while the shown day's cards are still being built.
    [[nodiscard]] bool cardsPending() const;

    // The toolbar's actions by value: "bulk_check_in", "bulk_absent", "edit", "archive".
    void runAction(const QString& value);
    void toggleSearch();
    void addSubject();
    void goPrevious();
    void goNext();
    // UnsavedChangesPage: the edits of the event editor opened over the page.
    [[nodiscard]] bool hasUnsavedChanges() const override;
    void saveChanges(std::function<void(bool saved)> done) override;

    // Opens the page for the "eventId" argument over the signed-in user's file.
    [[nodiscard]] static QWidget* routePage(AppDatabase& db, std::function<bool(const QString&)> featureOn,
                                            const routes::EventAttendanceArgs& arguments);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildHeader(QVBoxLayout* column);
    void buildToolbar(QVBoxLayout* column);
    QWidget* buildAttendanceBadge(QWidget* bar);
    QToolButton* buildFilterButton(QWidget* bar);
    QToolButton* buildActionsButton(QWidget* bar);
    void fillActionsMenu(QMenu* actions);
    QWidget* buildPanel();
    void render();
    // The texts set once when the page was built, in the active language.
    void retranslate();
    // The arrows that point to a side, by the page's direction.
    void pointIcons();
    void renderHeader();
    void renderSubjects();
    void renderPanel();
    QWidget* buildGroupSummary();
    QWidget* buildGroupStat(const GroupAttendanceStat& stat);
    QWidget* banner(const QString& text, const QColor& color, const char* name);
    void wireCard(class SubjectAttendanceCard* card, const AttendanceSubject& subject);
    void checkIn(const AttendanceSubject& subject);
    void editTimes(const AttendanceSubject& subject);
    // Before a mark from the list: the keys go on to the subject after
    // `subject` in its section once the list is built again.
    void keepKeysAfter(const AttendanceSubject& subject);
    void restoreKeys();
    void editStartingDate(const AttendanceSubject& subject);
    void removeSubject(const AttendanceSubject& subject);
    void archive();
    void editEvent();
    [[nodiscard]] QString pick(const char* english, const char* arabic) const;
    void installDefaultPrompts();

    AppDatabase& db_;
    Options options_;
    EventAttendanceController* controller_ = nullptr;
    bool compact_ = false;
    // While an action closes the page, its notice goes to the window that stays.
    bool closing_ = false;
    bool showGroupStats_ = true;
    QStackedLayout* stack_ = nullptr;
    QWidget* loadingView_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* editor_ = nullptr;
    QLabel* title_ = nullptr;
    QLineEdit* search_ = nullptr;
    QToolButton* searchToggle_ = nullptr;
    QToolButton* addButton_ = nullptr;
    QWidget* navigation_ = nullptr;
    QLabel* counter_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QLabel* badge_ = nullptr;
    QToolButton* filterButton_ = nullptr;
    QToolButton* actionsButton_ = nullptr;
    QWidget* subjectArea_ = nullptr;
    QVBoxLayout* subjectColumn_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
    QWidget* details_ = nullptr;
    QPointer<class SubjectCardList> cards_;
    // The event, day, filter and search the shown list was made for.
    QString shownView_;
    // The shown subjects, section by section, in their order.
    std::vector<std::vector<qint64>> shownOrder_;
    // The subject whose card takes the keys after the next build of the list.
    std::optional<qint64> keysTo_;
    // Card lists being deleted a few widgets a turn; not a child of the page.
    std::unique_ptr<QWidget> retired_;
};

}  // namespace orvo
