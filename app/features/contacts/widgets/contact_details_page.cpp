/*
 * Shows one contact and edits it through drafts kept apart from the stored copy. `current_` is the
 * contact as last loaded or saved; the texts, type, group and picked image are the drafts, and a
 * snapshot taken when editing starts tells whether they changed. User actions alter this state
 * first and then call a refresh method, which brings widgets in line with it. Slow figures arrive
 * later from queued loads, each checked against `generation_` so that a step to another contact
 * discards the earlier ones.
 */
#include "app/features/contacts/widgets/contact_details_page.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/features/contacts/services/contact_role_linking_service.h"
#include "app/features/contacts/services/group_service.h"
#include "app/features/contacts/widgets/contact_notes_tab.h"
#include "app/features/shared_contacts/widgets/contact_formats.h"
#include "app/features/shared_contacts/widgets/contact_text.h"
#include "app/widgets/key_handler_chain.h"
#include "app/l10n/locale_service.h"
#include "app/models/business_rule_error.h"
#include "app/pages/screen_parts.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/navigator.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

// Members initialise in their declared order, so `current_` can copy the contact out of
// `options_`. In the body the layout direction and the drafts come before buildLayout, which picks
// its arrows by direction, and the tabs must exist before one is selected. The loads are only
// queued here: they run once control is back in the event loop, after the first refresh.
ContactDetailsPage::ContactDetailsPage(AppDatabase& db, ContactDetailsOptions options,
                                       std::shared_ptr<ContactPrompts> prompts, QWidget* parent)
    : QWidget(parent), db_(db), options_(std::move(options)),
      prompts_(prompts ? std::move(prompts) : ContactPrompts::dialogs()), current_(options_.contact)
{
    setObjectName(QStringLiteral("contactDetailsPage"));
    setLayoutDirection(LocaleService::instance().layoutDirection());
    if (options_.currentIndex) index_ = *options_.currentIndex;
    initializeTexts();
    buildLayout();
    // The page has three tabs, 0 to 2, so a requested 5 opens tab 2 and -1 opens tab 0.
    tabs_->setCurrentIndex(std::clamp(options_.initialTabIndex, 0, 2));
    // While editing, Backspace is left alone, and so it is in text fields at any time. The handler
    // claims a matching event of either kind but acts only on the press.
    KeyHandlerChain::application().add(
        KeyHandlerChain::Stage::windowShortcuts, this,
        [this](const QKeyEvent& event) {
            if (event.key() != Qt::Key_Backspace || event.isAutoRepeat() || editing_ || !isVisible()) return false;
            // Going back may close the page, so it waits for the next turn of the loop instead of
            // running inside the key handler. With the page as context, the call is dropped if the
            // page is gone by then.
            if (event.type() == QEvent::KeyPress) QTimer::singleShot(0, this, [this] { handleBackPress(); });
            return true;
        },
        KeyHandlerChain::Focus::outsideTextFields);
    // Opened as a route of its own, the navigator's back keys would pop it
    // past the unsaved-changes question: the page answers them with its back.
    if (!options_.onClose)
        for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Back)}) {
            auto* shortcut = new QShortcut(keys, this);
            // The keys act only while focus is on the page or one of its children, so other
            // widgets in the same window keep theirs.
            shortcut->setContext(Qt::WidgetWithChildrenShortcut);
            connect(shortcut, &QShortcut::activated, this, &ContactDetailsPage::handleBackPress);
        }
    startLoads(true);
    refresh();
}

// The registered handler captures this page; removing it keeps the application-wide chain from
// calling into a destroyed object.
ContactDetailsPage::~ContactDetailsPage() { KeyHandlerChain::application().remove(this); }

// Resets every draft from `current_`, including a picked image that was not saved. Absent optional
// values become empty strings, which buildUpdatedContact turns back into none. `current_` must
// therefore be set before this is called.
void ContactDetailsPage::initializeTexts()
{
    texts_[nameField] = current_.name;
    texts_[emailField] = current_.email.value_or(QString());
    texts_[addressField] = current_.address.value_or(QString());
    texts_[companyField] = current_.company.value_or(QString());
    texts_[positionField] = current_.position.value_or(QString());
    texts_[businessTypeField] = current_.businessType.value_or(QString());
    selectedType_ = current_.type;
    selectedGroupId_ = current_.groupId;
    pickedImage_.reset();
}

