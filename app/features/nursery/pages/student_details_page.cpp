/*
 * Runs the student details page: builds its frame once, loads what belongs to the student, and
 * handles edit mode, saving, stepping through a list and the customer profile overlay. current_
 * holds the record as stored and values_ the working copy that the fields write to; a save writes
 * values_ and reads the record back into current_. Handlers change these members and then call
 * refresh(), which redraws from them. Loads go through defer(), which drops those begun for a
 * student already left and lets several loads share one redraw.
 */
#include "app/features/nursery/pages/student_details_page.h"
#include "app/features/nursery/widgets/nearest_navigator.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/l10n/program_language.h"
#include "base/sqlite/connection.h"
#include "app/data/data_service/model_conversions.h"
#include "app/features/contacts/services/contact_role_linking_service.h"
#include "app/features/nursery/services/generic_attendance_service.h"
#include "app/features/nursery/services/student_group_service.h"
#include "app/features/nursery/services/student_profile_service.h"
#include "app/features/nursery/widgets/student_notes_tab.h"
#include "app/features/nursery/widgets/student_photo.h"
#include "app/widgets/key_handler_chain.h"
#include "app/l10n/locale_service.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/navigator.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

// Once moved, the options are read from options_ and no longer from the parameter. Without prompts
// from the caller the page uses real dialogs; passing others lets the caller answer the questions
// itself.
StudentDetailsPage::StudentDetailsPage(AppDatabase& db, StudentDetailsOptions options,
                                       std::shared_ptr<ContactPrompts> prompts, QWidget* parent)
    : QWidget(parent), db_(db), options_(std::move(options)),
      prompts_(prompts ? std::move(prompts) : ContactPrompts::dialogs()), current_(options_.student)
{
    setObjectName(QStringLiteral("studentDetailsPage"));
    setLayoutDirection(LocaleService::instance().layoutDirection());
    // A child widget paints no background of its own by default, so an embedded page would let
    // what lies beneath it show through.
    if (options_.isEmbedded) {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, AppTheme::current().scheme.surface);
        setPalette(p);
    }
    if (options_.currentIndex) index_ = *options_.currentIndex;
    values_ = StudentWorkingValues::fromStudent(StudentProfileService::toStudent(current_));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildTitleBar(column);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("studentTabs"));
    tabs_->setDocumentMode(true);
    tabs_->tabBar()->setExpanding(false);
    for (int i = 0; i < 3; ++i) tabs_->addTab(new QWidget, QString());
    // Scrolled: the cards of many notes would otherwise share the tab's height
    // and be squeezed to nothing.
    auto* notesArea = new QScrollArea(tabs_);
    notesArea->setObjectName(QStringLiteral("notesScroll"));
    notesArea->setWidgetResizable(true);
    notesArea->setFrameShape(QFrame::NoFrame);
    // Made once and kept for the page's whole life; startLoads() points it at another student
    // instead of building a new one.
    notesTab_ = new StudentNotesTab(db_, prompts_, notesArea);
    notesArea->setWidget(notesTab_);
    tabs_->addTab(notesArea, inProgramLanguage("Notes", "ملاحظات"));
    tabs_->setTabText(overviewTab, inProgramLanguage("Overview", "نظرة عامة"));
    tabs_->setTabText(parentTab, inProgramLanguage("Parent/Guardian Information", "معلومات ولي الأمر"));
    tabs_->setTabText(medicalTab, inProgramLanguage("Medical Information", "المعلومات الطبية"));
    tabs_->setCurrentIndex(student_details::clampTabIndex(options_.initialTabIndex));
    connect(notesTab_, &StudentNotesTab::notesChanged, this, [this] { refresh(); });
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("studentBody"));
    // rebuildBody() casts this layout to QHBoxLayout without a check, so its type has to stay the
    // same.
    new QHBoxLayout(body_);
    body_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body_, 1);

    // Backspace works as the back button. The handler captures this, so the destructor takes it
    // out of the chain again.
    KeyHandlerChain::application().add(
        KeyHandlerChain::Stage::windowShortcuts, this,
        [this](const QKeyEvent& event) {
            // Returning false passes the key on. While editing it stays with the editors, and a
            // hidden page does not react to it.
            if (event.key() != Qt::Key_Backspace || editing_ || !isVisible()) return false;
            // Only for this page's own window, and never under a dialog.
            if (!window()->isActiveWindow() || QApplication::activeModalWidget() || overlay_) return false;
            // Other events for the key, such as its release, are consumed without going back a
            // second time. The step back itself waits for the event loop, because it can open a
            // dialog or close the page while the chain is still handling this key.
            if (event.type() == QEvent::KeyPress) QTimer::singleShot(0, this, [this] { handleBackPress(); });
            return true;
        },
        KeyHandlerChain::Focus::outsideTextFields);
    // The loads only queue up here and run once the event loop turns. startLoads() still comes
    // first because it sets the loading flags that the first refresh() shows.
    startLoads(true);
    refresh();
    // The stored record read again when it changes while nothing is edited
    // (the list showed "ID: 1" while this page still said "Not synced").
    QPointer<StudentDetailsPage> self(this);
    studentChanges_ = std::make_unique<sql::ChangeSubscription>(db_.connection().subscribe([self](const QSet<QString>& tables) {
        // Edits in progress must not be redrawn from outside, and saveStudent() reads the record
        // back itself, so both states are skipped. Changes to other tables cost no read.
        if (!self || !tables.contains(QStringLiteral("students")) || self->editing_ || self->saving_) return;
        const auto row = self->readStudent();
        // Only a changed studentId leads to a redraw, and only that member is taken over; a write
        // to another student ends here too, after one read.
        if (!row || row->studentId == self->current_.studentId) return;
        self->current_.studentId = row->studentId;
        self->refresh();
    }));
}

