#include "app/features/nursery/services/attendance_subject_service.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/queries/contact_queries.h"
#include "app/data/queries/local_day.h"
#include "app/data/tables/app_database_base.h"
#include "app/features/contacts/services/group_service.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/features/nursery/services/student_group_service.h"
#include "app/features/nursery/services/student_profile_service.h"
#include "app/features/recurring/services/subscription_service.h"
#include "app/models/business_rule_error.h"
#include "app/services/sync/auto_sync_service.h"
#include "base/sqlite/connection.h"
#include "base/sqlite/statement.h"
#include "base/sqlite/transaction.h"

#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <limits>

namespace orvo {
namespace {

std::optional<qint64> firstId(sql::Connection& c, const char* sql, const sql::Args& args)
{
    const auto value = c.queryValue(sql, args);
    if (!value || value->isNull()) return std::nullopt;
    return value->integer();
}

// Stored moments of one list as local wall times with each moment's offset
// in `zone` (the system zone, taken once per list): the same instants as
// local date-times. The offset found for one moment is reused for every
// moment up to the zone's neighbouring transitions, so a list asks the zone
// about once per daylight-saving period rather than once per value.
class ZoneOffsets {
public:
    explicit ZoneOffsets(QTimeZone zone) : zone_(std::move(zone)) {}

    [[nodiscard]] QDateTime at(qint64 msecs)
    {
        // A row's moments are often one (created and updated together): the
        // copy shares the value made for the first instead of making another.
        if (msecs == lastMsecs_ && last_.isValid()) return last_;
        if (msecs < from_ || msecs >= until_) lookUp(msecs);
        last_ = QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, offset_);
        lastMsecs_ = msecs;
        return last_;
    }

private:
    void lookUp(qint64 msecs)
    {
        const QDateTime utc = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
        offset_ = zone_.offsetFromUtc(utc);
        from_ = msecs;
        until_ = msecs + 1;
        if (!zone_.hasTransitions()) return;  // no spans known: each moment asks
        // The last transition at or before the moment, and the next after it.
        const QTimeZone::OffsetData before = zone_.previousTransition(utc.addMSecs(1));
        const QTimeZone::OffsetData after = zone_.nextTransition(utc);
        from_ = before.atUtc.isValid() ? before.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        until_ = after.atUtc.isValid() ? after.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
    }

