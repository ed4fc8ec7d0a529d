/*
 * Offers candidates for one attendance event and links the chosen ones to it. load() fills the
 * caches, the filter methods narrow them by the search text and some also by what the event
 * already has, and addSelected() links the selection from the chosen starting date on.
 * pureContactIds_ ties the steps together: it holds the contacts who attend for themselves and
 * grows as contacts are linked, so one picked directly and again through a group is linked once.
 * Run load() first, and calculateDefaultStartingDate() before a date is picked, because backdating
 * is judged against that default.
 */
#include "app/features/nursery/services/add_subject_controller.h"

#include "app/features/nursery/services/logged_calls.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/data/queries/local_day.h"
#include "app/features/contacts/services/contact_notes_service.h"
#include "app/features/contacts/services/group_service.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/features/nursery/services/attendance_subject_service.h"
#include "app/features/nursery/services/event_group_settings_service.h"
#include "app/features/nursery/services/student_group_service.h"
#include "app/features/nursery/services/student_notes_service.h"
#include "app/features/recurring/services/subscription_service.h"
#include "base/sqlite/connection.h"

#include <QLocale>

namespace orvo {

namespace {

// Only `text` is lower-cased here, so the caller must pass a query that already is: "Ann" as the
// query would never match.
bool holds(const QString& text, const QString& query) { return text.toLower().contains(query); }

// A missing text never matches, not even an empty query.
bool holds(const std::optional<QString>& text, const QString& query) { return text && holds(*text, query); }

// Keeps a NULL column apart from an empty text, so a student without a parent contact gets no id
// instead of an empty one.
std::optional<QString> optionalText(const sql::SqlValue& value)
{
    if (value.isNull()) return std::nullopt;
    return value.text();
}

// Ends in a space because the callers append their WHERE clause directly. studentsOf() reads these
// columns by name, so the two must change together.
const char* kStudentColumns = "SELECT id, first_name, last_name, parent_contact_id FROM students ";

std::vector<CandidateStudent> studentsOf(const std::vector<sql::ResultRow>& rows)
{
    std::vector<CandidateStudent> students;
    for (const auto& row : rows) {
        CandidateStudent s;
        s.id = row.value(QStringLiteral("id")).integer();
        s.firstName = row.value(QStringLiteral("first_name")).text();
        s.lastName = row.value(QStringLiteral("last_name")).text();
        s.parentContactId = optionalText(row.value(QStringLiteral("parent_contact_id")));
        students.push_back(std::move(s));
    }
    return students;
}

}  // namespace

// Keeps a reference to the database, which must outlive the controller. The existing subjects are
// a snapshot taken here: the group and subscription filters go by it and don't see later links.
AddSubjectController::AddSubjectController(AppDatabase& db, qint64 eventId,
                                           std::vector<AttendanceSubject> existingSubjects, Options options)
    : db_(db), eventId_(eventId), existing_(std::move(existingSubjects)), options_(options)
{
    // A caller can fix the day through the options; the system date fills in only when none was
    // given.
    if (!options_.today.isValid()) options_.today = QDate::currentDate();
}

// Returns nothing on success, else a message for the user. A failure stops at the step that threw,
// so lists assigned before it keep their new content and later ones stay as they were.
std::optional<QString> AddSubjectController::load()
{
    try {
        // Reports its own errors and returns what it has, so a failure here doesn't stop the rest
        // of the load.
        pureContactIds_ = existingPureContactIds();
        // Soft-deleted contacts are nobody to take attendance for.
        contacts_ = ContactDataService(db_).loadContacts();
        groups_ = GroupService(db_).getAllGroups();
        if (options_.nursery) {
            // This list is appended to row by row, so a second load() would double it without the
            // clear. The other lists are replaced whole.
            studentGroups_.clear();
            for (const auto& row : StudentGroupService(db_).getAllGroups()) {
                StudentGroup group;
                group.id = row.id;
                group.name = row.name;
                group.description = row.description;
                studentGroups_.push_back(std::move(group));
            }
            students_ = studentsOf(db_.connection().query(
                std::string(kStudentColumns) + "WHERE deleted_at IS NULL ORDER BY first_name ASC"));
        }
        if (options_.recurring) subscriptions_ = SubscriptionService(db_).getActiveSubscriptions();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error loading data for add subject dialog"), error);
        return pick("Error loading data: ", "خطأ في تحميل البيانات: ") + QString::fromUtf8(error.what());
    }
    return std::nullopt;
}

// Contacts who attend for themselves. A subject that also has a student is left out, so a parent
// whose child is in the event can still be added in person. Deleted links and deleted subjects
// don't count, which lets a removed contact be added again.
QSet<QString> AddSubjectController::existingPureContactIds() const
{
    QSet<QString> ids;
    try {
        for (const auto& row : db_.connection().query(
                 "SELECT DISTINCT s.individual_contact_id AS id FROM event_subject_links l "
                 "JOIN attendance_subjects s ON s.id = l.subject_id "
                 "WHERE l.event_id = ? AND l.deleted_at IS NULL AND s.deleted_at IS NULL "
                 "AND s.individual_contact_id IS NOT NULL AND s.student_id IS NULL",
                 {eventId_}))
            ids.insert(row.value(QStringLiteral("id")).text());
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting existing pure contact IDs"), error);
    }
    return ids;
}

// Asks the database on each call instead of a cache, so a student linked earlier in the same
// addSelected() run is found when the student's class is handled later.
bool AddSubjectController::studentInEvent(qint64 studentId) const
{
    return readOrEmpty(QStringLiteral("Error checking if student is in event"), [&] {
        const auto found = db_.connection().queryValue(
            "SELECT COUNT(*) FROM event_subject_links l JOIN attendance_subjects s ON s.id = l.subject_id "
            "WHERE l.event_id = ? AND l.deleted_at IS NULL AND s.deleted_at IS NULL AND s.student_id = ?",
            {eventId_, studentId});
        return found && found->integer() > 0;
    });
}

std::vector<Contact> AddSubjectController::filteredContacts() const
{
    const QString query = search_.toLower();
    std::vector<Contact> result;
    for (const Contact& c : contacts_) {
        // A contact without an id can't be compared with the event's contacts, so it stays in the
        // list.
        if (c.id && pureContactIds_.contains(*c.id)) continue;
        // A contact is dropped only when both name and position miss; a missing position is
        // searched as an empty text.
        if (!query.isEmpty() && !holds(c.name, query) && !holds(c.position.value_or(QString()), query)) continue;
        result.push_back(c);
    }
    return result;
}

std::vector<Group> AddSubjectController::filteredGroups() const
{
    QSet<qint64> existing;
    // Only group subjects that refer to a contact group count. Student classes have their own ids
    // and are compared in filteredStudentGroups(), so class 5 doesn't hide contact group 5.
    for (const AttendanceSubject& s : existing_)
        if (s.type == SubjectType::group && s.group && s.group->id) existing.insert(*s.group->id);
    const QString query = search_.toLower();
    std::vector<Group> result;
    for (const Group& g : groups_) {
        if (g.id && existing.contains(*g.id)) continue;
        if (!query.isEmpty() && !holds(g.name, query) && !holds(g.description, query)) continue;
        result.push_back(g);
    }
    return result;
}

std::vector<StudentGroup> AddSubjectController::filteredStudentGroups() const
{
    QSet<qint64> existing;
    // The class id is present whenever the class is, so unlike a contact group's id it needs no
    // test of its own.
    for (const AttendanceSubject& s : existing_)
        if (s.type == SubjectType::group && s.studentGroup) existing.insert(s.studentGroup->id);
    const QString query = search_.toLower();
    std::vector<StudentGroup> result;
    for (const StudentGroup& g : studentGroups_) {
        if (existing.contains(g.id)) continue;
        if (!query.isEmpty() && !holds(g.name, query) && !holds(g.description, query)) continue;
        result.push_back(g);
    }
    return result;
}

// Students already in the event are not left out here; addSelected() recognises them and counts
// them as already in. The full name is searched too, so a query that spans first and last name can
// match where neither part does alone.
std::vector<CandidateStudent> AddSubjectController::filteredStudents() const
{
    const QString query = search_.toLower();
    std::vector<CandidateStudent> result;
    for (const CandidateStudent& s : students_)
        if (query.isEmpty() || holds(s.firstName, query) || holds(s.lastName, query) || holds(s.fullName(), query))
            result.push_back(s);
    return result;
}

std::vector<Subscription> AddSubjectController::filteredSubscriptions() const
{
    QSet<qint64> existing;
    // Any existing subject with a subscription counts, whatever its type.
    for (const AttendanceSubject& s : existing_)
        if (s.subscription) existing.insert(s.subscription->id);
    // Only the query is lower-cased: the ids are compared as stored.
    const QString query = search_.toLower();
    std::vector<Subscription> result;
    for (const Subscription& s : subscriptions_) {
        if (existing.contains(s.id)) continue;
        if (!query.isEmpty() && !QString::number(s.id).contains(query) && !s.customerId.contains(query) &&
            !s.productId.contains(query))
            continue;
        result.push_back(s);
    }
    return result;
}

// Looks only in the contacts load() read, so a parent deleted since or never loaded gives no name.
// The early return matters: two missing ids compare equal, and a contact without an id would
// otherwise match.
std::optional<QString> AddSubjectController::contactNameForStudent(const std::optional<QString>& parentContactId) const
{
    if (!parentContactId) return std::nullopt;
    for (const Contact& c : contacts_)
        if (c.id == parentContactId) return c.name;
    return std::nullopt;
}

// A group counts as one here, while addSelected() counts its members one by one. One chosen group
// with three new members gives 1 here and 3 added.
int AddSubjectController::selectedCount() const
{
    return static_cast<int>(contactIds_.size() + groupIds_.size() + studentGroupIds_.size() + studentIds_.size() +
                            subscriptionIds_.size());
}

// Proposes the event's first occurrence from today on, or today itself when there is none or the
// lookup fails. It also overwrites a date picked earlier and drops its reason.
void AddSubjectController::calculateDefaultStartingDate()
{
    std::optional<QDate> first;
    try {
        if (const auto day = AttendanceEventService(db_).getFirstEventOccurrenceFromDate(eventId_, options_.today))
            first = day->date();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error calculating default starting date"), error);
    }
    defaultStartingDate_ = first.value_or(options_.today);
    startingDate_ = defaultStartingDate_;
    backdatingReason_.reset();
}

// Strictly earlier than the default: with the 10th as default, the 9th is backdated and the 10th
// is not. Without both dates the answer is no.
bool AddSubjectController::isBackdated() const
{
    return startingDate_ && defaultStartingDate_ && *startingDate_ < *defaultStartingDate_;
}

// The path for dates that need no reason. An earlier day is refused and changes nothing; the
// caller has to go through pickBackdatedDate(). An accepted day drops any old reason, so it can't
// end up in a note for the new date.
bool AddSubjectController::pickStartingDate(QDate day)
{
    if (defaultStartingDate_ && day < *defaultStartingDate_) return false;
    startingDate_ = day;
    backdatingReason_.reset();
    return true;
}

// Needs a reason that isn't blank, and stores it trimmed. The day itself isn't compared with the
// default: isBackdated() does that later, so a reason given for a day on or after the default
// leads to no note.
bool AddSubjectController::pickBackdatedDate(QDate day, const QString& reason)
{
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty()) return false;
    startingDate_ = day;
    backdatingReason_ = trimmed;
    return true;
}