// The chain belongs to the application and outlives the page, so a handler left in it would call
// into a destroyed object.
StudentDetailsPage::~StudentDetailsPage() { KeyHandlerChain::application().remove(this); }

// Builds the page from a route's arguments and hands it to the caller, who owns it. Returns null
// when the student's row does not exist. No list is passed on, so a page opened this way shows
// neither the position badge nor the arrows.
QWidget* StudentDetailsPage::routePage(AppDatabase& db, const Required<ContactDetailsScreen>& contactDetails,
                                       const routes::StudentDetailsArgs& arguments, ParentContactPick pickParentContact)
{
    const auto row = db.students().selectOne(QStringLiteral("WHERE id = ?"), {arguments.studentId});
    if (!row) return nullptr;
    StudentDetailsOptions options{.contactDetails = contactDetails};
    options.student = *row;
    options.isEmbedded = arguments.isEmbedded;
    options.initialTabIndex = arguments.initialTabIndex;
    options.pickParentContact = std::move(pickParentContact);
    return new StudentDetailsPage(db, std::move(options));
}

// Creates each button once; from then on updateTitleBar() only shows, hides and enables them.
// Edit, Save and Cancel thus share the same place in the bar.
void StudentDetailsPage::buildTitleBar(QVBoxLayout* column)
{
    const auto& theme = AppTheme::current();
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("studentTitleBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    auto* back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setAutoRaise(true);
    back->setToolTip(inProgramLanguage("Back", "رجوع"));
    // Back points towards the start of the line, so the arrow is chosen by layout direction; the
    // two student arrows below swap their icons in the same way.
    back->setIcon(MaterialIcons::icon(layoutDirection() == Qt::RightToLeft ? 0xe5c8 : 0xe5c4, theme.colors.textStrong));
    connect(back, &QToolButton::clicked, this, &StudentDetailsPage::handleBackPress);
    row->addWidget(back);
    auto* title = new QLabel(inProgramLanguage("Student Details", "تفاصيل الطالب"), bar);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    row->addWidget(title);
    row->addStretch();
    badge_ = new QLabel(bar);
    badge_->setObjectName(QStringLiteral("positionBadge"));
    badge_->setStyleSheet(QStringLiteral("padding: 2px 10px; border-radius: 10px; background: %1; color: white; "
                                         "font-weight: 600;")
                              .arg(theme.scheme.primary.name()));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    previous_ = new QToolButton(bar);
    previous_->setObjectName(QStringLiteral("previousStudent"));
    previous_->setToolTip(inProgramLanguage("Previous Student", "الطالب السابق"));
    previous_->setIcon(MaterialIcons::icon(rtl ? 0xe5cc : 0xe5cb, theme.scheme.primary));
    connect(previous_, &QToolButton::clicked, this, &StudentDetailsPage::navigateToPrevious);
    next_ = new QToolButton(bar);
    next_->setObjectName(QStringLiteral("nextStudent"));
    next_->setToolTip(inProgramLanguage("Next Student", "الطالب التالي"));
    next_->setIcon(MaterialIcons::icon(rtl ? 0xe5cb : 0xe5cc, theme.scheme.primary));
    connect(next_, &QToolButton::clicked, this, &StudentDetailsPage::navigateToNext);
    row->addWidget(badge_);
    row->addWidget(previous_);
    row->addWidget(next_);
    row->addSpacing(12);
    cancel_ = new QPushButton(inProgramLanguage("Cancel", "إلغاء"), bar);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    cancel_->setFlat(true);
    connect(cancel_, &QPushButton::clicked, this, &StudentDetailsPage::cancelEditing);
    save_ = new QPushButton(MaterialIcons::icon(0xe161, Qt::white, 18), inProgramLanguage("Save", "حفظ"), bar);
    save_->setObjectName(QStringLiteral("saveButton"));
    connect(save_, &QPushButton::clicked, this, [this] { saveStudent(); });
    edit_ = new QPushButton(MaterialIcons::icon(0xe3c9, Qt::white, 18), inProgramLanguage("Edit", "تعديل"), bar);
    edit_->setObjectName(QStringLiteral("editButton"));
    connect(edit_, &QPushButton::clicked, this, [this] { enableEditing(); });
    for (QPushButton* filled : {save_, edit_})
        filled->setStyleSheet(QStringLiteral("background: %1; color: white; padding: 6px 14px; border-radius: 6px;")
                                  .arg(theme.scheme.primary.name()));
    row->addWidget(cancel_);
    row->addWidget(save_);
    row->addWidget(edit_);
    column->addWidget(bar);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colors.divider.name()));
    column->addWidget(line);
}

