/*
 * Builds a modal dialog of two stacked pages, the customer list and the new-customer form, under
 * one search field. A change of the search text rebuilds shown_ from contacts_ and then students_,
 * which depends on shown_ being empty, so the two refreshes must keep that order. Rows, student
 * suggestions and the saved form all end in finish(), which stores the outcome and contact before
 * accepting the dialog. Closing it another way leaves the outcome at dismissed. Failures while
 * writing to the database are caught and shown, and the dialog stays open.
 */
#include "app/features/pos/widgets/customer_selection_dialog.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/features/pos/services/student_customer_profiles.h"
#include "app/widgets/open_dialog.h"
#include "app/widgets/till_dialog_parts.h"
#include "app/widgets/till_icons.h"
#include "app/widgets/till_text.h"
#include "app/theme/app_theme.h"
#include "app/utils/phone_number_utils.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"

#include <algorithm>

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QScrollArea>
#include <QStackedWidget>

namespace orvo {

namespace {

// A small tinted band that names the fields under it.
QWidget* formSection(QWidget* parent, const QString& title)
{
    auto* band = new QFrame(parent);
    band->setObjectName(QStringLiteral("customerFormSection"));
    const QColor primary = AppTheme::current().scheme.primary;
    // The id selector keeps the tint and the rounded corners on the band itself; a rule without a
    // selector would also apply to the labels inside it.
    band->setStyleSheet(QStringLiteral("#customerFormSection { background: rgba(%1,%2,%3,0.10); border-radius: 6px; }")
                            .arg(primary.red())
                            .arg(primary.green())
                            .arg(primary.blue()));
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);
    auto* icon = new QLabel(band);
    icon->setPixmap(MaterialIcons::pixmap(till_icon::localOffer, primary, 14, parent->devicePixelRatioF()));
    row->addWidget(icon);
    auto* text = new QLabel(title, band);
    text->setObjectName(QStringLiteral("customerFormSectionTitle"));
    text->setStyleSheet(QStringLiteral("font-weight: 600;"));
    row->addWidget(text, 1);
    return band;
}

// Tells an untouched field from a blank one: "" gives no value, "  " gives an empty string, and "
// Ali " gives "Ali".
std::optional<QString> customerFieldText(const QLineEdit* edit)
{
    // A field counts as empty only when it holds no character at all.
    if (edit->text().isEmpty()) return std::nullopt;
    return edit->text().trimmed();
}

}  // namespace

// The query is used untrimmed, so "ali " does not find a contact named "Ali". Phones are compared
// with the raw text, blanks included: "71 123" does not find "+961 71123456", while "71123" does.
// Each optional field is tested before it is read, so a contact without a phone or user name is
// simply not matched by it.
std::vector<Contact> CustomerSelectionDialog::filterContacts(const std::vector<Contact>& contacts,
                                                             const QString& query)
{
    if (query.isEmpty()) return contacts;
    const QString q = query.toLower();
    std::vector<Contact> found;
    for (const Contact& c : contacts) {
        if (c.name.toLower().contains(q) || (c.position && !c.position->isEmpty() && c.position->toLower().contains(q)) ||
            (c.phoneNumber && c.phoneNumber->contains(query)) || (c.username && c.username->toLower().contains(q))) {
            found.push_back(c);
        }
    }
    return found;
}

// The dialog keeps db as a reference, so the database must outlive it. The order of the build
// calls matters: buildList() needs nothing from the search, but refreshList() reads search_, list_
// and studentSection_, so it comes last.
CustomerSelectionDialog::CustomerSelectionDialog(std::vector<Contact> contacts, std::optional<Contact> selected,
                                                 AppDatabase& db, QWidget* parent)
    : QDialog(parent), contacts_(std::move(contacts)), selected_(std::move(selected)), db_(db)
{
    setObjectName(QStringLiteral("customerSelectionDialog"));
    setWindowTitle(tillText("Select Customer", "اختر العميل"));
    setModal(true);
    setLayoutDirection(LocaleService::instance().layoutDirection());
    setMinimumWidth(360);
    setMaximumWidth(440);
    resize(400, 500);
    // Given this as parent, the column becomes the dialog's layout. The build methods fetch it
    // back with layout() and cast it to QVBoxLayout, so it must exist before them and keep that
    // type.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    buildHeader();
    buildSearch();
    buildList();
    refreshList();
}

