/*
 * Builds the students screen and turns card taps, key presses and side panel signals into actions
 * on a student id. An action looks the id up in the model's loaded list, then selects, edits,
 * deletes, restores or opens that student. The choice is kept in `selected_` as a copy, so it
 * outlives a reload that replaces the list. Changes to a student end in `loadStudents` and
 * `loadGroups`, which bring the cards and the classes back in step with the database. Callbacks
 * that can come back after the page is gone hold it by a guarded pointer and do nothing once it is
 * null.
 */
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
#include "app/pages/busy_spinner.h"
#include "app/pages/page_registry.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/card_tab_strip.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/navigator.h"
#include "app/widgets/cards_on_page.h"

#include <QDesktopServices>
#include <QDialog>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPainter>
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

// Shows `page` through the navigator found for `from`. Where there is none, the page becomes a
// window of its own that Qt deletes on closing, as callers here hand over pages they keep no owner
// for.
void pushStudentsRoute(QWidget* from, QWidget* page, Navigator::PopCallback onPopped = {})
{
    if (Navigator* nav = Navigator::forOpening(from)) {
        nav->push(page, std::move(onPopped));
    } else {
        page->setAttribute(Qt::WA_DeleteOnClose);
        page->show();
    }
}

}  // namespace

// Blocks in a nested event loop until answered; Cancel, Esc and closing the window all give false.
// `text` is shown as rich text, so a caller must escape any typed part before passing it in.
bool askStudentsQuestion(QWidget* page, const QString& title, const QString& text, const QString& confirm)
{
    QDialog box(page);
    box.setObjectName(QStringLiteral("studentsQuestion"));
    box.setWindowTitle(title);
    box.setMinimumWidth(360);
    const QColor error = AppTheme::current().scheme.error;
    auto* col = new QVBoxLayout(&box);
    col->setContentsMargins(24, 24, 24, 20);
    col->setSpacing(12);
    QPixmap badge(56, 56);
    // A new QPixmap holds undefined pixels, so it is cleared before the circle is painted over it.
    badge.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished before the label takes the
        // pixmap. The 28 px icon sits centred in the 56 px badge: (56 - 28) / 2 = 14 on both axes.
        QPainter p(&badge);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = error;
        tint.setAlphaF(0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawEllipse(badge.rect());
        p.drawPixmap(14, 14, MaterialIcons::pixmap(0xe872, error, 28));  // delete
    }
    auto* mark = new QLabel(&box);
    mark->setObjectName(QStringLiteral("questionBadge"));
    mark->setPixmap(badge);
    col->addWidget(mark, 0, Qt::AlignHCenter);
    auto* heading = new QLabel(title, &box);
    heading->setObjectName(QStringLiteral("questionTitle"));
    heading->setAlignment(Qt::AlignCenter);
    QFont f = heading->font();
    f.setPointSize(14);
    f.setWeight(QFont::Bold);
    heading->setFont(f);
    col->addWidget(heading);
    auto* message = new QLabel(text, &box);
    message->setObjectName(QStringLiteral("questionText"));
    message->setTextFormat(Qt::RichText);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    col->addWidget(message);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* cancel = new QPushButton(inProgramLanguage("Cancel", "إلغاء"), &box);
    cancel->setObjectName(QStringLiteral("questionCancel"));
    cancel->setProperty("variant", QStringLiteral("outlined"));
    auto* yes = new QPushButton(confirm, &box);
    yes->setObjectName(QStringLiteral("questionConfirm"));
    // The label colour is worked out against the same darkened red that fills the button, so the
    // two calls to `darker(115)` must change together or the contrast is computed for the wrong
    // background.
    yes->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: none; }")
                           .arg(error.darker(115).name(), readableTone(Qt::white, error.darker(115)).name()));
    QObject::connect(cancel, &QPushButton::clicked, &box, &QDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, &box, &QDialog::accept);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(yes, 1);
    col->addLayout(buttons);
    return box.exec() == QDialog::Accepted;
}

