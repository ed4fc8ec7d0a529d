// Reading the students page's list on a worker (with the classes on the
// first read), landing it in the model, and revealing more rows near the
// list's end.
#include "app/features/nursery/pages/students_page.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/nursery/pages/student_list_model.h"
#include "app/features/nursery/pages/students_page_jobs.h"
#include "app/features/nursery/services/student_group_service.h"
#include "app/features/nursery/services/student_profile_service.h"
#include "app/features/nursery/services/students_page_reads.h"
#include "app/features/nursery/widgets/student_side_panel.h"
#include "app/l10n/program_language.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "base/workers/worker_pool.h"

#include <QListView>
#include <QScrollBar>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <utility>

namespace orvo {

namespace {

struct StudentListLoad {
    bool ok = false;
    std::vector<db::Student> students;
    QHash<qint64, std::optional<Contact>> contacts;
    // The classes, when asked for with the students.
    bool withGroups = false;
    bool groupsOk = false;
    std::vector<db::StudentGroup> groups;
    QHash<qint64, qint64> groupCounts;
};

// Freeing thousands of students takes milliseconds: a pool thread does it.
void releaseStudentsOffThread(std::vector<db::Student>&& students)
{
    if (students.empty()) return;
    // The task holds the only reference, so the rows are freed there.
    auto held = std::make_shared<std::vector<db::Student>>(std::move(students));
    orvo::workerPool()->start([held = std::move(held)]() mutable { held.reset(); });
}

}  // namespace

void StudentsPage::loadStudents()
{
    loading_ = true;
    refreshHeader();
    // Only the newest load lands: a keystroke overtakes the one before it.
    const quint64 generation = ++loadGeneration_;
    auto open = options_.workerDatabase;
    runStudentsJob(this, [open, query = searchQuery_, filter = statusFilter_, withGroups = groupsWithStudents_] {
        StudentListLoad load;
        load.withGroups = withGroups;
        try {
            const std::unique_ptr<AppDatabase> db = open();
            if (withGroups) {
                try {
                    load.groups = StudentGroupService(*db).getAllGroups();
                    load.groupCounts = StudentsPageReads(*db).classCounts();
                    load.groupsOk = true;
                } catch (const std::exception& error) {
                    AppLogger::e(QStringLiteral("Error loading groups"), error);
                }
            }
            const StudentProfileService service(*db);
            load.students = filterStudents(query.isEmpty() ? service.getAllStudents() : service.searchStudents(query), filter);
            try {
                load.contacts = StudentsPageReads(*db).linkedContacts(load.students);
            } catch (const std::exception& error) {
                AppLogger::e(QStringLiteral("Error loading linked contacts"), error);
            }
            load.ok = true;
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error loading students"), error);
        }
        return load;
    }, [self = this, generation](StudentListLoad load) {
        if (generation != self->loadGeneration_) return;
        self->loading_ = false;
        if (load.withGroups && self->groupsWithStudents_) {
            self->groupsWithStudents_ = false;
            if (load.groupsOk) self->applyGroups(std::move(load.groups), std::move(load.groupCounts), true);
            else self->showGroupsError();
        }
        if (!load.ok) {
            self->refreshHeader();
            EnhancedSnackBar::showError(self, inProgramLanguage("Error loading students", "خطأ في تحميل الطلاب"));
            return;
        }
        self->linkedContacts_ = std::move(load.contacts);
        self->model_->setStatusFilter(self->statusFilter_);
        // Moved in, not copied: copying thousands of rows was most of this turn.
        releaseStudentsOffThread(self->model_->replaceStudents(std::move(load.students)));
        self->model_->setGroupNames(self->groupNames_);
        // The chosen student as just read: its card and panel show what a sync brought.
        if (self->selected_)
            for (const auto& student : self->loadedStudents())
                if (student.id == self->selected_->id) self->selected_ = student;
        if (!self->selected_ && !self->loadedStudents().empty()) self->selected_ = self->loadedStudents().front();
        self->model_->setSelectedId(self->selected_ ? std::optional<qint64>(self->selected_->id) : std::nullopt);
        self->refreshHeader();
        if (!self->selected_) {
            self->refreshPanel();
            return;
        }
        // The panel keeps its place in this turn and is filled in the next:
        // the list's first paint and the panel's together overran a frame.
        // A timer, not a posted call, so the two land in separate turns.
        if (self->panel_ && self->panel_->isHidden()) self->panel_->show();
        self->panelPending_ = true;
        QTimer::singleShot(1, self, [self] {
            self->panelPending_ = false;
            // Loading the figures shows the panel itself.
            if (self->selected_)
                self->loadPanelFigures();
            else
                self->refreshPanel();
        });
    });
}

void StudentsPage::onScroll(int value)
{
    // Near the end, 20 more rows after a short pause, one step at a time.
    QScrollBar* bar = list_->verticalScrollBar();
    if (value < bar->maximum() - kRevealMarginPx || revealPending_ || !model_->canFetchMore({})) return;
    revealPending_ = true;
    QTimer::singleShot(kRevealDelayMs, this, [this] {
        revealPending_ = false;
        if (model_->canFetchMore({})) model_->fetchMore({});
    });
}

}  // namespace orvo
