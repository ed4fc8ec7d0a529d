/*
 * Builds the form that adds or edits a contact and keeps its fields in step with each other and
 * with the database. The constructor lays out the widgets, fills them from the edited contact and
 * takes a snapshot in loaded_; groups, the linked student and the free students are read
 * afterwards from the event loop. hasUnsavedChanges() compares the fields with that snapshot, so
 * code that fills a field later must update the snapshot too. The phone number is held in full in
 * fullPhone_, apart from the digits on show. Resizing switches the columns between side by side
 * and stacked.
 */
#include "app/features/contacts/widgets/add_contact_page.h"

#include "app/data/app_database.h"
#include "app/features/contacts/services/contact_role_linking_service.h"
#include "app/features/contacts/services/group_service.h"
#include "app/features/shared_contacts/widgets/contact_formats.h"
#include "app/features/shared_contacts/widgets/contact_text.h"
#include "app/features/shared_contacts/widgets/username_autocomplete.h"
#include "app/l10n/locale_service.h"
#include "app/pages/busy_spinner.h"
#include "app/pages/screen_parts.h"
#include "app/theme/app_theme.h"
#include "app/utils/phone_number_utils.h"
#include "app/utils/search_text.h"
#include "app/widgets/accessible_names.h"
#include "app/widgets/country_picker.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/field_icon.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/tab_place.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

// Stacks a label, the input and, if given, its error line in one box and returns the box, so that
// hiding it hides them all. The box takes over input and error, which may be created without a
// parent.
QWidget* field(QWidget* parent, const QString& label, QWidget* input, QLabel* error = nullptr)
{
    auto* box = new QWidget(parent);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(3);
    auto* l = new QLabel(label, box);
    l->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; color: %1;")
                         .arg(AppTheme::current().colors.textSecondary.name()));
    // A row (the country code and the number) is named through its number.
    QWidget* named = input;
    // A plain container can't take the focus usefully, so the label's buddy becomes the first line
    // edit inside it.
    if (!AccessibleNames::isControl(input))
        if (auto* number = input->findChild<QLineEdit*>()) named = number;
    l->setBuddy(named);
    v->addWidget(l);
    input->setParent(box);
    v->addWidget(input);
    if (error) {
        error->setParent(box);
        v->addWidget(error);
    }
    return box;
}

// Each text field leads with the icon of what it holds.
void leadWith(QLineEdit* edit, char16_t icon)
{
    leadFieldWith(edit, MaterialIcons::icon(icon, AppTheme::current().colors.textSecondary, 18));
}

QLabel* errorLabel()
{
    auto* l = new QLabel;
    l->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(AppTheme::current().scheme.error.name()));
    // An explicit hide keeps the label hidden when its parent is shown; it appears only once
    // something shows it, and nameError() relies on that flag.
    l->hide();
    return l;
}

QWidget* sectionHeader(QWidget* parent, char16_t icon, const QString& title)
{
    auto* box = new QFrame(parent);
    QColor tint = AppTheme::current().scheme.primary;
    tint.setAlphaF(0.08);
    // HexArgb keeps the alpha channel; name() without it would give the opaque primary colour. The
    // title below is placed into rich text as it is, so it must not contain markup.
    box->setStyleSheet(QStringLiteral("QFrame { background: %1; border-radius: 8px; }").arg(tint.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 6, 10, 6);
    row->addWidget(ScreenParts::icon(icon, AppTheme::current().scheme.primary, 18, box));
    auto* text = new QLabel(QStringLiteral("<b>%1</b>").arg(title), box);
    // QLabel derives from QFrame, so the box's style rule reaches this label as well; without the
    // transparent background the tint would be painted twice behind the title.
    text->setStyleSheet(QStringLiteral("background: transparent;"));
    row->addWidget(text, 1);
    return box;
}

}  // namespace

