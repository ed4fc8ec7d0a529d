// The students page's side panel and the pages it opens over the list: the
// selected student's figures, statement and documents, a note, the full details.
#include "app/features/nursery/pages/students_page.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/table_change_follower.h"
#include "app/features/contacts/services/contact_chat_road.h"
#include "app/features/nursery/pages/create_event_page.h"
#include "app/features/nursery/pages/student_card_delegate.h"
#include "app/features/nursery/pages/student_contact_form.h"
#include "app/features/nursery/pages/student_details_page.h"
#include "app/features/nursery/pages/student_list_model.h"
#include "app/features/nursery/pages/students_page_jobs.h"
#include "app/features/nursery/services/generic_attendance_service.h"
#include "app/features/nursery/services/student_group_service.h"
#include "app/features/nursery/services/student_notes_service.h"
#include "app/features/nursery/services/student_profile_service.h"
#include "app/features/nursery/services/students_page_reads.h"
#include "app/features/nursery/widgets/add_students_dialog.h"
#include "app/features/nursery/widgets/student_attendance_dialog.h"
#include "app/features/nursery/widgets/student_group_panel.h"
#include "app/features/nursery/widgets/student_side_panel.h"
#include "app/features/shared_contacts/widgets/attachment_dialogs.h"
#include "app/features/shared_contacts/widgets/contact_prompts.h"
#include "app/l10n/program_language.h"
#include "app/pages/page_registry.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/card_tab_strip.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/navigator.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrent>

#include <utility>