    QTimeZone zone_;
    qint64 from_ = 0;
    qint64 until_ = 0;
    int offset_ = 0;
    qint64 lastMsecs_ = 0;
    QDateTime last_;
};

std::optional<QDateTime> optionalTime(const sql::SqlValue& value, ZoneOffsets& zone)
{
    if (value.isNull()) return std::nullopt;
    return zone.at(value.integer() * 1000);
}

// The moment stored in `column` as whole seconds, none when NULL.
std::optional<QDateTime> optionalTime(const sql::Statement& row, int column, ZoneOffsets& zone)
{
    if (row.isNull(column)) return std::nullopt;
    return zone.at(row.columnInt64(column) * 1000);
}

// A required text column whose value mostly repeats from row to row (a
// kind): the text made for one row is shared by the next ones holding the
// same bytes instead of being made again.
class RepeatedText {
public:
    [[nodiscard]] QString read(const sql::Statement& row, int column, const char* name)
    {
        if (row.isNull(column)) return row.requiredText(column, name);  // throws, naming the column
        const QByteArrayView bytes = row.columnUtf8(column);
        if (text_.isNull() || bytes != QByteArrayView(utf8_)) {
            utf8_ = bytes.toByteArray();
            text_ = QString::fromUtf8(bytes);
        }
        return text_;
    }

private:
    QByteArray utf8_;
    QString text_;
};

// The joined contact of a subject row, its columns from `base` on in
// `kContactColumns` order, its moments read in the list's zone; none when the
// join found no contact.
std::optional<Contact> contactAt(const sql::Statement& row, int base, ZoneOffsets& zone, RepeatedText& type)
{
    if (row.isNull(base)) return std::nullopt;
    Contact c;
    c.id = row.requiredText(base, "contacts.id");
    c.remoteId = row.optionalInt(base + 1, "contacts.remote_id");
    c.name = row.requiredText(base + 2, "contacts.name");
    c.username = row.optionalText(base + 3, "contacts.username");
    c.phoneNumber = row.optionalText(base + 4, "contacts.phone_number");
    c.address = row.optionalText(base + 5, "contacts.address");
    c.type = type.read(row, base + 6, "contacts.type");
    c.businessType = row.optionalText(base + 7, "contacts.business_type");
    c.email = row.optionalText(base + 8, "contacts.email");
    c.company = row.optionalText(base + 9, "contacts.company");
    c.position = row.optionalText(base + 10, "contacts.position");
    c.image = row.optionalBytes(base + 11, "contacts.avatar");
    c.groupId = row.optionalInt(base + 12, "contacts.group_id");
    c.createdAt = zone.at(row.requiredInt(base + 13, "contacts.created_at") * 1000);
    c.updatedAt = zone.at(row.requiredInt(base + 14, "contacts.updated_at") * 1000);
    if (!row.isNull(base + 15)) c.deletedAt = zone.at(row.requiredInt(base + 15, "contacts.deleted_at") * 1000);
    c.isPushed = row.requiredBool(base + 16, "contacts.is_pushed");
    c.isCustomer = row.requiredBool(base + 17, "contacts.is_customer");
    c.isVendor = row.requiredBool(base + 18, "contacts.is_vendor");
    return c;
}

// "?, ?, ?" for `count` bound values.
QString marksFor(qsizetype count)
{
    QString marks;
    for (qsizetype i = 0; i < count; ++i) marks += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return marks;
}

constexpr const char* kSubjectColumns =
    "s.id, s.remote_id, s.subject_type, s.individual_contact_id, s.student_id, s.group_id, s.student_group_id, "
    "s.subscription_id, s.created_at, s.updated_at, s.deleted_at, s.is_pushed";
constexpr int kContactBase = 12;
// Read by `contactAt`, in its order.
constexpr const char* kContactColumns =
    "c.id, c.remote_id, c.name, c.username, c.phone_number, c.address, c.type, c.business_type, c.email, c.company, "
    "c.position, c.avatar, c.group_id, c.created_at, c.updated_at, c.deleted_at, c.is_pushed, c.is_customer, "
    "c.is_vendor";

// What a subject row refers to beyond its contact, resolved once the rows are read.
struct SubjectReferences {
    std::optional<qint64> group;
    std::optional<qint64> studentGroup;
    std::optional<qint64> subscription;
};

// What the subjects of one list refer to: contacts come with the subject rows,
// classes are read in one query, the other tables once at their first use; a
// reference that is not found is logged and left empty.
class SubjectLookups {
public:
    explicit SubjectLookups(AppDatabase& db) : db_(db) {}

    // The subject of the statement's current row, by column position, and what
    // it refers to.
    AttendanceSubject read(const sql::Statement& row, SubjectReferences& refs)
    {
        AttendanceSubject s;
        s.id = row.requiredInt(0, "attendance_subjects.id");
        s.remoteId = row.optionalInt(1, "attendance_subjects.remote_id");
        s.type = !row.isNull(2) && row.columnUtf8(2) == QByteArrayView("individual") ? SubjectType::individual
                                                                                   : SubjectType::group;
        s.studentId = row.optionalInt(4, "attendance_subjects.student_id");
        s.createdAt = optionalTime(row, 8, zone_).value_or(QDateTime());
        s.updatedAt = optionalTime(row, 9, zone_).value_or(QDateTime());
        s.deletedAt = optionalTime(row, 10, zone_);
        s.isPushed = !row.isNull(11) && row.columnInt64(11) != 0;
        // A student's subject shows the student's parent as linked now, not as when the subject was made.
        if (!row.isNull(kContactBase)) s.individualContact = contact(row);
        refs.group = row.optionalInt(5, "attendance_subjects.group_id");
        refs.studentGroup = row.optionalInt(6, "attendance_subjects.student_group_id");
        refs.subscription = row.optionalInt(7, "attendance_subjects.subscription_id");
        return s;
    }

    void attach(AttendanceSubject& s, const SubjectReferences& refs)
    {
        if (refs.group) s.group = group(*refs.group);
        if (refs.studentGroup) s.studentGroup = studentGroup(*refs.studentGroup);
        if (refs.subscription) s.subscription = subscription(*refs.subscription);
    }