void CustomerSelectionDialog::buildHeader()
{
    const DialogTitleRow head = dialogTitleRow(this, till_icon::person, 22, tillText("Select Customer", "اختر العميل"),
                                               QStringLiteral("titleMedium"));
    auto* close = dialogEndButton(QString(), QStringLiteral("customerDialogClose"), this);
    close->setIcon(MaterialIcons::icon(MaterialIcons::close, appColors().textSecondary, 20));
    head.row->addWidget(close);
    static_cast<QVBoxLayout*>(layout())->addLayout(head.row);
}

void CustomerSelectionDialog::buildSearch()
{
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("customerSearch"));
    search_->setPlaceholderText(tillText("Search by name, phone, or username...", "بحث بالاسم أو الهاتف أو اسم المستخدم..."));
    search_->setClearButtonEnabled(true);
    // Typing goes to the search from the first key: the dialog opens on it.
    search_->setFocusPolicy(Qt::StrongFocus);
    search_->setFocus();
    // refreshStudents() looks at the shown_ that refreshList() has just rebuilt; the other way
    // round it would judge by the previous search.
    connect(search_, &QLineEdit::textChanged, this, [this] {
        refreshList();
        refreshStudents();
    });
    static_cast<QVBoxLayout*>(layout())->addWidget(search_);
}

void CustomerSelectionDialog::buildList()
{
    pages_ = new QStackedWidget(this);
    auto* listPage = new QWidget(pages_);
    auto* column = new QVBoxLayout(listPage);
    column->setContentsMargins(0, 0, 0, 0);
    auto* add = dialogButton(tillText("Add New Customer", "إضافة عميل جديد"), QStringLiteral("customerOpenForm"),
                             listPage, QStringLiteral("text"));
    add->setIcon(MaterialIcons::icon(0xe145, AppTheme::current().scheme.primary, 18));
    connect(add, &QPushButton::clicked, this, &CustomerSelectionDialog::openAddForm);
    column->addWidget(add);

    list_ = new QListWidget(listPage);
    list_->setObjectName(QStringLiteral("customerList"));
    list_->setSpacing(4);
    list_->setIconSize(QSize(32, 32));
    // The row number is passed on as it stands, with 0 for "No Customer"; chooseRow() does the
    // shift to the contacts.
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { chooseRow(list_->row(item)); });
    column->addWidget(list_, 1);

    // Shares the column with the list at the same stretch. refreshList() shows one and hides the
    // other, so the visible one gets the whole space.
    studentSection_ = new QWidget(listPage);
    auto* students = new QVBoxLayout(studentSection_);
    students->setContentsMargins(0, 0, 0, 0);
    studentHeading_ = new QLabel(studentSection_);
    studentHeading_->setObjectName(QStringLiteral("customerStudentHeading"));
    studentHeading_->setWordWrap(true);
    students->addWidget(studentHeading_);
    studentList_ = new QListWidget(studentSection_);
    studentList_->setObjectName(QStringLiteral("customerStudentList"));
    students->addWidget(studentList_, 1);
    column->addWidget(studentSection_, 1);
    // The order of adding fixes the page numbers: 0 is the list, 1 the form. openAddForm() and the
    // form's close button switch by these numbers.
    pages_->addWidget(listPage);
    pages_->addWidget(buildForm());
    static_cast<QVBoxLayout*>(layout())->addWidget(pages_, 1);
}

