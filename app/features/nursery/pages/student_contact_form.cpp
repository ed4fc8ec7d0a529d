/*
 * Builds and runs the page that adds a student or edits a stored one. The constructor creates the
 * widgets first, then copies the student into them, then loads contacts and class groups, since
 * each step uses what the one before set up. Text fields, phone values and country pickers are
 * reached through maps under shared string keys, so one key ties a field to its phone value and
 * picker. Edits pass through markChanged(), whose flag decides whether Back asks about unsaved
 * changes. The file picker, the unsaved-changes question and the contact search answer through
 * callbacks, and close() pops the route with the outcome.
 */
#include "app/features/nursery/pages/student_contact_form.h"
#include "app/features/nursery/widgets/nearest_navigator.h"
#include "app/features/nursery/widgets/contact_search_dialog.h"
#include "app/l10n/bidi_text.h"

#include "app/data/app_database.h"
#include "app/data/data_service/model_conversions.h"
#include "app/features/nursery/services/student_group_service.h"
#include "app/features/nursery/services/student_profile_service.h"
#include "app/features/nursery/widgets/student_details_values.h"
#include "app/features/nursery/widgets/student_photo.h"
#include "app/features/nursery/widgets/panel_text.h"
#include "app/l10n/locale_service.h"
#include "app/l10n/program_language.h"
#include "app/pages/screen_parts.h"
#include "app/theme/app_theme.h"
#include "app/widgets/country_picker.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/literal_text.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/navigator.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {

// These keys index phones_, lines_ and pickers_ alike, and fill() spells out the same three. A
// phone field added here needs its entry there too, or its stored number is not loaded into the
// form.
const QStringList kPhoneKeys = {QStringLiteral("parentPhone"), QStringLiteral("emergencyContactPhone"),
                                QStringLiteral("doctorPhone")};

// The photo circle with the camera badge on its lower trailing edge: a click on the card picks a photo.
QIcon photoWithBadge(const std::optional<QByteArray>& photo, bool rightToLeft)
{
    // Worked in the canvas's logical pixels: left to right the badge starts at 120 - 34 - 2 = 84,
    // its centre is 84 + 17 = 101 and the 18-wide camera starts at 101 - 9 = 92. Right to left it
    // starts at 2, with its centre at 19. The margin of 2 leaves room for the half of the 3-wide
    // ring, 1.5, that is drawn outside the circle.
    constexpr int side = 120;
    constexpr int badge = 34;
    QPixmap canvas = ScreenParts::avatarPixmap(photo, 0xe80c, side);
    // The camera is rendered at the canvas's own pixel ratio, so it stays as sharp as the photo on
    // a high-density screen.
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

// A form without a student adds one; with a student it edits that one. Null prompts fall back to
// the real dialogs, so prompts_ is set before a handler can run. initialising_ has to stay true
// until the last line, because filling the fields goes through setters that also serve the user.
StudentContactForm::StudentContactForm(AppDatabase& db, std::optional<db::Student> student,
                                       std::shared_ptr<ContactPrompts> prompts, QWidget* parent)
    : QWidget(parent), db_(db), student_(std::move(student)),
      prompts_(prompts ? std::move(prompts) : ContactPrompts::dialogs())
{
    setObjectName(QStringLiteral("studentContactForm"));
    // Set before the widgets are built: the back arrow and the photo's badge read
    // layoutDirection() once, while they are being made.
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
    // The first status is the default for a new student; fill() then replaces it for a stored one.
    status_->setCurrentIndex(0);
    if (student_) fill(*student_);
    // Runs after fill(), which sets parentContactId_: the link box drawn in here reads it to tell
    // whether a contact is linked.
    loadChoices();
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)}) {
        auto* shortcut = new QShortcut(keys, this);
        // The keys work only while the focus is in this form or a child within its window, so
        // Escape pressed in a dialog opened over the form does not also close the form.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &StudentContactForm::handleBackPress);
    }
    initialising_ = false;
}

// Without an id this gives an empty form for a new student. An id with no matching row gives null
// instead of a page, so the caller has to handle null.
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
    back->setToolTip(inProgramLanguage("Back", "رجوع"));
    back->setAutoRaise(true);
    back->setIcon(MaterialIcons::icon(layoutDirection() == Qt::RightToLeft ? 0xe5c8 : 0xe5c4,
                                      AppTheme::current().colors.textStrong));
    connect(back, &QToolButton::clicked, this, &StudentContactForm::handleBackPress);
    row->addWidget(back);
    auto* title = new QLabel(student_ ? inProgramLanguage("Edit Student", "تعديل الطالب") : inProgramLanguage("Add Student", "إضافة طالب"), bar);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    row->addWidget(title);
    row->addStretch();
    // Words and icon in the theme's colour on its primary (white sat on the dark theme's light grey).
    const auto& scheme = AppTheme::current().scheme;
    // The label follows student_, as the title does: Update for a stored student, Save for a new
    // one.
    save_ = new QPushButton(MaterialIcons::icon(0xe161, scheme.onPrimary, 18),
                            student_ ? inProgramLanguage("Update", "تحديث") : inProgramLanguage("Save", "حفظ"), bar);
    save_->setObjectName(QStringLiteral("saveButton"));
    save_->setStyleSheet(QStringLiteral("background: %1; color: %2; padding: 6px 14px; border-radius: 6px;")
                             .arg(scheme.primary.name(), scheme.onPrimary.name()));
    connect(save_, &QPushButton::clicked, this, &StudentContactForm::saveStudentContact);
    row->addWidget(save_);
    return bar;
}