// The order of the steps matters: the direction is set before buildLayout(), which places the
// photo badge by it; editing_ is set before that, as it decides titles and which username field
// exists; the snapshot comes after the fill. Without prompts from the caller the standard dialogs
// are used.
AddContactPage::AddContactPage(AppDatabase& db, SupabaseUserService users, std::optional<Contact> contact,
                               std::function<void(std::optional<Contact>)> onClose,
                               std::shared_ptr<ContactPrompts> prompts, QWidget* parent)
    : QWidget(parent), db_(db), users_(std::move(users)), editing_(std::move(contact)), onClose_(std::move(onClose)),
      prompts_(prompts ? std::move(prompts) : ContactPrompts::dialogs())
{
    setObjectName(QStringLiteral("addContactPage"));
    setLayoutDirection(LocaleService::instance().layoutDirection());
    buildLayout();
    // These zero timers run once control is back in the event loop, after the whole constructor.
    // Having `this` as context, they are dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] { loadGroups(); });
    if (editing_) QTimer::singleShot(0, this, [this] { loadLinkedStudent(); });
    QTimer::singleShot(0, this, [this] { loadStudents(); });
    if (editing_) fillFromContact(*editing_);
    // textEdited is raised by the user's typing and not by setText(), so filling the form leaves
    // the stored number in fullPhone_ exactly as it was.
    connect(phone_, &QLineEdit::textEdited, this, &AddContactPage::updatePhoneNumber);
    // The address is shown in two fields that copy each other. The comparison ends the echo:
    // typing A here sets the tab's text, whose own handler then finds both equal and stops.
    connect(address_, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (addressTab_->toPlainText() != t) addressTab_->setPlainText(t);
    });
    connect(addressTab_, &QPlainTextEdit::textChanged, this, [this] {
        if (address_->text() != addressTab_->toPlainText()) address_->setText(addressTab_->toPlainText());
    });
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)}) {
        auto* shortcut = new QShortcut(keys, this);
        // The keys act only while the focus is in this page or a child of it, so another pane of
        // the same window doesn't close this one.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &AddContactPage::handleBackPress);
    }
    // Taken after the fill, or an edited contact would count as changed as soon as it opens. The
    // group is not loaded yet; loadGroups() corrects that part.
    loaded_ = buildContact();
}

// Lays out the bar and the three columns in their side-by-side form; arrangeColumns() later moves
// the same widgets about and relies on the members set here.
void AddContactPage::buildLayout()
{
    const auto& theme = AppTheme::current();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    auto* bar = new QHBoxLayout;
    auto* back = new QToolButton(this);
    back->setObjectName(QStringLiteral("backButton"));
    back->setToolTip(contactText("Back", "رجوع"));
    // Drawn at the size shown: a larger theme-coloured glyph came out cut.
    back->setIcon(MaterialIcons::icon(0xe5c4, theme.scheme.onSurface, 20));
    back->setIconSize(QSize(20, 20));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, &AddContactPage::handleBackPress);
    bar->addWidget(back);
    auto* title = new QLabel(editing_ ? contactText("Edit Contact", "تعديل جهة الاتصال") : contactText("Add Contact", "إضافة جهة اتصال"), this);
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 600;"));
    bar->addWidget(title, 1);
    // Ink on the primary colour is the theme's: the dark theme's primary is a light grey.
    saveButton_ = new QPushButton(MaterialIcons::icon(0xe161, theme.scheme.onPrimary, 18),
                                  editing_ ? contactText("Update", "تحديث") : contactText("Save", "حفظ"), this);
    saveButton_->setObjectName(QStringLiteral("saveButton"));
    saveButton_->setStyleSheet(QStringLiteral("background: %1; color: %2; padding: 6px 16px; border-radius: 6px;")
                                   .arg(theme.scheme.primary.name(), theme.scheme.onPrimary.name()));
    connect(saveButton_, &QPushButton::clicked, this, &AddContactPage::saveContact);
    // While a save runs a progress circle stands where the icon is.
    auto* progress = new BusySpinner(16, saveButton_);
    progress->setObjectName(QStringLiteral("saveProgress"));
    progress->hide();
    bar->addWidget(saveButton_);
    layout->addLayout(bar);
    // The three columns stand in a page scroll: side by side the first one
    // scrolls itself; in a narrow page (a pane of a split window) they stand
    // one above the other and the page scrolls.
    pageScroll_ = new QScrollArea(this);
    pageScroll_->setObjectName(QStringLiteral("pageScroll"));
    pageScroll_->setWidgetResizable(true);
    pageScroll_->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("formBody"));
    columns_ = new QBoxLayout(QBoxLayout::LeftToRight, body);
    columns_->setContentsMargins(0, 0, 0, 0);
    columns_->setSpacing(16);
    basicScroll_ = new QScrollArea(body);
    basicScroll_->setObjectName(QStringLiteral("formScroll"));
    basicScroll_->setWidgetResizable(true);
    basicScroll_->setFrameShape(QFrame::NoFrame);
    basicColumn_ = buildBasicColumn();
    basicScroll_->setWidget(basicColumn_);
    // The columns share the width 5 to 4 to 2: a body 1132 wide, less two gaps of 16, gives about
    // 500, 400 and 200 where the widgets' least sizes allow it.
    columns_->addWidget(basicScroll_, 5);
    middle_ = buildMiddlePanel();
    columns_->addWidget(middle_, 4);
    photoPanel_ = buildPhotoPanel();
    columns_->addWidget(photoPanel_, 2, Qt::AlignTop);
    pageScroll_->setWidget(body);
    layout->addWidget(pageScroll_, 1);
}