// Returns the form wrapped in a scroll area, as page 1 of the stack. The close button made by
// buildFormHead() reads the field members only when clicked, so it may be built before they exist.
// The Return connections below need the real pointers, so they must follow buildFormFields().
QWidget* CustomerSelectionDialog::buildForm()
{
    auto* scroll = new QScrollArea(pages_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent; setWidget() below hands it to the scroll area, which then owns it.
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("customerForm"));
    auto* column = new QVBoxLayout(form);
    column->addLayout(buildFormHead(form));
    column->addLayout(buildFormFields(form));
    auto* save = dialogButton(tillText("Add Customer", "إضافة العميل"), QStringLiteral("customerSave"), form);
    connect(save, &QPushButton::clicked, this, &CustomerSelectionDialog::saveNewCustomer);
    // The dialog has no default button (Return in the search picks a row):
    // Return in a field of the form saves it, as its button does.
    for (QLineEdit* e : {name_, username_, phone_, address_, businessType_, email_, company_, position_})
        connect(e, &QLineEdit::returnPressed, this, &CustomerSelectionDialog::saveNewCustomer);
    // Ctrl+S too, as on the other pages that save what is typed.
    auto* saveKeys = new QShortcut(QKeySequence::Save, form);
    // Limits Ctrl+S to when the focus is in the form. The search field lies outside it and stays
    // visible above both pages, so the keys do not save from there.
    saveKeys->setContext(Qt::WidgetWithChildrenShortcut);
    connect(saveKeys, &QShortcut::activated, this, &CustomerSelectionDialog::saveNewCustomer);
    column->addWidget(save);
    column->addStretch(1);
    scroll->setWidget(form);
    return scroll;
}

// The form's title with the button that empties it and goes back to the list.
QLayout* CustomerSelectionDialog::buildFormHead(QWidget* form)
{
    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(form);
    icon->setPixmap(MaterialIcons::pixmap(till_icon::personAdd, AppTheme::current().scheme.primary, 20, devicePixelRatioF()));
    head->addWidget(icon);
    head->addWidget(new QLabel(tillText("Add New Customer", "إضافة عميل جديد"), form), 1);
    auto* closeForm = dialogButton(QString(), QStringLiteral("customerCloseForm"), form, QStringLiteral("text"));
    closeForm->setIcon(MaterialIcons::icon(MaterialIcons::close, appColors().textSecondary, 18));
    // Emptying name and phone also matters for the next opening, since takeSearchIntoForm() fills
    // the form only when both are empty. Resetting the type to index 0 hides the business type row
    // again through its change handler. The search text is left alone, so the list comes back as
    // it was.
    connect(closeForm, &QPushButton::clicked, this, [this] {
        for (QLineEdit* e : {name_, username_, phone_, address_, businessType_, email_, company_, position_}) e->clear();
        type_->setCurrentIndex(0);
        country_->setCurrentIndex(country_->findData(QStringLiteral("+961")));
        pages_->setCurrentIndex(0);
    });
    head->addWidget(closeForm);
    return head;
}

