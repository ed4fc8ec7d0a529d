// The enrolment form's fields: the basic and enrolment column, the Parent/
// Guardian, Medical and Emergency tabs, and the field builders they use.
#include "app/features/nursery/pages/student_contact_form.h"

#include "app/l10n/program_language.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/country_picker.h"
#include "app/widgets/day_picker_dialog.h"
#include "app/widgets/fitted_text_area.h"
#include "app/widgets/material_icons.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace orvo {

namespace {

// Builds the form's input widgets and wires them so that a user's edit reaches markChanged. Small
// builders add a labelled field to a column; text fields go into maps under a string key, while
// choices are returned and kept in members. The same key is the widget's object name, so the save
// code finds the value, the error label and the widget through it. A phone field differs: its
// state lives in phones_, and its line and picker follow that value. The column and the tabs are
// put together from these builders, each in a scroll area that the jump to a failed field relies
// on.
const QStringList kFormBloodTypes = {QStringLiteral("A+"), QStringLiteral("A-"), QStringLiteral("B+"), QStringLiteral("B-"),
                                     QStringLiteral("AB+"), QStringLiteral("AB-"), QStringLiteral("O+"), QStringLiteral("O-")};

// A tinted heading band. The alpha of 26 out of 255 leaves about a tenth of the primary colour, so
// the full-strength title stays readable on it.
QWidget* formSection(const QString& title, QWidget* parent)
{
    auto* band = new QFrame(parent);
    band->setObjectName(QStringLiteral("formSection"));
    const QColor primary = AppTheme::current().scheme.primary;
    // The fill is bound to the frame's object name, so it does not spread to child widgets; the
    // QLabel rule reaches the title by inheritance.
    band->setStyleSheet(QStringLiteral("QFrame#formSection { background: rgba(%1,%2,%3,26); border-radius: 8px; }"
                                       " QLabel { background: transparent; color: %4; font-weight: bold; }")
                            .arg(primary.red())
                            .arg(primary.green())
                            .arg(primary.blue())
                            .arg(primary.name()));
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    auto* icon = new QLabel(band);
    // The device pixel ratio keeps the 18-pixel icon sharp on scaled screens.
    icon->setPixmap(MaterialIcons::pixmap(0xe892, primary, 18, band->devicePixelRatioF()));  // label
    row->addWidget(icon);
    auto* text = new QLabel(title, band);
    text->setObjectName(QStringLiteral("formSectionTitle"));
    row->addWidget(text, 1);
    return band;
}


}  // namespace

// The key must be unique within the form: a second field with the same key would replace the first
// in lines_ and errors_, and the save would read the wrong one.
QLineEdit* StudentContactForm::line(const QString& key, const QString& label, QVBoxLayout* column, const QString& hint)
{
    auto* caption = new QLabel(label, this);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(key);
    edit->setPlaceholderText(hint);
    // textChanged also fires on setText, so a value filled in by code reaches markChanged just as
    // typing does.
    connect(edit, &QLineEdit::textChanged, this, &StudentContactForm::markChanged);
    auto* error = new QLabel(this);
    error->setObjectName(key + QStringLiteral("Error"));
    error->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(AppTheme::current().colors.error.name()));
    // Hidden explicitly, so it stays hidden when the form is shown. checkRequired reveals it, and
    // showFailedFields reads that state to find the failed field.
    error->hide();
    column->addWidget(caption);
    column->addWidget(edit);
    column->addWidget(error);
    lines_[key] = edit;
    errors_[key] = error;
    return edit;
}

// A multi-line field gets no error label and no entry in errors_. checkRequired uses that entry
// without a null check, so a key built here cannot simply be added to its list.
QPlainTextEdit* StudentContactForm::lines(const QString& key, const QString& label, QVBoxLayout* column, int rows,
                                          const QString& hint)
{
    column->addWidget(new QLabel(label, this));
    auto* edit = new FittedTextArea(rows, this);
    edit->setObjectName(key);
    edit->setPlaceholderText(hint);
    connect(edit, &QPlainTextEdit::textChanged, this, &StudentContactForm::markChanged);
    column->addWidget(edit);
    texts_[key] = edit;
    return edit;
}

