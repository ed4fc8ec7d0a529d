// The enrolment form's fields: the basic and enrolment column, the Parent/
// Guardian, Medical and Emergency tabs, and the field builders they use.
#include "app/features/nursery/pages/student_contact_form.h"

#include "app/features/contacts/widgets/contact_text.h"
#include "app/features/contacts/widgets/country_picker.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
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

const QStringList kFormBloodTypes = {QStringLiteral("A+"), QStringLiteral("A-"), QStringLiteral("B+"), QStringLiteral("B-"),
                                     QStringLiteral("AB+"), QStringLiteral("AB-"), QStringLiteral("O+"), QStringLiteral("O-")};

QWidget* formSection(const QString& title, QWidget* parent)
{
    auto* band = new QFrame(parent);
    band->setObjectName(QStringLiteral("formSection"));
    const QColor primary = AppTheme::current().scheme.primary;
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
    icon->setPixmap(MaterialIcons::pixmap(0xe892, primary, 18, band->devicePixelRatioF()));  // label
    row->addWidget(icon);
    auto* text = new QLabel(title, band);
    text->setObjectName(QStringLiteral("formSectionTitle"));
    row->addWidget(text, 1);
    return band;
}

}  // namespace

QLineEdit* StudentContactForm::line(const QString& key, const QString& label, QVBoxLayout* column, const QString& hint)
{
    auto* caption = new QLabel(label, this);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(key);
    edit->setPlaceholderText(hint);
    connect(edit, &QLineEdit::textChanged, this, &StudentContactForm::markChanged);
    auto* error = new QLabel(this);
    error->setObjectName(key + QStringLiteral("Error"));
    error->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(AppTheme::current().colors.error.name()));
    error->hide();
    column->addWidget(caption);
    column->addWidget(edit);
    column->addWidget(error);
    lines_[key] = edit;
    errors_[key] = error;
    return edit;
}

QPlainTextEdit* StudentContactForm::lines(const QString& key, const QString& label, QVBoxLayout* column, int rows,
                                          const QString& hint)
{
    column->addWidget(new QLabel(label, this));
    auto* edit = new QPlainTextEdit(this);
    edit->setObjectName(key);
    edit->setPlaceholderText(hint);
    edit->setFixedHeight(14 + rows * edit->fontMetrics().lineSpacing() + 10);
    connect(edit, &QPlainTextEdit::textChanged, this, &StudentContactForm::markChanged);
    column->addWidget(edit);
    texts_[key] = edit;
    return edit;
}

QWidget* StudentContactForm::phoneRow(const QString& key, const QString& label, QVBoxLayout* column)
{
    auto* title = new QLabel(label, this);
    column->addWidget(title);
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* picker = new CountryPicker(box);
    picker->setObjectName(key + QStringLiteral("Country"));
    picker->setIsoCode(phones_[key].isoCode());
    auto* edit = new QLineEdit(box);
    edit->setObjectName(key);
    title->setBuddy(edit);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[\\d+ ]*")), edit));
    connect(edit, &QLineEdit::textEdited, this, [this, key, edit, picker](const QString& typed) {
        StudentPhoneValue& value = phones_[key];
        value.setTypedText(typed);
        if (edit->text() != value.text()) {
            edit->setText(value.text());
            edit->setCursorPosition(int(value.text().size()));
        }
        picker->setIsoCode(value.isoCode());
        markChanged();
    });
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
    lines_[key] = edit;
    errors_[key] = error;
    pickers_[key] = picker;
    return box;
}

QComboBox* StudentContactForm::choice(const QString& key, const QString& label, QVBoxLayout* column)
{
    column->addWidget(new QLabel(label, this));
    auto* combo = new QComboBox(this);
    combo->setObjectName(key);
    connect(combo, &QComboBox::activated, this, &StudentContactForm::markChanged);
    column->addWidget(combo);
    return combo;
}

QWidget* StudentContactForm::buildBasicColumn()
{
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(scroll);
    auto* v = new QVBoxLayout(inner);
    v->addWidget(formSection(contactText("Basic Information", "المعلومات الأساسية"), inner));
    line(QStringLiteral("firstName"), contactText("First Name *", "الاسم الأول *"), v);
    line(QStringLiteral("lastName"), contactText("Last Name *", "اسم العائلة *"), v);
    if (student_) {
        QLineEdit* id = line(QStringLiteral("studentId"), contactText("Student ID (Auto-generated)", "رقم الطالب (يُنشأ تلقائياً)"), v);
        id->setReadOnly(true);
        id->setText(student_->studentId.value_or(contactText("Not synced yet", "لم تتم المزامنة بعد")));
    }
    date_ = new QPushButton(contactText("Select Date of Birth *", "اختر تاريخ الميلاد *"), inner);
    date_->setObjectName(QStringLiteral("dateOfBirth"));
    date_->setIcon(MaterialIcons::icon(0xe7e9, AppTheme::current().scheme.primary, 18));
    connect(date_, &QPushButton::clicked, this, [this] {
        QDialog dialog(this);
        auto* col = new QVBoxLayout(&dialog);
        auto* calendar = new QCalendarWidget(&dialog);
        const QDate today = QDate::currentDate();
        calendar->setDateRange(today.addDays(-6570), today);
        calendar->setSelectedDate(dateOfBirth_.value_or(today.addDays(-1095)));
        connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
        // One click takes a day, as Enter and a double click do.
        connect(calendar, &QCalendarWidget::clicked, &dialog, &QDialog::accept);
        col->addWidget(calendar);
        if (dialog.exec() == QDialog::Accepted) setDateOfBirth(calendar->selectedDate());
    });
    v->addWidget(date_);
    gender_ = choice(QStringLiteral("gender"), contactText("Gender", "الجنس"), v);
    // The stored gender stays in English whatever the language shown.
    gender_->addItem(QStringLiteral("-"));
    gender_->addItem(contactText("Male", "ذكر"), QStringLiteral("Male"));
    gender_->addItem(contactText("Female", "أنثى"), QStringLiteral("Female"));
    bloodType_ = choice(QStringLiteral("bloodType"), contactText("Blood Type", "فصيلة الدم"), v);
    bloodType_->addItem(QStringLiteral("-"));
    bloodType_->addItems(kFormBloodTypes);
    line(QStringLiteral("nationality"), contactText("Nationality", "الجنسية"), v);
    v->addWidget(formSection(contactText("Enrollment Information", "معلومات التسجيل"), inner));
    group_ = choice(QStringLiteral("classGroup"), contactText("Class/Group", "الصف/المجموعة"), v);
    group_->addItem(contactText("No group", "بدون مجموعة"));
    status_ = choice(QStringLiteral("status"), contactText("Status *", "الحالة *"), v);
    status_->addItem(contactText("Active", "نشط"), QStringLiteral("active"));
    status_->addItem(contactText("Inactive", "غير نشط"), QStringLiteral("inactive"));
    status_->addItem(contactText("Graduated", "متخرج"), QStringLiteral("graduated"));
    v->addStretch();
    scroll->setWidget(inner);
    return scroll;
}