// The dial codes, the favourite first, the box as wide as the chosen label.
void CustomerSelectionDialog::buildCountryPicker(QWidget* form)
{
    country_ = new QComboBox(form);
    country_->setObjectName(QStringLiteral("customerCountry"));
    // Each item shows flag, code and country but carries the bare code, such as "+961", as its
    // data. Saving and findData() work with that data, so the label can change freely.
    for (const DialCode& dial : dialCodeTable()) {
        // Copied by explicit length, so the table's text needs no terminating zero.
        const QString iso = QString::fromLatin1(dial.isoCode.data(), qsizetype(dial.isoCode.size()));
        const QString code = QString::fromLatin1(dial.code.data(), qsizetype(dial.code.size()));
        const QString country = QLocale::territoryToString(QLocale::codeToTerritory(iso));
        const QString label = isoCodeToFlag(iso) + QLatin1Char(' ') + code + QStringLiteral("  ") + country;
        // Put at index 0 whenever the loop meets it, while the others keep the table's order
        // behind it.
        if (iso == QLatin1String("LB")) {
            country_->insertItem(0, label, code);  // the favourite heads the list
        } else {
            country_->addItem(label, code);
        }
    }
    // A combo box makes the first item it receives current and keeps following that item when
    // another is inserted before it. Without this line the box could start on the table's first
    // country instead of the favourite.
    country_->setCurrentIndex(0);
    // Takes the width from the minimum contents length, not from the longest label in the list,
    // which is what lets the box follow the chosen country.
    country_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Wide enough for the chosen country's whole label ("Lebanon" was cut to "Leba").
    const auto fitChosen = [combo = country_] { combo->setMinimumContentsLength(std::max(8, int(combo->currentText().size()) + 1)); };
    // Called once by hand because the first choice was made before the signal is connected; after
    // that each change of index refits the box. A label of 18 characters asks for 19, and a very
    // short one for at least 8.
    fitChosen();
    connect(country_, &QComboBox::currentIndexChanged, country_, fitChosen);
}

// Creates the input widgets and keeps them in members that saving, resetting and filling from the
// search share. The order of the addRow() calls is the order on screen, with each section band
// heading the rows after it.
QLayout* CustomerSelectionDialog::buildFormFields(QWidget* form)
{
    auto* fields = new QFormLayout;
    // Labels above their fields: the dialog is narrow.
    fields->setRowWrapPolicy(QFormLayout::WrapAllRows);
    // The name is the widget's object name, not a visible label; the hint is shown only while the
    // field is empty.
    auto line = [form](const char* name, const QString& hint) {
        auto* e = new QLineEdit(form);
        e->setObjectName(QString::fromLatin1(name));
        e->setPlaceholderText(hint);
        return e;
    };
    name_ = line("customerName", {});
    username_ = line("customerUsername", tillText("e.g., john_doe", "مثال: john_doe"));
    buildCountryPicker(form);
    phone_ = line("customerPhone", QStringLiteral("71 123 456"));
    // Digits only: blanks and dashes typed or pasted never reach the number.
    phone_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), phone_));
    // Only a hint for on-screen keyboards; the validator is what refuses other characters,
    // Arabic-Indic digits among them.
    phone_->setInputMethodHints(Qt::ImhDigitsOnly);
    // The country above the number: side by side, the country's whole label
    // left the number a sliver and pushed the form past the panel's edge.
    auto* phoneRow = new QVBoxLayout;
    phoneRow->setSpacing(6);
    phoneRow->addWidget(country_);
    phoneRow->addWidget(phone_);
    address_ = line("customerAddress", tillText("123 Main St, City, State", "123 الشارع الرئيسي، المدينة"));
    type_ = new QComboBox(form);
    type_->setObjectName(QStringLiteral("customerType"));
    // The item data, not the translated label, is stored as the contact's type and compared with
    // "business", so it must stay the same in both languages.
    type_->addItem(tillText("Individual", "فرد"), QStringLiteral("individual"));
    type_->addItem(tillText("Business", "شركة"), QStringLiteral("business"));
    businessType_ = line("customerBusinessType", tillText("e.g., Restaurant, Retail, Service", "مثال: مطعم، تجزئة، خدمات"));
    email_ = line("customerEmail", QStringLiteral("name@example.com"));
    company_ = line("customerCompany", tillText("Company Name", "اسم الشركة"));
    position_ = line("customerPosition", tillText("e.g., Manager, CEO, Employee", "مثال: مدير، رئيس تنفيذي، موظف"));

    fields->addRow(formSection(form, tillText("Basic Information", "المعلومات الأساسية")));
    fields->addRow(tillText("Full Name *", "الاسم الكامل *"), name_);
    fields->addRow(tillText("Orvo Username", "اسم مستخدم أورفو"), username_);
    fields->addRow(tillText("Phone Number", "رقم الهاتف"), phoneRow);
    fields->addRow(tillText("Address", "العنوان"), address_);
    fields->addRow(formSection(form, tillText("contact", "جهة اتصال")));
    fields->addRow(tillText("Type", "النوع"), type_);
    fields->addRow(tillText("Business Type", "نوع النشاط التجاري"), businessType_);
    fields->addRow(formSection(form, tillText("Professional Information", "المعلومات المهنية")));
    fields->addRow(tillText("Email", "البريد الإلكتروني"), email_);
    fields->addRow(tillText("Company", "الشركة"), company_);
    fields->addRow(tillText("Position/Title", "المنصب/اللقب"), position_);
    // The type starts on "individual", and the handler below has not run yet, so the row has to be
    // hidden by hand.
    fields->setRowVisible(businessType_, false);
    // Hides the label together with the field. Text typed there survives a switch back to
    // "individual", but saveNewCustomer() then leaves it out.
    connect(type_, &QComboBox::currentIndexChanged, this, [this, fields](int index) {
        fields->setRowVisible(businessType_, type_->itemData(index).toString() == QLatin1String("business"));
    });
    return fields;
}