// Creates the lasting frame once: bar, header holder, tabs and side column. The holders stay empty
// here; the refresh methods fill them, so they need the layouts installed below.
void ContactDetailsPage::buildLayout()
{
    const auto& theme = AppTheme::current();
    if (options_.isEmbedded) {
        // A plain child widget lets its parent show through, so the embedded page paints the
        // surface colour itself.
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, theme.scheme.surface);
        setPalette(p);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(12);
    topBar_ = buildTopBar();
    layout->addWidget(topBar_);
    auto* body = new QHBoxLayout;
    body->setSpacing(16);
    auto* main = new QVBoxLayout;
    main->setSpacing(12);
    headerHolder_ = new QWidget(this);
    headerHolder_->setLayout(new QVBoxLayout);
    headerHolder_->layout()->setContentsMargins(0, 0, 0, 0);
    main->addWidget(headerHolder_);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("contactTabs"));
    // The scroll area takes ownership of the content, which is why the tab widgets are created
    // without a parent. Their layouts are set before they are handed over, since a scroll area
    // needs its widget laid out by then.
    const auto scrolled = [this](QWidget* content) {
        auto* area = new QScrollArea(tabs_);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidget(content);
        return area;
    };
    overview_ = new QWidget;
    overview_->setObjectName(QStringLiteral("overviewTab"));
    new QVBoxLayout(overview_);
    business_ = new QWidget;
    business_->setObjectName(QStringLiteral("businessTab"));
    new QVBoxLayout(business_);
    notesTab_ = new ContactNotesTab(db_, prompts_, nullptr);
    tabs_->addTab(scrolled(overview_), contactText("Overview", "نظرة عامة"));
    tabs_->addTab(scrolled(business_), contactText("Business Information", "معلومات العمل"));
    tabs_->addTab(scrolled(notesTab_), contactText("Notes", "الملاحظات"));
    // A change in the notes rebuilds only the overview, leaving the profile card and the business
    // fields as they are.
    connect(notesTab_, &ContactNotesTab::notesChanged, this, [this] { refreshOverview(); });
    main->addWidget(tabs_, 1);
    body->addLayout(main, 1);
    auto* side = new QScrollArea(this);
    side->setObjectName(QStringLiteral("sideColumn"));
    side->setFixedWidth(236);
    side->setWidgetResizable(true);
    side->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    side->setFrameShape(QFrame::NoFrame);
    sideContent_ = new QWidget;
    auto* sideLayout = new QVBoxLayout(sideContent_);
    sideLayout->setContentsMargins(0, 0, 8, 0);
    side->setWidget(sideContent_);
    sideColumn_ = side;
    body->addWidget(side);
    layout->addLayout(body, 1);
    notesTab_->setContactId(current_.id);
}

