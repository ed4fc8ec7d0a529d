// Saving the enrolment form: the required fields checked (and the first
// failed one brought into view), the typed parent linked as a contact, then
// the new student enrolled or the edit written.
#include "app/features/nursery/pages/student_contact_form.h"

#include "app/data/app_database.h"
#include "app/data/data_service/model_conversions.h"
#include "app/features/nursery/services/parent_contact_service.h"
#include "app/features/nursery/services/student_profile_service.h"
#include "app/features/nursery/widgets/student_details_values.h"
#include "app/l10n/program_language.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <algorithm>
#include <chrono>

namespace orvo {

namespace {

// Takes the form from a click on save to a stored student. Checks come first and may refuse; then
// the values that need converting are read, the typed parent is linked to a contact, and one
// shared routine fills either a new record or a set of changes. That order matters, since the
// record carries the contact id found by the linking step. The flags saving_ and saved_ guard the
// whole run, and a failure during linking or writing reopens the form for another try. Optional
// fields left empty are passed on as no value.
std::optional<QString> noneIfEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// A choice as stored: its data (the English word) or, without one, its text; none for "-".
std::optional<QString> storedChoice(QComboBox* combo)
{
    // Covers both -1, when nothing is selected, and 0, the "-" entry.
    if (combo->currentIndex() <= 0) return std::optional<QString>();
    const QString stored = combo->currentData().toString();
    return std::optional<QString>(stored.isEmpty() ? combo->currentText() : stored);
}

}  // namespace

// The values that need a conversion or a decision, gathered before linking and writing start.
// Plain text fields are read later, in fillFields.
struct StudentContactForm::SaveValues {
    std::optional<QByteArray> photo;
    std::optional<QStringList> pickup;
    sql::DateTime born;
    std::optional<qint64> group;
};

// Goes through the whole list without stopping at the first gap, so every missing field shows its
// message at once and a field since filled loses its own.
bool StudentContactForm::checkRequired()
{
    const QList<std::pair<QString, const char*>> required = {
        {QStringLiteral("firstName"), "Please enter first name"},
        {QStringLiteral("lastName"), "Please enter last name"},
        {QStringLiteral("parentName"), "Please enter parent/guardian name"},
        {QStringLiteral("parentPhone"), "Please enter parent/guardian phone"}};
    bool ok = true;
    for (const auto& [key, message] : required) {
        // A name made of spaces counts as missing; the phone is tested without that trimming.
        const QString value = key == QLatin1String("parentPhone") ? text(key) : text(key).trimmed();
        errors_[key]->setText(QString::fromLatin1(message));
        errors_[key]->setVisible(value.isEmpty());
        ok = ok && !value.isEmpty();
    }
    return ok && status_->currentIndex() >= 0;
}

// Relies on the error labels left by the last checkRequired and does not check again. The list
// order decides which field counts as first.
void StudentContactForm::showFailedFields()
{
    for (const QString& key : {QStringLiteral("firstName"), QStringLiteral("lastName"), QStringLiteral("parentName"),
                               QStringLiteral("parentPhone")}) {
        QLabel* error = errors_.value(key);
        // isHidden rather than isVisible: a label on a tab that is not selected is not visible,
        // even when its error has been switched on.
        if (!error || error->isHidden()) continue;
        QWidget* field = findChild<QWidget*>(key);
        if (!field) return;
        // A field on another tab: that tab first.
        for (int i = 0; i < tabs_->count(); ++i)
            if (tabs_->widget(i)->isAncestorOf(field)) tabs_->setCurrentIndex(i);
        QScrollArea* scroll = nullptr;
        // Walks up to the nearest scroll area, which is the basic column's or that of the tab
        // holding the field.
        for (QWidget* w = field->parentWidget(); w && !scroll; w = w->parentWidget()) scroll = qobject_cast<QScrollArea*>(w);
        if (!scroll || !scroll->widget()) return;
        QScrollBar* bar = scroll->verticalScrollBar();
        // Measured within the scrolled content, so it compares directly with the scroll bar's
        // value.
        const int top = field->mapTo(scroll->widget(), QPoint(0, 0)).y();
        const int view = scroll->viewport()->height();
        // Already in sight: nothing moves. Else the field and its label come up with room above.
        if (top >= bar->value() && top + field->height() <= bar->value() + view) return;
        auto* slide = new QPropertyAnimation(bar, "value", scroll);
        slide->setDuration(500);
        slide->setEasingCurve(QEasingCurve::InOutCubic);
        // Leaves 48 pixels above the field, within the bar's range: with a range of 0 to 300, a
        // top of 30 gives -18 and becomes 0, and a top of 400 gives 352 and becomes 300.
        slide->setEndValue(std::clamp(top - 48, bar->minimum(), bar->maximum()));
        slide->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
}

void StudentContactForm::saveStudentContact()
{
    // saving_ stops a call that arrives while a save runs, saved_ one that arrives after success.
    if (saving_ || saved_) return;
    if (!checkBeforeSave()) return;
    // Set after the checks, so a refused save leaves the button usable.
    saving_ = true;
    save_->setEnabled(false);
    const SaveValues values = readSaveValues();
    try {
        // Must run before the record is built, because fillFields copies parentContactId_. If the
        // write then fails, the id stays set and a retry reuses that contact.
        linkTypedParent();
        StudentProfileService service(db_);
        if (!student_) service.createStudent(newStudentFrom(values));
        else service.updateStudent(student_->id, studentChangesFrom(values));
    } catch (const std::exception& error) {
        // changed_ is left alone, so the form still counts as unsaved.
        saving_ = false;
        save_->setEnabled(true);
        EnhancedSnackBar::showError(this, inProgramLanguage("Error saving student: ", "خطأ في حفظ الطالب: ") + QString::fromUtf8(error.what()));
        return;
    }
    saving_ = false;
    saved_ = true;  // a second click must not enrol the student again
    changed_ = false;
    // Comes last because closing may end the form's life; no member is touched afterwards.
    close(true);
}

void StudentContactForm::saveChanges(std::function<void(bool saved)> done)
{
    // Tells whether the form survived the save, so that saved_ is not read from a deleted object.
    QPointer<StudentContactForm> self(this);
    saveStudentContact();
    // A stored form closes itself; one refused stays open and says why.
    done(!self || saved_);
}

// The required fields and the date of birth; a snack bar says what is missing.
bool StudentContactForm::checkBeforeSave()
{
    if (!checkRequired()) {
        // The button on the snack bar can be pressed after the form is gone, so the callback holds
        // a guarded pointer.
        QPointer<StudentContactForm> self(this);
        EnhancedSnackBar::showCustom(this, AppTheme::current().colors.error,
                                     MaterialIcons::icon(MaterialIcons::error, Qt::white, 20),
                                     inProgramLanguage("Please fill in all required fields to save the student.", "يرجى تعبئة جميع الحقول المطلوبة لحفظ الطالب."),
                                     inProgramLanguage("Show Fields", "إظهار الحقول"),
                                     [self] {
                                         if (self) self->showFailedFields();
                                     },
                                     std::chrono::milliseconds(3000));
        return false;
    }
    // This check is what lets readSaveValues use dateOfBirth_ without testing it.
    if (!dateOfBirth_) {
        EnhancedSnackBar::showError(this, inProgramLanguage("Please select date of birth", "يرجى اختيار تاريخ الميلاد"));
        return false;
    }
    return true;
}

StudentContactForm::SaveValues StudentContactForm::readSaveValues() const
{
    // The values follow the member order of SaveValues. A newly picked photo wins, then an edited
    // student's stored one, so an edit that leaves the photo alone keeps it.
    return SaveValues{
        pickedPhoto_ ? pickedPhoto_ : student_ ? student_->photo : std::nullopt,
        student_details::splitPickup(text(QStringLiteral("pickupAuthorizedPersons"))),
        sql::DateTime::fromLocal(dateOfBirth_->year(), dateOfBirth_->month(), dateOfBirth_->day()),
        group_->currentIndex() <= 0 ? std::nullopt : std::optional<qint64>(group_->currentData().toLongLong()),
    };
}

// The parent typed on the form becomes (or finds) a contact and is linked as the primary parent.
void StudentContactForm::linkTypedParent()
{
    // A contact already linked is kept, and the typed parent fields are not used to look for
    // another.
    if (!parentContactId_) {
        parentContactId_ = ParentContactService(db_).contactFor(text(QStringLiteral("parentName")),
                                                                phoneOrText(QStringLiteral("parentPhone")),
                                                                optionalText("parentEmail"), optionalText("parentAddress"));
        // The contact joins the local list only if its id is not there yet, which avoids
        // duplicates; the link display is then refreshed.
        if (parentContactId_ && !std::any_of(contacts_.begin(), contacts_.end(),
                                             [this](const Contact& c) { return c.id == parentContactId_; })) {
            if (auto made = db_.contacts().findByKey(*parentContactId_)) contacts_.push_back(convert::contact(*made));
            refreshContactLink();
        }
    }
}

QString StudentContactForm::phoneOrText(const QString& key)
{
    // operator[] may insert a missing key, so this method and those that call it cannot be const.
    return phones_[key].composed().value_or(text(key));
}

std::optional<QString> StudentContactForm::optionalText(const char* key) const
{
    return noneIfEmpty(text(QString::fromLatin1(key)));
}

// A new student and an edit carry the same fields, read alike.
template <class Fields>
void StudentContactForm::fillFields(Fields& f, const SaveValues& values)
{
    // Fields is NewStudent or StudentChanges. Both need every member named here, so a field added
    // for one must exist in the other or the build fails.
    f.firstName = text(QStringLiteral("firstName"));
    f.lastName = text(QStringLiteral("lastName"));
    f.dateOfBirth = values.born;
    f.gender = storedChoice(gender_);
    f.bloodType = storedChoice(bloodType_);
    f.nationality = optionalText("nationality");
    f.photo = values.photo;
    f.parentName = text(QStringLiteral("parentName"));
    f.parentPhone = phoneOrText(QStringLiteral("parentPhone"));
    f.parentEmail = optionalText("parentEmail");
    f.parentAddress = optionalText("parentAddress");
    f.parentOccupation = optionalText("parentOccupation");
    // The emergency name and phone are passed as plain text, empty when not filled in, while the
    // relation becomes no value.
    f.emergencyContactName = text(QStringLiteral("emergencyContactName"));
    f.emergencyContactPhone = phoneOrText(QStringLiteral("emergencyContactPhone"));
    f.emergencyContactRelation = optionalText("emergencyContactRelation");
    f.medicalInfo = optionalText("medicalInfo");
    f.allergies = optionalText("allergies");
    f.medications = optionalText("medications");
    f.dietaryRestrictions = optionalText("dietaryRestrictions");
    f.doctorName = optionalText("doctorName");
    f.doctorPhone = phones_[QStringLiteral("doctorPhone")].composed();
    f.pickupAuthorizedPersons = values.pickup;
    f.classGroupId = values.group;
    // Read directly, since storedChoice would turn "active" at index 0 into none.
    f.status = status_->currentData().toString();
    f.notes = optionalText("notes");
    f.parentContactId = parentContactId_;
}

NewStudent StudentContactForm::newStudentFrom(const SaveValues& values)
{
    NewStudent s;
    fillFields(s, values);
    return s;
}

// Needs student_ to be set, which holds because saveStudentContact calls it for an edit alone.
StudentChanges StudentContactForm::studentChangesFrom(const SaveValues& values)
{
    StudentChanges c;
    if (student_->studentId) c.studentId = student_->studentId;
    fillFields(c, values);
    return c;
}

}  // namespace orvo