// Moves the existing widgets between the two arrangements instead of building new ones, so typed
// text and connections survive.
void AddContactPage::arrangeColumns(bool narrow)
{
    // Each resize comes through here; without this check the first column would be taken out and
    // inserted again on every one.
    if (narrow == narrow_) return;
    narrow_ = narrow;
    if (narrow) {
        // The first column leaves its own scroll for the page's, above the tabs.
        basicScroll_->takeWidget();
        basicScroll_->hide();
        // takeWidget() left the column without a parent; inserting it makes the form body its
        // owner again.
        columns_->insertWidget(0, basicColumn_);
        // A widget that changes its parent becomes hidden, so it has to be shown explicitly.
        basicColumn_->show();
        columns_->setDirection(QBoxLayout::TopToBottom);
        // The fields keep to their own height, and spare height goes to the tabs and the photo
        // panel.
        columns_->setStretchFactor(basicColumn_, 0);
        columns_->setStretchFactor(middle_, 1);
        // Clearing the top alignment lets the panel fill its cell.
        columns_->setAlignment(photoPanel_, Qt::Alignment());
        // Gives the tabs a floor, so that a low window makes the page scroll instead of squeezing
        // them.
        middle_->setMinimumHeight(middle_->sizeHint().height());
    } else {
        // Taken out of the column layout first, so that it no longer places a widget which the
        // scroll area then owns and sizes.
        columns_->removeWidget(basicColumn_);
        basicScroll_->setWidget(basicColumn_);
        basicScroll_->show();
        columns_->setDirection(QBoxLayout::LeftToRight);
        columns_->setStretchFactor(middle_, 4);
        columns_->setAlignment(photoPanel_, Qt::AlignTop);
        // Lifts the floor set for the stacked form; left in place, it would hold the row at that
        // height.
        middle_->setMinimumHeight(0);
    }
}

// The page is built side by side, so one that opens narrow gets stacked by its first resize event.
void AddContactPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrangeColumns(width() < kNarrowWidth);
}

