#include "app/features/nursery/pages/student_contact_form.h"
#include "app/features/nursery/widgets/contact_search_dialog.h"
#include "app/l10n/bidi_text.h"

#include "app/data/app_database.h"
#include "app/data/data_service/model_conversions.h"
#include "app/features/contacts/widgets/contact_text.h"
#include "app/features/contacts/widgets/contact_widgets.h"
#include "app/features/contacts/widgets/country_picker.h"
#include "app/features/nursery/services/parent_contact_service.h"
#include "app/features/nursery/services/student_group_service.h"
#include "app/features/nursery/services/student_profile_service.h"
#include "app/features/nursery/widgets/student_details_values.h"
#include "app/features/nursery/widgets/student_photo.h"
#include "app/features/pos/widgets/customer_selection_dialog.h"
#include "app/l10n/locale_service.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/navigator.h"
#include "app/widgets/literal_text.h"

#include <QCalendarWidget>

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {

const QStringList kFormBloodTypes = {QStringLiteral("A+"), QStringLiteral("A-"), QStringLiteral("B+"), QStringLiteral("B-"),
                                     QStringLiteral("AB+"), QStringLiteral("AB-"), QStringLiteral("O+"), QStringLiteral("O-")};
const QStringList kPhoneKeys = {QStringLiteral("parentPhone"), QStringLiteral("emergencyContactPhone"),
                                QStringLiteral("doctorPhone")};

std::optional<QString> noneIfEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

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

// The photo circle with the camera badge on its lower trailing edge: a click on the card picks a photo.
QIcon photoWithBadge(const std::optional<QByteArray>& photo, bool rightToLeft)
{
    constexpr int side = 120;
    constexpr int badge = 34;
    QPixmap canvas = ContactWidgets::avatarPixmap(photo, 0xe80c, side);
    const qreal ratio = canvas.devicePixelRatio();
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& theme = AppTheme::current();
    const QRectF circle(rightToLeft ? 2 : side - badge - 2, side - badge - 2, badge, badge);
    p.setPen(QPen(theme.cardColor, 3));
    p.setBrush(theme.scheme.primary);
    p.drawEllipse(circle);
    const QPixmap camera = MaterialIcons::pixmap(0xe3b0, theme.scheme.onPrimary, 18, ratio);
    p.drawPixmap(QPointF(circle.center().x() - 9, circle.center().y() - 9), camera);
    return QIcon(canvas);
}

}  // namespace

StudentContactForm::StudentContactForm(AppDatabase& db, std::optional<db::Student> student,
                                       std::shared_ptr<ContactPrompts> prompts, QWidget* parent)
    : QWidget(parent), db_(db), student_(std::move(student)),
      prompts_(prompts ? std::move(prompts) : ContactPrompts::dialogs())
{
    setObjectName(QStringLiteral("studentContactForm"));
    setLayoutDirection(LocaleService::instance().layoutDirection());
    for (const QString& key : kPhoneKeys) phones_[key] = StudentPhoneValue();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(buildHeader());
    auto* row = new QHBoxLayout;
    row->setContentsMargins(16, 8, 16, 16);
    row->setSpacing(16);
    row->addWidget(buildBasicColumn(), 3);
    row->addWidget(buildTabs(), 4);
    row->addWidget(buildPhotoCard(), 2, Qt::AlignTop);
    column->addLayout(row, 1);
    status_->setCurrentIndex(0);
    if (student_) fill(*student_);
    loadChoices();
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &StudentContactForm::handleBackPress);
    }
    initialising_ = false;
}

QWidget* StudentContactForm::routePage(AppDatabase& db, const routes::StudentFormArgs& arguments)
{
    std::optional<db::Student> student;
    if (arguments.studentId) {
        student = db.students().selectOne(QStringLiteral("WHERE id = ?"), {*arguments.studentId});
        if (!student) return nullptr;
    }
    // The form pops its own route when it closes; the opener hears the
    // outcome as the pop's result (true after a save).
    return new StudentContactForm(db, std::move(student));
}