QWidget* StudentContactForm::buildPhotoCard()
{
    // The whole card is one button, so a click on the caption picks a photo just as a click on the
    // circle does. The icon size equals the 120 side that photoWithBadge() paints, so the picture
    // is shown unscaled.
    photo_ = new QToolButton(this);
    photo_->setObjectName(QStringLiteral("photoCard"));
    photo_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    photo_->setMinimumWidth(200);
    photo_->setIconSize(QSize(120, 120));
    photo_->setText(inProgramLanguage("Student Photo", "صورة الطالب"));
    photo_->setIcon(photoWithBadge(student_ ? student_->photo : std::nullopt, layoutDirection() == Qt::RightToLeft));
    photo_->setStyleSheet(QStringLiteral("padding: 16px;"));
    connect(photo_, &QToolButton::clicked, this, &StudentContactForm::pickImage);
    return photo_;
}

QWidget* StudentContactForm::buildContactLink()
{
    // Only the frame and its layout are made here; refreshContactLink() fills them once the
    // contacts are loaded, and again after each change of the link. It casts this layout to
    // QVBoxLayout, so the two have to change together.
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("contactLinkBox"));
    new QVBoxLayout(box);
    link_ = box;
    return box;
}

// Rebuilds the box in one of three states: no contacts at all, a search button, or the linked
// contact with a button to remove the link. The click that leads here can come from a button this
// call takes away, so the old controls must outlive the call; they are hidden first and go later.
void StudentContactForm::refreshContactLink()
{
    ScreenParts::clearLayout(link_);
    auto* v = static_cast<QVBoxLayout*>(link_->layout());
    v->addWidget(new QLabel(inProgramLanguage("Link to Existing Contact (Optional)", "ربط بجهة اتصال موجودة (اختياري)"), link_));
    // Points into contacts_, so it is good only until that list changes; nothing kept after this
    // call may hold it. The test of parentContactId_ comes first because two empty optionals
    // compare equal, and a contact without an id would otherwise pass as linked. An id whose
    // contact is not in the list, such as a deleted one, shows the search button, and the id
    // itself is kept.
    const Contact* linked = nullptr;
    for (const auto& c : contacts_)
        if (parentContactId_ && c.id == parentContactId_) linked = &c;
    if (contacts_.empty()) {
        v->addWidget(new QLabel(inProgramLanguage("No contacts available. Create a contact first.", "لا توجد جهات اتصال. أنشئ جهة اتصال أولاً."), link_));
    } else if (!linked) {
        // A button reads a single & as the mark of a shortcut letter, so the text is escaped to
        // show the character itself.
        auto* search = new QPushButton(literalAmpersands(inProgramLanguage("Search & Select Contact", "البحث واختيار جهة اتصال")), link_);
        search->setObjectName(QStringLiteral("searchContact"));
        connect(search, &QPushButton::clicked, this, [this] {
            // The form's own search over its loaded contacts: it creates nothing.
            auto* dialog = new ContactSearchDialog(contacts_, parentContactId_, this);
            // The deletion is deferred to the event loop, so the finished handler can still read
            // the outcome and the contact from the dialog. An outcome other than chosen or cleared
            // leaves the link as it was.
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
        row->addWidget(ScreenParts::avatar(linked->image, 0xe7fd, 32, link_,
                                              linked->name.isEmpty() ? QStringLiteral("?") : linked->name.left(1).toUpper()));
        auto* name = typedText(linked->name + (linked->phoneNumber ? QStringLiteral("\n") + figureInLine(*linked->phoneNumber, link_->isRightToLeft())
                                                                      : QString()),
                                link_);
        name->setObjectName(QStringLiteral("linkedContactName"));
        row->addWidget(name, 1);
        auto* clear = new QToolButton(link_);
        clear->setObjectName(QStringLiteral("removeLink"));
        clear->setToolTip(inProgramLanguage("Remove link", "إزالة الربط"));
        clear->setIcon(MaterialIcons::icon(0xe5cd, AppTheme::current().colors.textSecondary, 18));
        connect(clear, &QToolButton::clicked, this, [this] { setParentContact(std::nullopt); });
        row->addWidget(clear);
        v->addLayout(row);
    }
    auto* note = new QLabel(inProgramLanguage("Link this student to an existing contact. This allows you to track the "
                                        "relationship and sync parent information.",
                                        "اربط هذا الطالب بجهة اتصال موجودة لتتبع العلاقة ومزامنة معلومات ولي الأمر."),
                            link_);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(AppTheme::current().colors.textSecondary.name()));
    v->addWidget(note);
    placeLinkInTabOrder();
}

// Has to run after each rebuild of the box, as new controls lose the place in the Tab order that
// the old ones had.
void StudentContactForm::placeLinkInTabOrder()
{
    // Controls made anew join the end of the focus chain (after the photo):
    // Tab reads them where the box stands, after the control before it.
    QWidget* before = link_->previousInFocusChain();
    // Walks back from the box to the nearest control that Tab can reach and that is not inside the
    // box. The chain is a ring, so arriving at link_ again means there is none; the guard ends the
    // walk after 1000 steps in case it never comes round.
    for (int guard = 0; before != link_ && guard < 1000; ++guard, before = before->previousInFocusChain())
        if ((before->focusPolicy() & Qt::TabFocus) && !link_->isAncestorOf(before)) break;
    if (before == link_ || !(before->focusPolicy() & Qt::TabFocus)) return;
    for (QAbstractButton* control : link_->findChildren<QAbstractButton*>()) {
        // The controls of the last build are hidden and on their way out.
        if (control->isHidden() && control->testAttribute(Qt::WA_WState_ExplicitShowHide)) continue;
        setTabOrder(before, control);
        before = control;
    }
}

// Copies a stored student into the widgets. Every key used here must already have its widget,
// since indexing a missing key yields a null pointer that is then used. It belongs to setup, while
// initialising_ is true; run later, it would count as an edit by the user.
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
        // The stored number is parsed once, and the field and the country picker are both set from
        // the result, so the three agree.
        phones_[key] = StudentPhoneValue::fromStored(value);
        lines_[key]->setText(phones_[key].text());
        pickers_[key]->setIsoCode(phones_[key].isoCode());
    }
    // Matching ignores case, so a stored "Male" finds an entry whose data is "male". A value not
    // in the box gives -1, which max() turns into entry 0. The status below is matched with case.
    if (s.gender) gender_->setCurrentIndex(std::max(0, gender_->findData(*s.gender, Qt::UserRole, Qt::MatchFixedString)));
    if (s.bloodType) bloodType_->setCurrentIndex(std::max(0, bloodType_->findText(*s.bloodType, Qt::MatchFixedString)));
    status_->setCurrentIndex(std::max(0, status_->findData(s.status)));
    setDateOfBirth(s.dateOfBirth.toQDateTime().date());
    // Assigned directly rather than through setParentContact(), which would fill empty parent
    // fields from the contact and redraw the box before the contacts are loaded.
    parentContactId_ = s.parentContactId;
}