// The order matters: the options are completed first, the widgets exist before event filters are
// put on them, and the loads start only when there is a list and a header for them to fill.
StudentsPage::StudentsPage(AppDatabase& db, StudentsPageOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), db_(db)
{
    fillUnsetOptions();
    buildTabsPage();
    // The page filters its own events too, so `eventFilter` sees the page's first paint and the
    // keys pressed while the page has focus, besides those sent to the list.
    installEventFilter(this);
    list_->installEventFilter(this);
    // The list is the Tab stop its arrows move through; the page takes them after a click elsewhere on it.
    setFocusPolicy(Qt::ClickFocus);
    askWhetherMainUser();
    // The classes are read with the students, on the worker: the cards name
    // their classes, and reading them here lengthened the page's first frame.
    groupsWithStudents_ = true;
    loadStudents();
    refreshHeader();
    followStoredChanges();
    // The side panel is made in a turn of its own after the page's first
    // paint (see eventFilter), before the students land if it can.
}

// The real clock, questions and screens for whatever the opener left unset.
void StudentsPage::fillUnsetOptions()
{
    // Must be set before any worker starts, since `openWorker` calls it without a check.
    if (!options_.workerDatabase) options_.workerDatabase = &AppDatabase::openForWorker;
    if (!options_.clock) {
        // The timer is shared so that copies of the clock count from the same start. Only
        // differences between readings are used, so the starting point does not matter.
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        options_.clock = [timer] { return timer->elapsed(); };
    }
    if (!options_.confirm) options_.confirm = &askStudentsQuestion;
    if (!options_.users) options_.users = [] { return QList<QVariantMap>{}; };
    if (!options_.prompts) options_.prompts = ContactPrompts::dialogs();
    if (!options_.groupForm) {
        options_.groupForm = [](QWidget* page, const std::optional<db::StudentGroup>& group) {
            // The sheet lives on the stack: `exec` blocks until it closes, and its result is read
            // before it is destroyed.
            GroupFormSheet sheet(group, page);
            sheet.exec();
            return sheet.result();
        };
    }
    if (!options_.pickStudents) {
        options_.pickStudents = [](QWidget* page, const std::vector<db::Student>& offered, const QString& name)
            -> std::optional<std::vector<qint64>> {
            AddStudentsDialog dialog(offered, name, page);
            // Cancelling gives no value at all, which the caller can tell apart from an accepted
            // but empty choice.
            if (dialog.exec() != QDialog::Accepted) return std::nullopt;
            return dialog.chosen();
        };
    }
    if (!options_.studentForm) {
        // Captures the database by reference rather than the page, so the database has to outlive
        // any form opened here. The form is made without a parent; `pushStudentsRoute` settles who
        // owns it.
        options_.studentForm = [&db = db_](QWidget* page, std::optional<db::Student> student, std::function<void(bool)> done) {
            auto* form = new StudentContactForm(db, std::move(student), nullptr);
            // The form pops its route on Save and on Back; the pop tells the page.
            pushStudentsRoute(page, form, [guard = QPointer<QWidget>(page), done](const QVariant& result) {
                // The page may be destroyed while the form is open, hence the guard. A pop without
                // a result carries an invalid QVariant, whose `toBool` is false, so it counts as
                // not saved.
                if (guard) done(result.toBool());
            });
        };
    }
    if (!options_.createEvent) {
        options_.createEvent = [&db = db_](QWidget* page, std::function<void(std::optional<qint64>)> done) {
            auto* editor = new CreateEventPage(db, CreateEventOptions{});
            pushStudentsRoute(page, editor, [guard = QPointer<QWidget>(page), done](const QVariant& result) {
                if (!guard) return;
                // Validity is tested before conversion because an invalid QVariant would convert
                // to 0 and pass for an id: a result of 42 gives id 42, an invalid one gives none.
                done(result.isValid() ? std::optional<qint64>(result.toLongLong()) : std::nullopt);
            });
        };
    }
}

