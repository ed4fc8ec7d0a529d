// One employee in place of the shell's tab: the profile card on the left and
// six tabs (overview, job history, attendance, leave, documents, notes).
// Each tab reads when first shown and again after its own write; hidden tabs
// read nothing. Reads are local and run on the UI thread, so none can answer
// after the page has gone. UI thread; owned by the shell.
#pragma once

#include "app/features/hr/models/employee.h"
#include "app/features/hr/models/employee_job_history.h"
#include "app/features/hr/pages/hr_tab_page.h"
#include "app/features/hr/services/hr_service_context.h"

#include <array>
#include <functional>
#include <optional>

class QTabWidget;
class QVBoxLayout;
class QHBoxLayout;

namespace orvo {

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

    void setJobHistoryEditor(JobHistoryEditor editor) { editor_ = std::move(editor); }
    void showTab(Tab tab);
    // Reads the tab again (after its own write).
    void reloadTab(Tab tab);
    void openJobHistoryDialog(const std::optional<EmployeeJobHistory>& record);
    void createWorkScheduleEvent();

    [[nodiscard]] const Employee& employee() const { return employee_; }
    [[nodiscard]] QTabWidget* tabs() const { return tabs_; }
    [[nodiscard]] int readsOf(Tab tab) const { return reads_[tab]; }
    // Every text the tab shows, in order.
    [[nodiscard]] QStringList texts(Tab tab) const;

private:
    void buildProfile(QHBoxLayout* row);
    void ensureLoaded(int index);
    QVBoxLayout* freshTab(Tab tab);
    void buildOverviewTab(QVBoxLayout* column);
    void buildJobHistoryTab(QVBoxLayout* column);
    void buildAttendanceTab(QVBoxLayout* column);
    void buildLeaveTab(QVBoxLayout* column);
    void buildDocumentsTab(QVBoxLayout* column);
    void buildNotesTab(QVBoxLayout* column);
    void addInfoRow(QVBoxLayout* column, const QString& label, const QString& value);
    void addHeading(QVBoxLayout* column, const QString& text, const QString& button, std::function<void()> onClick);
    [[nodiscard]] bool hasId(QVBoxLayout* column);

    HrServiceContext context_;
    Employee employee_;
    ProfileActions actions_;
    JobHistoryEditor editor_;
    QWidget* profileHolder_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    std::array<bool, tabCount> loaded_{};
    std::array<int, tabCount> reads_{};
};

// "5/3/2024": day, month and year without leading zeros, local date.
[[nodiscard]] QString employeeDateText(const sql::DateTime& value);

}  // namespace orvo
