// The events page's actions: filters, the subject selection, paging, archive
// and restore, the editor and the take-attendance page over the page.
#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/nursery/pages/attendance_events_page.h"
#include "app/features/nursery/pages/create_event_page.h"
#include "app/features/nursery/pages/event_attendance_page.h"
#include "app/features/nursery/pages/event_card_delegate.h"
#include "app/features/nursery/pages/students_page_jobs.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/l10n/program_language.h"
#include "app/theme/app_theme.h"
#include "app/features/nursery/services/attendance_subject_service.h"
#include "app/widgets/enhanced_snack_bar.h"

#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>

namespace orvo {

// Stores the text before it writes the field, so a change signal that comes back from the field
// with the same text ends at the first check. Text set from code and text typed by the user can
// both pass through here without a loop.
void AttendanceEventsPage::setSearchText(const QString& text)
{
    if (text == searchText_) return;
    searchText_ = text;
    if (search_->text() != text) search_->setText(text);
    refresh();
}

void AttendanceEventsPage::openSearch(bool open)
{
    searchOpen_ = open;
    if (!open) {
        // Closing also drops the search itself, so no hidden text goes on filtering the events.
        search_->clear();
        search_->clearFocus();
        searchText_.clear();
    }
    refresh();
    // The focus is set on the next turn of the event loop, after refresh() has run. With the field
    // as context object, the call is dropped if the field is destroyed first.
    if (open) QTimer::singleShot(0, search_, [field = search_] { field->setFocus(); });
}

void AttendanceEventsPage::chooseType(const QString& type)
{
    if (type != QLatin1String("all") && type != QLatin1String("recurring") && type != QLatin1String("one_time")) return;
    typeFilter_ = type;
    refresh();
}

void AttendanceEventsPage::setShowArchived(bool show)
{
    showArchived_ = show;
    // Unlike the type, search and view changes, which only refresh what is already loaded, this
    // one starts a new load.
    loadEvents();
}

void AttendanceEventsPage::setViewMode(AttendanceViewMode mode)
{
    viewMode_ = mode;
    refresh();
}

void AttendanceEventsPage::showSubjectFilterDialog()
{
    const std::optional<std::vector<qint64>> chosen = options_.pickSubjects(this, selectedSubjects_);
    // No value means the picker gave no answer and the filter stays. An empty list is an answer:
    // it removes the filter.
    if (chosen) setSelectedSubjects(*chosen);
}

// The first refresh shows the new selection at once, while two worker jobs look up its event ids
// and its names. Until the ids arrive, the set of the previous selection is still in place. The
// order matters little to the jobs, as each takes its own copy of what it needs.
void AttendanceEventsPage::setSelectedSubjects(std::vector<qint64> ids)
{
    selectedSubjects_ = std::move(ids);
    refresh();
    updateEventIdsForSelectedSubjects();
    updateSubjectsCache();
}

// Needs no cache update, since the remaining subjects were looked up when they were selected. The
// removed one keeps its cache entry and is not read again if it is picked later.
void AttendanceEventsPage::removeSubjectFromFilter(qint64 subjectId)
{
    std::erase(selectedSubjects_, subjectId);
    refresh();
    updateEventIdsForSelectedSubjects();
}

void AttendanceEventsPage::clearSubjectFilter()
{
    selectedSubjects_.clear();
    subjectEventIds_.clear();
    ++subjectGeneration_;  // an answer still on its way no longer applies
    refresh();
}

void AttendanceEventsPage::updateEventIdsForSelectedSubjects()
{
    // Each call takes a new number, and an answer counts only if its number is still the latest.
    // For example, selecting one subject starts job 1 and adding a second starts job 2; if job 1
    // answers last, 1 differs from 2 and its ids are dropped.
    const quint64 generation = ++subjectGeneration_;
    if (selectedSubjects_.empty()) {
        subjectEventIds_.clear();
        return refresh();
    }
    ++subjectQueries_;
    struct Ids {
        bool ok = false;
        QSet<qint64> events;
    };
    // The job captures copies of the opener and the selection, not members, because it runs off
    // the UI thread while the page may change them. It also opens its own database there instead
    // of using db_.
    runStudentsJob(this, [open = options_.workerDatabase, subjects = selectedSubjects_] {
        Ids ids;
        try {
            const std::unique_ptr<AppDatabase> db = open();
            const AttendanceSubjectService service(*db);
            const auto links = service.getStartingDatesForSubjects(service.getSameSubjectIds(subjects));
            // The second part of each link's key is the event id. The set keeps an event once even
            // if several of the subjects are linked to it.
            for (auto it = links.cbegin(); it != links.cend(); ++it) ids.events.insert(it.key().second);
            ids.ok = true;
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error updating event IDs for selected subjects"), error);
        }
        return ids;
    }, [this, generation](Ids ids) {
        // Counted down before the checks, so failed and outdated answers also end their query and
        // subjectQueryRunning() can return to false.
        --subjectQueries_;
        // The previous set stays on a failure or when the selection moved on.
        if (!ids.ok || generation != subjectGeneration_) return;
        subjectEventIds_ = std::move(ids.events);
        refresh();
    });
}

// Looks up only the selected subjects not yet cached. It needs no generation check: entries are
// stored under their own id, so a late answer adds names without touching the selection.
void AttendanceEventsPage::updateSubjectsCache()
{
    std::vector<qint64> missing;
    for (qint64 id : selectedSubjects_)
        if (!subjectCache_.contains(id)) missing.push_back(id);
    if (missing.empty()) return;
    runStudentsJob(this, [open = options_.workerDatabase, missing] {
        QHash<qint64, AttendanceSubject> found;
        try {
            const std::unique_ptr<AppDatabase> db = open();
            const AttendanceSubjectService service(*db);
            for (qint64 id : missing) {
                // A subject that is not found gets no entry, so it is asked for again at the next
                // selection. If a read throws, the ones found before it are still returned.
                if (std::optional<AttendanceSubject> s = service.getSubjectById(id)) found.insert(id, *s);
            }
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error loading subjects for cache"), error);
        }
        return found;
    }, [this](QHash<qint64, AttendanceSubject> found) {
        for (auto it = found.cbegin(); it != found.cend(); ++it) subjectCache_.insert(it.key(), it.value());
        refreshChips();
    });
}

void AttendanceEventsPage::onScroll(int value)
{
    // Near the end, 20 more cards after a short pause, one step at a time.
    QScrollBar* bar = list_->verticalScrollBar();
    // With a maximum of 1000 and the margin of 200, positions below 800 do nothing. From 800 on,
    // one step is scheduled, and further scrolling is ignored until it has run.
    if (value < bar->maximum() - kRevealMarginPx || revealPending_ || !model_->canFetchMore({})) return;
    revealPending_ = true;
    QTimer::singleShot(kRevealDelayMs, this, [this] {
        if (!revealPending_) return;  // the list was replaced meanwhile
        revealPending_ = false;
        // Asked again because the model may have changed during the pause.
        if (model_->canFetchMore({})) model_->fetchMore({});
    });
}

void AttendanceEventsPage::onCardAction(int row, int action)
{
    const AttendanceEvent* e = model_->eventAt(row);
    if (!e) return;
    // A copy, because the handlers take a reference and can open dialogs or reload the events,
    // after which the model's pointer may no longer be valid.
    const AttendanceEvent event = *e;
    switch (EventCardDelegate::Action(action)) {
    case EventCardDelegate::Action::tap: return handleCardTap(event);
    case EventCardDelegate::Action::edit: return editEvent(event);
    case EventCardDelegate::Action::archive: return archiveEvent(event);
    case EventCardDelegate::Action::none: return;
    }
}

void AttendanceEventsPage::handleCardTap(const AttendanceEvent& event)
{
    // The next day the event takes place from today, so the marks land on a
    // real occurrence; today when there is none (the preview then disables them).
    const QDate today = now().date();
    const std::optional<QDate> next = AttendanceEventService::firstOccurrenceFrom(event, today);
    showEventQuickPreview(event, (next ? *next : today).startOfDay());
}

void AttendanceEventsPage::showEventQuickPreview(const AttendanceEvent& event, const QDateTime& day)
{
    options_.preview(this, event, day);
}

bool AttendanceEventsPage::ask(const QString& title, const QString& text, const QString& confirm, const QColor& tone)
{
    return options_.confirm(this, title, text, confirm, tone);
}

// One method for both directions: an event with a deletion time is restored, any other is
// archived. The event must have been stored, as one without an id is ignored. The write runs on
// the page's own connection, and an exception ends in a log entry and an error message.
void AttendanceEventsPage::archiveEvent(const AttendanceEvent& event)
{
    if (!event.id) return;
    const bool archived = event.deletedAt.has_value();
    const bool yes = archived
                         ? ask(inProgramLanguage("Restore Event", "استعادة الفعالية"),
                               inProgramLanguage("Are you sure you want to restore the event ", "هل أنت متأكد من استعادة الفعالية ") +
                                   QLatin1Char('"') + event.name + QLatin1Char('"') + inProgramLanguage("?", "؟"),
                               inProgramLanguage("Restore", "استعادة"), appColors().success)
                         : ask(inProgramLanguage("Archive Event", "أرشفة الفعالية"),
                               inProgramLanguage("Are you sure you want to archive ", "هل أنت متأكد من أرشفة ") + QLatin1Char('"') +
                                   event.name + QLatin1Char('"') +
                                   inProgramLanguage("? The event will be hidden but attendance records will be preserved.",
                                               "؟ سيتم إخفاء الفعالية ولكن سجلات الحضور ستبقى محفوظة."),
                               inProgramLanguage("Archive", "أرشفة"), appColors().warning);
    if (!yes) return;
    try {
        AttendanceEventService service(db_);
        if (archived)
            (void)service.restoreEvent(*event.id);
        else
            (void)service.deleteEvent(*event.id);
        EnhancedSnackBar::showSuccessOnceDurable(this, db_.connection().whenDurable(), archived ? inProgramLanguage("Event restored successfully", "تم استعادة الفعالية بنجاح")
                                                                : inProgramLanguage("Event archived successfully", "تم أرشفة الفعالية بنجاح"));
        loadEvents();
    } catch (const std::exception& error) {
        AppLogger::e(archived ? QStringLiteral("Error restoring event") : QStringLiteral("Error archiving event"), error);
        EnhancedSnackBar::showError(this, (archived ? inProgramLanguage("Error restoring event: ", "خطأ في استعادة الفعالية: ")
                                                    : inProgramLanguage("Error archiving event: ", "خطأ في أرشفة الفعالية: ")) +
                                              QString::fromUtf8(error.what()));
    }
}

void AttendanceEventsPage::editEvent(const AttendanceEvent& event) { openEditor(event); }

void AttendanceEventsPage::createNewEvent() { openEditor(std::nullopt); }

void AttendanceEventsPage::openEditor(std::optional<AttendanceEvent> event)
{
    editing_ = event;
    // Deleted later rather than at once, since the call may come from the old editor's own code.
    if (editor_) editor_->deleteLater();
    CreateEventOptions o;
    o.event = std::move(event);
    o.isEmbedded = true;
    o.onClose = [this] { closeCreateEventPage(); };
    o.onSaved = [this](qint64) { onEventSaved(); };
    // Named by its key, so another event starts afresh.
    const QString key = CreateEventPage::embeddedKey(o.event);
    // The options are moved away here, so the key has to be read from them before this line.
    auto* editor = new CreateEventPage(db_, std::move(o), views_);
    editor->setObjectName(QStringLiteral("embeddedEditor_") + key);
    editor_ = editor;
    views_->addWidget(editor);
    refreshOverlays();
}

// Opens the editor with a one-hour, one-time event filled in. A slot at 09:30 ends at 10:30; one
// at 23:30 ends at 00:30 on the next day, as the end is a full date and time. The event has no id,
// so saving it is reported as a creation.
void AttendanceEventsPage::createEventFromSlot(const QDateTime& day, QTime slot)
{
    AttendanceEvent e;
    e.eventType = EventType::oneTime;
    const QDateTime start(day.date(), slot);
    TimeConstraint c;
    c.isOpenTime = false;
    c.startTime = start;
    c.endTime = start.addSecs(3600);
    e.timeConstraint = c;
    e.eventDate = day;
    e.createdAt = now();
    editEvent(e);
}

void AttendanceEventsPage::closeCreateEventPage()
{
    editing_.reset();
    if (editor_) editor_->deleteLater();
    // Cleared by hand because deleteLater() leaves the widget alive until the event loop runs, and
    // refreshOverlays() would otherwise show it again.
    editor_ = nullptr;
    refreshOverlays();
}

void AttendanceEventsPage::onEventSaved()
{
    // Read before closing, which resets editing_. Only an event that already had an id counts as
    // an update.
    const bool edit = editing_ && editing_->id;
    closeCreateEventPage();
    loadEvents();
    EnhancedSnackBar::showSuccessOnceDurable(this, db_.connection().whenDurable(), edit ? inProgramLanguage("Event updated successfully", "تم تحديث الفعالية بنجاح")
                                                        : inProgramLanguage("Event created successfully", "تم إنشاء الفعالية بنجاح"));
}

// Also serves to move on to another event: the page shown is replaced by a new one, with the list
// of filtered events and today's date taken afresh.
void AttendanceEventsPage::openEventAttendance(const AttendanceEvent& event)
{
    attending_ = event;
    if (attendance_) attendance_->deleteLater();
    EventAttendancePage::Options o;
    o.events = filteredEvents();
    o.currentIndex = -1;
    // The id is tested first because two empty optionals compare equal, so an unsaved event would
    // otherwise match another one. The index stays -1 when the event is not among the filtered
    // ones.
    for (std::size_t i = 0; i < o.events.size(); ++i)
        if (o.events[i].id && o.events[i].id == event.id) o.currentIndex = int(i);
    // Closing and moving on wait for the next event loop turn, so the page's own handler has
    // returned before the page is replaced. The next event is captured by value, as the reference
    // may not last that long.
    o.onClose = [this] { QTimer::singleShot(0, this, &AttendanceEventsPage::closeEventAttendance); };
    o.onNavigate = [this](const AttendanceEvent& next) {
        QTimer::singleShot(0, this, [this, next] { openEventAttendance(next); });
    };
    o.today = now().date();
    o.workerDatabase = options_.workerDatabase;
    o.featureOn = options_.featureOn;
    auto* page = new EventAttendancePage(db_, event, std::move(o), views_);
    page->setObjectName(QStringLiteral("embeddedAttendance_%1").arg(event.id.value_or(0)));
    attendance_ = page;
    views_->addWidget(page);
    refreshOverlays();
}

void AttendanceEventsPage::closeEventAttendance()
{
    attending_.reset();
    if (attendance_) attendance_->deleteLater();
    attendance_ = nullptr;
    refreshOverlays();
    // Reloads on every close, so changes made while the page was open reach the list and the
    // calendar.
    loadEvents();
}

UnsavedChangesPage* AttendanceEventsPage::shownEdits() const
{
    // Same order as on screen: the editor comes first. If both pages hold edits, the attendance
    // page's turn comes once the editor has none left.
    for (QWidget* overlay : {editor_.data(), attendance_.data()}) {
        UnsavedChangesPage* edits = UnsavedChangesPage::of(overlay);
        if (edits && edits->hasUnsavedChanges()) return edits;
    }
    return nullptr;
}

void AttendanceEventsPage::saveChanges(std::function<void(bool saved)> done)
{
    // With nothing to save, the callback is still called, with true, so a caller waiting for it
    // can go on.
    if (UnsavedChangesPage* edits = shownEdits()) edits->saveChanges(std::move(done));
    else done(true);
}

void AttendanceEventsPage::refreshOverlays()
{
    // The editor lies above the take-attendance page, both above the list.
    if (editor_)
        views_->setCurrentWidget(editor_);
    else if (attendance_)
        views_->setCurrentWidget(attendance_);
    else
        views_->setCurrentWidget(main_);
}

}  // namespace orvo

#include "moc_attendance_events_page.cpp"