// Nests two stacks: `views_` holds the tabbed page as its first view, and `tabsStack_` inside it
// holds one page per tab. The pages must be added in the order of the tabs, because the tab index
// is used directly as the stack index.
void StudentsPage::buildTabsPage()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    views_ = new QStackedWidget(this);
    root->addWidget(views_);
    tabsPage_ = new QWidget(views_);
    auto* col = new QVBoxLayout(tabsPage_);
    col->setContentsMargins(12, 8, 12, 8);
    auto* tabs = new CardTabStrip(tabsPage_);
    tabs->setObjectName(QStringLiteral("studentsTabs"));
    tabs->addCardTab(inProgramLanguage("Students", "الطلاب"), 0xe80c, AppTheme::current().scheme.primary);  // school
    tabs->addCardTab(inProgramLanguage("Groups", "المجموعات"), 0xe7ef, QColor(0x8E, 0x44, 0xAD));           // group
    tabs_ = tabs;
    col->addWidget(tabs_);
    col->addWidget(buildHeader());
    tabsStack_ = new QStackedWidget(tabsPage_);
    tabsStack_->addWidget(buildStudentsTab());
    // The Groups tab's widgets are made when it is first shown; its data is
    // read now, since the cards name their classes.
    groupsTab_ = new QWidget(tabsStack_);
    // The empty placeholder is added now so that index 1 exists in the stack before the tab's
    // contents do.
    tabsStack_->addWidget(groupsTab_);
    col->addWidget(tabsStack_, 1);
    views_->addWidget(tabsPage_);
    // Connected last on purpose: a QTabBar emits `currentChanged` when its first tab is added, and
    // `onTabChanged` uses search fields and stacks that would not exist yet.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { onTabChanged(index); });
}

void StudentsPage::onTabChanged(int index)
{
    // The Groups widgets must be in place before the stack turns to them and before the group
    // fields below are touched.
    if (index == 1) ensureGroupsTab();
    tabsStack_->setCurrentIndex(index);
    // A tab change closes both searches; the list keeps its last result.
    searchOpen_ = false;
    searchQuery_.clear();
    // With signals blocked, emptying the field does not run its text handlers, so no new search
    // starts. That is why the stored query is cleared by hand as well.
    search_->blockSignals(true);
    search_->clear();
    search_->blockSignals(false);
    groupSearchOpen_ = false;
    groupSearchQuery_.clear();
    groupSearch_->blockSignals(true);
    groupSearch_->clear();
    groupSearch_->blockSignals(false);
    // The class list is redrawn because its search text has just been emptied.
    refreshGroupList();
    refreshHeader();
}

// Whether the admin field may change: asked once, off the UI thread.
void StudentsPage::askWhetherMainUser()
{
    // Without a source for the answer `isMainUser_` stays false.
    if (!options_.isMainUser) return;
    // The worker gets its own copy of the function and never touches the page's members from
    // another thread.
    auto ask = options_.isMainUser;
    runStudentsJob(
        this,
        [ask] {
            try {
                return ask();
            } catch (const std::exception& error) {
                // An exception counts as "not the main user", so a failed check does not open the
                // admin field.
                AppLogger::e(QStringLiteral("Error checking main user"), error);
                return false;
            }
        },
        [this](bool main) {
            // The answer can come after the panel was drawn, so the panel is refreshed to take it
            // in.
            isMainUser_ = main;
            refreshGroupPanel();
        });
}

// Students and classes a sync brings while the page is open (enrolled or
// edited on another device) are read again, the chosen student kept.
void StudentsPage::followStoredChanges()
{
    TableChangeFollower::follow(db_.connection(), this,
                                {QStringLiteral("students"), QStringLiteral("student_groups"),
                                 QStringLiteral("contacts")},
                                [this] {
                                    // Set before the load, as in the constructor, so the classes
                                    // are read again together with the students.
                                    groupsWithStudents_ = true;
                                    loadStudents();
                                });
}

StudentsPage::~StudentsPage()
{
    // The guarded pointer is null if the popup has already gone. A live one is deleted in a later
    // turn of the event loop, not in the middle of this destructor.
    if (filterPopup_) filterPopup_->deleteLater();
}

// The caller owns the returned connection and should keep it on the worker that asked for it.
std::unique_ptr<AppDatabase> StudentsPage::openWorker() const { return options_.workerDatabase(); }