// Works through the field's textChanged signal, so the list and the students follow as if it had
// been typed. Setting the text already there emits nothing and refreshes nothing.
void CustomerSelectionDialog::setSearchText(const QString& text)
{
    search_->setText(text);
}

// Starts from the full contacts_ each time, so shortening a search brings contacts back. It leaves
// shown_ in step with the rows, with row n standing for shown_[n - 1], which chooseRow() relies
// on.
void CustomerSelectionDialog::refreshList()
{
    shown_ = filterContacts(contacts_, search_->text());
    // The stored walk-in customer is the first row's "No Customer": listed once.
    std::erase_if(shown_, [](const Contact& c) { return Contact::isWalkInName(c.name); });
    // Decided after the walk-in contact is removed, so a search that matches only that one also
    // leads to the students. An empty search keeps the list even without contacts, leaving just
    // the "No Customer" row.
    const bool students = shown_.empty() && !search_->text().isEmpty();
    list_->setVisible(!students);
    studentSection_->setVisible(students);
    list_->clear();
    const QColor muted = appColors().textSecondary;
    // Shows a second line when there is one, as in "Ali" over "Manager". The bare name goes into
    // Qt::UserRole for listedNames(), and the role after it marks the current customer.
    auto addRow = [this](const QIcon& icon, const QString& name, const QString& second, bool selected) {
        auto* item = new QListWidgetItem(icon, second.isEmpty() ? name : name + QLatin1Char('\n') + second, list_);
        item->setData(Qt::UserRole, name);
        if (selected) {
            item->setBackground(QColor(AppTheme::current().scheme.primary.red(), AppTheme::current().scheme.primary.green(),
                                       AppTheme::current().scheme.primary.blue(), 30));
            item->setData(Qt::UserRole + 1, true);
        }
    };
    // Added whatever the search is, even while the list is hidden, so the contacts keep starting
    // at row 1. It is highlighted when no customer was handed in.
    addRow(MaterialIcons::icon(till_icon::personOff, muted, 28), tillText("No Customer", "بدون عميل"),
           tillText("Walk-in Customer", "عميل زائر"), !selected_);
    list_->item(0)->setForeground(muted);
    for (const Contact& c : shown_) {
        // The selected contact must have an id: two empty optionals compare equal, so without that
        // test contacts lacking an id would be marked as chosen.
        const bool selected = selected_ && selected_->id && c.id == selected_->id;
        addRow(MaterialIcons::icon(selected ? till_icon::check : till_icon::person,
                                   AppTheme::current().scheme.primary, 28),
               c.name, c.position.value_or(QString()), selected);
    }
}