void StudentContactForm::loadChoices()
{
    // A failed load is reported and the form still opens. parentContactId_ is not touched, so a
    // link already stored survives even though the box cannot show its contact.
    try {
        contacts_.clear();
        for (const auto& row : db_.contacts().select(QStringLiteral("WHERE deleted_at IS NULL ORDER BY name ASC")))
            contacts_.push_back(convert::contact(row));
    } catch (const std::exception& error) {
        EnhancedSnackBar::showError(this, inProgramLanguage("Error loading contacts: ", "خطأ في تحميل جهات الاتصال: ") + QString::fromUtf8(error.what()));
    }
    refreshContactLink();
    for (const auto& g : StudentGroupService(db_).getActiveGroups()) group_->addItem(g.name, g.id);
    if (student_ && student_->classGroupId) {
        // With 4 entries and a group not among them, findData() gives -1, the "-" entry is
        // appended at index 4, and count() - 1 = 5 - 1 selects it. A student without a group
        // leaves the box at its own selection.
        const int at = group_->findData(*student_->classGroupId);
        // A group no longer active stays chosen and is saved back.
        if (at < 0) group_->addItem(QStringLiteral("-"), *student_->classGroupId);
        group_->setCurrentIndex(at >= 0 ? at : group_->count() - 1);
    }
}

// Setup runs the same setters as the user does. Without this test, Back on a student just opened
// would ask about unsaved changes that nobody made.
void StudentContactForm::markChanged()
{
    if (!initialising_) changed_ = true;
}

// Looks among the single-line fields first, then the multi-line ones; an unknown key gives an
// empty string. value() is used because, unlike indexing, it adds no null entry for a missing key.
QString StudentContactForm::text(const QString& key) const
{
    if (auto* l = lines_.value(key)) return l->text();
    if (auto* t = texts_.value(key)) return t->toPlainText();
    return {};
}