// Builds the left part of the row only: the list area has a stretch of 2, and `ensurePanel` later
// adds the side panel beside it with a stretch of 1.
QWidget* StudentsPage::buildStudentsTab()
{
    auto* tab = new QWidget(tabsStack_);
    auto* row = new QHBoxLayout(tab);
    row->setContentsMargins(0, 0, 0, 0);
    listArea_ = new QStackedWidget(tab);
    QWidget* loading = loadingView(listArea_, inProgramLanguage("Loading students...", "جارٍ تحميل الطلاب..."));
    empty_ = new QLabel;
    QWidget* emptyView = emptyStateView(listArea_, 0xe80c, empty_);  // school
    model_ = new StudentListModel(this);
    list_ = new QListView(listArea_);
    list_->setModel(model_);
    delegate_ = new StudentCardDelegate(list_);
    list_->setItemDelegate(delegate_);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Cards may differ in height, so the view must ask for the size of each one instead of reusing
    // the first.
    list_->setUniformItemSizes(false);
    // The view's own selection is off; the chosen card is the model's selected id, set through
    // `selectStudent`, so there is one source for it.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    showCardsOnPage(*list_);
    // Without tracking, Qt sends mouse moves only while a button is held, and the cards would not
    // notice a pointer merely passing over them.
    list_->setMouseTracking(true);
    // Only the Tab key gives the list focus; a click on a card leaves it to `handleCardTap`, which
    // focuses the page.
    list_->setFocusPolicy(Qt::TabFocus);
    list_->setAccessibleName(inProgramLanguage("Students", "الطلاب"));
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &StudentsPage::onScroll);
    // The action travels as an int because the page's header only forward-declares the delegate
    // and so cannot name its nested enum. `onCardAction` casts it back.
    connect(delegate_, &StudentCardDelegate::actionPressed, this,
            [this](qint64 id, StudentCardDelegate::Action a) { onCardAction(id, int(a)); });
    // The order fixes the stack's indexes: 0 loading, 1 empty, 2 the list.
    listArea_->addWidget(loading);
    listArea_->addWidget(emptyView);
    listArea_->addWidget(list_);
    row->addWidget(listArea_, 2);
    // Kept so that the panel can be added to this row later.
    studentsRow_ = row;
    return tab;
}

// Makes the side panel on the first call and returns the same one afterwards, so the queued timer
// and an early selection can both call it in either order.
StudentSidePanel* StudentsPage::ensurePanel()
{
    if (panel_) return panel_;
    auto* tab = studentsRow_->parentWidget();
    panel_ = new StudentSidePanel(tab);
    // A hidden widget takes no room in the layout, so the list keeps the full width until the
    // panel is shown. Then the stretches share a 900 px row as roughly 600 to 300.
    panel_->hide();
    studentsRow_->addWidget(panel_, 1);
    connect(panel_, &StudentSidePanel::closeRequested, this, &StudentsPage::closeStudentDetails);
    connect(panel_, &StudentSidePanel::fullViewRequested, this, [this](int initialTab) {
        // The panel's signals carry no student, so the handlers read the current selection and do
        // nothing when there is none.
        if (selected_) openFullDetails(*selected_, initialTab);
    });
    connect(panel_, &StudentSidePanel::chatRequested, this, &StudentsPage::startChatWithContact);
    connect(panel_, &StudentSidePanel::callRequested, this, [](const QString& phone) {
        // The number goes to whatever program the system has registered for `tel:` links.
        QDesktopServices::openUrl(QUrl(QStringLiteral("tel:") + phone));
    });
    connect(panel_, &StudentSidePanel::attendanceRequested, this, [this] {
        if (selected_)
            StudentAttendanceDialog::show(this, db_, selected_->id, selected_->firstName + QLatin1Char(' ') + selected_->lastName);
    });
    connect(panel_, &StudentSidePanel::statementRequested, this, &StudentsPage::showStudentStatement);
    connect(panel_, &StudentSidePanel::statementClosed, this, &StudentsPage::hideStudentStatement);
    connect(panel_, &StudentSidePanel::documentTapped, this, &StudentsPage::openStatementDocument);
    connect(panel_, &StudentSidePanel::addNoteRequested, this, [this] {
        if (selected_) addNoteTo(selected_->id);
    });
    connect(panel_, &StudentSidePanel::attachmentRequested, this, [this](const NoteChip& chip) {
        AttachmentDialogs::showDetails(this, ContactPrompts::dialogs(), {chip.name, chip.bytes, chip.type, {}});
    });
    return panel_;
}

// The reference points into the model, so it must not be held across a reload.
const std::vector<db::Student>& StudentsPage::loadedStudents() const { return model_->students(); }

// Finds only students in the loaded list; one that is further down and not yet paged in, or
// filtered out, gives nullptr. The pointer has the same short life as the list it points into.
const db::Student* StudentsPage::loadedStudent(qint64 id) const
{
    for (const auto& s : loadedStudents()) {
        if (s.id == id) return &s;
    }
    return nullptr;
}