    // The classes the list refers to, read in one query before attaching.
    void preload(const std::vector<SubjectReferences>& refs)
    {
        QSet<qint64> classIds;
        sql::Args classArgs;
        for (const SubjectReferences& r : refs) {
            if (r.studentGroup && !classIds.contains(*r.studentGroup)) {
                classIds.insert(*r.studentGroup);
                classArgs.emplace_back(*r.studentGroup);
            }
        }
        // A long list reads the whole table once instead (bound parameters are limited).
        if (classArgs.size() <= kMostBound) {
            studentGroups_.emplace();
            if (!classArgs.empty()) {
                const QString where = QStringLiteral("WHERE deleted_at IS NULL AND id IN (%1)")
                                          .arg(marksFor(qsizetype(classArgs.size())));
                for (const db::StudentGroup& row : db_.studentGroups().select(where, classArgs))
                    studentGroups_->insert(row.id, StudentGroupService::toDomain(row));
            }
        }
    }

private:
    std::optional<Contact> contact(const sql::Statement& row)
    {
        try {
            if (auto found = contactAt(row, kContactBase, zone_, contactType_)) return found;
            throw std::runtime_error("Contact not found");
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error loading contact ") + row.columnText(3), error);
            return std::nullopt;
        }
    }
    std::optional<Group> group(qint64 id)
    {
        if (!groups_.contains(id)) {
            groups_.insert(id, GroupService(db_).getGroupById(id));
            if (!groups_.value(id)) AppLogger::e(QStringLiteral("Error loading group %1").arg(id));
        }
        return groups_.value(id);
    }
    std::optional<StudentGroup> studentGroup(qint64 id)
    {
        try {
            if (!studentGroups_) {
                studentGroups_.emplace();
                for (const db::StudentGroup& row : StudentGroupService(db_).getAllGroups())
                    studentGroups_->insert(row.id, StudentGroupService::toDomain(row));
            }
            if (const auto found = studentGroups_->constFind(id); found != studentGroups_->cend()) return *found;
            throw std::runtime_error("Student group not found");
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error loading student group %1").arg(id), error);
            return std::nullopt;
        }
    }
    std::optional<Subscription> subscription(qint64 id)
    {
        try {
            if (!subscriptions_) {
                subscriptions_.emplace();
                for (Subscription& row : SubscriptionService(db_).getAllSubscriptions())
                    subscriptions_->insert(row.id, std::move(row));
            }
            if (const auto found = subscriptions_->constFind(id); found != subscriptions_->cend()) return *found;
            throw std::runtime_error("Subscription not found");
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Error loading subscription %1").arg(id), error);
            return std::nullopt;
        }
    }

    static constexpr size_t kMostBound = 500;

    AppDatabase& db_;
    ZoneOffsets zone_{QTimeZone::systemTimeZone()};
    RepeatedText contactType_;
    QHash<qint64, std::optional<Group>> groups_;
    std::optional<QHash<qint64, StudentGroup>> studentGroups_;
    std::optional<QHash<qint64, Subscription>> subscriptions_;
};

// The live subjects matching `where`, in id order. `expected` sizes the list
// first when the caller knows about how many there are: a subject is large,
// and growing the list moved them all into fresh memory each time.
std::vector<AttendanceSubject> resolveSubjects(AppDatabase& db, const std::string& where, const sql::Args& args,
                                               std::size_t expected = 0)
{
    SubjectLookups lookups(db);
    std::vector<AttendanceSubject> subjects;
    std::vector<SubjectReferences> refs;
    subjects.reserve(expected);
    refs.reserve(expected);
    {
        // Stepped and read by position: a row of named values per subject cost
        // more than converting it.
        auto row = db.connection().prepare(std::string("SELECT ") + kSubjectColumns + ", " + kContactColumns +
                                           " FROM attendance_subjects s LEFT JOIN students st ON st.id = s.student_id"
                                           " LEFT JOIN contacts c ON c.id = COALESCE(st.parent_contact_id,"
                                           " s.individual_contact_id) WHERE s.deleted_at IS NULL" +
                                           where + " ORDER BY s.id");
        row->bindAll(args);
        while (row->step()) subjects.push_back(lookups.read(*row, refs.emplace_back()));
    }
    lookups.preload(refs);
    for (std::size_t i = 0; i < subjects.size(); ++i) lookups.attach(subjects[i], refs[i]);
    return subjects;
}

}  // namespace

