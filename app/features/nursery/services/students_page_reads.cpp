/*
 * Answers the students page's questions from the database and from plain values. The two lookups
 * build hashes for a whole list at once, so a row is painted from a hash and not from a query of
 * its own. The class changes go through StudentProfileService with an edit that gives just the
 * class field. The remaining functions are pure rules over their arguments, with English and
 * Arabic texts picked by a flag.
 */
#include "app/features/nursery/services/students_page_reads.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/model_conversions.h"
#include "app/features/nursery/services/student_profile_service.h"
#include "app/utils/search_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace orvo {

// Ids go into a set first, so siblings with the same parent contact cost one bound value. The
// second pass over the students then tells "no link" (no key) from "link without a row" (key with
// none).
QHash<qint64, std::optional<Contact>> StudentsPageReads::linkedContacts(const std::vector<db::Student>& students) const
{
    QHash<qint64, std::optional<Contact>> out;
    QSet<QString> ids;
    for (const auto& s : students) {
        if (s.parentContactId && !s.parentContactId->isEmpty()) ids.insert(*s.parentContactId);
    }
    QHash<QString, Contact> found;
    if (!ids.isEmpty()) {
        // One statement for every id, bound through a JSON array.
        QJsonArray list;
        for (const QString& id : ids) list.append(id);
        const QString json = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
        for (const auto& row : db_.contacts().select(QStringLiteral("WHERE id IN (SELECT value FROM json_each(?))"), {json}))
            found.insert(row.id, convert::contact(row));
    }
    for (const auto& s : students) {
        if (!s.parentContactId || s.parentContactId->isEmpty()) continue;
        const auto it = found.find(*s.parentContactId);
        out.insert(s.id, it == found.end() ? std::nullopt : std::optional<Contact>(*it));
    }
    return out;
}

// The inner join drops students whose class is missing or soft-deleted. A class without live
// students gets no key at all, which QHash::value reads as 0.
QHash<qint64, qint64> StudentsPageReads::classCounts() const
{
    QHash<qint64, qint64> out;
    try {
        const auto rows = db_.connection().query(
            "SELECT s.class_group_id, COUNT(*) FROM students s JOIN student_groups g ON g.id = s.class_group_id "
            "WHERE s.deleted_at IS NULL AND g.deleted_at IS NULL GROUP BY s.class_group_id");
        for (const auto& row : rows) out.insert(row.valueAt(0).integer(), row.valueAt(1).integer());
    } catch (const std::exception& e) {
        AppLogger::e(QStringLiteral("Error counting class members"), e);
    }
    return out;
}

void StudentsPageReads::moveToClass(const std::vector<qint64>& studentIds, qint64 classId) const
{
    StudentProfileService students(db_);
    for (const qint64 id : studentIds) {
        StudentChanges change;
        // The inner optional holds the id, so this field counts as given and the others stay
        // untouched.
        change.classGroupId = std::optional<qint64>(classId);
        students.updateStudent(id, change);
    }
}

void StudentsPageReads::removeFromClass(qint64 studentId) const
{
    StudentChanges change;
    // A given inner none clears the column; assigning std::nullopt here would leave the outer
    // optional empty and mean "keep".
    change.classGroupId = std::optional<qint64>();
    StudentProfileService(db_).updateStudent(studentId, change);
}

std::vector<db::StudentGroup> StudentsPageReads::filterGroups(std::vector<db::StudentGroup> groups,
                                                              const QString& filter)
{
    const auto active = [](const db::StudentGroup& g) { return g.isActive && !g.deletedAt; };
    if (filter == QLatin1String("active")) std::erase_if(groups, [&](const auto& g) { return !active(g); });
    else if (filter == QLatin1String("inactive")) std::erase_if(groups, active);
    return groups;
}

bool StudentsPageReads::groupMatches(const db::StudentGroup& g, const QString& query)
{
    if (query.isEmpty()) return true;
    const QString q = query.toLower();
    return g.name.toLower().contains(q) || (g.description && g.description->toLower().contains(q)) ||
           (g.teacherName && g.teacherName->toLower().contains(q));
}

// The count fills %1 and the capacity %2: 12 and 20 give "12/20", 12 and none give "12/∞".
QString StudentsPageReads::capacityText(qint64 count, std::optional<qint64> capacity, bool arabic)
{
    return (arabic ? QStringLiteral("%1/%2 طالب") : QStringLiteral("%1/%2 students"))
        .arg(count)
        .arg(capacity ? QString::number(*capacity) : QStringLiteral("\u221E"));
}

std::optional<qint64> StudentsPageReads::parseCapacity(const QString& text)
{
    // An Arabic keyboard types Arabic-Indic digits: the same count.
    bool ok = false;
    // "٢٠" and " 20 " both give 20; "", "12.5" and a number too large for 64 bits leave ok false.
    const qint64 value = latinNumberText(text.trimmed()).toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

// With 0 students there is nothing to refuse; from 1 on the text names the count.
std::optional<QString> StudentsPageReads::deleteRefusal(qint64 count, bool arabic)
{
    if (count < 1) return std::nullopt;
    if (arabic)
        return QStringLiteral("لا يمكن حذف مجموعة تحتوي على %1 طالب. يرجى نقلهم أولاً.").arg(count);
    return QStringLiteral("Cannot delete group with %1 students. Please reassign them first.").arg(count);
}

}  // namespace orvo
