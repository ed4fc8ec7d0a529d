// The enrolment form: a new student or an edit of one, in three columns
// (basic and enrolment fields, the Parent/Guardian, Medical and Emergency
// tabs, the photo card). Phone fields pair the contact screens' country
// picker with a StudentPhoneValue, so a stored number left untouched is
// saved exactly as read. Save is refused while one runs and after one
// succeeded, so quick repeated clicks enrol the student once.
// UI thread; owned by its opener, which hears the outcome through onClose.
#pragma once

#include "app/data/tables/school_tables.h"
#include "app/features/nursery/widgets/student_phone_value.h"
#include "app/features/shared_contacts/widgets/contact_prompts.h"
#include "app/models/contact.h"
#include "app/pages/unsaved_changes_page.h"
#include "app/core/routes.h"

#include <QDate>
#include <QMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace orvo {

class AppDatabase;
class CountryPicker;
struct NewStudent;
struct StudentChanges;

class StudentContactForm : public QWidget, public UnsavedChangesPage {
    Q_OBJECT
public:
    enum Tab { parentTab, medicalTab, emergencyTab };

    StudentContactForm(AppDatabase& db, std::optional<db::Student> student,
                       std::shared_ptr<ContactPrompts> prompts = nullptr, QWidget* parent = nullptr);

    // The page for the route "/student_form" ("studentId" for an edit).
    [[nodiscard]] static QWidget* routePage(AppDatabase& db, const routes::StudentFormArgs& arguments);

    // Told true after a save, false when left without one.
    void setOnClose(std::function<void(bool saved)> onClose) { onClose_ = std::move(onClose); }

    // UnsavedChangesPage: in a pane of a split window the navigation asks
    // before another page replaces the form.
    [[nodiscard]] bool hasUnsavedChanges() const override { return changed_; }
    void saveChanges(std::function<void(bool saved)> done) override;
    [[nodiscard]] bool isSaving() const { return saving_; }
    [[nodiscard]] QTabWidget* tabs() const { return tabs_; }
    [[nodiscard]] StudentPhoneValue phone(const QString& key) const { return phones_.value(key); }
    [[nodiscard]] QString fieldError(const QString& key) const;
    [[nodiscard]] std::optional<QDate> dateOfBirth() const { return dateOfBirth_; }
    [[nodiscard]] const std::optional<QString>& parentContactId() const { return parentContactId_; }

    void setDateOfBirth(const QDate& date);
    void setParentContact(const std::optional<Contact>& contact);
    void pickImage();
    void saveStudentContact();
    void handleBackPress();

private:
    QWidget* buildHeader();
    QWidget* buildBasicColumn();
    QWidget* buildTabs();
    QWidget* buildPhotoCard();
    QWidget* buildContactLink();
    void refreshContactLink();
    void placeLinkInTabOrder();
    QLineEdit* line(const QString& key, const QString& label, QVBoxLayout* column, const QString& hint = {});
    QPlainTextEdit* lines(const QString& key, const QString& label, QVBoxLayout* column, int rows, const QString& hint);
    QWidget* phoneRow(const QString& key, const QString& label, QVBoxLayout* column);
    QComboBox* choice(const QString& key, const QString& label, QVBoxLayout* column);
    void fill(const db::Student& s);
    void loadChoices();
    void markChanged();
    [[nodiscard]] QString text(const QString& key) const;
    [[nodiscard]] bool checkRequired();
    // Brings the first field whose check failed into view, on its tab.
    void showFailedFields();
    void close(bool saved);
    // The steps of a save: the checks, the values read once, the typed
    // parent linked, then the new student or the edit from the fields.
    struct SaveValues;
    [[nodiscard]] bool checkBeforeSave();
    [[nodiscard]] SaveValues readSaveValues() const;
    void linkTypedParent();
    [[nodiscard]] NewStudent newStudentFrom(const SaveValues& values);
    [[nodiscard]] StudentChanges studentChangesFrom(const SaveValues& values);
    template <class Fields>
    void fillFields(Fields& fields, const SaveValues& values);
    // A phone as composed with its country code, else as typed.
    [[nodiscard]] QString phoneOrText(const QString& key);
    // A field's text; none when empty.
    [[nodiscard]] std::optional<QString> optionalText(const char* key) const;

    AppDatabase& db_;
    std::optional<db::Student> student_;
    std::shared_ptr<ContactPrompts> prompts_;
    std::function<void(bool)> onClose_;
    bool initialising_ = true;
    bool changed_ = false;
    bool saving_ = false;
    bool saved_ = false;
    std::optional<QDate> dateOfBirth_;
    std::optional<QString> parentContactId_;
    std::optional<QByteArray> pickedPhoto_;
    std::vector<Contact> contacts_;
    QMap<QString, StudentPhoneValue> phones_;
    QMap<QString, QLineEdit*> lines_;
    QMap<QString, QPlainTextEdit*> texts_;
    QMap<QString, QLabel*> errors_;
    QMap<QString, CountryPicker*> pickers_;
    QComboBox* gender_ = nullptr;
    QComboBox* bloodType_ = nullptr;
    QComboBox* group_ = nullptr;
    QComboBox* status_ = nullptr;
    QPushButton* date_ = nullptr;
    QPushButton* save_ = nullptr;
    QToolButton* photo_ = nullptr;
    QWidget* link_ = nullptr;
    QTabWidget* tabs_ = nullptr;
};

}  // namespace orvo