// The date is always written in US English, whatever the program language, as in "Mar 5, "
// followed by the year.
QString AddSubjectController::backdatingNote(QDate startingDate, const QString& eventName, const QString& reason)
{
    const QString date = QLocale(QLocale::English, QLocale::UnitedStates).toString(startingDate, QStringLiteral("MMM d, yyyy"));
    // The three texts go into one arg() call, which replaces the markers in a single pass. Chained
    // calls would also replace a "%2" or "%3" that happens to stand in an event name.
    return QStringLiteral("[Backdated to %1] Added to \"%2\" event. Reason: %3").arg(date, eventName, reason);
}

// Links the contact as an attendee in their own right, from the start of the chosen day in local
// time, or with no start when no date is set. It doesn't check for an existing link; callers test
// pureContactIds_ first.
bool AddSubjectController::linkContact(const QString& contactId)
{
    AttendanceSubjectService subjects(db_);
    const qint64 subject = subjects.createIndividualSubject(contactId);
    std::optional<QDateTime> from;
    if (startingDate_) from = LocalDay::startOf(*startingDate_);
    subjects.linkSubjectToEvent(eventId_, subject, from);
    // Recorded only after the link has succeeded. If a call above throws, the contact isn't taken
    // for present and a later group can try it again.
    pureContactIds_.insert(contactId);
    return true;
}