QWidget* StudentContactForm::buildHeader()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    auto* back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setToolTip(contactText("Back", "رجوع"));
    back->setAutoRaise(true);
    back->setIcon(MaterialIcons::icon(layoutDirection() == Qt::RightToLeft ? 0xe5c8 : 0xe5c4,
                                      AppTheme::current().colors.textStrong));
    connect(back, &QToolButton::clicked, this, &StudentContactForm::handleBackPress);
    row->addWidget(back);
    auto* title = new QLabel(student_ ? contactText("Edit Student", "تعديل الطالب") : contactText("Add Student", "إضافة طالب"), bar);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    row->addWidget(title);
    row->addStretch();
    save_ = new QPushButton(MaterialIcons::icon(0xe161, Qt::white, 18),
                            student_ ? contactText("Update", "تحديث") : contactText("Save", "حفظ"), bar);
    save_->setObjectName(QStringLiteral("saveButton"));
    save_->setStyleSheet(QStringLiteral("background: %1; color: white; padding: 6px 14px; border-radius: 6px;")
                             .arg(AppTheme::current().scheme.primary.name()));
    connect(save_, &QPushButton::clicked, this, &StudentContactForm::saveStudentContact);
    row->addWidget(save_);
    return bar;
}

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

QWidget* StudentContactForm::buildPhotoCard()
{
    photo_ = new QToolButton(this);
    photo_->setObjectName(QStringLiteral("photoCard"));
    photo_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    photo_->setMinimumWidth(200);
    photo_->setIconSize(QSize(120, 120));
    photo_->setText(contactText("Student Photo", "صورة الطالب"));
    photo_->setIcon(photoWithBadge(student_ ? student_->photo : std::nullopt, layoutDirection() == Qt::RightToLeft));
    photo_->setStyleSheet(QStringLiteral("padding: 16px;"));
    connect(photo_, &QToolButton::clicked, this, &StudentContactForm::pickImage);
    return photo_;
}

QWidget* StudentContactForm::buildContactLink()
{
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("contactLinkBox"));
    new QVBoxLayout(box);
    link_ = box;
    return box;
}

void StudentContactForm::refreshContactLink()
{
    ContactWidgets::clearLayout(link_);
    auto* v = static_cast<QVBoxLayout*>(link_->layout());
    v->addWidget(new QLabel(contactText("Link to Existing Contact (Optional)", "ربط بجهة اتصال موجودة (اختياري)"), link_));
    const Contact* linked = nullptr;
    for (const auto& c : contacts_)
        if (parentContactId_ && c.id == parentContactId_) linked = &c;
    if (contacts_.empty()) {
        v->addWidget(new QLabel(contactText("No contacts available. Create a contact first.", "لا توجد جهات اتصال. أنشئ جهة اتصال أولاً."), link_));
    } else if (!linked) {
        auto* search = new QPushButton(literalAmpersands(contactText("Search & Select Contact", "البحث واختيار جهة اتصال")), link_);
        search->setObjectName(QStringLiteral("searchContact"));
        connect(search, &QPushButton::clicked, this, [this] {
            // The form's own search over its loaded contacts: it creates nothing.
            auto* dialog = new ContactSearchDialog(contacts_, parentContactId_, this);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            connect(dialog, &QDialog::finished, this, [this, dialog] {
                if (dialog->outcome() == ContactSearchDialog::Outcome::chosen) setParentContact(dialog->contact());
                else if (dialog->outcome() == ContactSearchDialog::Outcome::cleared) setParentContact(std::nullopt);
            });
            dialog->open();
        });
        v->addWidget(search);
    } else {
        auto* row = new QHBoxLayout;
        row->addWidget(ContactWidgets::avatar(linked->image, 0xe7fd, 32, link_,
                                              linked->name.isEmpty() ? QStringLiteral("?") : linked->name.left(1).toUpper()));
        auto* name = new QLabel(linked->name + (linked->phoneNumber ? QStringLiteral("\n") + figureInLine(*linked->phoneNumber, link_->isRightToLeft())
                                                                      : QString()),
                                link_);
        name->setObjectName(QStringLiteral("linkedContactName"));
        row->addWidget(name, 1);
        auto* clear = new QToolButton(link_);
        clear->setObjectName(QStringLiteral("removeLink"));
        clear->setToolTip(contactText("Remove link", "إزالة الربط"));
        clear->setIcon(MaterialIcons::icon(0xe5cd, AppTheme::current().colors.textSecondary, 18));
        connect(clear, &QToolButton::clicked, this, [this] { setParentContact(std::nullopt); });
        row->addWidget(clear);
        v->addLayout(row);
    }
    auto* note = new QLabel(contactText("Link this student to an existing contact. This allows you to track the "
                                        "relationship and sync parent information.",
                                        "اربط هذا الطالب بجهة اتصال موجودة لتتبع العلاقة ومزامنة معلومات ولي الأمر."),
                            link_);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(AppTheme::current().colors.textSecondary.name()));
    v->addWidget(note);
}