// Creates every button the bar can need, for viewing and editing alike; refreshTopBar then decides
// which are visible.
QWidget* ContactDetailsPage::buildTopBar()
{
    const auto& theme = AppTheme::current();
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto* back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setToolTip(contactText("Back", "رجوع"));
    // Glyphs are drawn at the size shown: a larger theme-coloured one came
    // out cut (the right-to-left arrow lost its lower stroke).
    back->setIcon(MaterialIcons::icon(layoutDirection() == Qt::RightToLeft ? 0xe5c8 : 0xe5c4, theme.scheme.onSurface, 20));
    back->setIconSize(QSize(20, 20));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, &ContactDetailsPage::handleBackPress);
    row->addWidget(back);
    auto* title = new QLabel(contactText("Contact Details", "تفاصيل جهة الاتصال"), bar);
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 600;"));
    row->addWidget(title);
    row->addStretch();
    positionChip_ = ScreenParts::chip({}, theme.scheme.primary, bar);
    positionChip_->setObjectName(QStringLiteral("positionChip"));
    row->addWidget(positionChip_, 0, Qt::AlignVCenter);
    // Each call appends to the row, so the order of the calls is the order of the buttons.
    const auto navButton = [&](char16_t icon, const QString& tip, const QString& name) {
        auto* b = new QToolButton(bar);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setIcon(MaterialIcons::icon(icon, theme.scheme.primary, 20));
        b->setIconSize(QSize(20, 20));
        b->setCursor(Qt::PointingHandCursor);
        row->addWidget(b);
        return b;
    };
    // Layouts mirror themselves for right-to-left text but glyphs do not, so the two arrows trade
    // places to keep pointing outwards.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    previous_ = navButton(rtl ? 0xe5cc : 0xe5cb, contactText("Previous Contact", "جهة الاتصال السابقة"), QStringLiteral("previousContact"));
    next_ = navButton(rtl ? 0xe5cb : 0xe5cc, contactText("Next Contact", "جهة الاتصال التالية"), QStringLiteral("nextContact"));
    connect(previous_, &QToolButton::clicked, this, &ContactDetailsPage::navigateToPrevious);
    connect(next_, &QToolButton::clicked, this, &ContactDetailsPage::navigateToNext);
    cancelButton_ = new QPushButton(contactText("Cancel", "إلغاء"), bar);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    // A text button as tall as Save: the program's button height made the bar
    // and its position chip grow when editing began.
    cancelButton_->setStyleSheet(QStringLiteral("background: transparent; color: %1; padding: 6px 14px; border: none;")
                                     .arg(theme.scheme.primary.name()));
    saveButton_ = new QPushButton(MaterialIcons::icon(0xe161, Qt::white, 18), contactText("Save", "حفظ"), bar);
    saveButton_->setObjectName(QStringLiteral("saveButton"));
    // The success green, deep enough for its white text to read.
    saveButton_->setStyleSheet(QStringLiteral("background: %1; color: white; padding: 6px 14px; border-radius: 6px;")
                                   .arg(readableTone(theme.colors.success, Qt::white).name()));
    // Ink on the primary colour is the theme's: the dark theme's primary is a light grey.
    editButton_ = new QPushButton(MaterialIcons::icon(0xe3c9, theme.scheme.onPrimary, 18), contactText("Edit", "تعديل"), bar);
    editButton_->setObjectName(QStringLiteral("editButton"));
    editButton_->setStyleSheet(QStringLiteral("background: %1; color: %2; padding: 6px 14px; border-radius: 6px;")
                                   .arg(theme.scheme.primary.name(), theme.scheme.onPrimary.name()));
    for (QPushButton* b : {cancelButton_, saveButton_, editButton_}) row->addWidget(b);
    connect(cancelButton_, &QPushButton::clicked, this, &ContactDetailsPage::cancelEditing);
    // Save and Edit go through lambdas because both methods take an argument of their own, which
    // the bool carried by `clicked` cannot supply; the lambdas call them with the defaults.
    connect(saveButton_, &QPushButton::clicked, this, [this] { saveContact(); });
    connect(editButton_, &QPushButton::clicked, this, [this] { enableEditing(); });
    return bar;
}

// isHidden reads the chip's own flag, so the text is reported even while the window around it is
// not yet shown.
QString ContactDetailsPage::positionText() const
{
    return positionChip_->isHidden() ? QString() : positionChip_->text();
}

// Stepping needs a list, a starting index and at least two contacts. With three contacts and
// `index_` 0 the chip reads "1 / 3", previous is disabled and next enabled. Without a list the
// count is 0 and all three widgets are hidden.
void ContactDetailsPage::refreshTopBar()
{
    const int count = options_.contacts ? int(options_.contacts->size()) : 0;
    const bool navigation = options_.contacts && options_.currentIndex && count >= 2;
    positionChip_->setVisible(navigation);
    previous_->setVisible(navigation);
    next_->setVisible(navigation);
    positionChip_->setText(navigation ? QStringLiteral("%1 / %2").arg(index_ + 1).arg(count) : QString());
    previous_->setEnabled(index_ > 0);
    next_->setEnabled(index_ < count - 1);
    cancelButton_->setVisible(editing_);
    saveButton_->setVisible(editing_);
    editButton_->setVisible(!editing_);
}

// Rebuilds the profile only when the width crosses the limit: going from 900 to 899 swaps the side
// column for the header card, while 1200 to 1000 changes nothing.
void ContactDetailsPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() >= kWideFrom;
    if (wide != wide_) {
        wide_ = wide;
        refreshProfile();
    }
}

// `wide_` is worked out first because refreshProfile reads it to choose between the two cards.
void ContactDetailsPage::refresh()
{
    wide_ = width() >= kWideFrom;
    refreshTopBar();
    refreshProfile();
    refreshOverview();
    refreshBusiness();
}