// The badge and the arrows appear together, and only when the caller gave an index and
// positionBadge() returns a text for it. With 3 students and index 2, the previous arrow is
// enabled (2 > 0) and the next one is not (2 < 2 fails). Without a list the size is 0, which
// disables the next arrow as well.
void StudentDetailsPage::updateTitleBar()
{
    const int size = options_.students ? int(options_.students->size()) : 0;
    const auto badge = options_.currentIndex ? student_details::positionBadge(size, index_) : std::nullopt;
    badge_->setVisible(bool(badge));
    previous_->setVisible(bool(badge));
    next_->setVisible(bool(badge));
    if (badge) badge_->setText(*badge);
    previous_->setEnabled(index_ > 0);
    next_->setEnabled(index_ < size - 1);
    cancel_->setVisible(editing_);
    save_->setVisible(editing_);
    edit_->setVisible(!editing_);
    save_->setEnabled(!saving_);
}

void StudentDetailsPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= kWideFrom;
    // Only crossing kWideFrom changes the layout, so other resizes cost no rebuild. The rebuild
    // waits for the event loop because it replaces child widgets, which should not happen while
    // the resize is being delivered.
    if (wide != wide_) {
        wide_ = wide;
        QTimer::singleShot(0, this, [this] { refresh(); });
    }
}

// ---- loads ----

void StudentDetailsPage::defer(std::function<void()> load)
{
    // The generation is noted when the load is queued. If moveTo() has raised it by the time the
    // timer fires, the load belongs to the student left behind and is skipped. The timer has the
    // page as its context, so it does not fire after the page is destroyed.
    const int generation = generation_;
    ++pendingLoads_;
    QTimer::singleShot(0, this, [this, generation, load = std::move(load)] {
        // Counted down before the load runs and also for a skipped one. With three queued, the
        // first two find 2 and 1 left and only note that a redraw is owed; the last finds 0 and
        // redraws itself.
        --pendingLoads_;
        if (generation == generation_) load();
        // Covers a last load that was skipped or failed and so did not redraw: what the earlier
        // ones owed is paid here.
        if (pendingLoads_ == 0 && refreshOwed_) {
            refreshOwed_ = false;
            refresh();
        }
    });
}