void StudentContactForm::fill(const db::Student& s)
{
    lines_[QStringLiteral("firstName")]->setText(s.firstName);
    lines_[QStringLiteral("lastName")]->setText(s.lastName);
    lines_[QStringLiteral("parentName")]->setText(s.parentName);
    lines_[QStringLiteral("emergencyContactName")]->setText(s.emergencyContactName);
    const QList<std::pair<QString, std::optional<QString>>> optionalLines = {
        {QStringLiteral("nationality"), s.nationality},       {QStringLiteral("parentEmail"), s.parentEmail},
        {QStringLiteral("parentOccupation"), s.parentOccupation}, {QStringLiteral("emergencyContactRelation"), s.emergencyContactRelation},
        {QStringLiteral("doctorName"), s.doctorName}};
    for (const auto& [key, value] : optionalLines) lines_[key]->setText(value.value_or(QString()));
    const QList<std::pair<QString, std::optional<QString>>> optionalTexts = {
        {QStringLiteral("parentAddress"), s.parentAddress}, {QStringLiteral("medicalInfo"), s.medicalInfo},
        {QStringLiteral("allergies"), s.allergies},         {QStringLiteral("medications"), s.medications},
        {QStringLiteral("dietaryRestrictions"), s.dietaryRestrictions}, {QStringLiteral("notes"), s.notes}};
    for (const auto& [key, value] : optionalTexts) texts_[key]->setPlainText(value.value_or(QString()));
    texts_[QStringLiteral("pickupAuthorizedPersons")]->setPlainText(
        StudentProfileService::getPickupAuthorizedPersons(s).join(QStringLiteral(", ")));
    const QList<std::pair<QString, std::optional<QString>>> storedPhones = {
        {QStringLiteral("parentPhone"), s.parentPhone},
        {QStringLiteral("emergencyContactPhone"), s.emergencyContactPhone},
        {QStringLiteral("doctorPhone"), s.doctorPhone}};
    for (const auto& [key, value] : storedPhones) {
        phones_[key] = StudentPhoneValue::fromStored(value);
        lines_[key]->setText(phones_[key].text());
        pickers_[key]->setIsoCode(phones_[key].isoCode());
    }
    if (s.gender) gender_->setCurrentIndex(std::max(0, gender_->findData(*s.gender, Qt::UserRole, Qt::MatchFixedString)));
    if (s.bloodType) bloodType_->setCurrentIndex(std::max(0, bloodType_->findText(*s.bloodType, Qt::MatchFixedString)));
    status_->setCurrentIndex(std::max(0, status_->findData(s.status)));
    setDateOfBirth(s.dateOfBirth.toQDateTime().date());
    parentContactId_ = s.parentContactId;
}

void StudentContactForm::loadChoices()
{
    try {
        contacts_.clear();
        for (const auto& row : db_.contacts().select(QStringLiteral("WHERE deleted_at IS NULL ORDER BY name ASC")))
            contacts_.push_back(convert::contact(row));
    } catch (const std::exception& error) {
        EnhancedSnackBar::showError(this, contactText("Error loading contacts: ", "خطأ في تحميل جهات الاتصال: ") + QString::fromUtf8(error.what()));
    }
    refreshContactLink();
    for (const auto& g : StudentGroupService(db_).getActiveGroups()) group_->addItem(g.name, g.id);
    if (student_ && student_->classGroupId) {
        const int at = group_->findData(*student_->classGroupId);
        // A group no longer active stays chosen and is saved back.
        if (at < 0) group_->addItem(QStringLiteral("-"), *student_->classGroupId);
        group_->setCurrentIndex(at >= 0 ? at : group_->count() - 1);
    }
}

