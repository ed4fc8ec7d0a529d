// Resolving a list of attendance subjects: the subject rows with their
// joined contacts read by position, then the classes, groups and
// subscriptions they refer to, each table read once per list.
#include "app/features/nursery/services/attendance_subject_reading.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/contacts/services/group_service.h"
#include "app/features/nursery/services/logged_calls.h"
#include "app/features/nursery/services/student_group_service.h"
#include "app/features/recurring/services/subscription_service.h"
#include "base/sqlite/connection.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace orvo::subject_reading {

namespace {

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
        return cachedRow(studentGroups_, id, "Student group not found",
                         QStringLiteral("Error loading student group %1").arg(id), [this](auto& rows) {
                             for (const db::StudentGroup& row : StudentGroupService(db_).getAllGroups())
                                 rows.insert(row.id, StudentGroupService::toDomain(row));
                         });
    }
    std::optional<Subscription> subscription(qint64 id)
    {
        return cachedRow(subscriptions_, id, "Subscription not found",
                         QStringLiteral("Error loading subscription %1").arg(id), [this](auto& rows) {
                             for (Subscription& row : SubscriptionService(db_).getAllSubscriptions())
                                 rows.insert(row.id, std::move(row));
                         });
    }
    // A row of a table read whole at its first use and kept; none, the failure logged, when it is not there or
    // cannot be read (a failed read leaves what it kept).
    template <typename Row, typename Fill>
    static std::optional<Row> cachedRow(std::optional<QHash<qint64, Row>>& rows, qint64 id, const char* missing,
                                        const QString& failure, Fill&& fill)
    {
        return readOrEmpty(failure, [&]() -> std::optional<Row> {
            if (!rows) {
                rows.emplace();
                fill(*rows);
            }
            if (const auto found = rows->constFind(id); found != rows->cend()) return *found;
            throw std::runtime_error(missing);
        });
    }

    static constexpr size_t kMostBound = 500;

    AppDatabase& db_;
    ZoneOffsets zone_{QTimeZone::systemTimeZone()};
    RepeatedText contactType_;
    QHash<qint64, std::optional<Group>> groups_;
    std::optional<QHash<qint64, StudentGroup>> studentGroups_;
    std::optional<QHash<qint64, Subscription>> subscriptions_;
};

}  // namespace

std::vector<AttendanceSubject> resolveSubjects(AppDatabase& db, const std::string& where, const sql::Args& args,
                                               std::size_t expected)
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

}  // namespace orvo::subject_reading
