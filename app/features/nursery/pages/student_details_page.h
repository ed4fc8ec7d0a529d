// One student's full page: title bar with previous/next through the opener's
// list, the four tabs whose fields edit in place, the profile card with the
// status picker and figures, the customer-profile section and the notes.
// Working values live in StudentWorkingValues, apart from the widgets, which
// are rebuilt from them on every refresh. Loads are local reads deferred to
// the event loop and tied to the student they were started for, so a late
// result never lands on the next student. UI thread; owned by its opener.
#pragma once

#include "app/features/nursery/pages/parent_contact_pick.h"
#include "app/features/nursery/widgets/student_details_values.h"
#include "app/features/shared_contacts/widgets/contact_screens.h"
#include "app/data/tables/school_tables.h"
#include "app/data/tables/contacts_tables.h"
#include "app/features/shared_contacts/widgets/contact_prompts.h"
#include "app/core/routes.h"
#include "app/pages/unsaved_changes_page.h"
#include "app/utils/required.h"

#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace orvo {

class AppDatabase;
class StudentNotesTab;
namespace sql {
class ChangeSubscription;
}

struct StudentDetailsOptions {
    db::Student student;
    std::optional<std::vector<db::Student>> students;
    std::optional<int> currentIndex;
    std::function<void(const db::Student&)> onStudentUpdated;
    std::function<void()> onClose;
    bool isEmbedded = false;
    int initialTabIndex = 0;
    // The parent's contact details page, laid over this one ("View Customer
    // Profile"); required.
    Required<ContactDetailsScreen> contactDetails;
    // "Link Contact" on the parent tab; a page test may leave it out (nothing to link).
    ParentContactPick pickParentContact;
};

class StudentDetailsPage : public QWidget, public UnsavedChangesPage {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 900;
    enum Tab { overviewTab, parentTab, medicalTab, notesTab };

    StudentDetailsPage(AppDatabase& db, StudentDetailsOptions options,
                       std::shared_ptr<ContactPrompts> prompts = nullptr, QWidget* parent = nullptr);
    ~StudentDetailsPage() override;

    // The page for the route "/student_details" ("studentId", "isEmbedded", "initialTabIndex").
    [[nodiscard]] static QWidget* routePage(AppDatabase& db, const Required<ContactDetailsScreen>& contactDetails,
                                            const routes::StudentDetailsArgs& arguments,
                                            ParentContactPick pickParentContact);

    [[nodiscard]] const db::Student& currentStudent() const { return current_; }
    [[nodiscard]] int currentIndex() const { return index_; }
    [[nodiscard]] bool isEditing() const { return editing_; }
    [[nodiscard]] bool isLoading() const { return pendingLoads_ > 0; }
    [[nodiscard]] bool isSaving() const { return saving_; }
    [[nodiscard]] StudentWorkingValues& values() { return values_; }
    [[nodiscard]] const std::optional<QByteArray>& pickedImage() const { return pickedImage_; }
    [[nodiscard]] QTabWidget* tabs() const { return tabs_; }
    [[nodiscard]] StudentNotesTab* notes() const { return notesTab_; }
    [[nodiscard]] const std::optional<db::Contact>& customerProfile() const { return profileContact_; }
    [[nodiscard]] bool completeProfileHintShown() const { return showHint_; }
    // The customer's contact page laid over this one, while it is open.
    [[nodiscard]] QWidget* contactOverlay() const { return overlay_; }
    [[nodiscard]] QString groupName() const { return groupName_.value_or(QString()); }
    [[nodiscard]] const QMap<QString, int>& attendanceStats() const { return stats_; }
    [[nodiscard]] int linkedEventCount() const { return linkedEvents_; }

    [[nodiscard]] bool hasUnsavedChanges() const override;
    void saveChanges(std::function<void(bool saved)> done) override;

    // Enters edit mode; `focusKey` names the field that takes the focus.
    void enableEditing(const QString& focusKey = {});
    void cancelEditing();
    void handleBackPress();
    void navigateToNext();
    void navigateToPrevious();
    // Picking a status leaves view mode first, so the pick is a change.
    void pickStatus(const QString& status);
    // The "Change Status" sheet; a pick goes through pickStatus.
    void showStatusPicker();
    // Every note of the student in a dialog of its own.
    void showNotesDialog();
    void pickImage();
    void refresh();