void StudentContactForm::markChanged()
{
    if (!initialising_) changed_ = true;
}

QString StudentContactForm::text(const QString& key) const
{
    if (auto* l = lines_.value(key)) return l->text();
    if (auto* t = texts_.value(key)) return t->toPlainText();
    return {};
}

QString StudentContactForm::fieldError(const QString& key) const
{
    QLabel* l = errors_.value(key);
    return l && !l->isHidden() ? l->text() : QString();
}

void StudentContactForm::setDateOfBirth(const QDate& date)
{
    if (!date.isValid() || dateOfBirth_ == date) return;
    dateOfBirth_ = date;
    date_->setText(contactText("DOB: ", "تاريخ الميلاد: ") + date.toString(QStringLiteral("d/M/yyyy")));
    markChanged();
}

void StudentContactForm::setParentContact(const std::optional<Contact>& contact)
{
    parentContactId_ = contact ? contact->id : std::nullopt;
    // The linked person is the parent: their name and phone fill the required
    // fields still empty, so nothing has to be typed a second time.
    if (contact && lines_[QStringLiteral("parentName")]->text().trimmed().isEmpty())
        lines_[QStringLiteral("parentName")]->setText(contact->name);
    const QString phoneKey = QStringLiteral("parentPhone");
    if (contact && contact->phoneNumber && !contact->phoneNumber->isEmpty() && lines_[phoneKey]->text().trimmed().isEmpty()) {
        phones_[phoneKey] = StudentPhoneValue::fromStored(*contact->phoneNumber);
        lines_[phoneKey]->setText(phones_[phoneKey].text());
        pickers_[phoneKey]->setIsoCode(phones_[phoneKey].isoCode());
    }
    markChanged();
    refreshContactLink();
}

void StudentContactForm::pickImage()
{
    QPointer<StudentContactForm> self(this);
    prompts_->pickImage(this, [self](const QString& path) {
        if (!self || path.isEmpty()) return;
        QFile file(path);
        std::optional<QByteArray> photo;
        if (file.open(QIODevice::ReadOnly)) photo = StudentPhoto::prepare(file.readAll());
        if (!photo) {
            // A file that is no picture would be stored and shown broken everywhere.
            EnhancedSnackBar::showError(self, StudentPhoto::notAnImageMessage(true));
            return;
        }
        self->pickedPhoto_ = std::move(photo);
        self->photo_->setIcon(photoWithBadge(self->pickedPhoto_, self->layoutDirection() == Qt::RightToLeft));
        self->markChanged();
    });
}

bool StudentContactForm::checkRequired()
{
    const QList<std::pair<QString, const char*>> required = {
        {QStringLiteral("firstName"), "Please enter first name"},
        {QStringLiteral("lastName"), "Please enter last name"},
        {QStringLiteral("parentName"), "Please enter parent/guardian name"},
        {QStringLiteral("parentPhone"), "Please enter parent/guardian phone"}};
    bool ok = true;
    for (const auto& [key, message] : required) {
        const QString value = key == QLatin1String("parentPhone") ? text(key) : text(key).trimmed();
        errors_[key]->setText(QString::fromLatin1(message));
        errors_[key]->setVisible(value.isEmpty());
        ok = ok && !value.isEmpty();
    }
    return ok && status_->currentIndex() >= 0;
}