// Passes the parent contact along with the student. pureContactIds_ isn't touched, because the
// query behind it leaves out subjects that have a student. Callers check studentInEvent()
// beforehand.
bool AddSubjectController::linkStudent(const CandidateStudent& student)
{
    AttendanceSubjectService subjects(db_);
    const qint64 subject = subjects.createIndividualSubject(student.parentContactId, student.id);
    std::optional<QDateTime> from;
    if (startingDate_) from = LocalDay::startOf(*startingDate_);
    subjects.linkSubjectToEvent(eventId_, subject, from);
    return true;
}

// Read when the class is added, not from the list load() filled, so students who joined the class
// since then are included.
std::vector<CandidateStudent> AddSubjectController::classMembers(qint64 studentGroupId) const
{
    return studentsOf(db_.connection().query(std::string(kStudentColumns) +
                                                 "WHERE class_group_id = ? AND deleted_at IS NULL ORDER BY id",
                                             {studentGroupId}));
}

// Links contacts and students first, then the members of groups and classes, then subscriptions. A
// failure on one entry is logged and the rest goes on, so the result can be a partial one. Returns
// nothing only when another run is still going.
std::optional<AddSubjectsResult> AddSubjectController::addSelected(const AskThreshold& askThreshold)
{
    // askThreshold is called in the middle of a run. If the caller's answer leads back here before
    // it returns, that inner call ends at this line and nothing is linked twice.
    if (adding_) return std::nullopt;
    AddSubjectsResult result;
    if (selectedCount() == 0) {
        result.message = pick("Please select at least one subject", "يرجى تحديد مشترك واحد على الأقل");
        return result;
    }
    adding_ = true;
    // Holds a reference to adding_ and resets it on the way out, also when an exception leaves the
    // method. Otherwise no later call would get past the guard above.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{adding_};
    // Contacts and students linked earlier in this run count as in the event.
    pureContactIds_ = existingPureContactIds();
    // Collects what was linked directly, since only these entries get a backdating note. Members
    // linked through a group or class are not put on these lists.
    QStringList notedContacts;
    std::vector<qint64> notedStudents;

    for (const QString& id : contactIds_) {
        if (pureContactIds_.contains(id)) {
            AppLogger::i(QStringLiteral("Skipping contact %1 - already in event").arg(id));
            ++result.alreadyIn;
            continue;
        }
        try {
            linkContact(id);
            AppLogger::i(QStringLiteral("Added contact %1 as pure contact subject").arg(id));
            notedContacts << id;
            ++result.added;
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error adding contact %1").arg(id), error);
        }
    }
    for (const qint64 id : studentIds_) {
        // The selection holds ids only, while linking needs the parent contact as well. An id that
        // isn't in the loaded list is passed over without being counted.
        const auto found = std::find_if(students_.begin(), students_.end(),
                                        [id](const CandidateStudent& s) { return s.id == id; });
        if (found == students_.end()) continue;
        if (studentInEvent(id)) {
            AppLogger::i(QStringLiteral("Skipping student %1 - already in event").arg(id));
            ++result.alreadyIn;
            continue;
        }
        try {
            linkStudent(*found);
            notedStudents.push_back(id);
            ++result.added;
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error adding student %1").arg(id), error);
        }
    }
    // Runs after the single contacts and students, so a member who was also picked directly is
    // already known to be in the event and is skipped.
    for (const qint64 id : groupIds_) addContactGroup(id, askThreshold, result);
    for (const qint64 id : studentGroupIds_) addStudentGroup(id, askThreshold, result);
    for (const qint64 id : subscriptionIds_) {
        try {
            AttendanceSubjectService subjects(db_);
            // Unlike the entries above, subscriptions aren't tested for an existing link here;
            // filteredSubscriptions() keeps the known ones off the list.
            const qint64 subject = subjects.createSubjectFromSubscription(id);
            std::optional<QDateTime> from;
            if (startingDate_) from = LocalDay::startOf(*startingDate_);
            subjects.linkSubjectToEvent(eventId_, subject, from);
            ++result.added;
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error adding subscription %1").arg(id), error);
        }
    }
    // Comes after the linking, so entries that failed or were already in the event get no note.
    if (isBackdated() && (!notedContacts.isEmpty() || !notedStudents.empty())) writeNotes(notedContacts, notedStudents);

    result.message = options_.english ? QStringLiteral("Successfully added %1 subject(s)").arg(result.added)
                                      : QStringLiteral("تمت إضافة %1 مشترك بنجاح").arg(result.added);
    // The second part is added only when something was skipped, for example "Successfully added 3
    // subject(s) (1 already in event)".
    if (result.alreadyIn > 0)
        result.message += options_.english ? QStringLiteral(" (%1 already in event)").arg(result.alreadyIn)
                                           : QStringLiteral(" (%1 موجودون بالفعل في الفعالية)").arg(result.alreadyIn);
    return result;
}