// Keeps three things in step: the StudentPhoneValue in phones_, the typed line and the country
// picker. Both handlers write to the value first, and a save composes the number from it.
QWidget* StudentContactForm::phoneRow(const QString& key, const QString& label, QVBoxLayout* column)
{
    auto* title = new QLabel(label, this);
    column->addWidget(title);
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* picker = new CountryPicker(box);
    picker->setObjectName(key + QStringLiteral("Country"));
    // operator[] creates a default value when the key has none yet, so the picker starts from that
    // value's country.
    picker->setIsoCode(phones_[key].isoCode());
    auto* edit = new QLineEdit(box);
    edit->setObjectName(key);
    title->setBuddy(edit);
    // Accepts digits, plus signs and spaces, and also an empty field. Without the Unicode option
    // \d matches ASCII digits alone, so Arabic-Indic digits cannot be typed.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[\\d+ ]*")), edit));
    // textEdited fires for the user's typing but not for setText. Showing a stored number
    // therefore does not count as typing it, and the setText below does not call this handler
    // again.
    connect(edit, &QLineEdit::textEdited, this, [this, key, edit, picker](const QString& typed) {
        StudentPhoneValue& value = phones_[key];
        value.setTypedText(typed);
        // The value may hold the text differently from how it was typed. The line is rewritten
        // only when the two differ, because setText moves the cursor and would disturb typing in
        // the middle of a number.
        if (edit->text() != value.text()) {
            edit->setText(value.text());
            edit->setCursorPosition(int(value.text().size()));
        }
        // Typing can change the value's country, so the picker is brought back in line after each
        // edit.
        picker->setIsoCode(value.isoCode());
        markChanged();
    });
    // Choosing a country changes the value but leaves the typed line as it is.
    connect(picker, &CountryPicker::countryChosen, this, [this, key, picker] {
        phones_[key].setCountry(picker->isoCode(), picker->dialCode());
        markChanged();
    });
    row->addWidget(picker);
    row->addWidget(edit, 1);
    column->addWidget(box);
    auto* error = new QLabel(this);
    error->setObjectName(key + QStringLiteral("Error"));
    error->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(AppTheme::current().colors.error.name()));
    error->hide();
    column->addWidget(error);
    // Filed with the plain lines, so a required phone is checked through the same maps as a name.
    lines_[key] = edit;
    errors_[key] = error;
    pickers_[key] = picker;
    return box;
}

// Callers fill the returned combo. For an optional choice the first entry must be the one meaning
// none, since the save treats index 0 that way.
QComboBox* StudentContactForm::choice(const QString& key, const QString& label, QVBoxLayout* column)
{
    column->addWidget(new QLabel(label, this));
    auto* combo = new QComboBox(this);
    combo->setObjectName(key);
    // activated fires when the user picks an entry, not when code sets the index, so preselecting
    // a stored value does not mark the form changed. Picking the current entry again does mark it.
    connect(combo, &QComboBox::activated, this, &StudentContactForm::markChanged);
    column->addWidget(combo);
    return combo;
}