// Both holders are emptied whichever layout applies, so the card of the former layout does not
// linger in the hidden one. Widgets inside them are replaced on each call, and pointers to them
// must not be kept. The linked student's card is added only in the wide layout.
void ContactDetailsPage::refreshProfile()
{
    ScreenParts::clearLayout(headerHolder_);
    ScreenParts::clearLayout(sideContent_);
    sideColumn_->setVisible(wide_);
    headerHolder_->setVisible(!wide_);
    if (wide_) {
        // The cast relies on buildLayout having given `sideContent_` a QVBoxLayout; addStretch is
        // not part of QLayout.
        auto* column = static_cast<QVBoxLayout*>(sideContent_->layout());
        column->addWidget(buildProfileCard(sideContent_));
        if (linkedStudent_) column->addWidget(buildLinkedStudentCard(sideContent_));
        column->addStretch();
    } else {
        headerHolder_->layout()->addWidget(buildHeaderCard(headerHolder_));
    }
}

// Only stores the draft. Unlike the setters below, it rebuilds nothing.
void ContactDetailsPage::setText(Field field, const QString& value) { texts_[field] = value; }

// Rebuilds the business tab alone.
void ContactDetailsPage::setSelectedType(const QString& type)
{
    selectedType_ = type;
    refreshBusiness();
}

// The group is refreshed in two places, the profile and the overview; none is a valid choice and
// clears it.
void ContactDetailsPage::setSelectedGroup(std::optional<qint64> groupId)
{
    selectedGroupId_ = groupId;
    refreshProfile();
    refreshOverview();
}

void ContactDetailsPage::setPickedImage(const QByteArray& bytes)
{
    pickedImage_ = bytes;
    refreshProfile();
}

// A second call while editing returns at once, since a new snapshot would take drafts already
// changed as the starting point and hide those changes. The focus and snapshot are set before
// refresh, so that the rebuild sees them.
void ContactDetailsPage::enableEditing(std::optional<Field> focus)
{
    if (editing_) return;
    editing_ = true;
    autofocus_ = focus;
    snapshot_ = Snapshot{texts_, selectedType_, selectedGroupId_};
    refresh();
}

// Compares values, not keystrokes: a name changed from "Ann" to "Anna" and back counts as
// unchanged. Outside editing there is no snapshot and the answer is false. A picked image counts
// as a change without being compared with the stored one.
bool ContactDetailsPage::hasUnsavedChangesNow() const
{
    if (!snapshot_) return false;
    if (snapshot_->texts != texts_ || snapshot_->type != selectedType_ || snapshot_->groupId != selectedGroupId_)
        return true;
    return pickedImage_.has_value();
}

// Clears only the editing state. The drafts and the picked image survive it, so callers reset or
// adopt those themselves.
void ContactDetailsPage::leaveEditing()
{
    editing_ = false;
    snapshot_.reset();
    autofocus_.reset();
}

void ContactDetailsPage::cancelEditing()
{
    if (!hasUnsavedChangesNow()) {
        dropEdits();
        return;
    }
    askToDropEdits();
}

// The drafts are refilled from `current_`, and editing ends before refresh because the bar chooses
// its buttons by `editing_`.
void ContactDetailsPage::dropEdits()
{
    leaveEditing();
    initializeTexts();
    refresh();
}

void ContactDetailsPage::askToDropEdits()
{
    // The answer may come after the page has been destroyed; the guarded pointer is then null and
    // nothing happens.
    QPointer<ContactDetailsPage> self(this);
    prompts_->askDiscard(this, [self](bool discard) {
        if (self && discard) self->dropEdits();
    });
}

// Starts from a blank Contact, so a field that is not assigned here reaches the store with its
// default value. Identity, phone number and the customer and vendor flags are carried over from
// `current_`; the rest comes from the drafts.
Contact ContactDetailsPage::buildUpdatedContact() const
{
    // A cleared field is stored as none, not as an empty string.
    const auto orNone = [](const QString& t) { return t.isEmpty() ? std::nullopt : std::optional<QString>(t); };
    Contact c;
    c.id = current_.id;
    c.remoteId = current_.remoteId;
    c.username = current_.username;
    c.phoneNumber = current_.phoneNumber;
    c.name = texts_[nameField].trimmed();
    c.address = orNone(texts_[addressField]);
    c.email = orNone(texts_[emailField]);
    c.company = orNone(texts_[companyField]);
    c.position = orNone(texts_[positionField]);
    c.type = selectedType_;
    // A type stored as "Business" keeps its business type, though the tab
    // offers its field only for "business".
    if (ContactFormats::keepsBusinessType(selectedType_)) c.businessType = orNone(texts_[businessTypeField]);
    // Without a newly picked image the present one is kept.
    c.image = pickedImage_ ? pickedImage_ : current_.image;
    c.groupId = selectedGroupId_;
    c.isCustomer = current_.isCustomer;
    c.isVendor = current_.isVendor;
    c.isPushed = false;
    return c;
}