QString StudentContactForm::fieldError(const QString& key) const
{
    QLabel* l = errors_.value(key);
    // isHidden() tells whether the label itself is hidden. isVisible() would also be false for a
    // label on a tab that is not in front, and its error would go unreported.
    return l && !l->isHidden() ? l->text() : QString();
}

void StudentContactForm::setDateOfBirth(const QDate& date)
{
    // An invalid date is ignored, so a date once set cannot be cleared through here, and choosing
    // the same date again does not mark the form changed.
    if (!date.isValid() || dateOfBirth_ == date) return;
    dateOfBirth_ = date;
    date_->setText(inProgramLanguage("DOB: ", "تاريخ الميلاد: ") + date.toString(QStringLiteral("d/M/yyyy")));
    markChanged();
}

// Sets the link, or removes it when given no contact. Removing it leaves the parent fields as they
// are, including any text that came from the contact.
void StudentContactForm::setParentContact(const std::optional<Contact>& contact)
{
    parentContactId_ = contact ? contact->id : std::nullopt;
    // The linked person is the parent: their name, phone and e-mail fill the
    // fields still empty, so nothing has to be typed a second time.
    if (contact && lines_[QStringLiteral("parentName")]->text().trimmed().isEmpty())
        lines_[QStringLiteral("parentName")]->setText(contact->name);
    if (contact && contact->email && !contact->email->trimmed().isEmpty() &&
        lines_[QStringLiteral("parentEmail")]->text().trimmed().isEmpty())
        lines_[QStringLiteral("parentEmail")]->setText(contact->email->trimmed());
    const QString phoneKey = QStringLiteral("parentPhone");
    if (contact && contact->phoneNumber && !contact->phoneNumber->isEmpty() && lines_[phoneKey]->text().trimmed().isEmpty()) {
        // Goes the same way as in fill(), so the phone value, the field and the country picker
        // change together; setting the text alone would leave the picker on its former country.
        phones_[phoneKey] = StudentPhoneValue::fromStored(*contact->phoneNumber);
        lines_[phoneKey]->setText(phones_[phoneKey].text());
        pickers_[phoneKey]->setIsoCode(phones_[phoneKey].isoCode());
    }
    markChanged();
    refreshContactLink();
}

void StudentContactForm::pickImage()
{
    // The answer may come after the form is gone, so the callback holds a guarded pointer and
    // checks it before touching anything. An empty path means no file was picked and changes
    // nothing.
    QPointer<StudentContactForm> self(this);
    prompts_->pickImage(this, [self](const QString& path) {
        if (!self || path.isEmpty()) return;
        QFile file(path);
        // Stays empty both when the file cannot be opened and when prepare() refuses its content;
        // either way the message is shown and the earlier photo is kept.
        std::optional<QByteArray> photo;
        if (file.open(QIODevice::ReadOnly)) photo = StudentPhoto::prepare(file.readAll());
        if (!photo) {
            // A file that is no picture would be stored and shown broken everywhere.
            EnhancedSnackBar::showError(self, StudentPhoto::notAnImageMessage(true));
            return;
        }
        // Kept apart from student_, whose own photo stays as it was loaded; the card is redrawn
        // from the new bytes at once.
        self->pickedPhoto_ = std::move(photo);
        self->photo_->setIcon(photoWithBadge(self->pickedPhoto_, self->layoutDirection() == Qt::RightToLeft));
        self->markChanged();
    });
}

// Serves the back button and the keyboard shortcuts. An untouched form closes at once; otherwise
// the user chooses, and any answer other than discard or save leaves the form open with its edits.
void StudentContactForm::handleBackPress()
{
    if (!changed_) {
        close(false);
        return;
    }
    QPointer<StudentContactForm> self(this);
    prompts_->askUnsavedChanges(this, inProgramLanguage("Save & Exit", "حفظ وخروج"), [self](ContactPrompts::Unsaved answer) {
        if (!self) return;
        if (answer == ContactPrompts::Unsaved::discard) self->close(false);
        else if (answer == ContactPrompts::Unsaved::save) self->saveStudentContact();
    });
}

void StudentContactForm::close(bool saved)
{
    // onClose_ may delete the form, so the pointer is checked before any member is used again.
    QPointer<StudentContactForm> self(this);
    if (onClose_) onClose_(saved);
    if (!self) return;
    // One way out for Save, Back, Escape and Alt+Left: pop this form's route.
    auto* navigator = nearestNavigator(parentWidget());
    // Pops only while this form is still the current page: if onClose_ has already navigated away,
    // a second pop would take another page off. A save hands the opener true, any other way out an
    // empty value.
    if (navigator && navigator->currentPage() == this) navigator->pop(saved ? QVariant(true) : QVariant());
}

}  // namespace orvo

#include "moc_student_contact_form.cpp"