// Expects shown_ to be current. The students are read from the database again on each change of
// the text, but only when the search holds more than blanks and no contact matched.
void CustomerSelectionDialog::refreshStudents()
{
    const QString trimmed = search_->text().trimmed();
    // Emptied first, so suggestions from an earlier search do not linger once a contact matches or
    // the field is cleared.
    students_.clear();
    if (!trimmed.isEmpty() && shown_.empty()) {
        students_ = StudentCustomerProfiles::matching(StudentCustomerProfiles(db_).unlinkedStudents(), trimmed);
    }
    studentList_->clear();
    // With no student found, the same label carries the "nothing found" advice, and the
    // highlighted background is taken off again.
    studentHeading_->setText(students_.empty()
                                 ? tillText("No customers found", "لم يتم العثور على عملاء") + QLatin1Char('\n') +
                                       tillText("Try a different search term or add a new customer",
                                                "جرب بحثاً مختلفاً أو أضف عميلاً جديداً")
                                 : tillText("Did you mean a student?", "هل تقصد طالباً؟"));
    studentHeading_->setStyleSheet(students_.empty()
                                       ? QString()
                                       : QStringLiteral("QLabel { background-color: %1; border-radius: 8px; padding: 8px; }")
                                             .arg(appColors().warningBackground.name(QColor::HexArgb)));
    for (int i = 0; i < int(students_.size()); ++i) {
        const auto& s = students_[std::size_t(i)];
        auto* item = new QListWidgetItem(studentList_);
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        // The label is rich text, so names are escaped; a "<" in one would otherwise be read as
        // markup. All three values go into a single arg() call, which keeps a "%3" inside a name
        // from being replaced as well.
        auto* label = new QLabel(QStringLiteral("<b>%1 %2</b><br><small>%3</small>")
                                     .arg(s.firstName.toHtmlEscaped(), s.lastName.toHtmlEscaped(),
                                          tillText("No customer profile", "لا يوجد ملف عميل")),
                                 row);
        auto* create = new QPushButton(MaterialIcons::icon(till_icon::school, Qt::white, 16),
                                       tillText("Create Profile", "إنشاء ملف"), row);
        create->setObjectName(QStringLiteral("customerCreateProfile"));
        create->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; }")
                                  .arg(appColors().success.name()));
        // Captures the position, not the student. Buttons and students_ are rebuilt together, so
        // the position stays right for as long as the button exists.
        connect(create, &QPushButton::clicked, this, [this, i] { createProfileFor(i); });
        line->addWidget(label, 1);
        line->addWidget(create);
        // A list does not size its row by the widget placed on it; without this hint the row would
        // take the height of an empty item and cut the button.
        item->setSizeHint(row->sizeHint());
        // The list takes ownership of the row widget here, and clear() deletes it with its item.
        studentList_->setItemWidget(item, row);
    }
}

// Asks isHidden(), which reports an explicit hide, where isVisible() would also be false before
// the dialog is shown or while the form page is up. The names come from the item data, without the
// second line.
QStringList CustomerSelectionDialog::listedNames() const
{
    QStringList names;
    if (list_->isHidden()) return names;
    for (int i = 0; i < list_->count(); ++i) names << list_->item(i)->data(Qt::UserRole).toString();
    return names;
}

// Same order as students_, so a position in this list is a valid argument for createProfileFor().
QStringList CustomerSelectionDialog::suggestedStudents() const
{
    QStringList names;
    for (const auto& s : students_) names << s.firstName + QLatin1Char(' ') + s.lastName;
    return names;
}