// Creates the fields from top to bottom and sets the members that the fill and refresh methods
// use. The phone filter and the type handler are connected here, before the constructor fills
// anything in.
QWidget* AddContactPage::buildBasicColumn()
{
    auto* column = new QWidget;
    auto* v = new QVBoxLayout(column);
    // A wrapped text makes the scroll area size the column by its height for
    // its width, which leaves out the fields' least heights and squeezed them
    // (the name's, once its error showed); held at its least size, the
    // column scrolls instead.
    v->setSizeConstraint(QLayout::SetMinimumSize);
    v->setSpacing(10);
    v->addWidget(sectionHeader(column, 0xe892, contactText("Basic Information", "المعلومات الأساسية")));
    name_ = new QLineEdit;
    name_->setObjectName(QStringLiteral("nameField"));
    leadWith(name_, 0xe7fd);
    nameError_ = errorLabel();
    v->addWidget(field(column, contactText("Full Name *", "الاسم الكامل *"), name_, nameError_));
    usernameError_ = errorLabel();
    // A user name once given stays; a contact without one may get one here.
    if (editing_ && editing_->username && !editing_->username->trimmed().isEmpty()) {
        // Just one of usernameFixed_ and usernameAuto_ is created, so code that touches either has
        // to check the pointer first, as fillFromContact() does.
        usernameFixed_ = new QLineEdit;
        usernameFixed_->setPlaceholderText(contactText("e.g., orvo_doe", "مثال: orvo_doe"));
        usernameFixed_->setEnabled(false);
        leadWith(usernameFixed_, 0xe0e6);
        v->addWidget(field(column, contactText("Orvo Username", "اسم مستخدم Orvo"), usernameFixed_));
    } else {
        usernameAuto_ = new SupabaseUsernameAutocomplete(users_);
        leadWith(usernameAuto_, 0xe0e6);
        connect(usernameAuto_, &SupabaseUsernameAutocomplete::directoryRefused, this,
                [this](const QString& m) { EnhancedSnackBar::showError(this, m, std::chrono::milliseconds(3000)); });
        v->addWidget(field(column, contactText("Orvo Username", "اسم مستخدم Orvo"), usernameAuto_, usernameError_));
    }
    auto* phoneRow = new QWidget;
    auto* h = new QHBoxLayout(phoneRow);
    h->setContentsMargins(0, 0, 0, 0);
    country_ = new CountryPicker(phoneRow);
    connect(country_, &CountryPicker::countryChosen, this, &AddContactPage::countryChanged);
    h->addWidget(country_);
    phone_ = new QLineEdit(phoneRow);
    phone_->setObjectName(QStringLiteral("phoneField"));
    leadWith(phone_, 0xe0cd);
    phone_->setPlaceholderText(QStringLiteral("70123456"));
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // Only digits can be typed; anything pasted loses its other characters.
    // The Arabic keyboard's digits are kept as the same digits.
    connect(phone_, &QLineEdit::textEdited, this, [this](const QString& t) {
        // For example "70-12 3a" becomes "70123".
        QString digits;
        for (const QChar c : t)
            if (const QChar digit = latinDigit(c); !digit.isNull()) digits.append(digit);
        // setText() doesn't raise textEdited, so this can't call itself. Slots run in the order of
        // connection, so updatePhoneNumber(), connected later by the constructor, already reads
        // the filtered text.
        if (digits != t) phone_->setText(digits);
    });
    h->addWidget(phone_, 1);
    v->addWidget(field(column, contactText("Phone Number", "رقم الهاتف"), phoneRow));
    address_ = new QLineEdit;
    leadWith(address_, 0xe0c8);
    address_->setPlaceholderText(contactText("Main St, City, State", "الشارع الرئيسي، المدينة، المنطقة"));
    v->addWidget(field(column, contactText("Address", "العنوان"), address_));
    v->addWidget(sectionHeader(column, 0xe7fd, contactText("Contact Type", "نوع جهة الاتصال")));
    type_ = new QComboBox;
    type_->setObjectName(QStringLiteral("typeCombo"));
    // The data holds the type as it is stored, and the label its translation; fillFromContact()
    // looks the type up by the data.
    type_->addItem(contactText("Individual", "فرد"), QStringLiteral("individual"));
    type_->addItem(contactText("Business", "نشاط تجاري"), QStringLiteral("business"));
    // Connected after the entries are added: the first addItem() moves the index from -1 to 0, and
    // the handler would then use businessTypeRow_, which is created further down.
    connect(type_, &QComboBox::currentIndexChanged, this, [this] {
        // No entry chosen: the edited contact's own type, which the list may not hold.
        const QString type = type_->currentIndex() >= 0 ? type_->currentData().toString()
                             : editing_                 ? editing_->type
                                                        : QString();
        businessTypeRow_->setVisible(ContactFormats::keepsBusinessType(type));
    });
    v->addWidget(field(column, contactText("Type", "النوع"), type_));
    v->addWidget(sectionHeader(column, 0xe7ef, contactText("Group Assignment", "تعيين المجموعة")));
    group_ = new QComboBox;
    group_->setObjectName(QStringLiteral("groupCombo"));
    // Carries no data, unlike the groups that loadGroups() appends with their ids.
    group_->addItem(contactText("No Group", "بدون مجموعة"));
    v->addWidget(field(column, contactText("Group (Optional)", "المجموعة (اختياري)"), group_));
    v->addWidget(sectionHeader(column, 0xe80c, contactText("Linked Roles", "الأدوار المرتبطة")));
    v->addWidget(buildRoleChoices(column));
    linkedRoles_ = new QWidget(column);
    // A layout built with a widget as parent installs itself there. refreshLinkedRoles() casts it
    // back to QVBoxLayout, so the kind must not change without that cast.
    new QVBoxLayout(linkedRoles_);
    linkedRoles_->layout()->setContentsMargins(0, 0, 0, 0);
    v->addWidget(linkedRoles_);
    businessType_ = new QLineEdit;
    leadWith(businessType_, 0xe574);
    businessType_->setPlaceholderText(contactText("e.g., Restaurant, Retail, Service", "مثال: مطعم، متجر، خدمات"));
    // The whole box is kept, so the label comes and goes together with its input.
    businessTypeRow_ = field(column, contactText("Business Type", "نوع النشاط التجاري"), businessType_);
    businessTypeRow_->hide();
    v->addWidget(businessTypeRow_);
    v->addStretch();
    refreshLinkedRoles();
    return column;
}

