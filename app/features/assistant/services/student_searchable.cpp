/*
 * Ranks the active students against one typed line by adding up weighted matches on name, code,
 * parent and phone. The constructor gives the base class a finder, which the base runs only for a
 * non-blank line while the nursery switch is on, passing the line in lower case. The finder scores
 * each student, and the shared helper drops those at 0, keeps the best ten and has each made into
 * a result. Nothing is kept between searches.
 */
#include "app/features/assistant/services/student_searchable.h"

#include "app/data/app_database.h"
#include "app/features/assistant/services/assistant_reads.h"
#include "app/features/assistant/services/assistant_texts.h"
#include "app/features/assistant/services/search_adapter_support.h"

#include <QStringList>

namespace orvo {

namespace {

// The sum is not capped at 1 and serves only for ranking. For "sara" and Sara Haddad the full name
// gives 0.9 (prefix) and the first name 0.5 * 1.0; the last name's scattered letters fall below
// the minimum and add 0, so the names make 1.4.
double studentScore(const AssistantStudent& student, const QString& q, const QString& strippedQuery)
{
    double score = SearchEngine::matchScoreOfLower(q, student.firstName + QLatin1Char(' ') + student.lastName);
    score += 0.5 * SearchEngine::matchScoreOfLower(q, student.firstName);
    score += 0.5 * SearchEngine::matchScoreOfLower(q, student.lastName);
    if (assistant::hasText(student.studentId)) {
        const QString code = student.studentId->toLower();
        if (code == q) {
            score += 1.0;
        } else if (code.contains(q)) {
            score += 0.7;
        }
    }
    score += 0.4 * SearchEngine::matchScoreOfLower(q, student.parentName);
    // The stripped line must not be empty: every text contains the empty one, so "--" would
    // otherwise match each student with a phone.
    if (!strippedQuery.isEmpty() && !student.parentPhone.isEmpty() &&
        assistant::stripped(student.parentPhone).contains(strippedQuery)) {
        score += 0.6;
    }
    return score;
}

SearchResult studentResult(const AssistantStudent& student, double score, const QDate& today, bool arabic)
{
    using assistant::pick;
    QStringList subtitle;
    if (assistant::hasText(student.studentId)) subtitle << pick(arabic, "ID: ", "الرقم: ") + *student.studentId;
    const QString age = QString::number(StudentSearchable::calculateAge(student.dateOfBirth.toQDateTime().date(), today));
    subtitle << (arabic ? QStringLiteral("العمر: ") + age : age + QStringLiteral(" years"));
    if (student.classGroupId) subtitle << pick(arabic, "Class ", "الصف ") + QString::number(*student.classGroupId);
    QStringList preview{pick(arabic, "Parent: ", "ولي الأمر: ") + student.parentName};
    if (!student.parentPhone.isEmpty()) preview << assistant::isolated(student.parentPhone, arabic);
    preview << pick(arabic, "Enrolled: ", "التسجيل: ") + assistant::shownMonth(student.enrollmentDate, arabic);
    SearchResult result;
    result.id = QString::number(student.id);
    result.entityType = QStringLiteral("student");
    result.title = student.firstName + QLatin1Char(' ') + student.lastName;
    result.subtitle = subtitle.join(QStringLiteral(" \u2022 "));
    result.preview = preview.join(QStringLiteral(" | "));
    result.score = score;
    result.icon = QStringLiteral("face");
    result.actions = {{"open", "Open", "open_in_new", true},
                      {"attendance", "Attendance", "calendar_today", false},
                      {"call_parent", "Call Parent", "phone", false}};
    return result;
}

}  // namespace

int StudentSearchable::calculateAge(const QDate& birth, const QDate& today)
{
    int age = today.year() - birth.year();
    // One year less until the birthday is reached: born 10 September 2019, on 18 June 2025, gives
    // 6 - 1 = 5. On the day itself nothing is taken off.
    if (today.month() < birth.month() || (today.month() == birth.month() && today.day() < birth.day())) --age;
    return age;
}

namespace {

std::vector<SearchResult> findStudents(const QString& q, const SearchContext& context)
{
    // Stripped once here, not again for each student.
    const QString strippedQuery = assistant::stripped(q);
    return assistant::bestResults(
        AssistantReads(*context.db).activeStudents(),
        [&](const AssistantStudent& student) { return studentScore(student, q, strippedQuery); },
        [&](const AssistantStudent& student, double score) {
            return studentResult(student, score, context.now.date(), context.arabic);
        });
}

}  // namespace

// The false keeps this search on the query's own connection rather than a pool thread's.
StudentSearchable::StudentSearchable()
    : KindSearchable({QStringLiteral("student"), QStringLiteral("Students"), QStringLiteral("school"), 40, false,
                      &SearchContext::nurseryEnabled},
                     &findStudents)
{
}

}  // namespace orvo