// Ends a successful load. Called outside defer() with nothing pending, it redraws at once, which
// createCustomerProfile() relies on.
void StudentDetailsPage::refreshAfterLoad()
{
    // Loads started together rebuild the page once, after the last of them.
    if (pendingLoads_ > 0) {
        refreshOwed_ = true;
        return;
    }
    refreshOwed_ = false;
    refresh();
}

// Queues all loads that depend on current_, so current_ must be set before the call. The list of
// groups is the same for every student, so moveTo() leaves it out.
void StudentDetailsPage::startLoads(bool withGroups)
{
    defer([this] { loadLinkedContact(); });
    defer([this] { loadCustomerProfileContact(); });
    defer([this] { loadGroupName(); });
    if (withGroups) {
        loadingGroups_ = true;
        defer([this] { loadGroups(); });
    }
    loadingAttendance_ = true;
    defer([this] { loadAttendanceStats(); });
    // Not deferred: the notes tab is told of the student at once and shows its own content.
    notesTab_->setStudentId(current_.id);
}

// Reads the parent named in the stored record, not in values_, so after a cancelled edit it brings
// back the stored parent. An id whose row is gone gives an empty contact, the same as no id.
void StudentDetailsPage::loadLinkedContact()
{
    try {
        if (!current_.parentContactId) linkedContact_.reset();
        else linkedContact_ = db_.contacts().selectOne(QStringLiteral("WHERE id = ?"), {*current_.parentContactId});
    } catch (const std::exception&) {
        return;  // keeps what was shown
    }
    refreshAfterLoad();
}

// Follows contactId, the student's own customer profile, where loadLinkedContact() follows
// parentContactId. A failed read keeps the contact shown so far.
void StudentDetailsPage::loadCustomerProfileContact()
{
    try {
        if (!current_.contactId) profileContact_.reset();
        else profileContact_ = db_.contacts().selectOne(QStringLiteral("WHERE id = ?"), {*current_.contactId});
    } catch (const std::exception&) {
        return;
    }
    refreshAfterLoad();
}

void StudentDetailsPage::loadGroupName()
{
    try {
        if (!current_.classGroupId) {
            groupName_.reset();
        } else {
            // The record stores only the group's id, so the name is looked up; a group that no
            // longer exists shows as no group.
            const auto group = db_.studentGroups().selectOne(QStringLiteral("WHERE id = ?"), {*current_.classGroupId});
            groupName_ = group ? std::optional<QString>(group->name) : std::nullopt;
        }
    } catch (const std::exception&) {
        return;
    }
    refreshAfterLoad();
}

void StudentDetailsPage::loadGroups()
{
    groups_ = StudentGroupService(db_).getActiveGroups();
    loadingGroups_ = false;
    refreshAfterLoad();
}

void StudentDetailsPage::loadAttendanceStats()
{
    try {
        const QDate today = QDate::currentDate();
        const QDateTime start = QDate(today.year(), today.month(), 1).startOfDay();
        const QDateTime end = QDate(today.year(), today.month(), today.daysInMonth()).startOfDay();
        GenericAttendanceService service(db_);
        stats_ = service.getAttendanceStatsForStudent(current_.id, start, end);
        linkedEvents_ = int(service.getEventIdsForStudent(current_.id).size());
    } catch (const std::exception&) {
    }
    // Cleared after a failure too, so the page does not go on showing the figures as loading.
    loadingAttendance_ = false;
    refreshAfterLoad();
}

std::optional<db::Student> StudentDetailsPage::readStudent() const
{
    // Reads by the id in current_ and is empty when the row is gone; the callers treat that as a
    // failure or ignore it, and keep their current_.
    return db_.students().selectOne(QStringLiteral("WHERE id = ?"), {current_.id});
}

// ---- edit mode ----

bool StudentDetailsPage::hasUnsavedChanges() const
{
    // The snapshot exists only during an edit, so without one nothing counts as unsaved.
    // cancelEditing() gets past its own question this way. The picked photo is not part of values_
    // and is therefore checked on its own; any picked photo counts as a change.
    if (!snapshot_) return false;
    return values_.differsFrom(*snapshot_) || pickedImage_.has_value();
}