// Fields are created with the form as parent and move to the inner widget when the layout takes
// them in.
QWidget* StudentContactForm::buildBasicColumn()
{
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(scroll);
    auto* v = new QVBoxLayout(inner);
    v->addWidget(formSection(inProgramLanguage("Basic Information", "المعلومات الأساسية"), inner));
    line(QStringLiteral("firstName"), inProgramLanguage("First Name *", "الاسم الأول *"), v);
    line(QStringLiteral("lastName"), inProgramLanguage("Last Name *", "اسم العائلة *"), v);
    // A new student has no number to show, so this row appears in an edit alone.
    if (student_) {
        QLineEdit* id = line(QStringLiteral("studentId"), inProgramLanguage("Student ID (Auto-generated)", "رقم الطالب (يُنشأ تلقائياً)"), v);
        id->setReadOnly(true);
        // Shown, not edited: a muted fill apart from the fields' own, its text still readable.
        const ThemeData& theme = AppTheme::current();
        const QColor fill = theme.isDark() ? theme.colors.surfaceVariant : theme.colors.surfaceContainer;
        id->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; color: %2; }")
                              .arg(fill.name(), readableTone(theme.colors.textSecondary, fill).name()));
        id->setText(student_->studentId.value_or(inProgramLanguage("Not synced yet", "لم تتم المزامنة بعد")));
    }
    // The date has no line and no error label, so checkRequired does not cover it; checkBeforeSave
    // tests dateOfBirth_ separately.
    date_ = new QPushButton(inProgramLanguage("Select Date of Birth *", "اختر تاريخ الميلاد *"), inner);
    date_->setObjectName(QStringLiteral("dateOfBirth"));
    // A box like the fields around it: filled with the primary, the button hid its primary calendar icon.
    date_->setProperty("variant", QStringLiteral("outlined"));
    date_->setIcon(MaterialIcons::icon(0xe7e9, AppTheme::current().scheme.primary, 18));
    connect(date_, &QPushButton::clicked, this, [this] {
        // One click takes a day, as Enter and a double click do.
        const QDate today = QDate::currentDate();
        // The picker opens on the chosen date, or 1095 days (3 × 365) ago when none is set. The
        // earliest day is 6570 days (18 × 365) ago; leap days are not counted, so it falls a few
        // days short of eighteen full years. Closing the picker without a day keeps the old date.
        if (const auto day = DayPickerDialog::ask(this, {.current = dateOfBirth_.value_or(today.addDays(-1095)),
                                                         .earliest = today.addDays(-6570),
                                                         .latest = today,
                                                         .pickOnClick = true,
                                                         .buttons = false}))
            setDateOfBirth(*day);
    });
    v->addWidget(date_);
    gender_ = choice(QStringLiteral("gender"), inProgramLanguage("Gender", "الجنس"), v);
    // The stored gender stays in English whatever the language shown.
    gender_->addItem(QStringLiteral("-"));
    gender_->addItem(inProgramLanguage("Male", "ذكر"), QStringLiteral("Male"));
    gender_->addItem(inProgramLanguage("Female", "أنثى"), QStringLiteral("Female"));
    bloodType_ = choice(QStringLiteral("bloodType"), inProgramLanguage("Blood Type", "فصيلة الدم"), v);
    bloodType_->addItem(QStringLiteral("-"));
    // These entries carry no data, so storedChoice falls back to their text: index 6 is stored as
    // "AB-".
    bloodType_->addItems(kFormBloodTypes);
    line(QStringLiteral("nationality"), inProgramLanguage("Nationality", "الجنسية"), v);
    v->addWidget(formSection(inProgramLanguage("Enrollment Information", "معلومات التسجيل"), inner));
    group_ = choice(QStringLiteral("classGroup"), inProgramLanguage("Class/Group", "الصف/المجموعة"), v);
    // Index 0 means no group. Entries added after it must carry the group's id as their data,
    // because readSaveValues reads the id from there.
    group_->addItem(inProgramLanguage("No group", "بدون مجموعة"));
    status_ = choice(QStringLiteral("status"), inProgramLanguage("Status *", "الحالة *"), v);
    // Unlike the other choices, status has no entry for none: index 0 is a real value and is
    // selected as soon as it is added. Its data must therefore be read directly, not through
    // storedChoice.
    status_->addItem(inProgramLanguage("Active", "نشط"), QStringLiteral("active"));
    status_->addItem(inProgramLanguage("Inactive", "غير نشط"), QStringLiteral("inactive"));
    status_->addItem(inProgramLanguage("Graduated", "متخرج"), QStringLiteral("graduated"));
    v->addStretch();
    scroll->setWidget(inner);
    return scroll;
}