namespace orvo {

namespace {

// One student's read, filled on the worker and landed on the UI thread. An unset statement means
// it was not read, which the landing code tells apart from a statement that was read and came back
// with nothing in it.
struct StudentPanelLoad {
    std::vector<db::StudentNote> notes;
    QMap<QString, int> attendance;
    std::optional<StudentStatement> statement;
};

}  // namespace

// Works in two halves: the panel is refreshed at once with its loading flags up, then refreshed
// again when the worker's answer lands. Without a selected student it does nothing, not even hide
// the panel; refreshPanel() does that.
void StudentsPage::loadPanelFigures()
{
    if (!selected_) return;
    attendanceLoading_ = true;
    balanceLoading_ = StudentSidePanel::hasBalance(*selected_);
    refreshPanel();
    // The job gets copies of the student and of the database opener, since selected_ belongs to
    // the UI thread and may change while the worker reads.
    const db::Student student = *selected_;
    auto open = options_.workerDatabase;
    runStudentsJob(this, [open, student] {
        auto load = std::make_shared<StudentPanelLoad>();
        // Declared outside the try so the connection outlives it and serves the reads below; it is
        // released on the worker when the job returns.
        std::unique_ptr<AppDatabase> db;
        try {
            db = open();
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error loading student panel"), error);
            return load;
        }
        // Caught apart from the other reads: when the notes fail, their list stays empty and the
        // job goes on to the attendance and the balance.
        try {
            load->notes = StudentNotesService(*db).getNotesByStudentId(student.id);
        } catch (const std::exception&) {
        }
        const QDate today = QDate::currentDate();
        // The range is the current month, first to last day. On 15 February 2024, first is 1
        // February, a month on is 1 March, and a day back gives 29 February, so no month lengths
        // are needed.
        const QDate first(today.year(), today.month(), 1);
        load->attendance = GenericAttendanceService(*db).getAttendanceStatsForStudent(
            student.id, first.startOfDay(), first.addMonths(1).addDays(-1).startOfDay());
        try {
            load->statement = StudentBalanceService(*db).load(student);
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error loading student balance"), error);
        }
        // The job's result type is deduced, so this return and the early one above must give the
        // same type.
        return load;
    }, [self = this, id = student.id](std::shared_ptr<StudentPanelLoad> load) {
        // Figures of a student who is no longer selected are dropped.
        if (!self->selected_ || self->selected_->id != id) return;
        // Notes are kept per student id, while attendance_ and statement_ hold one student's
        // figures at a time; that is why the selection is checked before anything is stored.
        self->notes_[id] = std::move(load->notes);
        self->attendance_ = std::move(load->attendance);
        self->attendanceLoading_ = false;
        if (load->statement) self->statement_ = std::move(*load->statement);
        // Lowered whether or not a statement came, so a failed read does not leave the panel
        // showing a balance as loading.
        self->balanceLoading_ = false;
        self->refreshPanel();
    });
}

// Builds the panel's data afresh from what the page already holds, without reading the database,
// so it can run on the UI thread both before and after a load.
void StudentsPage::refreshPanel()
{
    if (!selected_) {
        if (panel_) panel_->hide();
        return;
    }
    // From here panel_ is used directly, so ensurePanel() must leave it set. The branch above does
    // not create a panel just to hide it.
    ensurePanel()->show();
    StudentPanelData d;
    d.student = *selected_;
    if (selected_->classGroupId) {
        const auto it = groupNames_.find(*selected_->classGroupId);
        if (it != groupNames_.end()) d.groupName = *it;
    }
    if (const auto it = linkedContacts_.find(selected_->id); it != linkedContacts_.end()) d.linkedContact = *it;
    d.attendance = attendance_;
    d.attendanceLoading = attendanceLoading_;
    d.statement = statement_;
    d.balanceLoading = balanceLoading_;
    // A student whose notes have not been read yet gets an empty list.
    d.notes = notes_.value(selected_->id);
    d.statusText = &StudentCardDelegate::statusChip;
    panel_->setData(std::move(d));
    // A refresh can arrive while the statement is open, so the view is set again from the flag
    // after the new data.
    panel_->showStatement(statementOpen_);
}

void StudentsPage::showStudentStatement()
{
    // Kept on the page as well as passed to the panel, because refreshPanel() reads it at each
    // later refresh.
    statementOpen_ = true;
    ensurePanel()->showStatement(true);
}

void StudentsPage::hideStudentStatement()
{
    statementOpen_ = false;
    // Closed along with the statement it was opened from, which brings the tabs back to the front.
    closeDocument();
    ensurePanel()->showStatement(false);
    if (selected_) loadPanelFigures();
}

// The position is an index into statement_.all(). With three documents, 0 to 2 open one, while -1
// or 3 returns early and leaves a document already open in place.
void StudentsPage::openStatementDocument(int position)
{
    const std::vector<Invoice> all = statement_.all();
    if (position < 0 || position >= int(all.size())) return;
    // The earlier document goes first, as documentPage_ can track just one page and the old one
    // would stay in the stack.
    closeDocument();
    documentPosition_ = position;
    InvoiceDetailsOptions o;
    o.invoice = all[std::size_t(position)];
    o.invoices = all;
    o.initialIndex = position;
    o.isEmbedded = true;
    // The close waits for a later turn of the event loop, after the document page's own call has
    // returned. The students page may be gone at either moment, so the pointer is tested twice.
    o.onClose = [self = QPointer<StudentsPage>(this)] {
        if (self) QTimer::singleShot(0, self, [self] { if (self) self->closeDocument(); });
    };
    QWidget* page = options_.makeDocumentDetails(db_, std::move(o), views_);
    documentPage_ = page;
    views_->addWidget(page);
    views_->setCurrentWidget(page);
}

void StudentsPage::closeDocument()
{
    // Removing a widget from the stack does not delete it, hence the separate deleteLater(). With
    // no document open, the call just shows the tabs.
    if (documentPage_) {
        views_->removeWidget(documentPage_);
        documentPage_->deleteLater();
    }
    // Cleared now because deletion comes later: until then the pointer would still be set, and
    // closeFullDetails() would take the document for an open one.
    documentPage_ = nullptr;
    views_->setCurrentWidget(tabsPage_);
}

// The note goes to the id given here, even if another student is selected while the prompt is
// open.
void StudentsPage::addNoteTo(qint64 studentId)
{
    QPointer<StudentsPage> self(this);
    options_.prompts->editNote(this, inProgramLanguage("Add Note", "إضافة ملاحظة"), {}, [self, studentId](std::optional<NoteDraft> draft) {
        if (!self || !draft || draft->note.isEmpty()) return;
        try {
            (void)StudentNotesService(self->db_).addNote(studentId, draft->note, AppDatabase::currentUsername(),
                                                         {draft->names, draft->data, draft->types});
        } catch (const std::exception&) {
            EnhancedSnackBar::showError(self, inProgramLanguage("Error adding note", "خطأ في إضافة الملاحظة"));
            return;
        }
        // The panel shows the selected student, so a note for someone else needs no reload.
        if (self->selected_ && self->selected_->id == studentId) self->loadPanelFigures();
        EnhancedSnackBar::showSuccessOnceDurable(self, self->db_.connection().whenDurable(),
                                                 inProgramLanguage("Note added successfully", "تمت إضافة الملاحظة بنجاح"));
    });
}

void StudentsPage::openFullDetails(const db::Student& student, int initialTab)
{
    closeFullDetails();
    StudentDetailsOptions o{.contactDetails = options_.contactDetails};
    o.student = student;
    o.students = loadedStudents();
    const db::Student* inList = loadedStudent(student.id);
    // The subtraction gives the student's position only because loadedStudent() points into the
    // same vector: a pointer to the fifth row gives 4. A student not in the loaded list falls back
    // to 0.
    o.currentIndex = inList ? int(inList - loadedStudents().data()) : 0;
    o.initialTabIndex = initialTab;
    o.onClose = [self = QPointer<StudentsPage>(this)] {
        if (self) QTimer::singleShot(0, self, [self] { if (self) self->closeFullDetails(); });
    };
    o.onStudentUpdated = [self = QPointer<StudentsPage>(this)](const db::Student& row) {
        if (!self) return;
        // The selected copy is replaced first, so the refresh below shows the edit at once instead
        // of waiting for the list to be read again.
        if (self->selected_ && self->selected_->id == row.id) self->selected_ = row;
        self->refreshPanel();
        self->loadStudents();
        self->loadGroups();
    };
    o.pickParentContact = options_.pickParentContact;
    auto* page = new StudentDetailsPage(db_, std::move(o), nullptr, views_);
    fullDetails_ = page;
    views_->addWidget(page);
    views_->setCurrentWidget(page);
}

void StudentsPage::closeFullDetails()
{
    // Taken before the pointer is cleared; the focus and the reload at the end both depend on it.
    const bool wasOpen = fullDetails_ != nullptr;
    // The keys were on the full page (or went with it): they come back to the list.
    QWidget* focused = QApplication::focusWidget();
    // Must be worked out before the page leaves the stack, since hiding it moves the focus. Keys
    // that are in some other widget stay there.
    const bool keysBack = wasOpen && (!focused || fullDetails_->isAncestorOf(focused));
    if (fullDetails_) {
        views_->removeWidget(fullDetails_);
        fullDetails_->deleteLater();
    }
    fullDetails_ = nullptr;
    // The details may have been opened over a document, which then comes back to the front instead
    // of the tabs.
    views_->setCurrentWidget(documentPage_ ? documentPage_.data() : tabsPage_);
    // A list still loading takes them once it shows.
    if (keysBack && !documentPage_) {
        if (list_->isVisible()) list_->setFocus(Qt::OtherFocusReason);
        else keysToList_ = true;
    }
    // Notes added or removed on the full page show in the panel at once, not
    // when another student is picked.
    if (wasOpen && selected_) loadPanelFigures();
}

// Returns true when the key is used up, which includes keys that are recognised but do nothing,
// and false to leave it to the caller.
bool StudentsPage::keyOnSelection(const QKeyEvent& key)
{
    // The selection can outlive its row, for instance when a search leaves the student out; keys
    // then act on nothing.
    if (!selected_ || !loadedStudent(selected_->id)) return false;
    // The keypad's Enter arrives with KeypadModifier set; without this mask it would not count as
    // a plain key.
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    const bool plain = mods == Qt::NoModifier;
    const bool deleted = statusFilter_ == QLatin1String("deleted");
    const qint64 id = selected_->id;
    using Action = StudentCardDelegate::Action;
    std::optional<Action> action;
    bool menu = false;
    // In the deleted list, Delete maps to Action::none: the key is swallowed and nothing runs.
    if (plain && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)) action = Action::tap;
    else if (plain && key.key() == Qt::Key_F2) action = Action::edit;
    else if (plain && key.key() == Qt::Key_Delete) action = deleted ? Action::none : Action::remove;
    else if ((plain && key.key() == Qt::Key_Menu) || (key.key() == Qt::Key_F10 && mods == Qt::ShiftModifier)) menu = true;
    else return false;
    // A held key acts once; its repeats are swallowed so they do not open a page or start a
    // removal again.
    if (key.isAutoRepeat()) return true;
    if (menu) showCardMenu(id);
    else if (action == Action::tap) openFullDetails(*loadedStudent(id), 0);
    else if (action != Action::none) onCardAction(id, int(*action));
    return true;
}