// Builds the tabs for professional details and the address. The address here is the same value as
// the one-line field of the first column, tied to it in the constructor.
QWidget* AddContactPage::buildMiddlePanel()
{
    auto* tabs = new QTabWidget;
    auto* professional = new QWidget;
    auto* pv = new QVBoxLayout(professional);
    email_ = new QLineEdit;
    leadWith(email_, 0xe0be);
    email_->setPlaceholderText(QStringLiteral("name@example.com"));
    company_ = new QLineEdit;
    leadWith(company_, 0xe0af);
    company_->setPlaceholderText(contactText("Company Name", "اسم الشركة"));
    position_ = new QLineEdit;
    leadWith(position_, 0xe8f9);
    position_->setPlaceholderText(contactText("e.g., Manager, CEO, Employee", "مثال: مدير، رئيس تنفيذي، موظف"));
    pv->addWidget(field(professional, contactText("Email", "البريد الإلكتروني"), email_));
    pv->addWidget(field(professional, contactText("Company", "الشركة"), company_));
    pv->addWidget(field(professional, contactText("Position/Title", "المنصب/المسمى الوظيفي"), position_));
    pv->addStretch();
    auto* address = new QWidget;
    auto* av = new QVBoxLayout(address);
    addressTab_ = new QPlainTextEdit;
    addressTab_->setPlaceholderText(contactText("Main St, City, State", "الشارع الرئيسي، المدينة، المنطقة"));
    addressTab_->setFixedHeight(100);
    av->addWidget(field(address, contactText("Address", "العنوان"), addressTab_));
    av->addStretch();
    tabs->addTab(professional, contactText("Professional", "مهني"));
    tabs->addTab(address, contactText("Address", "العنوان"));
    return tabs;
}