// Starts edit mode, or moves to another field when it is already on. The snapshot is taken only on
// the way in; taking it again later would make earlier edits look saved.
void StudentDetailsPage::enableEditing(const QString& focusKey)
{
    if (!editing_) {
        editing_ = true;
        snapshot_ = values_.snapshot();
    } else if (focusKey.isEmpty()) {
        return;
    }
    // Set just for this one redraw, which gives the named field the focus. Left in place, it would
    // pull the focus back to that field on each later refresh().
    focusKey_ = focusKey;
    refresh();
    focusKey_.clear();
}

// Goes back to the stored record without redrawing; callers do that once the rest of their state
// is set.
void StudentDetailsPage::resetValues()
{
    values_ = StudentWorkingValues::fromStudent(StudentProfileService::toStudent(current_));
    pickedImage_.reset();
}

// With unsaved changes this only asks. The discard answer clears the snapshot and calls it again,
// and then the second half runs.
void StudentDetailsPage::cancelEditing()
{
    if (hasUnsavedChanges()) {
        showDiscardChangesDialog();
        return;
    }
    editing_ = false;
    snapshot_.reset();
    resetValues();
    refresh();
    // The pickers also changed groupName_ and linkedContact_, which resetValues() does not touch,
    // so both are loaded again from the stored ids.
    defer([this] { loadGroupName(); });
    defer([this] { loadLinkedContact(); });
}

void StudentDetailsPage::showDiscardChangesDialog()
{
    QPointer<StudentDetailsPage> self(this);
    prompts_->askUnsavedChanges(this, inProgramLanguage("Save", "حفظ"), [self](ContactPrompts::Unsaved answer) {
        if (!self) return;
        if (answer == ContactPrompts::Unsaved::discard) {
            // Must come before the call: with the snapshot still there, cancelEditing() would find
            // the same changes and ask once more.
            self->snapshot_.reset();
            self->cancelEditing();
        } else if (answer == ContactPrompts::Unsaved::save) {
            self->saveStudent();
        }
    });
}

// Leaves at once when there is nothing to lose. Otherwise the page closes on discard or after a
// save that succeeded; an answer that is neither keeps the page and the edit open.
void StudentDetailsPage::handleBackPress()
{
    if (!editing_ || !hasUnsavedChanges()) {
        leave();
        return;
    }
    QPointer<StudentDetailsPage> self(this);
    prompts_->askUnsavedChanges(this, inProgramLanguage("Save and Exit", "حفظ والخروج"), [self](ContactPrompts::Unsaved answer) {
        if (!self) return;
        if (answer == ContactPrompts::Unsaved::discard) {
            self->leave();
        } else if (answer == ContactPrompts::Unsaved::save) {
            // A save stopped by a check or a failure keeps the page and the edits.
            self->saveStudent([self](bool saved) {
                if (self && saved) self->leave();
            });
        }
    });
}

void StudentDetailsPage::saveChanges(std::function<void(bool saved)> done) { saveStudent(std::move(done)); }

// The owner's callback goes first and replaces the navigator step. It may destroy the page, so
// nothing of the page is touched after it.
void StudentDetailsPage::leave()
{
    if (options_.onClose) {
        options_.onClose();
        return;
    }
    if (auto* navigator = nearestNavigator(parentWidget())) navigator->pop();
}

void StudentDetailsPage::pickStatus(const QString& status)
{
    // Edit mode comes first so that the snapshot still holds the old status. Set the other way
    // round, the new status would be in the snapshot too and would not count as an unsaved change.
    enableEditing();
    values_.status = status;
    refresh();
}

void StudentDetailsPage::pickImage()
{
    if (!editing_) return;
    QPointer<StudentDetailsPage> self(this);
    prompts_->pickImage(this, [self](const QString& path) {
        // An empty path means that nothing was chosen. A file that cannot be opened changes
        // nothing either, while one that does not prepare as an image gets a message.
        if (!self || path.isEmpty()) return;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return;
        auto photo = StudentPhoto::prepare(file.readAll());
        if (!photo) {
            EnhancedSnackBar::showError(self, StudentPhoto::notAnImageMessage(!programIsArabic()));
            return;
        }
        // Held in memory until saveStudent() writes it; resetValues() drops it on a cancel.
        self->pickedImage_ = std::move(photo);
        self->refresh();
    });
}

void StudentDetailsPage::showError(const QString& message) { EnhancedSnackBar::showError(this, message); }