void StudentsPage::showCardMenu(qint64 studentId)
{
    using Action = StudentCardDelegate::Action;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("studentCardActions"));
    // popup() returns at once, so the menu must delete itself on closing, or each one would live
    // on as the page's child.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool deleted = statusFilter_ == QLatin1String("deleted");
    for (const Action action : {Action::edit, deleted ? Action::restore : Action::remove})
        connect(menu->addAction(StudentCardDelegate::actionLabel(action)), &QAction::triggered, this,
                [self = QPointer<StudentsPage>(this), studentId, action] {
                    // The id is carried instead of a row or pointer, as a reload may replace the
                    // rows while the menu is open.
                    if (self) self->onCardAction(studentId, int(action));
                });
    // Beside the selected card when it is in sight, else at the list's top.
    QRect at = list_->viewport()->rect();
    // With no height, the strip's centre lies on the viewport's top edge, which places the menu
    // there if no visible card is found.
    at.setHeight(0);
    const auto& shown = loadedStudents();
    for (int row = 0; row < int(shown.size()); ++row)
        if (shown[std::size_t(row)].id == studentId) {
            // Relies on the model's rows being in the same order as loadedStudents(). A card
            // scrolled out of sight does not meet the viewport and leaves the strip in use.
            const QRect card = list_->visualRect(list_->model()->index(row, 0));
            if (list_->viewport()->rect().intersects(card)) at = card;
        }
    // Opens 24 pixels in from the trailing edge, at mid-height. A card at x 0, y 100, 400 wide and
    // 80 high has right() 399, giving (375, 139), or (24, 139) in a right-to-left layout.
    const QPoint corner(layoutDirection() == Qt::RightToLeft ? at.left() + 24 : at.right() - 24, at.center().y());
    // The rectangles are in viewport coordinates, so the viewport does the mapping, not the list,
    // whose frame would shift the point.
    menu->popup(list_->viewport()->mapToGlobal(corner));
}

}  // namespace orvo