// The first tap selects at once instead of waiting to see whether a second follows, so a double
// tap selects and then opens the full page.
void StudentsPage::handleCardTap(qint64 studentId)
{
    const db::Student* s = loadedStudent(studentId);
    if (!s) return;
    const qint64 now = options_.clock();
    // Both taps must hit the same student, less than 300 ms apart: taps at 1000 and 1250 open the
    // full page, taps at 1000 and 1300 are two single taps.
    if (lastTapId_ == studentId && lastTapMs_ >= 0 && now - lastTapMs_ < kDoubleTapMs) {
        // Forgetting the pair makes a quick third tap start afresh instead of opening the page
        // again.
        lastTapMs_ = -1;
        lastTapId_.reset();
        openFullDetails(*s, 0);
        return;
    }
    lastTapMs_ = now;
    lastTapId_ = studentId;
    selectStudent(studentId);
    // Moves focus to the page so that the arrow keys work from the tapped card.
    setFocus();
}

// Ignores an id that is not loaded, leaving the earlier selection as it was. A new selection also
// closes an open statement, which belonged to the student before.
void StudentsPage::selectStudent(qint64 studentId)
{
    const db::Student* s = loadedStudent(studentId);
    if (!s) return;
    selected_ = *s;
    statementOpen_ = false;
    model_->setSelectedId(studentId);
    loadPanelFigures();  // shows the panel with its figures loading
}

// Drops the figures and loading flags along with the selection, so nothing of this student remains
// when another is chosen. The refresh comes last because it has to see the cleared state.
void StudentsPage::closeStudentDetails()
{
    selected_.reset();
    attendance_.clear();
    attendanceLoading_ = false;
    statementOpen_ = false;
    statement_ = {};
    balanceLoading_ = false;
    model_->setSelectedId(std::nullopt);
    refreshPanel();
}

// Actions without a case here are ignored.
void StudentsPage::onCardAction(qint64 studentId, int action)
{
    switch (StudentCardDelegate::Action(action)) {
    case StudentCardDelegate::Action::tap: handleCardTap(studentId); break;
    case StudentCardDelegate::Action::edit: editStudent(studentId); break;
    case StudentCardDelegate::Action::remove: deleteStudent(studentId); break;
    case StudentCardDelegate::Action::restore: restoreStudent(studentId); break;
    default: break;
    }
}

bool StudentsPage::ask(const QString& title, const QString& text, const QString& confirm)
{
    return options_.confirm(this, title, text, confirm);
}

void StudentsPage::deleteStudent(qint64 studentId)
{
    const db::Student* s = loadedStudent(studentId);
    if (!s) return;
    // The name is copied before the question: the dialog runs an event loop in which a reload may
    // replace the list, so `s` is not used after it and the delete goes by id.
    const QString name = s->firstName + QLatin1Char(' ') + s->lastName;
    // The name in bold: the text is rich, so the typed name is escaped.
    if (!ask(inProgramLanguage("Delete Student", "حذف الطالب"),
             inProgramLanguage("Are you sure you want to delete ", "هل أنت متأكد من حذف ") + QStringLiteral("<b>") +
                 name.toHtmlEscaped() + QStringLiteral("</b>") + inProgramLanguage("?", "؟"),
             inProgramLanguage("Delete", "حذف")))
        return;
    bool deleted = false;
    // An exception and a plain false from the service end in the same error message.
    try {
        deleted = StudentProfileService(db_).deleteStudent(studentId);
    } catch (const std::exception&) {
    }
    // Only a delete that happened is reported, with its undo.
    if (!deleted) {
        EnhancedSnackBar::showError(this, inProgramLanguage("Error deleting student", "خطأ في حذف الطالب"));
        return;
    }
    // The classes are reloaded too, as their counts may include this student.
    loadStudents();
    loadGroups();
    // The bar's Undo can be pressed after the page is gone, hence the guarded pointer. It restores
    // by id, so it needs nothing from the deleted card.
    EnhancedSnackBar::showSuccessOnceDurable(this, db_.connection().whenDurable(), inProgramLanguage("Student deleted successfully", "تم حذف الطالب بنجاح"),
                                             inProgramLanguage("Undo", "تراجع"), [self = QPointer<StudentsPage>(this), studentId] {
                                                 if (self) self->restoreStudent(studentId);
                                             });
}