    void createCustomerProfile();
    void unlinkCustomerProfile();
    void viewCustomerProfile();
    void dismissCompleteProfileHint();
    void closeContactDetails();

    // Validation, write and re-read; `done(true)` only when stored and re-read.
    void saveStudent(std::function<void(bool saved)> done = {});

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildTitleBar(QVBoxLayout* column);
    void rebuildBody();
    QWidget* buildHeaderCard();
    QWidget* buildSidebar();
    QWidget* buildProfileCard();
    QWidget* buildProfilePhoto(QWidget* card);
    void addProfileName(QVBoxLayout* v, QWidget* card);
    // The student's name as a flat button that starts editing the first name,
    // its text cut with an ellipsis so the button is at most `maxWidth` wide when that is given.
    QPushButton* nameButton(QWidget* card, const char* objectName, const QString& styleSheet, int maxWidth = 0);
    QPushButton* buildStatusBadge(QWidget* card);
    QHBoxLayout* buildRoleBadges(QWidget* card);
    void addProfileFacts(QVBoxLayout* v, QWidget* card);
    QWidget* buildCompleteProfileHint(QWidget* parent);
    QWidget* buildCustomerProfileSection();
    QWidget* buildOverviewTab();
    QWidget* buildParentTab();
    QWidget* buildMedicalTab();
    QWidget* buildStatisticsCards();
    QWidget* textField(const QString& key, const QString& label, QString* value, bool multiLine = false);
    QWidget* choiceField(const QString& key, const QString& label, std::optional<QString>* value,
                         const QStringList& choices, const QStringList& shown);
    QWidget* groupField();
    QWidget* dateField();
    QWidget* parentContactField();
    QWidget* readOnlyField(const QString& label, const QString& value);
    // `labelIcon` (none: 0) stands small after the label, as the lock of a read-only item.
    QWidget* fieldBox(const QString& label, QWidget* value, char16_t labelIcon = 0);
    void pickParentContact();
    void viewLinkedContact();
    // A contact's round avatar: its picture, else its initial in `hue` on a light wash of it.
    [[nodiscard]] static QPixmap contactAvatar(const db::Contact& contact, int size, qreal dpr, const QColor& hue);
    void updateTitleBar();

    void startLoads(bool withGroups);
    void loadLinkedContact();
    void loadCustomerProfileContact();
    void loadGroupName();
    void loadGroups();
    void loadAttendanceStats();
    // Runs `load` on the next turn of the event loop while the same student is shown.
    void defer(std::function<void()> load);
    // A refresh after a deferred load: once the last load of a batch has run.
    void refreshAfterLoad();
    void resetValues();
    void showDiscardChangesDialog();
    void moveTo(int index);
    void leave();
    void showError(const QString& message);
    [[nodiscard]] std::optional<db::Student> readStudent() const;

    AppDatabase& db_;
    StudentDetailsOptions options_;
    std::shared_ptr<ContactPrompts> prompts_;
    db::Student current_;
    int index_ = 0;
    StudentWorkingValues values_;
    std::optional<QList<QPair<QString, QVariant>>> snapshot_;
    std::optional<QByteArray> pickedImage_;
    bool editing_ = false;
    bool saving_ = false;
    bool creatingProfile_ = false;
    bool showHint_ = false;
    QString focusKey_;
    std::optional<db::Contact> linkedContact_;
    std::optional<db::Contact> profileContact_;
    std::optional<QString> groupName_;
    std::vector<db::StudentGroup> groups_;
    bool loadingGroups_ = false;
    QMap<QString, int> stats_;
    int linkedEvents_ = 0;
    bool loadingAttendance_ = false;
    int generation_ = 0;
    // The record as stored: a sync gives the pupil its student id while the page is open.
    std::unique_ptr<sql::ChangeSubscription> studentChanges_;
    int pendingLoads_ = 0;
    bool refreshOwed_ = false;
    bool wide_ = true;

    QLabel* badge_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
    QWidget* body_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    StudentNotesTab* notesTab_ = nullptr;
    QPointer<QWidget> overlay_;
};

}  // namespace orvo