// The whole panel is one button: the labels and the plain widget inside ignore mouse presses,
// which pass up to it, so a click on the picture or the caption opens the picker as well.
QWidget* AddContactPage::buildPhotoPanel()
{
    auto* panel = new QPushButton;
    panel->setObjectName(QStringLiteral("photoPanel"));
    panel->setFlat(true);
    panel->setCursor(Qt::PointingHandCursor);
    // A push button's size hint counts its own text and icon, not a layout inside it, so the room
    // for picture and caption is reserved here.
    panel->setMinimumHeight(180);
    auto* v = new QVBoxLayout(panel);
    // The picture with the camera badge on its lower trailing edge.
    auto* picture = new QWidget(panel);
    picture->setFixedSize(96, 96);
    photo_ = new QLabel(picture);
    photo_->setGeometry(0, 0, 96, 96);
    const ThemeData& theme = AppTheme::current();
    auto* badge = ScreenParts::icon(0xe3b0, theme.scheme.onPrimary, 16, picture);  // camera
    badge->setObjectName(QStringLiteral("photoBadge"));
    badge->setFixedSize(28, 28);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background:%1;border:2px solid %2;border-radius:14px")
                             .arg(theme.scheme.primary.name(), theme.cardColor.name()));
    // The badge is 28 wide in a 96 square with a gap of 2: 96 - 28 - 2 = 66 from the top, and 66
    // from the left, or 2 when reading from right to left.
    badge->move(layoutDirection() == Qt::RightToLeft ? 2 : 96 - 28 - 2, 96 - 28 - 2);
    v->addWidget(picture, 0, Qt::AlignHCenter);
    auto* caption = new QLabel(contactText("Contact Photo", "صورة جهة الاتصال"), panel);
    caption->setObjectName(QStringLiteral("photoCaption"));
    v->addWidget(caption, 0, Qt::AlignHCenter);
    v->addStretch();
    connect(panel, &QPushButton::clicked, this, &AddContactPage::pickImage);
    refreshPhoto();
    return panel;
}

void AddContactPage::refreshPhoto()
{
    // A newly picked photo wins over the stored one; with neither, the avatar is drawn without an
    // image.
    const std::optional<QByteArray> image = pickedPhoto_ ? pickedPhoto_ : (editing_ ? editing_->image : std::nullopt);
    // The label is made just for the pixmap it draws, has no parent and is deleted below.
    QLabel* fresh = ScreenParts::avatar(image, 0xe7fd, 96, nullptr);
    photo_->setPixmap(fresh->pixmap());
    photo_->setFixedSize(96, 96);
    delete fresh;
}

// Whether the business sells to the contact, buys from it, or both: the
// purchase side lists its vendors, the cards and searches name the roles.
QWidget* AddContactPage::buildRoleChoices(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    customerRole_ = new QCheckBox(contactText("Customer", "عميل"), row);
    customerRole_->setObjectName(QStringLiteral("customerRole"));
    vendorRole_ = new QCheckBox(contactText("Vendor", "مورد"), row);
    vendorRole_->setObjectName(QStringLiteral("vendorRole"));
    for (QCheckBox* box : {customerRole_, vendorRole_}) h->addWidget(box);
    h->addStretch();
    return row;
}