// The part shared by contact groups and student classes. Settings for this event decide the path:
// without them the user is asked first, with them only new members are linked. Members are linked
// through the callback, which returns how many were new. `kind` must not be empty, because its
// first letter is made a capital for the log.
void AddSubjectController::addGroup(const GroupRef& group, const char* kind, const QString& name,
                                    const AskThreshold& ask, AddSubjectsResult& result,
                                    const std::function<int()>& linkNewMembers)
{
    // Exactly one of the two ids is set by the callers; this number serves the log texts only.
    const qint64 groupId = group.groupId ? *group.groupId : group.studentGroupId.value_or(0);
    QString kindTitle = QLatin1String(kind);
    kindTitle[0] = kindTitle[0].toUpper();
    try {
        EventGroupSettingsService settings(db_);
        std::optional<ThresholdChoice> choice;
        if (!settings.getSettingsForGroup(eventId_, group).has_value()) {
            // A missing callback counts as a refusal. Refusing leaves this group without members
            // or settings and without a count in the result, but the groups after it are still
            // handled.
            choice = ask ? ask(name) : std::nullopt;
            if (!choice) {
                AppLogger::i(QStringLiteral("User cancelled adding %1 %2").arg(QLatin1String(kind)).arg(groupId));
                return;
            }
        } else {
            AppLogger::i(QStringLiteral("%1 %2 already configured for this event - checking members")
                             .arg(kindTitle)
                             .arg(groupId));
        }
        // The question is settled before this call, so a refusal can't leave members behind.
        const int members = linkNewMembers();
        // New settings are stored even when no member was new, since the threshold belongs to the
        // group and not to who was added now.
        if (choice) {
            settings.createGroupSettings(eventId_, choice->thresholdType, choice->percentageThreshold,
                                         choice->minimumCountThreshold, choice->applyToRecurring, group);
            if (members == 0)
                AppLogger::i(QStringLiteral("%1 %2 threshold configured, but all members already in event")
                                 .arg(kindTitle)
                                 .arg(groupId));
        } else if (members == 0) {
            AppLogger::i(QStringLiteral("No new members to add from %1 %2").arg(QLatin1String(kind)).arg(groupId));
            // A configured group that brings nobody new counts as one entry already in, however
            // many members it has. With five members of whom two are new, the callback adds 2 to
            // the added count and this stays untouched.
            ++result.alreadyIn;
        }
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error adding %1 %2").arg(QLatin1String(kind)).arg(groupId), error);
    }
}