// Handles Return and Enter only while the search has the focus. Other keys go to QDialog, where
// Escape rejects the dialog and so leaves the outcome at dismissed.
void CustomerSelectionDialog::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Row 1 is the first match, since row 0 is "No Customer"; Enter therefore does not turn a
    // search into a walk-in sale. A blank search or one without matches does nothing.
    if (enter && focusWidget() == search_) {
        // What was typed takes its first match; nothing typed chooses nothing.
        if (!search_->text().trimmed().isEmpty() && !shown_.empty()) chooseRow(1);
        // Accepted even when nothing was chosen, so that QDialog does not go on to press a button
        // of its own.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Row 0 ends the dialog without a contact, and row 3 takes shown_[2]. A negative row or one past
// the last contact is ignored, and the dialog stays open.
void CustomerSelectionDialog::chooseRow(int row)
{
    if (row == 0) {
        finish(Outcome::noCustomer, std::nullopt);
    } else if (row > 0 && row <= int(shown_.size())) {
        finish(Outcome::chosen, shown_[std::size_t(row - 1)]);
    }
}

// The argument is a position in the current students_, not a student's id; one out of range is
// ignored. A failure leaves the suggestions standing, so the button can be pressed again.
void CustomerSelectionDialog::createProfileFor(int suggestion)
{
    if (suggestion < 0 || suggestion >= int(students_.size())) return;
    try {
        const Contact created = StudentCustomerProfiles(db_).createCustomerFromStudent(students_[std::size_t(suggestion)].id);
        // The message appears on the parent because the dialog is closing by then. A dialog
        // without a parent shows no message.
        QWidget* owner = parentWidget();
        finish(Outcome::chosen, created);
        if (owner) {
            EnhancedSnackBar::showSuccessOnceDurable(owner, db_.connection().whenDurable(), tillText("Customer profile created successfully",
                                                                     "تم إنشاء ملف العميل بنجاح"));
        }
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating profile"), error);
        showError(QStringLiteral("Error creating profile: ") + QString::fromUtf8(error.what()));
    }
}

void CustomerSelectionDialog::openAddForm()
{
    // Must come before the focus is chosen, which looks at what was filled in. A search for "Ali"
    // fills the name and puts the cursor in the phone; "71123456" fills the phone and puts it in
    // the name.
    takeSearchIntoForm();
    pages_->setCurrentIndex(1);
    // The first field still to fill: the name, else (a name was searched) the phone.
    (name_->text().isEmpty() || !phone_->text().isEmpty() ? name_ : phone_)->setFocus();
}

// Returns nothing as soon as a character does not belong in a phone number, so "Ali 71" is taken
// as a name. "71 123 456" gives an empty code and "71123456"; "+961 71-123 456" gives "+961" and
// "71123456".
std::optional<std::pair<QString, QString>> CustomerSelectionDialog::searchedPhone(const QString& search)
{
    // Digits (Arabic-Indic ones too), an optional leading "+", and the blanks,
    // dashes, dots and brackets people type between them.
    const QString text = search.trimmed();
    QString digits;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Digits of other scripts are turned into 0 to 9 here, so the result holds ASCII digits
        // only.
        if (c.isDigit() && c.digitValue() >= 0) digits += QChar(u'0' + c.digitValue());
        else if (c == u'+' && i == 0) continue;
        else if (!QStringLiteral(" -.()").contains(c)) return std::nullopt;
    }
    // A lone "+" or "-" passes the loop but is not a number.
    if (digits.isEmpty()) return std::nullopt;
    if (!text.startsWith(u'+')) return std::pair{QString(), digits};
    // The longest dialling code the number starts with names the country.
    QString code;
    // Keeping the longest match makes the table's order irrelevant when one code begins another.
    for (const DialCode& dial : dialCodeTable()) {
        const QString candidate = QString::fromLatin1(dial.code.data(), qsizetype(dial.code.size()));
        if (candidate.size() > code.size() && (QLatin1Char('+') + digits).startsWith(candidate)) code = candidate;
    }
    // With an unknown code the "+" is dropped and the digits are kept whole.
    if (code.isEmpty()) return std::pair{QString(), digits};
    // The code counts its "+" and the digits do not, hence the minus one: "+961" has four
    // characters, so three digits are cut from "96171123456".
    return std::pair{code, digits.mid(code.size() - 1)};
}