// Each return path reports through `done`: false for a blank name or a failed update, true at the
// very end. On failure the editing state and the drafts stay untouched, so the user can try again.
void ContactDetailsPage::saveContact(std::function<void(bool)> done)
{
    const auto finish = [&done](bool ok) {
        if (done) done(ok);
    };
    // The name is trimmed for the test, so one made of spaces is refused as well.
    if (texts_[nameField].trimmed().isEmpty()) {
        EnhancedSnackBar::showError(this, contactText("Name is required", "الاسم مطلوب"));
        finish(false);
        return;
    }
    Contact updated = buildUpdatedContact();
    try {
        // Only what this page changed: an edit stored since it opened stays.
        updated = ContactDataService(db_).updateContactEdit(current_, updated);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating contact"), error);
        EnhancedSnackBar::showError(
            this, contactText("Failed to update contact: ", "فشل في تحديث جهة الاتصال: ") + QString::fromUtf8(error.what()));
        finish(false);
        return;
    }
    // The contact returned by the service is adopted, not the one built from the drafts, since the
    // service decides what the merged record holds.
    current_ = updated;
    // Stepping away and back shows what was saved, not the list as it came.
    if (options_.contacts && index_ >= 0 && index_ < int(options_.contacts->size()) &&
        (*options_.contacts)[size_t(index_)].id == current_.id) {
        (*options_.contacts)[size_t(index_)] = current_;
    }
    // Editing ends and the picked image is cleared before the callback runs, so a listener that
    // asks finds no unsaved changes.
    leaveEditing();
    pickedImage_.reset();
    if (options_.onContactUpdated) options_.onContactUpdated(current_);
    EnhancedSnackBar::showSuccessOnceDurable(this, db_.connection().whenDurable(),
                                             contactText("Contact updated successfully", "تم تحديث جهة الاتصال بنجاح"));
    refresh();
    // Reported last because the caller may close the page in response; no member is used after it.
    finish(true);
}

// Leaves straight away when nothing would be lost. Otherwise the answer decides: discard leaves,
// save leaves only once the save has succeeded, and any other answer stays on the page.
void ContactDetailsPage::handleBackPress()
{
    if (!editing_ || !hasUnsavedChangesNow()) {
        goBack();
        return;
    }
    QPointer<ContactDetailsPage> self(this);
    prompts_->askUnsavedChanges(this, contactText("Save and Exit", "حفظ والخروج"), [self](ContactPrompts::Unsaved a) {
        if (!self) return;
        if (a == ContactPrompts::Unsaved::discard) {
            self->goBack();
        } else if (a == ContactPrompts::Unsaved::save) {
            // A refused or failed save keeps the page and its edits, as the form does.
            self->saveContact([self](bool saved) {
                if (self && saved) self->goBack();
            });
        }
    });
}

// A close callback takes precedence. Without one the nearest Navigator among the ancestors is
// popped, and if there is none the call does nothing.
void ContactDetailsPage::goBack()
{
    if (options_.onClose) {
        options_.onClose();
        return;
    }
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(w)) {
            navigator->pop();
            return;
        }
    }
}

// Moves by `step` within the list and stops at its ends: with three contacts and `index_` 2, a
// step of 1 is ignored. Unsaved changes raise the question first, and discarding them only ends
// editing; the step has to be asked for again.
void ContactDetailsPage::navigateBy(int step)
{
    if (!options_.contacts) return;
    const int count = int(options_.contacts->size());
    const int target = index_ + step;
    if ((step < 0 && index_ <= 0) || (step > 0 && index_ >= count - 1) || target < 0 || target >= count) return;
    if (editing_ && hasUnsavedChangesNow()) {
        askToDropEdits();
        return;
    }
    index_ = target;
    current_ = (*options_.contacts)[size_t(target)];
    leaveEditing();
    // Figures of the previous contact are cleared and marked as loading, so they are not shown
    // under the new name while the loads wait.
    orderCount_ = taskCount_ = attendanceEvents_ = 0;
    loadingOrders_ = loadingTasks_ = loadingAttendance_ = true;
    attendanceStats_.clear();
    linkedStudent_.reset();
    initializeTexts();
    notesTab_->setContactId(current_.id);
    // This raises `generation_`, so loads still queued for the previous contact do nothing when
    // their turn comes.
    startLoads(false);
    refresh();
}