void StudentsPage::restoreStudent(qint64 studentId)
{
    try {
        // A false answer is turned into an exception so that both kinds of failure share one error
        // message; this one reads "Error: no such student".
        if (!StudentProfileService(db_).restoreStudent(studentId)) throw std::runtime_error("no such student");
    } catch (const std::exception& error) {
        EnhancedSnackBar::showError(this, QStringLiteral("Error: ") + QString::fromUtf8(error.what()));
        return;
    }
    loadStudents();
    loadGroups();
    EnhancedSnackBar::showSuccessOnceDurable(this, db_.connection().whenDurable(), inProgramLanguage("Student restored successfully", "تمت استعادة الطالب بنجاح"));
}

void StudentsPage::editStudent(qint64 studentId)
{
    const db::Student* s = loadedStudent(studentId);
    if (!s) return;
    // Selecting first shows in the panel who is being edited and fills `selected_`, which the next
    // line dereferences. The check above makes sure the selection succeeds.
    selectStudent(studentId);
    options_.studentForm(this, *selected_, [self = QPointer<StudentsPage>(this), studentId](bool saved) {
        if (!self || !saved) return;
        // The selection may have moved while the form was open, so the panel takes the fresh row
        // only if this student is still chosen. Reading it here updates the panel without waiting
        // for the list.
        if (auto row = self->db_.students().findByKey(studentId); row && self->selected_ && self->selected_->id == studentId) {
            self->selected_ = *row;
            self->refreshPanel();
        }
        self->loadStudents();
        self->loadGroups();
    });
}

// Passes no student, which the form takes as a new enrolment. Leaving without saving reloads
// nothing and shows no message.
void StudentsPage::addStudent()
{
    options_.studentForm(this, std::nullopt, [self = QPointer<StudentsPage>(this)](bool saved) {
        if (!self || !saved) return;
        self->loadStudents();
        self->loadGroups();
        EnhancedSnackBar::showSuccessOnceDurable(self, self->db_.connection().whenDurable(), inProgramLanguage("Student added successfully", "تم إضافة الطالب بنجاح"));
    });
}

// Moves the selection by `step` through the loaded list without wrapping. With three students and
// none selected, down picks index 0 and up picks index 2; from index 2, down gives 3, which is out
// of range, and nothing changes.
void StudentsPage::navigate(int step)
{
    const std::vector<db::Student>& students = loadedStudents();
    if (students.empty()) return;
    int at = -1;
    if (selected_) {
        for (int i = 0; i < int(students.size()); ++i) {
            // `at` stays -1 when the selected student is not in the current list, for instance
            // after a search, and the move then starts from an end as if nothing were selected.
            if (students[std::size_t(i)].id == selected_->id) at = i;
        }
    }
    int next;
    if (at < 0) next = step > 0 ? 0 : int(students.size()) - 1;
    else next = at + step;
    if (next < 0 || next >= int(students.size())) return;
    selectStudent(students[std::size_t(next)].id);
}

bool StudentsPage::eventFilter(QObject* watched, QEvent* event)
{
    // Made with the students, the panel lengthened the turn they land in; made
    // with the page's first paint, that frame. A timer, not a posted call:
    // those run in the same turn as the paint.
    if (watched == this && event->type() == QEvent::Paint && !panel_ && !panelQueued_) {
        // Several paints can come before the timer fires; the flag keeps them from queuing it
        // again.
        panelQueued_ = true;
        // With the page as its context, the timer is dropped if the page is destroyed first.
        QTimer::singleShot(1, this, [this] { ensurePanel(); });
    }
    // Keys are taken only on the Students tab, with the tabbed page in view and the search field
    // without focus, so typing and the pages laid over this one keep their own keys.
    if (event->type() == QEvent::KeyPress && tabs_->currentIndex() == 0 && !search_->hasFocus() &&
        views_->currentWidget() == tabsPage_) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!loadedStudents().empty() && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
            navigate(key->key() == Qt::Key_Down ? 1 : -1);
            // Consuming the key keeps the list from also handling the arrow itself.
            return true;
        }
        // Reached only for keys sent to the list, so Delete or F2 pressed while the page itself
        // has focus does nothing here.
        if (watched == list_ && keyOnSelection(*key)) return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Sign-in troubles use the standard error bar (`plain` false); an unknown user or a chat that did