QWidget* StudentContactForm::buildTabs()
{
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("formTabs"));
    auto* parent = new QWidget;
    auto* p = new QVBoxLayout(parent);
    p->addWidget(buildContactLink());
    line(QStringLiteral("parentName"), contactText("Parent/Guardian Name *", "اسم ولي الأمر *"), p);
    phoneRow(QStringLiteral("parentPhone"), contactText("Parent/Guardian Phone *", "هاتف ولي الأمر *"), p);
    line(QStringLiteral("parentEmail"), contactText("Parent/Guardian Email", "البريد الإلكتروني لولي الأمر"), p, QStringLiteral("parent@example.com"));
    line(QStringLiteral("parentOccupation"), contactText("Parent/Guardian Occupation", "مهنة ولي الأمر"), p);
    lines(QStringLiteral("parentAddress"), contactText("Parent/Guardian Address", "عنوان ولي الأمر"), p, 3, {});
    p->addStretch();
    auto* medical = new QWidget;
    auto* m = new QVBoxLayout(medical);
    lines(QStringLiteral("medicalInfo"), contactText("Medical Information", "المعلومات الطبية"), m, 3,
          contactText("Any relevant medical conditions or notes", "أي حالات طبية أو ملاحظات ذات صلة"));
    lines(QStringLiteral("allergies"), contactText("Allergies", "الحساسية"), m, 2, contactText("List any known allergies", "اذكر أي حساسية معروفة"));
    lines(QStringLiteral("medications"), contactText("Current Medications", "الأدوية الحالية"), m, 2, contactText("List any current medications", "اذكر أي أدوية حالية"));
    lines(QStringLiteral("dietaryRestrictions"), contactText("Dietary Restrictions", "القيود الغذائية"), m, 2,
          contactText("Any dietary restrictions or special requirements", "أي قيود غذائية أو متطلبات خاصة"));
    line(QStringLiteral("doctorName"), contactText("Primary Doctor Name", "اسم الطبيب الأساسي"), m);
    phoneRow(QStringLiteral("doctorPhone"), contactText("Primary Doctor Phone", "هاتف الطبيب الأساسي"), m);
    m->addStretch();
    auto* emergency = new QWidget;
    auto* e = new QVBoxLayout(emergency);
    line(QStringLiteral("emergencyContactName"), contactText("Emergency Contact Name", "اسم جهة اتصال الطوارئ"), e);
    phoneRow(QStringLiteral("emergencyContactPhone"), contactText("Emergency Contact Phone", "هاتف جهة اتصال الطوارئ"), e);
    line(QStringLiteral("emergencyContactRelation"), contactText("Relationship to Student", "صلة القرابة بالطالب"), e,
         contactText("e.g. Uncle, Aunt, Grandparent", "مثال: عم، خالة، جد"));
    e->addWidget(formSection(contactText("Pickup Information", "معلومات الاستلام"), emergency));
    lines(QStringLiteral("pickupAuthorizedPersons"), contactText("Authorized Pickup Persons", "الأشخاص المخوّلون بالاستلام"), e, 3,
          contactText("List names of people authorized to pick up the child", "اذكر أسماء الأشخاص المخوّلين باستلام الطفل"));
    e->addWidget(formSection(contactText("Additional Notes", "ملاحظات إضافية"), emergency));
    lines(QStringLiteral("notes"), contactText("Additional Notes", "ملاحظات إضافية"), e, 3,
          contactText("Any additional information about the student", "أي معلومات إضافية عن الطالب"));
    e->addStretch();
    for (auto [widget, title] : {std::pair{parent, contactText("Parent/Guardian", "ولي الأمر")},
                                 {medical, contactText("Medical", "طبي")},
                                 {emergency, contactText("Emergency", "الطوارئ")}}) {
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(widget);
        tabs_->addTab(scroll, title);
    }
    return tabs_;
}

}  // namespace orvo