// Rebuilds the section from scratch in one of three states: a card for the linked student, a
// spinner while students load, or the list to choose from. It can be called at any time after
// linkedRoles_ has its layout, and each change to linkedStudent_, unlinked_ or studentsLoading_
// needs a call to be seen.
void AddContactPage::refreshLinkedRoles()
{
    ScreenParts::clearLayout(linkedRoles_);
    auto* v = static_cast<QVBoxLayout*>(linkedRoles_->layout());
    const bool isNew = !editing_ || !editing_->id;
    // The old combo box went with the cleared layout. The pointer stays null in the card and
    // spinner states, and hasUnsavedChanges() tests it before use.
    student_ = nullptr;
    if (!isNew && linkedStudent_) {
        QFrame* card = ScreenParts::card(linkedRoles_, QStringLiteral("linkedStudent"));
        auto* row = new QHBoxLayout(card);
        row->addWidget(ScreenParts::icon(0xe80c, AppTheme::current().scheme.primary, 20, card));
        // The label shows rich text, so the name is escaped; a name with < or & would otherwise be
        // read as markup.
        QString text = QStringLiteral("<b>%1</b><br>%2").arg(contactText("Student", "طالب"), linkedStudent_->fullName().toHtmlEscaped());
        if (linkedStudent_->classGroupId) text += QStringLiteral("<br>%1%2").arg(contactText("Class: ", "الصف: ")).arg(*linkedStudent_->classGroupId);
        row->addWidget(new QLabel(text, card), 1);
        auto* unlink = new QPushButton(contactText("Unlink", "إلغاء الربط"), card);
        unlink->setObjectName(QStringLiteral("unlinkStudent"));
        connect(unlink, &QPushButton::clicked, this, &AddContactPage::unlinkStudent);
        row->addWidget(unlink);
        v->addWidget(card);
        keepTabPlace(linkedRoles_);
        return;
    }
    if (studentsLoading_) {
        auto* spinner = new BusySpinner(20, linkedRoles_);
        spinner->setObjectName(QStringLiteral("studentsLoading"));
        v->addWidget(spinner, 0, Qt::AlignHCenter);
        return;
    }
    student_ = new QComboBox;
    student_->setObjectName(QStringLiteral("studentCombo"));
    student_->setPlaceholderText(isNew ? contactText("Select a student to link after creating contact", "اختر طالبًا لربطه بعد إنشاء جهة الاتصال")
                                       : contactText("Student", "طالب"));
    // Has no data, so currentData() is invalid for it, while the students below carry their ids;
    // that is how a real choice is recognised.
    student_->addItem(contactText("None", "لا شيء"));
    for (const Student& s : unlinked_) student_->addItem(s.fullName(), s.id);
    v->addWidget(field(linkedRoles_, contactText("Student", "طالب"), student_));
    if (unlinked_.empty()) {
        auto* note = new QLabel(contactText("Only shows students without existing customer profiles",
                                            "يعرض فقط الطلاب الذين لا يملكون ملفات عملاء موجودة"),
                                linkedRoles_);
        note->setStyleSheet(QStringLiteral("font-style: italic; font-size: 11px;"));
        note->setWordWrap(true);
        v->addWidget(note);
    }
    // Made once the students have loaded, after the panels beside it: back in reading order.
    keepTabPlace(linkedRoles_);
}

// Puts the stored values into the widgets, with an empty string for each missing optional. It sets
// both address fields itself, because their mirroring is connected only afterwards.
void AddContactPage::fillFromContact(const Contact& c)
{
    name_->setText(c.name);
    if (usernameFixed_) usernameFixed_->setText(c.username.value_or(QString()));
    address_->setText(c.address.value_or(QString()));
    addressTab_->setPlainText(c.address.value_or(QString()));
    email_->setText(c.email.value_or(QString()));
    company_->setText(c.company.value_or(QString()));
    position_->setText(c.position.value_or(QString()));
    businessType_->setText(c.businessType.value_or(QString()));
    const int typeIndex = type_->findData(c.type);
    // A type that is not in the list gives index -1, so the combo shows no choice instead of a
    // wrong one, and its handler falls back to the edited contact's own type.
    type_->setCurrentIndex(typeIndex);
    // Needed besides the handler: setting the index that is already current raises no signal, as
    // with an individual contact, whose entry is the first.
    businessTypeRow_->setVisible(ContactFormats::keepsBusinessType(c.type));
    customerRole_->setChecked(c.isCustomer);
    vendorRole_->setChecked(c.isVendor);
    if (c.phoneNumber && !c.phoneNumber->isEmpty()) {
        // The number is kept as stored, spaces included; what the field shows below is only
        // derived from it.
        fullPhone_ = c.phoneNumber;
        QString compact = c.phoneNumber->trimmed();
        compact.remove(QLatin1Char(' '));
        const ParsedPhoneNumber parsed = parsePhoneNumber(compact);
        // Split only when it starts with + and both country and number are recognised. Otherwise
        // the compact text is shown whole: "70 123 456" appears as 70123456 and no country is set
        // from it.
        if (compact.startsWith(QLatin1Char('+')) && parsed.isoCode() && parsed.number()) {
            country_->setIsoCode(parsed.isoCode()->toUpper());
            phone_->setText(*parsed.number());
        } else {
            phone_->setText(compact);
        }
    }
}