// not start uses the plain one. Cases without a text of their own fall through to the message and
// style carried by the result.
StudentsPage::ChatNotice StudentsPage::chatFailureNotice(const ContactChatResult& result)
{
    using Failure = ContactChatResult::Failure;
    switch (result.failure) {
    case Failure::notSignedIn:
        return {inProgramLanguage("Please login to use messaging", "يرجى تسجيل الدخول لاستخدام المراسلة"), false};
    case Failure::passwordRequired:
        return {inProgramLanguage("Password required for messaging. Please log in again.",
                            "كلمة المرور مطلوبة للمراسلة. يرجى تسجيل الدخول مرة أخرى."),
                false};
    case Failure::signInRefused: return {inProgramLanguage("Authentication failed", "فشل التحقق"), false};
    case Failure::signInFailed:
        return {inProgramLanguage("Failed to authenticate for messaging", "فشل في المصادقة للمراسلة"), false};
    case Failure::userNotFound:
        return {inProgramLanguage("User not found in messaging system", "المستخدم غير موجود في نظام المراسلة"), true};
    case Failure::chatNotStarted: return {inProgramLanguage("Failed to initialize messaging", "فشل تهيئة المراسلة"), true};
    case Failure::conversation:
    case Failure::none: break;
    }
    return {result.message, result.plainMessage};
}

void StudentsPage::startChatWithContact(const Contact& contact)
{
    // A contact without a user name cannot be looked up, so this ends before the spinner is shown.
    if (!contact.username || contact.username->isEmpty()) {
        EnhancedSnackBar::showError(this, inProgramLanguage("Contact does not have a orvo username",
                                                      "ليس لجهة الاتصال اسم مستخدم أورفو"));
        return;
    }
    // A modal spinner while the road runs keeps a second start from racing it.
    auto* progress = new QDialog(this, Qt::FramelessWindowHint);
    progress->setObjectName(QStringLiteral("chatProgress"));
    progress->setModal(true);
    auto* spinnerRow = new QHBoxLayout(progress);
    spinnerRow->setContentsMargins(24, 24, 24, 24);
    spinnerRow->addWidget(new BusySpinner(32, progress), 0, Qt::AlignCenter);
    // Unlike `exec`, `open` returns at once, so the start below still runs while the dialog blocks
    // input to the page.
    progress->open();
    if (chatProgress_) chatProgress_->deleteLater();
    chatProgress_ = progress;
    // The contacts page's road: one way to a conversation in the program.
    const quint64 generation = ++chatGeneration_;
    options_.chatRoad->start(*contact.username, [self = QPointer<StudentsPage>(this), generation](ContactChatResult r) {
        // Only the latest start may act. If start 1 answers after start 2 began, 1 differs from
        // the current 2 and the answer is dropped, leaving the second spinner in place.
        if (!self || generation != self->chatGeneration_) return;
        if (self->chatProgress_) {
            self->chatProgress_->close();
            self->chatProgress_->deleteLater();
        }
        if (r.conversationId) {
            // The conversation covers the page (the window, or its pane of a split window): its way back returns to this page as it was.
            auto shown = std::make_shared<QPointer<QWidget>>();
            // The way back has to be given before the chat page exists, so it holds a shared slot
            // that is filled once the page is made. The slot's guarded pointer turns null if the
            // chat is deleted first.
            const std::function<void()> back = [shown] { Navigator::leave(*shown); };
            // The registry may return no page; then nothing is pushed and this page stays in view.
            if (QWidget* chat = PageRegistry::open(routes::chat, routes::ChatArgs{.conversationId = *r.conversationId,
                                                                                  .chatName = r.displayName,
                                                                                  .isGroup = false,
                                                                                  .onBack = back,
                                                                                  .backArrow = true})) {
                *shown = chat;
                pushStudentsRoute(self.data(), chat);
            }
            return;
        }
        const ChatNotice notice = chatFailureNotice(r);
        // A failure that brings no text ends quietly, with only the spinner closed.
        if (notice.text.isEmpty()) return;
        if (notice.plain)
            EnhancedSnackBar::showCustom(self, AppTheme::current().colors.error, QIcon(), notice.text);
        else
            EnhancedSnackBar::showError(self, notice.text);
    });
}

}  // namespace orvo

#include "moc_students_page.cpp"