std::vector<AttendanceSubject> AttendanceSubjectService::getAllSubjects() const
{
    try {
        return resolveSubjects(db_, {}, {});
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting all subjects"), error);
        return {};
    }
}

std::optional<AttendanceSubject> AttendanceSubjectService::getSubjectById(qint64 subjectId) const
{
    try {
        auto found = resolveSubjects(db_, " AND s.id = ?", {subjectId});
        if (found.empty()) return std::nullopt;
        return std::move(found.front());
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting subject by ID"), error);
        return std::nullopt;
    }
}

std::vector<AttendanceSubject> AttendanceSubjectService::getSubjectsForEvent(qint64 eventId) const
{
    try {
        // At most one subject per link: counted from the event's index alone.
        const auto links = db_.connection().queryValue("SELECT COUNT(*) FROM event_subject_links WHERE event_id = ?",
                                                       {eventId});
        // From the event's links to their subjects (a correlated EXISTS walked every subject of the file).
        return resolveSubjects(db_,
                               " AND s.id IN (SELECT l.subject_id FROM event_subject_links l WHERE l.event_id = ? AND "
                               "l.deleted_at IS NULL)",
                               {eventId}, links && !links->isNull() ? std::size_t(std::max<qint64>(0, links->integer())) : 0);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting subjects for event"), error);
        return {};
    }
}

qint64 AttendanceSubjectService::createSubjectFromSubscription(qint64 subscriptionId)
{
    try {
        for (const Subscription& subscription : SubscriptionService(db_).getAllSubscriptions()) {
            if (subscription.id == subscriptionId)
                return createIndividualSubject(subscription.customerId, std::nullopt, subscriptionId);
        }
        throw BusinessRuleError(QStringLiteral("Subscription not found"));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating subject from subscription"), error);
        throw;
    }
}

qint64 AttendanceSubjectService::createIndividualSubject(const std::optional<QString>& contactId,
                                                         std::optional<qint64> studentId,
                                                         std::optional<qint64> subscriptionId)
{
    QString line = QStringLiteral("Creating individual attendance subject");
    if (contactId) line += QStringLiteral(" for contact ") + *contactId;
    if (studentId) line += QStringLiteral(" (student %1)").arg(*studentId);
    AppLogger::i(line);
    try {
        sql::Connection& c = db_.connection();
        sql::Transaction transaction(c);
        std::optional<qint64> found;
        if (studentId) {
            found = firstId(c, "SELECT id FROM attendance_subjects WHERE student_id = ? AND deleted_at IS NULL "
                               "ORDER BY id LIMIT 1", {*studentId});
        } else if (subscriptionId) {
            // The subscription's own subject, so its sessions are counted
            // against it; the customer's plain contact subject does not do.
            found = firstId(c, "SELECT id FROM attendance_subjects WHERE subscription_id = ? AND deleted_at IS NULL "
                               "ORDER BY id LIMIT 1", {*subscriptionId});
        } else if (contactId) {
            found = firstId(c, "SELECT id FROM attendance_subjects WHERE individual_contact_id = ? AND student_id IS "
                               "NULL AND deleted_at IS NULL ORDER BY id LIMIT 1", {*contactId});
        }
        if (found) {
            AppLogger::i(QStringLiteral("Found existing subject %1").arg(*found));
            return *found;
        }
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        c.execute("INSERT INTO attendance_subjects (subject_type, individual_contact_id, student_id, subscription_id, "
                  "created_at, updated_at, is_pushed) VALUES ('individual', ?, ?, ?, ?, ?, 0)",
                  {contactId ? sql::SqlValue(*contactId) : sql::SqlValue(),
                   studentId ? sql::SqlValue(*studentId) : sql::SqlValue(),
                   subscriptionId ? sql::SqlValue(*subscriptionId) : sql::SqlValue(), now, now});
        const qint64 id = c.lastInsertRowId();
        transaction.commit();
        AppLogger::i(QStringLiteral("Successfully created attendance subject with ID: %1").arg(id));
        AutoSyncService::instance().triggerAttendanceSync();
        return id;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error creating individual subject"), error);
        throw;
    }
}

