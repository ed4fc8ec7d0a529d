// What the event attendance page does when asked: a card's check-in, check-out,
// absence, removal and starting date, the toolbar's actions (bulk marks, edit,
// archive), adding subjects and walking to the previous or next event.
#include "app/features/nursery/pages/event_attendance_page.h"

#include "app/data/app_database.h"
#include "app/features/nursery/pages/create_event_page.h"
#include "app/features/nursery/widgets/subject_attendance_card.h"
#include "app/features/nursery/widgets/subject_card_list.h"
#include "app/theme/app_theme.h"

#include <QApplication>
#include <QPointer>
#include <QStackedLayout>
#include <QToolButton>

#include <algorithm>

namespace orvo {

// Turns requests from the subject cards and the toolbar into controller calls, first asking
// through the page's prompts where an answer is needed. Marks made on a card note beforehand which
// subject should take the keyboard, and the next build of the card list hands it over through
// restoreKeys. The page can be gone by the time a prompt returns, so handlers take a QPointer to
// it before asking and test it before touching a member again. The event editor is stacked over
// the page, removed through its own callbacks, and answers the questions about unsaved changes.
void EventAttendancePage::wireCard(SubjectAttendanceCard* card, const AttendanceSubject& subject)
{
    QPointer<EventAttendancePage> self(this);
    // The subject is captured by value, because the card that holds the original can be replaced
    // when the list is built again. The keys are noted before the mark, while focus and
    // shownOrder_ still describe the list the user is looking at.
    connect(card, &SubjectAttendanceCard::checkInRequested, this, [this, subject] {
        keepKeysAfter(subject);
        checkIn(subject);
    });
    connect(card, &SubjectAttendanceCard::checkOutRequested, this, [this, subject] {
        keepKeysAfter(subject);
        controller_->checkOut(subject);
    });
    connect(card, &SubjectAttendanceCard::markAbsentRequested, this, [this, subject] {
        keepKeysAfter(subject);
        controller_->markAbsent(subject);
    });
    connect(card, &SubjectAttendanceCard::timesRequested, this, [this, subject] { editTimes(subject); });
    connect(card, &SubjectAttendanceCard::removeRequested, this, [this, subject] { removeSubject(subject); });
    connect(card, &SubjectAttendanceCard::editStartingDateRequested, this, [this, subject] { editStartingDate(subject); });
}

void EventAttendancePage::checkIn(const AttendanceSubject& subject)
{
    const CheckInOutcome outcome = controller_->checkIn(subject);
    // The limit dialog needs both the usage and the subscription it concerns; with either one
    // missing there is nothing to ask.
    if (!outcome.limitUsage || !outcome.subscriptionId) return;
    QPointer<EventAttendancePage> self(this);
    const bool done = options_.prompts.sessionLimit(subject, *outcome.subscriptionId, *outcome.limitUsage);
    if (!self) return;
    // keysTo_ stays set here, so the list built after the reload can still move the keys on from
    // this subject.
    if (done) controller_->load();
    // Cancelled: nothing changed, so no later reload (a search, another day) may move the keys.
    else keysTo_.reset();
}

void EventAttendancePage::editTimes(const AttendanceSubject& subject)
{
    QPointer<EventAttendancePage> self(this);
    const auto typed = options_.prompts.times(subject, controller_->recordFor(subject.id));
    if (!self || !typed) return;
    // Noted only once times were entered, so a dismissed dialog leaves no pending move of the keys
    // behind.
    keepKeysAfter(subject);
    controller_->setTimes(subject, typed->first, typed->second);
}

void EventAttendancePage::keepKeysAfter(const AttendanceSubject& subject)
{
    // Only for one working from the keyboard in the list; a click leaves the keys where they were.
    QWidget* focus = QApplication::focusWidget();
    // A target left from an earlier mark is dropped first, so the early return below cannot leave
    // a stale one.
    keysTo_.reset();
    if (!cards_ || !focus || !cards_->isAncestorOf(focus)) return;
    for (const auto& section : shownOrder_) {
        const auto at = std::find(section.begin(), section.end(), subject.id);
        if (at == section.end()) continue;
        // The next subject in the section is preferred, then the one before. With a section of 4,
        // 7, 9, marking 7 sends the keys to 9, marking 9 sends them to 7, and in a section holding
        // only 4 they stay with 4.
        if (at + 1 != section.end()) keysTo_ = *(at + 1);
        else if (at != section.begin()) keysTo_ = *(at - 1);
        else keysTo_ = subject.id;  // the last of its kind: the keys follow it
        return;
    }
}

void EventAttendancePage::restoreKeys()
{
    if (!keysTo_ || !cards_) return;
    const qint64 id = *keysTo_;
    // Cleared before the card is looked up, so a target serves one build of the list even when its
    // subject is no longer shown.
    keysTo_.reset();
    SubjectAttendanceCard* card = cards_->cardOf(id);
    if (!card) return;
    // The new list is shown on a later turn; focus given before then came
    // without its keyboard reason, and no ring showed where the keys went.
    cards_->show();
    // The first action the card offers now (Check In, else Check Out, else the times).
    for (const char* name : {"checkIn", "checkOut", "editTimes"}) {
        QToolButton* button = card->button(QLatin1String(name));
        // Disabled actions are passed over. If none of the three can be used, focus is not set at
        // all.
        if (button && button->isEnabled()) {
            button->setFocus(Qt::TabFocusReason);
            cards_->ensureWidgetVisible(card);
            return;
        }
    }
}

void EventAttendancePage::editStartingDate(const AttendanceSubject& subject)
{
    QPointer<EventAttendancePage> self(this);
    const auto current = controller_->startingDateOf(subject.id);
    // A subject without a starting date opens the picker on today.
    const auto picked = options_.prompts.pickDate(current ? current->date() : QDate::currentDate());
    if (!self || !picked) return;
    // The second question is asked only for a day before enrolment; any other day goes straight to
    // the update. Declining leaves the starting date as it was.
    if (controller_->startingDateBeforeEnrolment(subject, *picked) &&
        !options_.prompts.confirm(pick("Warning", "تحذير"),
                                  pick("Starting date is before enrollment date. Continue?",
                                       "تاريخ البدء قبل تاريخ التسجيل. هل تريد المتابعة؟"),
                                  pick("Continue", "متابعة"), AppTheme::current().colors.warningDark))
        return;
    if (self) controller_->updateStartingDate(subject, *picked);
}

void EventAttendancePage::removeSubject(const AttendanceSubject& subject)
{
    const QString body = controller_->english()
                             ? QStringLiteral("Are you sure you want to remove \"%1\" from this event?").arg(controller_->shownName(subject))
                             : QStringLiteral("هل أنت متأكد أنك تريد إزالة \"%1\" من هذه الفعالية؟").arg(controller_->shownName(subject));
    QPointer<EventAttendancePage> self(this);
    // The prompt stands first in the condition because the page is tested after the dialog has
    // closed, not before it opens.
    if (!options_.prompts.confirm(pick("Remove Subject", "إزالة الموضوع"), body, pick("Remove", "إزالة"),
                                  AppTheme::current().colors.error) ||
        !self)
        return;
    controller_->removeSubject(subject);
}

void EventAttendancePage::archive()
{
    const AttendanceEvent& event = controller_->currentEvent();
    // Taken as a value before the prompt, so the wording, the button colour and closing_ all
    // follow the same state.
    const bool archived = event.deletedAt.has_value();
    QString title, body, label;
    if (!archived) {
        title = pick("Archive Event", "أرشفة الفعالية");
        body = controller_->english()
                   ? QStringLiteral("Are you sure you want to archive \"%1\"? The event will be hidden but attendance records "
                                    "will be preserved.").arg(event.name)
                   : QStringLiteral("هل أنت متأكد من أرشفة \"%1\"؟ سيتم إخفاء الفعالية ولكن سجلات الحضور ستبقى محفوظة.").arg(event.name);
        label = pick("Archive", "أرشفة");
    } else {
        title = pick("Restore Event", "استعادة الفعالية");
        body = controller_->english() ? QStringLiteral("Are you sure you want to restore the event \"%1\"?").arg(event.name)
                                      : QStringLiteral("هل أنت متأكد من استعادة الفعالية \"%1\"؟").arg(event.name);
        label = pick("Restore", "استعادة");
    }
    const AppColors& colors = AppTheme::current().colors;
    QPointer<EventAttendancePage> self(this);
    if (!options_.prompts.confirm(title, body, label, archived ? colors.success : colors.warning) || !self) return;
    // Set before the call because the notice may be raised during it. Only archiving with an
    // onClose handler counts as closing; a restore keeps the page open.
    closing_ = !archived && options_.onClose;
    const bool closes = controller_->archiveOrRestore();
    if (!self) return;
    closing_ = false;
    // Comes last because the handler may delete the page; no member is used after it.
    if (closes && options_.onClose) options_.onClose();
}

void EventAttendancePage::editEvent()
{
    // One editor at a time: a second request while it is open does nothing.
    if (editor_) return;
    CreateEventOptions o;
    o.event = controller_->currentEvent();
    o.isEmbedded = true;
    QPointer<EventAttendancePage> self(this);
    // Shared by cancel and save, and harmless when run twice, since editor_ is null the second
    // time. The editor is deleted later because this runs from one of its own callbacks, and
    // editor_ is cleared before render so that the page is drawn without it.
    const auto close = [self] {
        if (!self || !self->editor_) return;
        self->editor_->deleteLater();
        self->editor_ = nullptr;
        self->render();
    };
    o.onClose = close;
    o.onSaved = [self, close](qint64) {
        close();
        // close renders the page, so the pointer is tested again before the event is read anew.
        if (self) self->controller_->reloadEvent();
    };
    editor_ = new CreateEventPage(db_, std::move(o), this);
    editor_->setObjectName(QStringLiteral("edit-") + QString::number(controller_->eventId()));
    stack_->addWidget(editor_);
    stack_->setCurrentWidget(editor_);
    editor_->raise();
}

bool EventAttendancePage::hasUnsavedChanges() const
{
    const UnsavedChangesPage* edits = UnsavedChangesPage::of(editor_);
    return edits && edits->hasUnsavedChanges();
}

void EventAttendancePage::saveChanges(std::function<void(bool saved)> done)
{
    // With no edits to save, done is told true at once so that the caller can go on.
    if (UnsavedChangesPage* edits = UnsavedChangesPage::of(editor_)) edits->saveChanges(std::move(done));
    else done(true);
}

void EventAttendancePage::runAction(const QString& value)
{
    // Any value other than these four is ignored.
    if (value == QLatin1String("bulk_check_in")) controller_->bulkCheckIn();
    else if (value == QLatin1String("bulk_absent")) controller_->bulkMarkAbsent();
    else if (value == QLatin1String("edit")) editEvent();
    else if (value == QLatin1String("archive")) archive();
}

void EventAttendancePage::addSubject()
{
    QPointer<EventAttendancePage> self(this);
    // The order matters: the dialog runs first, then the page is tested, then the list is loaded.
    if (options_.prompts.addSubjects() && self) controller_->load();
}

void EventAttendancePage::goPrevious()
{
    // Nothing happens when the controller gives no event to go to, or when no navigation handler
    // was set.
    if (const auto event = controller_->navigatePrevious(); event && options_.onNavigate) options_.onNavigate(*event);
}

void EventAttendancePage::goNext()
{
    if (const auto event = controller_->navigateNext(); event && options_.onNavigate) options_.onNavigate(*event);
}

}  // namespace orvo
