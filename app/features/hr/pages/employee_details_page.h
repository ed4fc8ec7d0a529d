// One employee in place of the shell's tab: the profile card on the left and
// six tabs (overview, job history, attendance, leave, documents, notes).
// Each tab reads when first shown and again after its own write (the leave
// tab also when leave changed elsewhere, as a sync pulls it); hidden tabs
// read nothing. Reads run on a worker: the page shows its frame at once and a
// tab's content when its read lands; of a tab's reads only the newest counts,
// and none lands after the page has gone. The overview's read also brings
// the fresh employee and the profile card's facts. UI thread; owned by the
// shell.
#pragma once

#include "app/features/hr/models/employee.h"
#include "app/features/hr/models/employee_job_history.h"
#include "app/features/hr/models/leave_request.h"
#include "app/features/hr/models/onboarding_document.h"
#include "app/features/hr/pages/hr_tab_page.h"
#include "app/features/hr/services/employee_card_facts.h"
#include "app/features/hr/services/hr_service_context.h"
#include "app/features/hr/services/leave_service.h"
#include "app/features/nursery/models/attendance_event.h"

#include <QImage>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTabWidget;
class QVBoxLayout;
class QHBoxLayout;

namespace orvo {

namespace sql {
class ChangeSubscription;
}

// What one tab shows, as its worker read it.
struct EmployeeTabRead {
    std::optional<Employee> employee;
    EmployeeCardFacts facts;
    std::optional<QString> currentTitle;
    std::optional<Employee> manager;
    std::vector<EmployeeJobHistory> history;
    std::vector<AttendanceEvent> events;
    std::vector<LeaveRequest> leave;
    std::vector<LeaveBalanceLine> balance;  // this year's, by leave type
    int balanceYear = 0;                    // the year the balance counts
    std::vector<OnboardingDocument> documents;
    QImage avatar;  // the profile card's, made with the read
};

class EmployeeDetailsPage : public HrTabPage {
    Q_OBJECT
public:
    enum Tab { overviewTab, jobHistoryTab, attendanceTab, leaveTab, documentsTab, notesTab, tabCount };
    // Opens the job-history dialog (none: a new entry); true when it saved.
    using JobHistoryEditor = std::function<bool(QWidget* parent, const std::optional<EmployeeJobHistory>& record)>;
    struct ProfileActions {
        std::function<void()> editProfile;
        std::function<void()> viewContact;
    };

    EmployeeDetailsPage(HrServiceContext context, Employee employee, ProfileActions actions = {},
                        QWidget* parent = nullptr);
    ~EmployeeDetailsPage() override;

    void setJobHistoryEditor(JobHistoryEditor editor) { editor_ = std::move(editor); }
    void showTab(Tab tab);
    // Reads the tab again (after its own write); its content lands later,
    // with tabLoaded().
    void reloadTab(Tab tab);
    [[nodiscard]] bool isTabLoading(Tab tab) const { return pending_[tab]; }
    void openJobHistoryDialog(const std::optional<EmployeeJobHistory>& record);
    // The leave request form for this employee; the leave and the balance
    // are read again after a request is stored.
    void openLeaveRequestDialog();
    // "Edit Profile" (unless the opener gave its own): the employee's names,
    // e-mail, phone and sign-in link; the overview is read again after a save.
    void openProfileDialog();
    void createWorkScheduleEvent();

    [[nodiscard]] const Employee& employee() const { return employee_; }
    [[nodiscard]] QTabWidget* tabs() const { return tabs_; }
    [[nodiscard]] int readsOf(Tab tab) const { return reads_[tab]; }
    // Every text the tab shows, in order.
    [[nodiscard]] QStringList texts(Tab tab) const;

signals:
    void tabLoaded(int tab);

private:
    [[nodiscard]] static EmployeeTabRead readTab(const HrServiceContext& context, const Employee& employee, Tab tab,
                                                 qreal dpr);
    void landTab(Tab tab, const EmployeeTabRead& read);
    void buildTab(Tab tab, const EmployeeTabRead& read);
    void buildProfile(const EmployeeCardFacts& facts, const QImage& avatar);
    void ensureLoaded(int index);
    QVBoxLayout* freshTab(Tab tab);
    void showTabLoading(Tab tab);
    void buildOverviewTab(QVBoxLayout* column, const EmployeeTabRead& read);
    void buildJobHistoryTab(QVBoxLayout* column, const EmployeeTabRead& read);
    void buildAttendanceTab(QVBoxLayout* column, const EmployeeTabRead& read);
    void buildLeaveTab(QVBoxLayout* column, const EmployeeTabRead& read);
    void buildDocumentsTab(QVBoxLayout* column, const EmployeeTabRead& read);
    void buildNotesTab(QVBoxLayout* column);
    // `key` names the value for tests and tools, whatever the language.
    void addInfoRow(QVBoxLayout* column, const char* key, const QString& label, const QString& value);
    // `icon`: the Material glyph before the button's text, a plus by default.
    void addHeading(QVBoxLayout* column, const QString& text, const QString& button, std::function<void()> onClick,
                    char16_t icon = 0xe145);
    // A grey glyph above the empty list's text.
    static void addEmptyState(QVBoxLayout* column, char16_t icon, const QString& text);
    [[nodiscard]] bool hasId(QVBoxLayout* column);

    HrServiceContext context_;
    Employee employee_;
    ProfileActions actions_;
    JobHistoryEditor editor_;
    QHBoxLayout* row_ = nullptr;
    QWidget* profile_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    std::array<bool, tabCount> loaded_{};
    std::array<bool, tabCount> pending_{};
    std::array<int, tabCount> reads_{};
    std::unique_ptr<sql::ChangeSubscription> leaveChanges_;
};

// "5/3/2024": day, month and year without leading zeros, local date.
[[nodiscard]] QString employeeDateText(const sql::DateTime& value);

}  // namespace orvo