qint64 AttendanceSubjectService::linkSubjectToEvent(qint64 eventId, qint64 subjectId,
                                                    std::optional<QDateTime> startingDate)
{
    AppLogger::i(QStringLiteral("Linking subject %1 to event %2").arg(subjectId).arg(eventId));
    try {
        if (!startingDate) {
            const QDate today = QDate::currentDate();
            startingDate = AttendanceEventService(db_).getFirstEventOccurrenceFromDate(eventId, today);
            if (!startingDate) {
                AppLogger::w(QStringLiteral("Could not calculate first occurrence for event %1, using today as "
                                            "starting date").arg(eventId));
                startingDate = LocalDay::startOf(today);
            }
        }
        sql::Connection& c = db_.connection();
        sql::Transaction transaction(c);
        if (const auto live = firstId(c, "SELECT id FROM event_subject_links WHERE event_id = ? AND subject_id = ? "
                                         "AND deleted_at IS NULL ORDER BY id DESC LIMIT 1", {eventId, subjectId})) {
            AppLogger::i(QStringLiteral("Subject already linked to event with ID: %1").arg(*live));
            return *live;
        }
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        c.execute("INSERT INTO event_subject_links (event_id, subject_id, starting_date, created_at, updated_at, "
                  "is_pushed) VALUES (?, ?, ?, ?, ?, 0)",
                  {eventId, subjectId, startingDate->toSecsSinceEpoch(), now, now});
        const qint64 id = c.lastInsertRowId();
        transaction.commit();
        AppLogger::i(QStringLiteral("Successfully linked subject to event with ID: %1, starting date: %2")
                         .arg(id)
                         .arg(startingDate->toString(Qt::ISODate)));
        AutoSyncService::instance().triggerAttendanceSync();
        return id;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error linking subject to event"), error);
        throw;
    }
}

void AttendanceSubjectService::unlinkSubjectFromEvent(qint64 eventId, qint64 subjectId)
{
    AppLogger::i(QStringLiteral("Unlinking subject %1 from event %2").arg(subjectId).arg(eventId));
    try {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const int changed = db_.connection().execute(
            "UPDATE event_subject_links SET deleted_at = ?, updated_at = ?, is_pushed = 0 WHERE event_id = ? AND "
            "subject_id = ? AND deleted_at IS NULL",
            {now, now, eventId, subjectId});
        if (changed == 0) {
            AppLogger::w(QStringLiteral("No link found between subject %1 and event %2").arg(subjectId).arg(eventId));
            return;
        }
        AppLogger::i(QStringLiteral("Successfully unlinked subject %1 from event %2").arg(subjectId).arg(eventId));
        AutoSyncService::instance().triggerAttendanceSync();
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error unlinking subject from event"), error);
        throw;
    }
}

std::vector<qint64> AttendanceSubjectService::getSubjectIdsForEvent(qint64 eventId) const
{
    try {
        std::vector<qint64> ids;
        for (const auto& row : db_.connection().query(
                 "SELECT s.id FROM attendance_subjects s WHERE s.deleted_at IS NULL AND EXISTS (SELECT 1 FROM "
                 "event_subject_links l WHERE l.subject_id = s.id AND l.event_id = ? AND l.deleted_at IS NULL) "
                 "ORDER BY s.id",
                 {eventId}))
            ids.push_back(row.valueAt(0).integer());
        return ids;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting subjects for event"), error);
        return {};
    }
}

QMap<qint64, QDateTime> AttendanceSubjectService::getStartingDatesForEvent(qint64 eventId) const
{
    try {
        QMap<qint64, QDateTime> dates;
        for (const auto& row : db_.connection().query(
                 "SELECT subject_id, starting_date FROM event_subject_links WHERE event_id = ? AND deleted_at IS "
                 "NULL ORDER BY id",
                 {eventId})) {
            const auto start = row.valueAt(1);
            dates[row.valueAt(0).integer()] =
                start.isNull() ? QDateTime() : QDateTime::fromSecsSinceEpoch(start.integer());
        }
        return dates;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting starting dates for event"), error);
        return {};
    }
}

