// One contact in full: top bar (back, position and previous/next, Edit or
// Cancel/Save), the profile card beside the tabs from 900 pixels wide, or
// the header card above them when narrower, and the tabs Overview, Business
// Information and Notes. Edits happen in place against a snapshot; leaving
// or stepping with changes asks first. Backspace leaves the page through the
// till's key handlers. Every load is tied to the contact it was started for
// and dropped when another contact is on show. UI thread; owned by its parent.
#pragma once

#include "app/features/contacts/services/contact_attendance_port.h"
#include "app/features/shared_contacts/widgets/contact_prompts.h"
#include "app/models/contact.h"
#include "app/models/group.h"
#include "app/models/student.h"
#include "app/pages/unsaved_changes_page.h"

#include <QMap>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace orvo {

class AppDatabase;
class ContactNotesTab;

struct ContactDetailsOptions {
    Contact contact;
    std::optional<std::vector<Contact>> contacts;
    std::optional<int> currentIndex;
    std::function<void(const Contact&)> onContactUpdated;
    std::function<void()> onClose;
    bool isEmbedded = false;
    int initialTabIndex = 0;
    // This month's attendance figures; none without it.
    ContactAttendance attendance;
};

class ContactDetailsPage : public QWidget, public UnsavedChangesPage {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 900;
    enum Field { nameField, emailField, addressField, companyField, positionField, businessTypeField, fieldCount };

    ContactDetailsPage(AppDatabase& db, ContactDetailsOptions options, std::shared_ptr<ContactPrompts> prompts = {},
                       QWidget* parent = nullptr);
    ~ContactDetailsPage() override;

    [[nodiscard]] const Contact& currentContact() const { return current_; }
    [[nodiscard]] int currentIndex() const { return index_; }
    [[nodiscard]] bool isEditing() const { return editing_; }
    [[nodiscard]] bool isWide() const { return wide_; }
    [[nodiscard]] QTabWidget* tabs() const { return tabs_; }
    [[nodiscard]] ContactNotesTab* notesTab() const { return notesTab_; }
    [[nodiscard]] const QString& text(Field field) const { return texts_[field]; }
    [[nodiscard]] QString positionText() const;
    [[nodiscard]] bool loadsPending() const { return pendingLoads_ > 0; }
    [[nodiscard]] const QMap<QString, int>& attendanceStats() const { return attendanceStats_; }
    [[nodiscard]] std::optional<Student> linkedStudent() const { return linkedStudent_; }
    // The texts the statistics cards show: value and subtitle per card.
    [[nodiscard]] QStringList statCardTexts() const;

    void setText(Field field, const QString& value);
    void setSelectedType(const QString& type);
    void setSelectedGroup(std::optional<qint64> groupId);
    void setPickedImage(const QByteArray& bytes);

    void enableEditing(std::optional<Field> focus = std::nullopt);
    [[nodiscard]] bool hasUnsavedChangesNow() const;
    void cancelEditing();
    // Done with true once stored; false when refused or failed (shown).
    void saveContact(std::function<void(bool)> done = {});
    void handleBackPress();
    void navigateToPrevious() { navigateBy(-1); }
    void navigateToNext() { navigateBy(1); }
    void pickImage();
    void showContactOrders();
    void showContactTasks();

    // UnsavedChangesPage.
    [[nodiscard]] bool hasUnsavedChanges() const override { return hasUnsavedChangesNow(); }
    void saveChanges(std::function<void(bool saved)> done) override { saveContact(std::move(done)); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Snapshot {
        std::array<QString, fieldCount> texts;
        QString type;
        std::optional<qint64> groupId;
    };

    void buildLayout();
    QWidget* buildTopBar();
    void refreshTopBar();
    void refresh();
    void refreshProfile();
    void refreshOverview();
    void refreshBusiness();
    QWidget* buildProfileCard(QWidget* parent);
    QWidget* buildHeaderCard(QWidget* parent);
    QWidget* buildLinkedStudentCard(QWidget* parent);
    QWidget* buildStatCards(QWidget* parent);
    QWidget* buildInfoItem(QWidget* parent, const QString& label, const QString& value);
    QWidget* buildTextItem(QWidget* parent, Field field, const QString& label);
    QWidget* buildTypeItem(QWidget* parent);
    QWidget* buildGroupItem(QWidget* parent);
    QWidget* buildNameBlock(QWidget* parent, bool centred);
    [[nodiscard]] QString groupName() const;
    void initializeTexts();
    void leaveEditing();
    // Back to the stored contact: editing ends and the fields show it again.
    void dropEdits();
    // Asks whether to discard the edits; dropEdits on "Discard".
    void askToDropEdits();
    void goBack();
    void navigateBy(int step);
    void startLoads(bool withGroups);
    // Runs `load` on the next turn of the loop for the contact now shown.
    void deferForContact(std::function<void()> load);
    void loadContactStats();
    void loadAttendanceStats();
    void loadLinkedStudent();
    void viewLinkedStudent();
    [[nodiscard]] Contact buildUpdatedContact() const;

    AppDatabase& db_;
    ContactDetailsOptions options_;
    std::shared_ptr<ContactPrompts> prompts_;
    Contact current_;
    int index_ = 0;
    bool editing_ = false;
    bool wide_ = true;
    std::optional<Field> autofocus_;
    std::array<QString, fieldCount> texts_;
    QString selectedType_;
    std::optional<qint64> selectedGroupId_;
    std::optional<QByteArray> pickedImage_;
    std::vector<Group> groups_;
    bool loadingGroups_ = false;
    std::optional<Snapshot> snapshot_;
    qint64 orderCount_ = 0;
    bool loadingOrders_ = true;
    qint64 taskCount_ = 0;
    bool loadingTasks_ = true;
    QMap<QString, int> attendanceStats_;
    qint64 attendanceEvents_ = 0;
    bool loadingAttendance_ = true;
    std::optional<Student> linkedStudent_;
    int generation_ = 0;
    int pendingLoads_ = 0;
    bool saving_ = false;

    QWidget* topBar_ = nullptr;
    QLabel* positionChip_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QPushButton* editButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QWidget* headerHolder_ = nullptr;
    QWidget* sideColumn_ = nullptr;
    QWidget* sideContent_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QWidget* overview_ = nullptr;
    QWidget* business_ = nullptr;
    ContactNotesTab* notesTab_ = nullptr;
};

}  // namespace orvo