void AddSubjectController::addContactGroup(qint64 groupId, const AskThreshold& ask, AddSubjectsResult& result)
{
    QString name;
    // The name is only for the question to the user; a group missing from the loaded list is asked
    // about with an empty name.
    for (const Group& g : groups_)
        if (g.id == groupId) name = g.name;
    // The callback captures locals by reference. That works because addGroup() runs it before
    // returning and doesn't keep it.
    addGroup(GroupRef{groupId, std::nullopt}, "group", name, ask, result, [&] {
        int members = 0;
        for (const Contact& member : GroupService(db_).getContactsInGroup(groupId)) {
            // The set grows with each linked contact, so someone who is in two chosen groups is
            // linked by the first and skipped by the second.
            if (!member.id || pureContactIds_.contains(*member.id)) continue;
            try {
                // The chosen starting date holds for members too, also on the first addition.
                linkContact(*member.id);
                AppLogger::i(QStringLiteral("Added contact %1 from group %2 as pure contact subject").arg(*member.id).arg(groupId));
                ++result.added;
                ++members;
            } catch (const std::exception& error) {
                AppLogger::e(QStringLiteral("Error linking contact %1 from group %2").arg(*member.id).arg(groupId), error);
            }
        }
        return members;
    });
}

void AddSubjectController::addStudentGroup(qint64 groupId, const AskThreshold& ask, AddSubjectsResult& result)
{
    QString name;
    for (const StudentGroup& g : studentGroups_)
        if (g.id == groupId) name = g.name;
    addGroup(GroupRef{std::nullopt, groupId}, "student group", name, ask, result, [&] {
        int members = 0;
        for (const CandidateStudent& member : classMembers(groupId)) {
            // Asked again for each member, which also catches students linked a moment ago from
            // the direct choice or another class.
            if (studentInEvent(member.id)) continue;
            // The catch inside the loop costs only the one student; the members after this one are
            // still tried.
            try {
                linkStudent(member);
                ++result.added;
                ++members;
            } catch (const std::exception& error) {
                AppLogger::e(QStringLiteral("Error linking student %1").arg(member.id), error);
            }
        }
        return members;
    });
}