void StudentContactForm::showFailedFields()
{
    for (const QString& key : {QStringLiteral("firstName"), QStringLiteral("lastName"), QStringLiteral("parentName"),
                               QStringLiteral("parentPhone")}) {
        QLabel* error = errors_.value(key);
        if (!error || error->isHidden()) continue;
        QWidget* field = findChild<QWidget*>(key);
        if (!field) return;
        // A field on another tab: that tab first.
        for (int i = 0; i < tabs_->count(); ++i)
            if (tabs_->widget(i)->isAncestorOf(field)) tabs_->setCurrentIndex(i);
        QScrollArea* scroll = nullptr;
        for (QWidget* w = field->parentWidget(); w && !scroll; w = w->parentWidget()) scroll = qobject_cast<QScrollArea*>(w);
        if (!scroll || !scroll->widget()) return;
        QScrollBar* bar = scroll->verticalScrollBar();
        const int top = field->mapTo(scroll->widget(), QPoint(0, 0)).y();
        const int view = scroll->viewport()->height();
        // Already in sight: nothing moves. Else the field and its label come up with room above.
        if (top >= bar->value() && top + field->height() <= bar->value() + view) return;
        auto* slide = new QPropertyAnimation(bar, "value", scroll);
        slide->setDuration(500);
        slide->setEasingCurve(QEasingCurve::InOutCubic);
        slide->setEndValue(std::clamp(top - 48, bar->minimum(), bar->maximum()));
        slide->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
}

void StudentContactForm::saveStudentContact()
{
    if (saving_ || saved_) return;
    if (!checkRequired()) {
        QPointer<StudentContactForm> self(this);
        EnhancedSnackBar::showCustom(this, AppTheme::current().colors.error,
                                     MaterialIcons::icon(MaterialIcons::error, Qt::white, 20),
                                     contactText("Please fill in all required fields to save the student.", "يرجى تعبئة جميع الحقول المطلوبة لحفظ الطالب."),
                                     contactText("Show Fields", "إظهار الحقول"),
                                     [self] {
                                         if (self) self->showFailedFields();
                                     },
                                     std::chrono::milliseconds(3000));
        return;
    }
    if (!dateOfBirth_) {
        EnhancedSnackBar::showError(this, contactText("Please select date of birth", "يرجى اختيار تاريخ الميلاد"));
        return;
    }
    saving_ = true;
    save_->setEnabled(false);
    const auto phoneOr = [this](const QString& key) { return phones_[key].composed().value_or(text(key)); };
    const std::optional<QByteArray> photo = pickedPhoto_ ? pickedPhoto_ : student_ ? student_->photo : std::nullopt;
    const auto pickup = student_details::splitPickup(text(QStringLiteral("pickupAuthorizedPersons")));
    const sql::DateTime born = sql::DateTime::fromLocal(dateOfBirth_->year(), dateOfBirth_->month(), dateOfBirth_->day());
    const auto optional = [this](const char* key) { return noneIfEmpty(text(QString::fromLatin1(key))); };
    const auto choiceOf = [](QComboBox* combo) {
        if (combo->currentIndex() <= 0) return std::optional<QString>();
        const QString stored = combo->currentData().toString();
        return std::optional<QString>(stored.isEmpty() ? combo->currentText() : stored);
    };
    const std::optional<qint64> group =
        group_->currentIndex() <= 0 ? std::nullopt : std::optional<qint64>(group_->currentData().toLongLong());
    try {
        // The parent typed on the form becomes (or finds) a contact and is linked as the primary parent.
        if (!parentContactId_) {
            parentContactId_ = ParentContactService(db_).contactFor(text(QStringLiteral("parentName")),
                                                                    phoneOr(QStringLiteral("parentPhone")),
                                                                    optional("parentEmail"), optional("parentAddress"));
            if (parentContactId_ && !std::any_of(contacts_.begin(), contacts_.end(),
                                                 [this](const Contact& c) { return c.id == parentContactId_; })) {
                if (auto made = db_.contacts().findByKey(*parentContactId_)) contacts_.push_back(convert::contact(*made));
                refreshContactLink();
            }
        }
        StudentProfileService service(db_);
        if (!student_) {
            NewStudent s;
            s.firstName = text(QStringLiteral("firstName"));
            s.lastName = text(QStringLiteral("lastName"));
            s.dateOfBirth = born;
            s.parentName = text(QStringLiteral("parentName"));
            s.parentPhone = phoneOr(QStringLiteral("parentPhone"));
            s.emergencyContactName = text(QStringLiteral("emergencyContactName"));
            s.emergencyContactPhone = phoneOr(QStringLiteral("emergencyContactPhone"));
            s.gender = choiceOf(gender_);
            s.bloodType = choiceOf(bloodType_);
            s.nationality = optional("nationality");
            s.photo = photo;
            s.parentContactId = parentContactId_;
            s.parentEmail = optional("parentEmail");
            s.parentAddress = optional("parentAddress");
            s.parentOccupation = optional("parentOccupation");
            s.emergencyContactRelation = optional("emergencyContactRelation");
            s.medicalInfo = optional("medicalInfo");
            s.allergies = optional("allergies");
            s.medications = optional("medications");
            s.dietaryRestrictions = optional("dietaryRestrictions");
            s.doctorName = optional("doctorName");
            s.doctorPhone = phones_[QStringLiteral("doctorPhone")].composed();
            s.pickupAuthorizedPersons = pickup;
            s.classGroupId = group;
            s.status = status_->currentData().toString();
            s.notes = optional("notes");
            service.createStudent(s);
        } else {
            StudentChanges c;
            if (student_->studentId) c.studentId = student_->studentId;
            c.firstName = text(QStringLiteral("firstName"));
            c.lastName = text(QStringLiteral("lastName"));
            c.dateOfBirth = born;
            c.gender = choiceOf(gender_);
            c.bloodType = choiceOf(bloodType_);
            c.nationality = optional("nationality");
            c.photo = photo;
            c.parentName = text(QStringLiteral("parentName"));
            c.parentPhone = phoneOr(QStringLiteral("parentPhone"));
            c.parentEmail = optional("parentEmail");
            c.parentAddress = optional("parentAddress");
            c.parentOccupation = optional("parentOccupation");
            c.emergencyContactName = text(QStringLiteral("emergencyContactName"));
            c.emergencyContactPhone = phoneOr(QStringLiteral("emergencyContactPhone"));
            c.emergencyContactRelation = optional("emergencyContactRelation");
            c.medicalInfo = optional("medicalInfo");
            c.allergies = optional("allergies");
            c.medications = optional("medications");
            c.dietaryRestrictions = optional("dietaryRestrictions");
            c.doctorName = optional("doctorName");
            c.doctorPhone = phones_[QStringLiteral("doctorPhone")].composed();
            c.pickupAuthorizedPersons = pickup;
            c.classGroupId = group;
            c.status = status_->currentData().toString();
            c.notes = optional("notes");
            c.parentContactId = parentContactId_;
            service.updateStudent(student_->id, c);
        }
    } catch (const std::exception& error) {
        saving_ = false;
        save_->setEnabled(true);
        EnhancedSnackBar::showError(this, contactText("Error saving student: ", "خطأ في حفظ الطالب: ") + QString::fromUtf8(error.what()));
        return;
    }
    saving_ = false;
    saved_ = true;  // a second click must not enrol the student again
    changed_ = false;
    close(true);
}

void StudentContactForm::handleBackPress()
{
    if (!changed_) {
        close(false);
        return;
    }
    QPointer<StudentContactForm> self(this);
    prompts_->askUnsavedChanges(this, contactText("Save & Exit", "حفظ وخروج"), [self](ContactPrompts::Unsaved answer) {
        if (!self) return;
        if (answer == ContactPrompts::Unsaved::discard) self->close(false);
        else if (answer == ContactPrompts::Unsaved::save) self->saveStudentContact();
    });
}

void StudentContactForm::close(bool saved)
{
    QPointer<StudentContactForm> self(this);
    if (onClose_) onClose_(saved);
    if (!self) return;
    // One way out for Save, Back, Escape and Alt+Left: pop this form's route.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* navigator = qobject_cast<Navigator*>(w)) {
            if (navigator->currentPage() == this) navigator->pop(saved ? QVariant(true) : QVariant());
            return;
        }
}

}  // namespace orvo

#include "moc_student_contact_form.cpp"
