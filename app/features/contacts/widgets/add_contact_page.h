// The full-page form that creates a contact or edits one: basic information
// (name, user name from the remote directory for a new contact, phone with
// its country, address, type, group, its customer and vendor roles, linked
// student), the Professional and
// Address tabs, and the photo. An edited contact's stored phone number is
// kept exactly until its digits or country change. A save refused by the
// data service shows its message and keeps the form. UI thread; owned by
// its parent or the navigator.
#pragma once

#include "app/features/shared_contacts/services/supabase_user_service.h"
#include "app/features/shared_contacts/widgets/contact_prompts.h"
#include "app/models/contact.h"
#include "app/models/group.h"
#include "app/models/student.h"
#include "app/pages/unsaved_changes_page.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QVBoxLayout;

namespace orvo {

class AppDatabase;
class CountryPicker;
class SupabaseUsernameAutocomplete;

class AddContactPage : public QWidget, public UnsavedChangesPage {
    Q_OBJECT
public:
    // `onClose` gets the saved contact, or none when the page is left
    // otherwise. A new contact's user name is looked up in `users`.
    AddContactPage(AppDatabase& db, SupabaseUserService users, std::optional<Contact> contact,
                   std::function<void(std::optional<Contact>)> onClose, std::shared_ptr<ContactPrompts> prompts = {},
                   QWidget* parent = nullptr);

    [[nodiscard]] bool isEditing() const { return editing_.has_value(); }
    // UnsavedChangesPage: in a pane of a split window the navigation asks
    // before another page replaces the form.
    [[nodiscard]] bool hasUnsavedChanges() const override;
    void saveChanges(std::function<void(bool saved)> done) override;
    [[nodiscard]] bool isSaving() const { return saving_; }
    [[nodiscard]] const std::optional<QString>& fullPhoneNumber() const { return fullPhone_; }
    [[nodiscard]] QString nameError() const;
    [[nodiscard]] int saveCount() const { return saveCount_; }

    QLineEdit* nameField() const { return name_; }
    QLineEdit* phoneField() const { return phone_; }
    CountryPicker* countryPicker() const { return country_; }
    SupabaseUsernameAutocomplete* usernameField() const { return usernameAuto_; }
    QComboBox* typeCombo() const { return type_; }
    QComboBox* groupCombo() const { return group_; }
    QComboBox* studentCombo() const { return student_; }
    QCheckBox* customerRole() const { return customerRole_; }
    QCheckBox* vendorRole() const { return vendorRole_; }

    void saveContact();
    void handleBackPress();
    void pickImage();
    void unlinkStudent();
    // A country chosen in the picker.
    void countryChanged();

    // Narrower than this the columns stand one above the other.
    static constexpr int kNarrowWidth = 880;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildLayout();
    void arrangeColumns(bool narrow);
    QWidget* buildBasicColumn();
    QWidget* buildMiddlePanel();
    QWidget* buildPhotoPanel();
    QWidget* buildRoleChoices(QWidget* parent);
    void refreshLinkedRoles();
    void refreshPhoto();
    void fillFromContact(const Contact& c);
    void loadGroups();
    void loadStudents();
    void loadLinkedStudent();
    void updatePhoneNumber();
    void finishSave(const Contact& built);
    void showFields();
    void showSaving(bool saving);
    [[nodiscard]] Contact buildContact() const;
    void close(std::optional<Contact> result);
    // Tells the navigation's save, when one asked for it, how it ended.
    void saveEnded(bool saved);

    AppDatabase& db_;
    SupabaseUserService users_;
    std::optional<Contact> editing_;
    std::function<void(std::optional<Contact>)> onClose_;
    std::shared_ptr<ContactPrompts> prompts_;
    // The contact as the fields showed it once loaded: what changes are measured against.
    Contact loaded_;
    bool saving_ = false;
    bool closed_ = false;
    int saveCount_ = 0;
    bool validated_ = false;
    std::optional<QString> fullPhone_;
    std::optional<QByteArray> pickedPhoto_;
    std::vector<Group> groups_;
    std::vector<Student> unlinked_;
    std::optional<Student> linkedStudent_;
    bool studentsLoading_ = true;

    QScrollArea* pageScroll_ = nullptr;
    QBoxLayout* columns_ = nullptr;
    QScrollArea* basicScroll_ = nullptr;
    QWidget* basicColumn_ = nullptr;
    QWidget* middle_ = nullptr;
    QWidget* photoPanel_ = nullptr;
    bool narrow_ = false;
    std::function<void(bool)> saveDone_;
    QPushButton* saveButton_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLabel* nameError_ = nullptr;
    SupabaseUsernameAutocomplete* usernameAuto_ = nullptr;
    QLineEdit* usernameFixed_ = nullptr;
    QLabel* usernameError_ = nullptr;
    CountryPicker* country_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QLineEdit* address_ = nullptr;
    QPlainTextEdit* addressTab_ = nullptr;
    QComboBox* type_ = nullptr;
    QComboBox* group_ = nullptr;
    QWidget* businessTypeRow_ = nullptr;
    QLineEdit* businessType_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* company_ = nullptr;
    QLineEdit* position_ = nullptr;
    QCheckBox* customerRole_ = nullptr;
    QCheckBox* vendorRole_ = nullptr;
    QWidget* linkedRoles_ = nullptr;
    QComboBox* student_ = nullptr;
    QLabel* photo_ = nullptr;
};

}  // namespace orvo