// Adds the same text to each directly linked contact and student. Both the reason and the date
// must be set, as they are dereferenced below.
void AddSubjectController::writeNotes(const QStringList& contactIds, const std::vector<qint64>& studentIds)
{
    if (!backdatingReason_ || !startingDate_) return;
    // Stands in when the event isn't found or can't be read, so the note is written anyway.
    QString eventName = QStringLiteral("Unknown Event");
    try {
        if (const auto event = AttendanceEventService(db_).getEventById(eventId_)) eventName = event->name;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error fetching event name for backdating note"), error);
    }
    const QString note = backdatingNote(*startingDate_, eventName, *backdatingReason_);
    const QString author = QStringLiteral("System");
    for (const QString& id : contactIds) {
        // Caught per note: the links are already made, and one failed note must not keep the
        // others from being written.
        try {
            ContactNotesService(db_).addNote(id, author, note);
            AppLogger::i(QStringLiteral("Created backdating note for contact %1").arg(id));
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error creating backdating note for contact %1").arg(id), error);
        }
    }
    for (const qint64 id : studentIds) {
        try {
            // The student service takes the note before the author, the contact service the author
            // before the note. Both are strings, so the compiler wouldn't notice a swap.
            StudentNotesService(db_).addNote(id, note, author);
            AppLogger::i(QStringLiteral("Created backdating note for student %1").arg(id));
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error creating backdating note for student %1").arg(id), error);
        }
    }
}

}  // namespace orvo