// Editing starts first because a picked image counts as an unsaved change only while a snapshot
// exists.
void ContactDetailsPage::pickImage()
{
    if (!editing_) enableEditing();
    prompts_->pickPhoto(this, [this](const QByteArray& photo) { setPickedImage(photo); });
}

// Remembers the generation at the time of the call. A load queued under 1 finds 2 after a step and
// is skipped, yet `pendingLoads_` is lowered either way, so loadsPending still returns to false.
void ContactDetailsPage::deferForContact(std::function<void()> load)
{
    const int generation = generation_;
    ++pendingLoads_;
    QTimer::singleShot(0, this, [this, generation, load = std::move(load)] {
        --pendingLoads_;
        if (generation == generation_) load();
    });
}

// The generation is raised before anything is queued, so that the new loads carry the new number.
void ContactDetailsPage::startLoads(bool withGroups)
{
    ++generation_;
    // Groups do not depend on the contact, so this load skips the generation check and is
    // requested only by the constructor; steps reuse the list.
    if (withGroups) {
        loadingGroups_ = true;
        ++pendingLoads_;
        QTimer::singleShot(0, this, [this] {
            --pendingLoads_;
            groups_ = GroupService(db_).getAllGroups();
            loadingGroups_ = false;
            refreshProfile();
            refreshOverview();
        });
    }
    deferForContact([this] { loadContactStats(); });
    deferForContact([this] { loadAttendanceStats(); });
    deferForContact([this] { loadLinkedStudent(); });
}

// A contact without an id has nothing to count, so its figures stay 0 and only the loading marks
// are cleared. The two counts have separate try blocks: if the orders fail, their count stays 0
// and the tasks are still read.
void ContactDetailsPage::loadContactStats()
{
    if (!current_.id) {
        loadingOrders_ = loadingTasks_ = false;
        refreshOverview();
        return;
    }
    ContactDataService contacts(db_);
    try {
        orderCount_ = contacts.getContactOrderCount(*current_.id);
    } catch (const std::exception&) {
    }
    loadingOrders_ = false;
    try {
        taskCount_ = contacts.getContactUnclosedTaskCount(*current_.id);
    } catch (const std::exception&) {
    }
    loadingTasks_ = false;
    refreshOverview();
}

// Covers the current calendar month, both ends included: in a 30-day month, from midnight on the
// 1st to the last millisecond of the 30th. The event count takes no dates, unlike the statistics.
// Without an id or an attendance port the figures stay empty.
void ContactDetailsPage::loadAttendanceStats()
{
    if (!current_.id || !options_.attendance) {
        loadingAttendance_ = false;
        refreshOverview();
        return;
    }
    const QDate today = QDate::currentDate();
    const QDateTime start(QDate(today.year(), today.month(), 1), QTime(0, 0));
    // The whole last day counts: its records are later than its midnight.
    const QDateTime end = QDate(today.year(), today.month(), today.daysInMonth()).endOfDay();
    const ContactAttendancePort& attendance = *options_.attendance;
    attendanceStats_ = attendance.statsForContact(db_, *current_.id, start, end);
    attendanceEvents_ = attendance.eventCountForContact(db_, *current_.id);
    loadingAttendance_ = false;
    refreshOverview();
}

// Only the first linked student is shown. An empty result clears the card, which matters when the
// link was removed on the student's page.
void ContactDetailsPage::loadLinkedStudent()
{
    if (!current_.id) return;
    const auto students = ContactRoleLinkingService(db_).getStudentsLinkedToContact(*current_.id);
    linkedStudent_ = students.empty() ? std::nullopt : std::optional<Student>(students.front());
    refreshProfile();
}

void ContactDetailsPage::viewLinkedStudent()
{
    if (!linkedStudent_) return;
    // The link may change on the student's page: read it again when that page goes.
    QPointer<ContactDetailsPage> self(this);
    ScreenParts::openRoute(this, routes::studentDetails,
                              routes::StudentDetailsArgs{.studentId = linkedStudent_->id, .isEmbedded = true},
                              [self] {
                                  // Queued through deferForContact, so the read happens after the
                                  // closing route's callback has returned and is dropped if the
                                  // user steps to another contact first.
                                  if (self) self->deferForContact([self] { self->loadLinkedStudent(); });
                              });
}

}  // namespace orvo

#include "moc_contact_details_page.cpp"