// Checks, writes, reads back and redraws in one go, and calls done before it returns, with true
// only when the record was stored and read again. A false result leaves edit mode and the typed
// values in place. finish holds done by reference, so it must not outlive this call.
void StudentDetailsPage::saveStudent(std::function<void(bool saved)> done)
{
    const auto finish = [&done](bool saved) {
        if (done) done(saved);
    };
    if (saving_) return finish(false);
    if (const auto message = values_.validationMessage(!programIsArabic())) {
        showError(*message);
        return finish(false);
    }
    // Blocks a second save and keeps the change subscription from redrawing the page during the
    // write.
    saving_ = true;
    updateTitleBar();
    try {
        // The change set always gets a photo value, so without a new pick the stored one is passed
        // again.
        const std::optional<QByteArray> photo = pickedImage_ ? pickedImage_ : current_.photo;
        StudentProfileService(db_).updateStudent(current_.id, values_.toChanges(photo));
        // Read back so that current_ holds what the database has, not what the form meant to
        // write.
        const auto row = readStudent();
        saving_ = false;
        if (!row) {
            updateTitleBar();
            return finish(false);
        }
        current_ = *row;
        editing_ = false;
        snapshot_.reset();
        pickedImage_.reset();
        refresh();
        if (options_.onStudentUpdated) options_.onStudentUpdated(*row);
        // The save may have changed the parent or the group, so what is shown for the new ids is
        // loaded again.
        defer([this] { loadLinkedContact(); });
        defer([this] { loadCustomerProfileContact(); });
        defer([this] { loadGroupName(); });
        // The message is tied to whenDurable(), so success is reported for the stored change and
        // not just for the call.
        EnhancedSnackBar::showSuccessOnceDurable(this, db_.connection().whenDurable(), inProgramLanguage("Student updated successfully", "تم تحديث الطالب بنجاح"));
        return finish(true);
    } catch (const std::exception& error) {
        saving_ = false;
        updateTitleBar();
        showError(inProgramLanguage("Error updating student: ", "خطأ في تحديث الطالب: ") + QString::fromUtf8(error.what()));
        return finish(false);
    }
}

// ---- previous and next ----

void StudentDetailsPage::navigateToNext()
{
    // With 3 students the last index is 2, and 2 >= 2 stops here. The button is disabled there
    // too, but the check keeps moveTo() within the list for any caller.
    if (!options_.students || index_ >= int(options_.students->size()) - 1) return;
    moveTo(index_ + 1);
}

void StudentDetailsPage::navigateToPrevious()
{
    if (!options_.students || index_ <= 0) return;
    moveTo(index_ - 1);
}

// Shows another student of the list; index must lie within it. With unsaved changes it only asks,
// and the move is not resumed after the answer, so the user presses the arrow again.
void StudentDetailsPage::moveTo(int index)
{
    if (editing_ && hasUnsavedChanges()) {
        showDiscardChangesDialog();
        return;
    }
    ++generation_;  // drops what was still loading for the student left
    index_ = index;
    current_ = options_.students->at(std::size_t(index));
    editing_ = false;
    snapshot_.reset();
    // The attendance figures and the hint belong to the student left, and the new ones arrive only
    // with the queued loads.
    stats_.clear();
    linkedEvents_ = 0;
    showHint_ = false;
    // Needs the new current_, from which it fills values_.
    resetValues();
    startLoads(false);
    refresh();
}

// ---- customer profile ----