// Appends the live groups and selects the contact's own. Afterwards just the groupId of the
// snapshot is renewed, so that anything already typed into other fields still counts as a change.
void AddContactPage::loadGroups()
{
    groups_ = GroupService(db_).getAllGroups();
    for (const Group& g : groups_) group_->addItem(g.name, QVariant::fromValue(*g.id));
    if (editing_ && editing_->groupId) {
        // The id is wrapped as the same qint64 variant that was stored with the entry, so the two
        // compare equal. A group not among the live ones gives -1, and no entry is selected.
        const int i = group_->findData(QVariant::fromValue(*editing_->groupId));
        group_->setCurrentIndex(i);
    }
    // The stored group, now shown, is what the form was loaded with.
    loaded_.groupId = buildContact().groupId;
}

void AddContactPage::loadStudents()
{
    unlinked_ = ContactRoleLinkingService(db_).getUnlinkedStudents();
    // Cleared before the refresh, which would otherwise draw the spinner again.
    studentsLoading_ = false;
    refreshLinkedRoles();
}

void AddContactPage::loadLinkedStudent()
{
    if (!editing_ || !editing_->id) return;
    const auto linked = ContactRoleLinkingService(db_).getStudentsLinkedToContact(*editing_->id);
    // At most one student is expected per contact; should there be more, the first by first name
    // is shown.
    linkedStudent_ = linked.empty() ? std::nullopt : std::optional<Student>(linked.front());
    refreshLinkedRoles();
}

// The chosen student is tested on its own because it is not part of the Contact being compared.
bool AddContactPage::hasUnsavedChanges() const
{
    // What the fields hold against what they were loaded with: a value typed
    // and taken back again is no change.
    return buildContact() != loaded_ || (student_ && student_->currentData().isValid());
}

void AddContactPage::updatePhoneNumber()
{
    // Digits only: a stored number of an unknown country shows with its "+",
    // which must not stand after the chosen country's dial code.
    QString digits;
    for (const QChar c : phone_->text())
        if (const QChar digit = latinDigit(c); !digit.isNull()) digits.append(digit);
    // Without digits the number becomes none, not a bare dial code. Otherwise it is the dial code,
    // one space and the digits, so 70123456 follows the chosen country's code.
    fullPhone_ = digits.isEmpty() ? std::nullopt : std::optional<QString>(country_->dialCode() + QLatin1Char(' ') + digits);
}

// The same digits are joined to the newly chosen dial code; an empty field stays without a number.
void AddContactPage::countryChanged() { updatePhoneNumber(); }

void AddContactPage::pickImage()
{
    // The callback only remembers the photo and redraws; the edited contact's stored image is left
    // as it is.
    prompts_->pickPhoto(this, [this](const QByteArray& photo) {
        pickedPhoto_ = photo;
        refreshPhoto();
    });
}

// isHidden() reads the label's own flag, so the answer is right even while the page itself is not
// on screen; isVisible() would then be false for an error that is set.
QString AddContactPage::nameError() const { return nameError_->isHidden() ? QString() : nameError_->text(); }

}  // namespace orvo

#include "moc_add_contact_page.cpp"