void CustomerSelectionDialog::takeSearchIntoForm()
{
    // What the cashier searched for and did not find is who the new customer is.
    const QString search = search_->text().trimmed();
    // Text in either field means the form is already in use, and it is not overwritten.
    if (search.isEmpty() || !name_->text().isEmpty() || !phone_->text().isEmpty()) return;
    const auto phone = searchedPhone(search);
    if (!phone) {
        name_->setText(search);
        return;
    }
    if (!phone->first.isEmpty()) {
        // If several countries share a code, the first one in the box is chosen. Without a code in
        // the search the box keeps its present country.
        const int country = country_->findData(phone->first);
        if (country >= 0) country_->setCurrentIndex(country);
    }
    // setText() bypasses the validator, so the digits-only rule rests on searchedPhone() here.
    phone_->setText(phone->second);
}

// The name is the one required field. Everything else is optional, and a missing name stops the
// save before the database is touched.
void CustomerSelectionDialog::saveNewCustomer()
{
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        name_->setFocus();
        showError(tillText("Customer name is required", "اسم العميل مطلوب"));
        return;
    }
    Contact c;
    c.name = name;
    c.username = customerFieldText(username_);
    // Without digits the phone number stays unset, so a dialling code is not stored alone.
    const QString digits = phone_->text().trimmed();
    // Stored with the dialling code of the chosen country: "+961 71123456".
    if (!digits.isEmpty()) c.phoneNumber = country_->currentData().toString() + QLatin1Char(' ') + digits;
    c.address = customerFieldText(address_);
    c.type = type_->currentData().toString();
    if (c.type == QLatin1String("business")) c.businessType = customerFieldText(businessType_);
    c.email = customerFieldText(email_);
    c.company = customerFieldText(company_);
    c.position = customerFieldText(position_);
    // Made at the till to sell to: a customer.
    c.isCustomer = true;
    try {
        // The id goes into c first: it is needed to read the contact back, and c is the fallback
        // result if that finds nothing.
        c.id = ContactDataService(db_).addContact(c);
        const std::optional<Contact> stored = ContactDataService(db_).loadContact(*c.id);
        finish(Outcome::chosen, stored.value_or(c));
    } catch (const std::exception& error) {
        // The form is not cleared, so what was typed is still there for another try.
        AppLogger::e(QStringLiteral("Error adding customer"), error);
        showError(tillText("Error adding customer: ", "خطأ في إضافة العميل: ") + QString::fromUtf8(error.what()));
    }
}

// Also keeps the message for lastError(). A later success does not empty it.
void CustomerSelectionDialog::showError(const QString& message)
{
    lastError_ = message;
    EnhancedSnackBar::showError(this, message);
}

// Outcome and contact are set before accept(), because accepting notifies whoever waits for the
// dialog, and they read both. The contact comes by value, independent of shown_.
void CustomerSelectionDialog::finish(Outcome outcome, std::optional<Contact> contact)
{
    outcome_ = outcome;
    contact_ = std::move(contact);
    accept();
}

CustomerSelectionDialog* showCustomerSelectionDialog(
    QWidget* context, std::vector<Contact> contacts, std::optional<Contact> selected, AppDatabase& db,
    std::function<void(CustomerSelectionDialog::Outcome, std::optional<Contact>)> onResult)
{
    auto* dialog = new CustomerSelectionDialog(std::move(contacts), std::move(selected), db, context);
    // The result is read from the dialog rather than from its accept code, which could not tell
    // "No Customer" from a chosen contact. An empty onResult is allowed and simply skipped.
    return openDialogThen(dialog, context, [dialog, onResult = std::move(onResult)] {
        if (onResult) onResult(dialog->outcome(), dialog->contact());
    });
}

}  // namespace orvo

#include "moc_customer_selection_dialog.cpp"
