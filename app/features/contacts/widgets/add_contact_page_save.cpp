// The contact form's saving and leaving: the contact read from the fields,
// the checks before saving, the store with its role links, the question
// about unsaved changes, unlinking the student and closing the page.
#include "app/features/contacts/widgets/add_contact_page.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/features/contacts/services/contact_role_linking_service.h"
#include "app/features/shared_contacts/widgets/contact_formats.h"
#include "app/features/shared_contacts/widgets/contact_text.h"
#include "app/features/shared_contacts/widgets/username_autocomplete.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/navigator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <utility>

namespace orvo {

namespace {

// Reads the form into a Contact, checks it, stores it and leaves the page. A save starts in
// saveContact, may wait for the directory's answer about a typed user name, and passes to
// finishSave, which writes the contact, links a chosen student and closes. saving_ blocks a second
// save until the first has ended, and each refusal clears it and keeps the form open. A save asked
// for by the navigation leaves its callback in saveDone_, which saveEnded hands the outcome.
// Callbacks here can outlive or destroy the page, so a QPointer is tested before the page is
// touched again.
std::optional<QString> orNone(const QString& t) { return t.isEmpty() ? std::nullopt : std::optional<QString>(t); }

}  // namespace

// Reads the widgets at the moment of the call, so calling it later picks up later typing. Empty
// optional fields become none rather than empty strings. Where the form holds no value of its own,
// the edited contact's value is carried over.
Contact AddContactPage::buildContact() const
{
    Contact c;
    if (editing_) c.id = editing_->id;
    c.name = name_->text();
    // The name as the directory confirmed it: blanks typed around it would
    // tie the contact to no account and slip past the uniqueness check.
    c.username = usernameAuto_ ? orNone(usernameAuto_->text().trimmed()) : (editing_ ? editing_->username : std::nullopt);
    c.phoneNumber = fullPhone_ && !fullPhone_->isEmpty() ? fullPhone_ : std::nullopt;
    c.address = orNone(address_->text());
    // With nothing selected (index -1) an edited contact keeps its type and a new one becomes
    // "individual".
    c.type = type_->currentIndex() >= 0 ? type_->currentData().toString() : (editing_ ? editing_->type : QStringLiteral("individual"));
    // Text left in the business type field is dropped when the chosen type doesn't keep one.
    if (ContactFormats::keepsBusinessType(c.type)) c.businessType = orNone(businessType_->text());
    c.email = orNone(email_->text());
    c.company = orNone(company_->text());
    c.position = orNone(position_->text());
    c.image = pickedPhoto_ ? pickedPhoto_ : (editing_ ? editing_->image : std::nullopt);
    // Three cases: an entry with data sets that group; a selected entry without data leaves the
    // contact without a group; no selection at all (index -1) keeps the edited contact's group, so
    // it isn't lost just because the combo couldn't show it.
    const QVariant groupData = group_->currentData();
    if (groupData.isValid()) c.groupId = groupData.toLongLong();
    else if (group_->currentIndex() < 0 && editing_) c.groupId = editing_->groupId;
    c.isCustomer = customerRole_->isChecked();
    c.isVendor = vendorRole_->isChecked();
    return c;
}

// Runs the checks from cheap to slow: required fields, then the directory, then the user names
// already stored. Each path that refuses must both call stop() and report through
// saveEnded(false); otherwise the button stays disabled or the navigation waits for an answer.
void AddContactPage::saveContact()
{
    if (saving_) return;
    saving_ = true;
    showSaving(true);
    // Holds a plain this and is copied into the directory callback below, so there it may run only
    // after the self check.
    const auto stop = [this] {
        saving_ = false;
        showSaving(false);
    };
    // A name made only of blanks counts as missing.
    const bool nameOk = !name_->text().trimmed().isEmpty();
    nameError_->setText(contactText("Please enter a name", "الرجاء إدخال اسم"));
    nameError_->setVisible(!nameOk);
    const QString userError = usernameAuto_ ? usernameAuto_->validationError() : QString();
    usernameError_->setText(userError);
    usernameError_->setVisible(!userError.isEmpty());
    if (!nameOk || !userError.isEmpty()) {
        stop();
        QPointer<AddContactPage> self(this);
        EnhancedSnackBar::showCustom(this, appColors().error, MaterialIcons::icon(MaterialIcons::error, Qt::white, 24),
                                     contactText("Please fill in all required fields to save the contact.",
                                                 "الرجاء ملء جميع الحقول المطلوبة لحفظ جهة الاتصال."),
                                     contactText("Show Fields", "عرض الحقول"), [self] {
                                         if (self) self->showFields();
                                     },
                                     std::chrono::milliseconds(3000));
        saveEnded(false);
        return;
    }
    const QString typedName = usernameAuto_ ? usernameAuto_->text().trimmed() : QString();
    // Without a typed user name there is nothing to look up, and the save finishes within this
    // call.
    if (typedName.isEmpty()) {
        finishSave(buildContact());
        return;
    }
    QPointer<AddContactPage> self(this);
    usernameAuto_->checkTyped([self, typedName, stop](bool exists) {
        if (!self) return;
        // The fields stay open while the directory answers: what was typed
        // meanwhile is saved too, and a name or user name changed meanwhile
        // goes through the checks again.
        if (self->usernameAuto_->text().trimmed() != typedName || self->name_->text().trimmed().isEmpty()) {
            // saving_ has to be cleared first, because saveContact returns at once while it is
            // set. saveEnded is not called here: saveDone_ stays stored and hears how the repeated
            // save ends. For example, "ali" changed to "ali2" during the lookup differs from
            // typedName, so "ali2" gets its own lookup.
            stop();
            self->saveContact();
            return;
        }
        if (!exists) {
            stop();
            EnhancedSnackBar::showError(self, contactText("Username does not exist in Supabase. Please select from the suggestions.", "اسم المستخدم غير موجود في Supabase. الرجاء الاختيار من الاقتراحات."),
                                        std::chrono::milliseconds(3000));
            self->saveEnded(false);
            return;
        }
        if (!ContactDataService(self->db_).isUsernameAvailable(typedName)) {
            stop();
            EnhancedSnackBar::showError(self, contactText("Username \"%1\" is already used by another contact. Please choose a different username.",
                                                          "اسم المستخدم \"%1\" مستخدم من قبل جهة اتصال أخرى. الرجاء اختيار اسم مستخدم مختلف.")
                                                  .arg(typedName));
            self->saveEnded(false);
            return;
        }
        self->finishSave(self->buildContact());
    });
}

// Relies on the save button having a child widget named saveProgress.
void AddContactPage::showSaving(bool saving)
{
    saveButton_->setEnabled(!saving);
    saveButton_->setIcon(saving ? QIcon() : MaterialIcons::icon(0xe161, AppTheme::current().scheme.onPrimary, 18));
    auto* progress = saveButton_->findChild<QWidget*>(QStringLiteral("saveProgress"));
    const bool rtl = saveButton_->layoutDirection() == Qt::RightToLeft;
    // Placed by hand at the button's leading edge and centred vertically. On a button 120 wide and
    // 40 high, a progress widget 16 high goes to y = (40 - 16) / 2 = 12, with x = 10 left to right
    // and x = 120 - 26 = 94 right to left.
    progress->move(rtl ? saveButton_->width() - 26 : 10, (saveButton_->height() - progress->height()) / 2);
    progress->setVisible(saving);
}

// Brings the top of the form, where the required fields are, back into view.
void AddContactPage::showFields()
{
    // The fields' own scroll side by side, the page's when the columns stand one above the other.
    QScrollArea* scroll = narrow_ ? pageScroll_ : basicScroll_;
    if (!scroll) return;
    // Owned by the scroll area, so it goes away with it if the page closes mid-animation;
    // otherwise it deletes itself when it stops.
    auto* animation = new QPropertyAnimation(scroll->verticalScrollBar(), "value", scroll);
    animation->setDuration(500);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setEndValue(scroll->verticalScrollBar()->minimum());
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Expects saving_ to be set and the form's checks to have passed. A phone number already in use,
// or an exception from the store, ends the save with the form still open.
void AddContactPage::finishSave(const Contact& built)
{
    Contact saved = built;
    try {
        ContactDataService contacts(db_);
        // Said in the form's language; the data service's own refusal is English.
        if (built.phoneNumber && !contacts.isPhoneNumberAvailable(*built.phoneNumber, editing_ ? editing_->id : std::nullopt)) {
            saving_ = false;
            showSaving(false);
            EnhancedSnackBar::showError(this, contactText("Phone number \"%1\" is already used by another contact",
                                                          "رقم الهاتف \"%1\" مستخدم من قبل جهة اتصال أخرى")
                                                  .arg(*built.phoneNumber));
            saveEnded(false);
            return;
        }
        // Only what this form changed: an edit stored since it opened stays.
        if (editing_) saved = contacts.updateContactEdit(*editing_, built);
        else saved = built.copyWith(contacts.addContact(built));
    } catch (const std::exception& error) {
        // The data service's refusal (a phone number in use) is shown; the form keeps its input.
        AppLogger::e(QStringLiteral("Error saving contact"), error);
        saving_ = false;
        showSaving(false);
        EnhancedSnackBar::showError(this, QString::fromUtf8(error.what()));
        saveEnded(false);
        return;
    }
    // Counted as soon as the contact is stored, so a failed student link below doesn't take it
    // back.
    ++saveCount_;
    // Linking needs the stored contact's id, so it comes after the store. A failure here shows a
    // message only: the contact stays saved, and the page still reports success and closes.
    if (saved.id && student_ && student_->currentData().isValid()) {
        try {
            ContactRoleLinkingService(db_).linkStudentToContact(student_->currentData().toLongLong(), *saved.id);
        } catch (const std::exception& error) {
            EnhancedSnackBar::showError(this, contactText("Contact saved but failed to link student: ", "تم حفظ جهة الاتصال لكن تعذّر ربط الطالب: ") +
                                                  QString::fromUtf8(error.what()));
        }
    }
    saving_ = false;
    // The saved state becomes the baseline for unsaved changes before the callback runs, so code
    // that asks the page from there is not measured against the old values.
    loaded_ = built;
    QPointer<AddContactPage> self(this);
    // The callback may replace and destroy this page, hence the check before close().
    saveEnded(true);
    if (self) close(saved);
}

// If a save is already running, saveContact returns at once and that running save reports to the
// callback stored here.
void AddContactPage::saveChanges(std::function<void(bool saved)> done)
{
    saveDone_ = std::move(done);
    saveContact();
}

void AddContactPage::saveEnded(bool saved)
{
    // The callback is taken out of saveDone_ before it runs, so it is called at most once, and a
    // new save started from inside it can store its own.
    if (auto done = std::exchange(saveDone_, {})) done(saved);
}

void AddContactPage::handleBackPress()
{
    if (!hasUnsavedChanges()) {
        close(std::nullopt);
        return;
    }
    // Discard closes without a result. Save closes only if it succeeds, by way of finishSave. Any
    // other answer leaves the form as it was.
    QPointer<AddContactPage> self(this);
    prompts_->askUnsavedChanges(this, contactText("Save & Exit", "حفظ وخروج"), [self](ContactPrompts::Unsaved a) {
        if (!self) return;
        if (a == ContactPrompts::Unsaved::discard) self->close(std::nullopt);
        else if (a == ContactPrompts::Unsaved::save) self->saveContact();
    });
}

void AddContactPage::unlinkStudent()
{
    // Only a stored contact with a linked student has something to unlink.
    if (!editing_ || !editing_->id || !linkedStudent_) return;
    QPointer<AddContactPage> self(this);
    // Copied before the question, so the answer applies to the student shown when it was asked,
    // even if linkedStudent_ changes meanwhile.
    const qint64 studentId = linkedStudent_->id;
    prompts_->confirm(this, contactText("Unlink", "إلغاء الربط"),
                      contactText("Are you sure you want to unlink this student from the contact?", "هل أنت متأكد أنك تريد إلغاء ربط هذا الطالب بجهة الاتصال؟"),
                      contactText("Unlink", "إلغاء الربط"), [self, studentId](bool yes) {
                          if (!self || !yes) return;
                          try {
                              ContactRoleLinkingService(self->db_).unlinkStudentFromContact(studentId);
                          } catch (const std::exception& error) {
                              EnhancedSnackBar::showError(self, contactText("Error unlinking student: ", "خطأ في إلغاء ربط الطالب: ") +
                                                                    QString::fromUtf8(error.what()));
                              return;
                          }
                          // Reached only when the service call didn't throw; after a failure
                          // linkedStudent_ is kept. Both student views are then loaded again from
                          // the changed link.
                          self->linkedStudent_.reset();
                          self->loadLinkedStudent();
                          self->loadStudents();
                          EnhancedSnackBar::showInfo(self, contactText("Student unlinked successfully", "تم إلغاء ربط الطالب بنجاح"));
                      });
}

// Runs its work once: closed_ is set before onClose_ is called, so a callback that leads back here
// does nothing more.
void AddContactPage::close(std::optional<Contact> result)
{
    if (closed_) return;
    closed_ = true;
    QPointer<AddContactPage> self(this);
    // Must be read before result is moved into the callback. It holds the contact's id, or an
    // invalid QVariant when the page is left without a saved contact.
    const QVariant popped = result && result->id ? QVariant::fromValue(*result->id) : QVariant();
    if (onClose_) onClose_(std::move(result));
    if (!self) return;
    // One way out for Save, Back, Escape and Alt+Left: the form pops its own
    // route; the opener hears the outcome through its callback or the pop's result.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* navigator = qobject_cast<Navigator*>(w)) {
            // Pops only while this page is on top, so a callback that has already popped it or
            // opened another page doesn't lose a second route. The search ends at the nearest
            // navigator either way.
            if (navigator->currentPage() == this) navigator->pop(popped);
            return;
        }
    // Shown on its own (no navigator): it closes its window.
    if (isWindow()) QWidget::close();
}

}  // namespace orvo