QMap<QPair<qint64, qint64>, QDateTime> AttendanceSubjectService::getStartingDatesForSubjects(
    const std::vector<qint64>& subjectIds) const
{
    if (subjectIds.empty()) return {};
    try {
        std::string marks;
        sql::Args args;
        for (const qint64 id : subjectIds) {
            marks += marks.empty() ? "?" : ", ?";
            args.push_back(id);
        }
        QMap<QPair<qint64, qint64>, QDateTime> dates;
        ZoneOffsets zone(QTimeZone::systemTimeZone());
        for (const auto& row : db_.connection().query(
                 "SELECT subject_id, event_id, starting_date FROM event_subject_links WHERE deleted_at IS NULL AND "
                 "subject_id IN (" + marks + ") ORDER BY id",
                 args))
            dates[qMakePair(row.valueAt(0).integer(), row.valueAt(1).integer())] =
                optionalTime(row.valueAt(2), zone).value_or(QDateTime());
        return dates;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error getting starting dates for subjects"), error);
        return {};
    }
}

bool AttendanceSubjectService::updateStartingDateForLink(qint64 eventId, const QDateTime& date, qint64 subjectId)
{
    AppLogger::i(QStringLiteral("Updating starting date for subject %1 in event %2 to %3")
                     .arg(subjectId)
                     .arg(eventId)
                     .arg(date.toString(Qt::ISODate)));
    try {
        sql::Connection& c = db_.connection();
        sql::Transaction transaction(c);
        // A file with two live links of the pair reads as its newest.
        const auto live = firstId(c, "SELECT id FROM event_subject_links WHERE event_id = ? AND subject_id = ? AND "
                                     "deleted_at IS NULL ORDER BY id DESC LIMIT 1", {eventId, subjectId});
        if (!live) {
            AppLogger::w(QStringLiteral("No link found between subject %1 and event %2").arg(subjectId).arg(eventId));
            return false;
        }
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        c.execute("UPDATE event_subject_links SET starting_date = ?, updated_at = ?, is_pushed = 0 WHERE id = ?",
                  {LocalDay::startOf(date.date()).toSecsSinceEpoch(), now, *live});
        transaction.commit();
        AppLogger::i(
            QStringLiteral("Successfully updated starting date for subject %1 in event %2").arg(subjectId).arg(eventId));
        AutoSyncService::instance().triggerAttendanceSync();
        return true;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error updating starting date for link"), error);
        throw;
    }
}

int AttendanceSubjectService::linkMembers(qint64 eventId, const std::vector<MemberKey>& members)
{
    int linked = 0;
    for (const MemberKey& member : members) {
        const qint64 subject = createIndividualSubject(member.contactId, member.studentId);
        if (firstId(db_.connection(), "SELECT id FROM event_subject_links WHERE event_id = ? AND subject_id = ? AND "
                                      "deleted_at IS NULL LIMIT 1", {eventId, subject}))
            continue;
        linkSubjectToEvent(eventId, subject);
        ++linked;
    }
    return linked;
}

int AttendanceSubjectService::autoLinkGroupMembersToEvent(qint64 eventId, qint64 groupId)
{
    AppLogger::i(QStringLiteral("Auto-linking group %1 members to event %2").arg(groupId).arg(eventId));
    try {
        std::vector<MemberKey> members;
        for (const db::Contact& row : ContactQueries(db_).getContactsByGroupId(groupId))
            members.push_back({row.id, std::nullopt});
        const int linked = linkMembers(eventId, members);
        AppLogger::i(QStringLiteral("Auto-linked %1 group members to event %2").arg(linked).arg(eventId));
        return linked;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error auto-linking group members to event"), error);
        throw;
    }
}

int AttendanceSubjectService::autoLinkStudentGroupMembersToEvent(qint64 eventId, qint64 studentGroupId)
{
    AppLogger::i(QStringLiteral("Auto-linking student group %1 members to event %2").arg(studentGroupId).arg(eventId));
    try {
        std::vector<MemberKey> members;
        for (const db::Student& row : StudentProfileService(db_).getStudentsByClassGroupId(studentGroupId))
            members.push_back({row.parentContactId, row.id});
        const int linked = linkMembers(eventId, members);
        AppLogger::i(QStringLiteral("Auto-linked %1 student group members to event %2").arg(linked).arg(eventId));
        return linked;
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error auto-linking student group members to event"), error);
        throw;
    }
}

}  // namespace orvo