// The pages start without a parent; each then belongs to its scroll area, and that to the tab
// widget, which frees them.
QWidget* StudentContactForm::buildTabs()
{
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("formTabs"));
    auto* parent = new QWidget;
    auto* p = new QVBoxLayout(parent);
    p->addWidget(buildContactLink());
    // The keys used on these pages are repeated as plain strings in the save code, so renaming one
    // here means renaming it there too.
    line(QStringLiteral("parentName"), inProgramLanguage("Parent/Guardian Name *", "اسم ولي الأمر *"), p);
    phoneRow(QStringLiteral("parentPhone"), inProgramLanguage("Parent/Guardian Phone *", "هاتف ولي الأمر *"), p);
    line(QStringLiteral("parentEmail"), inProgramLanguage("Parent/Guardian Email", "البريد الإلكتروني لولي الأمر"), p, QStringLiteral("parent@example.com"));
    line(QStringLiteral("parentOccupation"), inProgramLanguage("Parent/Guardian Occupation", "مهنة ولي الأمر"), p);
    lines(QStringLiteral("parentAddress"), inProgramLanguage("Parent/Guardian Address", "عنوان ولي الأمر"), p, 3, {});
    p->addStretch();
    auto* medical = new QWidget;
    auto* m = new QVBoxLayout(medical);
    lines(QStringLiteral("medicalInfo"), inProgramLanguage("Medical Information", "المعلومات الطبية"), m, 3,
          inProgramLanguage("Any relevant medical conditions or notes", "أي حالات طبية أو ملاحظات ذات صلة"));
    lines(QStringLiteral("allergies"), inProgramLanguage("Allergies", "الحساسية"), m, 2, inProgramLanguage("List any known allergies", "اذكر أي حساسية معروفة"));
    lines(QStringLiteral("medications"), inProgramLanguage("Current Medications", "الأدوية الحالية"), m, 2, inProgramLanguage("List any current medications", "اذكر أي أدوية حالية"));
    lines(QStringLiteral("dietaryRestrictions"), inProgramLanguage("Dietary Restrictions", "القيود الغذائية"), m, 2,
          inProgramLanguage("Any dietary restrictions or special requirements", "أي قيود غذائية أو متطلبات خاصة"));
    line(QStringLiteral("doctorName"), inProgramLanguage("Primary Doctor Name", "اسم الطبيب الأساسي"), m);
    phoneRow(QStringLiteral("doctorPhone"), inProgramLanguage("Primary Doctor Phone", "هاتف الطبيب الأساسي"), m);
    m->addStretch();
    auto* emergency = new QWidget;
    auto* e = new QVBoxLayout(emergency);
    line(QStringLiteral("emergencyContactName"), inProgramLanguage("Emergency Contact Name", "اسم جهة اتصال الطوارئ"), e);
    phoneRow(QStringLiteral("emergencyContactPhone"), inProgramLanguage("Emergency Contact Phone", "هاتف جهة اتصال الطوارئ"), e);
    line(QStringLiteral("emergencyContactRelation"), inProgramLanguage("Relationship to Student", "صلة القرابة بالطالب"), e,
         inProgramLanguage("e.g. Uncle, Aunt, Grandparent", "مثال: عم، خالة، جد"));
    e->addWidget(formSection(inProgramLanguage("Pickup Information", "معلومات الاستلام"), emergency));
    lines(QStringLiteral("pickupAuthorizedPersons"), inProgramLanguage("Authorized Pickup Persons", "الأشخاص المخوّلون بالاستلام"), e, 3,
          inProgramLanguage("List names of people authorized to pick up the child", "اذكر أسماء الأشخاص المخوّلين باستلام الطفل"));
    e->addWidget(formSection(inProgramLanguage("Additional Notes", "ملاحظات إضافية"), emergency));
    lines(QStringLiteral("notes"), inProgramLanguage("Additional Notes", "ملاحظات إضافية"), e, 3,
          inProgramLanguage("Any additional information about the student", "أي معلومات إضافية عن الطالب"));
    e->addStretch();
    // This order must match the Tab enum: parentTab is 0, medicalTab 1 and emergencyTab 2. The
    // first pair is spelled out to give the list its element type.
    for (auto [widget, title] : {std::pair{parent, inProgramLanguage("Parent/Guardian", "ولي الأمر")},
                                 {medical, inProgramLanguage("Medical", "طبي")},
                                 {emergency, inProgramLanguage("Emergency", "الطوارئ")}}) {
        // The tab's widget is this scroll area, not the page. showFailedFields finds the tab by
        // asking which of them contains the field, then scrolls that area.
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(widget);
        tabs_->addTab(scroll, title);
    }
    return tabs_;
}

}  // namespace orvo