void StudentDetailsPage::createCustomerProfile()
{
    // Stops a second click from creating another contact while the first is at work.
    if (creatingProfile_) return;
    creatingProfile_ = true;
    refresh();
    try {
        ContactRoleLinkingService(db_).createContactFromStudent(StudentProfileService::toStudent(current_));
        // The link is written to the stored record, so current_ is read again to learn the new
        // contactId. A missing row joins the other failures in the catch below.
        const auto row = readStudent();
        if (!row) throw std::runtime_error("the student is gone");
        current_ = *row;
        showHint_ = true;
        creatingProfile_ = false;
        // Called directly and not through defer(), so the contact is normally there when the
        // message offers to complete it. Its redraw also shows the hint and the end of
        // creatingProfile_, which are set just before.
        loadCustomerProfileContact();
        EnhancedSnackBar::showSuccessOnceDurable(this, db_.connection().whenDurable(), QStringLiteral("Customer profile created. Please complete contact information."),
                                                 QStringLiteral("Complete Info"), [self = QPointer<StudentDetailsPage>(this)] {
                                                     if (!self) return;
                                                     self->dismissCompleteProfileHint();
                                                     self->viewCustomerProfile();
                                                 },
                                                 std::chrono::milliseconds(5000));
    } catch (const std::exception& error) {
        creatingProfile_ = false;
        AppLogger::e(QStringLiteral("Error creating customer profile"), error);
        refresh();
        // The service's error text decides the wording: an error that contains "already linked"
        // gets its own message, anything else the general one.
        EnhancedSnackBar::showError(
            this, QString::fromUtf8(error.what()).contains(QLatin1String("already linked"))
                      ? QStringLiteral("This student is already linked to a customer profile.")
                      : inProgramLanguage("Error creating customer profile", "خطأ في إنشاء ملف العميل"));
    }
}

void StudentDetailsPage::unlinkCustomerProfile()
{
    QPointer<StudentDetailsPage> self(this);
    prompts_->confirm(
        this, inProgramLanguage("Unlink Customer Profile", "إلغاء ربط ملف العميل"),
        inProgramLanguage("Are you sure you want to unlink the customer profile? The contact will remain but will no longer be "
                    "linked to this student.",
                    "هل أنت متأكد من إلغاء ربط ملف العميل؟ ستبقى جهة الاتصال ولكن لن تكون مربوطة بهذا الطالب."),
        inProgramLanguage("Unlink", "إلغاء الربط"), [self](bool yes) {
            if (!self || !yes) return;
            try {
                ContactRoleLinkingService(self->db_).unlinkStudentFromContact(self->current_.id);
                // Read again so that current_ loses its contactId; otherwise the next
                // loadCustomerProfileContact() would bring the unlinked contact back.
                const auto row = self->readStudent();
                if (!row) throw std::runtime_error("the student is gone");
                self->current_ = *row;
                // The contact itself still exists, so it is cleared here by hand instead of
                // waiting for a load.
                self->profileContact_.reset();
                self->showHint_ = false;
                self->refresh();
                EnhancedSnackBar::showSuccessOnceDurable(self, self->db_.connection().whenDurable(), inProgramLanguage("Customer profile unlinked successfully",
                                                                           "تم إلغاء ربط ملف العميل بنجاح"));
            } catch (const std::exception& error) {
                AppLogger::e(QStringLiteral("Error unlinking customer profile"), error);
                EnhancedSnackBar::showError(self, inProgramLanguage("Error unlinking customer profile",
                                                              "خطأ في إلغاء ربط ملف العميل"));
            }
        });
}

// Returns early when no hint is showing, which saves a rebuild of the body.
void StudentDetailsPage::dismissCompleteProfileHint()
{
    if (!showHint_) return;
    showHint_ = false;
    refresh();
}

// Lays the contact's page over this one as a child of the same size. Does nothing without a loaded
// contact or while an overlay is already open.
void StudentDetailsPage::viewCustomerProfile()
{
    if (!profileContact_ || overlay_) return;
    showHint_ = false;
    ContactDetailsRequest request;
    request.contact = convert::contact(*profileContact_);
    request.isEmbedded = true;
    request.prompts = prompts_;
    QPointer<StudentDetailsPage> self(this);
    request.onClose = [self] {
        // The request to close comes from the overlay's own code, so its removal waits until that
        // code has returned.
        if (self) QTimer::singleShot(0, self, [self] { self->closeContactDetails(); });
    };
    QWidget* page = options_.contactDetails(db_, std::move(request), this);
    page->setObjectName(QStringLiteral("customerProfileOverlay"));
    page->setGeometry(rect());
    page->show();
    page->raise();
    // While this is set, the Backspace handler leaves the key alone, so it does not close the page
    // underneath.
    overlay_ = page;
    refresh();
}

// Takes the overlay down and loads the contact again, since its details may have been edited
// there.
void StudentDetailsPage::closeContactDetails()
{
    if (overlay_) overlay_->deleteLater();
    overlay_ = nullptr;
    defer([this] { loadCustomerProfileContact(); });
}

}  // namespace orvo

#include "moc_student_details_page.cpp"
