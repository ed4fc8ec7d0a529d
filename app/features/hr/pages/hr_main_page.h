// The one screen of the people-management module (main window page "hr"):
// category cards over seven categories, a header with the selected tab's
// title and controls, and the tab's page. The page is made anew when the tab,
// the refresh counter or the shown employee changes; otherwise it is handed
// the new search text, filter and view mode. Every page and dialog is made
// over the context its maker answers then, so over the file of whoever is
// signed in at that time. UI thread; owned by the main window.
#pragma once

#include "app/features/hr/models/employee.h"
#include "app/features/hr/pages/employee_screens.h"
#include "app/features/hr/pages/hr_page_values.h"
#include "app/features/hr/services/hr_service_context.h"
#include "app/utils/required.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

namespace orvo {

class ElidedTitle;
class HrCategoryCard;
class HrTabPage;
struct HrTabItem;

class HrMainPage : public QWidget {
    Q_OBJECT
public:
    // An add dialog: opens modally over `parent`, true when it saved.
    using AddDialog = std::function<bool(QWidget* parent)>;

    // `context` throws NoOpenDatabaseError while nobody is signed in: the
    // tabs then show their placeholders. An employee's page opens her contact
    // screens from `contacts`.
    HrMainPage(Required<HrServiceContext()> context, HrContactScreens contacts, QWidget* parent = nullptr);

    // Installs the dialog of an action key; keys without one say "coming soon".
    void setAddDialog(const QString& actionKey, AddDialog dialog);
    // Add Application, and Add Employee in between when its "Add Employee…"
    // asks for a candidate from outside: then back, the new employee chosen.
    bool runAddApplication(QWidget* parent);

    void onItemSelected(int categoryIndex, int tabIndex);
    void onViewEmployee(const Employee& employee);
    void onBackFromEmployeeDetails();
    void triggerRefresh();
    void handleAction(const std::optional<QString>& key);
    void toggleSearch();
    void setSearchText(const QString& text);
    void setFilterValue(const QString& value);
    void setShowOrgChart(bool on);
    // Shows `text` in the snackbar and tells messageShown.
    void showMessage(const QString& text);

    [[nodiscard]] HrTabPage* currentPage() const { return page_; }
    [[nodiscard]] QString pageKey() const { return pageKey_; }
    [[nodiscard]] int refreshCounter() const { return refreshCounter_; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] std::optional<QString> effectiveFilter() const;

signals:
    // Every message the screen shows at its foot.
    void messageShown(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void installDialogs();
    void buildCategoryRow(QVBoxLayout* root);
    void buildHeader(QVBoxLayout* root);
    void rebuild();
    void refreshHeader();
    void refreshTips();
    void refreshPage();
    void showFilterMenu();
    void runAddDialog(const QString& key, bool employeeWizard);
    [[nodiscard]] const HrTabItem& currentTab() const;
    [[nodiscard]] HrTabPage* makePage() const;
    // The signed-in user's context; none while nobody is signed in.
    [[nodiscard]] std::optional<HrServiceContext> signedInContext() const;

    Required<HrServiceContext()> context_;
    int categoryIndex_ = 0;
    int tabIndex_ = 0;
    bool isSearchOpen_ = false;
    bool relanguage_ = false;  // a remake for a language change is queued
    QString searchQuery_;
    bool showOrgChart_ = false;
    std::optional<QString> filterValue_;
    int refreshCounter_ = 0;
    HrContactScreens contacts_;
    std::optional<Employee> selectedEmployee_;
    QHash<QString, AddDialog> dialogs_;

    QList<HrCategoryCard*> categoryButtons_;
    QToolButton* backButton_ = nullptr;
    ElidedTitle* title_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QToolButton* searchToggle_ = nullptr;
    QToolButton* filterButton_ = nullptr;
    QToolButton* exportButton_ = nullptr;
    QToolButton* listViewButton_ = nullptr;
    QToolButton* orgChartButton_ = nullptr;
    QFrame* viewToggle_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QVBoxLayout* pageArea_ = nullptr;
    HrTabPage* page_ = nullptr;
    QString pageKey_;
};

}  // namespace orvo
