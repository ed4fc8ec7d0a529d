/*
 * Turns a stored student row into the plain texts and optional values a form edits, and turns
 * those back into a row or a change set. Values flow from fromStudent through the working struct
 * to toStudent, which holds the trimming and empty-means-none rules; toChanges goes through
 * toStudent as well, so both outputs follow the same rules. snapshot gives the comparable form
 * that differsFrom later checks for unsaved edits. The helpers in student_details work on their
 * arguments alone and word the position badge, ages, durations and search matches.
 */
#include "app/features/nursery/widgets/student_details_values.h"
#include "app/l10n/program_language.h"

#include <QRegularExpression>

namespace orvo {

namespace {

// Keeps none apart from an empty text: none becomes an invalid QVariant and an empty text a valid
// one, which differsFrom counts as different.
QVariant optionalValue(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : QVariant();
}

// Tests the text as it stands, without trimming, so a single space still counts as a value.
std::optional<QString> noneWhenEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

// An absent optional text becomes an empty one here and none again in toStudent, so a row without
// an email still has none after a round trip.
StudentWorkingValues StudentWorkingValues::fromStudent(const Student& s)
{
    StudentWorkingValues v;
    v.firstName = s.firstName;
    v.lastName = s.lastName;
    v.nationality = s.nationality.value_or(QString());
    v.gender = s.gender;
    v.bloodType = s.bloodType;
    v.status = s.status;
    v.classGroupId = s.classGroupId;
    // An invalid date stays none, which toStudent turns back into an invalid QDateTime.
    if (s.dateOfBirth.isValid())
        v.dateOfBirth = s.dateOfBirth;
    v.parentContactId = s.parentContactId;
    v.parentName = s.parentName;
    // Phones are cleaned before they reach the working values, so a snapshot of these values
    // already holds the cleaned text and the cleaning alone doesn't count as an edit.
    v.parentPhone = student_details::cleanPhone(s.parentPhone);
    v.parentEmail = s.parentEmail.value_or(QString());
    v.parentAddress = s.parentAddress.value_or(QString());
    v.parentOccupation = s.parentOccupation.value_or(QString());
    v.emergencyContactName = s.emergencyContactName;
    v.emergencyContactPhone = student_details::cleanPhone(s.emergencyContactPhone);
    v.emergencyContactRelation = s.emergencyContactRelation.value_or(QString());
    // The list is edited as one text: A and B show as "A, B", and splitPickup later cuts at the
    // comma and trims the space away.
    v.pickupAuthorizedPersons = s.pickupAuthorizedPersons.value_or(QStringList()).join(QStringLiteral(", "));
    v.medicalInfo = s.medicalInfo.value_or(QString());
    v.allergies = s.allergies.value_or(QString());
    v.medications = s.medications.value_or(QString());
    v.dietaryRestrictions = s.dietaryRestrictions.value_or(QString());
    v.doctorName = s.doctorName.value_or(QString());
    v.doctorPhone = student_details::cleanPhone(s.doctorPhone);
    v.notes = s.notes.value_or(QString());
    return v;
}

// differsFrom pairs entries by position, so the order must stay the same for two snapshots to be
// comparable. A new working value needs an entry here, or edits to it go unnoticed.
QList<QPair<QString, QVariant>> StudentWorkingValues::snapshot() const
{
    return {
        {QStringLiteral("firstName"), firstName},
        {QStringLiteral("lastName"), lastName},
        {QStringLiteral("nationality"), nationality},
        {QStringLiteral("gender"), optionalValue(gender)},
        {QStringLiteral("bloodType"), optionalValue(bloodType)},
        {QStringLiteral("status"), optionalValue(status)},
        {QStringLiteral("classGroupId"), classGroupId ? QVariant(*classGroupId) : QVariant()},
        {QStringLiteral("dateOfBirth"), dateOfBirth ? QVariant(*dateOfBirth) : QVariant()},
        {QStringLiteral("parentContactId"), optionalValue(parentContactId)},
        {QStringLiteral("parentName"), parentName},
        {QStringLiteral("parentPhone"), parentPhone},
        {QStringLiteral("parentEmail"), parentEmail},
        {QStringLiteral("parentAddress"), parentAddress},
        {QStringLiteral("parentOccupation"), parentOccupation},
        {QStringLiteral("emergencyContactName"), emergencyContactName},
        {QStringLiteral("emergencyContactPhone"), emergencyContactPhone},
        {QStringLiteral("emergencyContactRelation"), emergencyContactRelation},
        {QStringLiteral("pickupAuthorizedPersons"), pickupAuthorizedPersons},
        {QStringLiteral("medicalInfo"), medicalInfo},
        {QStringLiteral("allergies"), allergies},
        {QStringLiteral("medications"), medications},
        {QStringLiteral("dietaryRestrictions"), dietaryRestrictions},
        {QStringLiteral("doctorName"), doctorName},
        {QStringLiteral("doctorPhone"), doctorPhone},
        {QStringLiteral("notes"), notes},
    };
}

// `stored` has to come from snapshot(), since entries are paired by index and their keys aren't
// compared. A list of another length, such as an empty one, counts as changed.
bool StudentWorkingValues::differsFrom(const QList<QPair<QString, QVariant>>& stored) const
{
    const auto now = snapshot();
    if (now.size() != stored.size())
        return true;
    for (qsizetype i = 0; i < now.size(); ++i) {
        const QVariant& a = now[i].second;
        const QVariant& b = stored[i].second;
        // Validity is compared first, so none against an empty text is a change, while two absent
        // values are equal without looking at their contents.
        if (a.isValid() != b.isValid())
            return true;
        if (a.isValid() && a != b)
            return true;
    }
    return false;
}

// Starts from a copy of the stored row, so whatever the form doesn't hold passes through
// unchanged.
Student StudentWorkingValues::toStudent(const Student& stored) const
{
    Student s = stored;
    s.firstName = firstName.trimmed();
    s.lastName = lastName.trimmed();
    s.parentName = parentName.trimmed();
    s.parentPhone = parentPhone.trimmed();
    s.emergencyContactName = emergencyContactName.trimmed();
    s.emergencyContactPhone = emergencyContactPhone.trimmed();
    s.nationality = noneWhenEmpty(nationality);
    s.parentEmail = noneWhenEmpty(parentEmail);
    s.parentAddress = noneWhenEmpty(parentAddress);
    s.parentOccupation = noneWhenEmpty(parentOccupation);
    s.emergencyContactRelation = noneWhenEmpty(emergencyContactRelation);
    s.medicalInfo = noneWhenEmpty(medicalInfo);
    s.allergies = noneWhenEmpty(allergies);
    s.medications = noneWhenEmpty(medications);
    s.dietaryRestrictions = noneWhenEmpty(dietaryRestrictions);
    s.doctorName = noneWhenEmpty(doctorName);
    s.doctorPhone = noneWhenEmpty(doctorPhone);
    s.notes = noneWhenEmpty(notes);
    s.gender = gender;
    s.bloodType = bloodType;
    // Without a chosen status the row keeps the one it had, whereas gender, blood type and class
    // are overwritten even by none.
    if (status)
        s.status = *status;
    s.classGroupId = classGroupId;
    s.dateOfBirth = dateOfBirth.value_or(QDateTime());
    s.parentContactId = parentContactId;
    // A text such as ", ," isn't empty yet splits into an empty list, so the result can be none or
    // an empty list and both are handled below.
    auto pickup = student_details::splitPickup(pickupAuthorizedPersons);
    // An empty list is stored as none.
    s.pickupAuthorizedPersons = pickup && !pickup->isEmpty() ? pickup : std::nullopt;
    return s;
}

// Trimming matches what toStudent writes: a name of spaces alone would be stored empty, so it
// fails here.
std::optional<QString> StudentWorkingValues::validationMessage(bool english) const
{
    if (firstName.trimmed().isEmpty())
        return english ? QStringLiteral("First name is required") : QStringLiteral("الاسم الأول مطلوب");
    if (lastName.trimmed().isEmpty())
        return english ? QStringLiteral("Last name is required") : QStringLiteral("اسم العائلة مطلوب");
    if (parentName.trimmed().isEmpty())
        return english ? QStringLiteral("Parent/Guardian name is required") : QStringLiteral("اسم ولي الأمر مطلوب");
    if (parentPhone.trimmed().isEmpty())
        return english ? QStringLiteral("Parent/Guardian phone is required") : QStringLiteral("هاتف ولي الأمر مطلوب");
    return std::nullopt;
}

StudentChanges StudentWorkingValues::toChanges(const std::optional<QByteArray>& photo) const
{
    // The blank Student is only a base for running the shared trimming and empty-means-none rules.
    const Student s = toStudent(Student{});
    StudentChanges c;
    c.firstName = s.firstName;
    c.lastName = s.lastName;
    if (dateOfBirth)
        c.dateOfBirth = sql::DateTime::fromQDateTime(*dateOfBirth);
    c.gender = s.gender;
    c.bloodType = s.bloodType;
    c.nationality = s.nationality;
    c.photo = photo;
    c.parentName = s.parentName;
    c.parentPhone = s.parentPhone;
    c.parentEmail = s.parentEmail;
    c.parentAddress = s.parentAddress;
    c.parentOccupation = s.parentOccupation;
    c.emergencyContactName = s.emergencyContactName;
    c.emergencyContactPhone = s.emergencyContactPhone;
    c.emergencyContactRelation = s.emergencyContactRelation;
    c.medicalInfo = s.medicalInfo;
    c.allergies = s.allergies;
    c.medications = s.medications;
    c.dietaryRestrictions = s.dietaryRestrictions;
    c.doctorName = s.doctorName;
    c.doctorPhone = s.doctorPhone;
    c.pickupAuthorizedPersons = s.pickupAuthorizedPersons;
    c.classGroupId = s.classGroupId;
    // Read from the working value and not from s, whose status would be the blank row's default
    // when none is chosen.
    if (status)
        c.status = *status;
    c.notes = s.notes;
    c.parentContactId = s.parentContactId;
    return c;
}

namespace student_details {

// Out-of-range indexes go to the nearest end: -1 gives 0 and 7 gives 3.
int clampTabIndex(int index)
{
    return qBound(0, index, 3);
}

// currentIndex counts from 0 and the badge from 1, so index 0 in a list of 5 reads "1 / 5". The
// index isn't checked against the list size.
std::optional<QString> positionBadge(int listSize, int currentIndex)
{
    if (listSize <= 1)
        return std::nullopt;
    return QStringLiteral("%1 / %2").arg(currentIndex + 1).arg(listSize);
}

QString cleanPhone(const std::optional<QString>& phone)
{
    if (!phone)
        return {};
    QString text = *phone;
    // Only the first double plus is shortened, so "++20" becomes "+20"; a text without one is
    // returned unchanged.
    const auto at = text.indexOf(QStringLiteral("++"));
    if (at >= 0)
        text.replace(at, 2, QStringLiteral("+"));
    return text;
}

std::optional<QStringList> splitPickup(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Static, so the pattern is built on the first call and reused by later ones.
    static const QRegularExpression separators(QStringLiteral("[,\\n]"));
    QStringList names;
    for (const QString& piece : text.split(separators)) {
        const QString name = piece.trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

QString dayMonthYear(const QDateTime& when)
{
    return when.isValid() ? when.date().toString(QStringLiteral("d/M/yyyy")) : QStringLiteral("-");
}

// Counts completed years and months. Born 20 August 2020, on 10 June 2023: 3 years and -2 months
// become 2 and 10, and the unfinished month makes it 2 and 9.
QString ageText(const QDate& born, const QDate& today)
{
    int years = today.year() - born.year();
    int months = today.month() - born.month();
    // This year's birthday is still ahead, so one year is traded for twelve months.
    if (months < 0 || (months == 0 && today.day() < born.day())) {
        years -= 1;
        months += 12;
    }
    // The current month isn't complete until the day of birth is reached. Five days before a
    // birthday in the same month, the 12 from above becomes 11.
    if (today.day() < born.day())
        months -= 1;
    if (months < 0)
        months += 12;
    // Worded as the enrolment figure beside it, in the page's language.
    if (years < 1)
        return inProgramLanguage("%1 months", "%1 أشهر").arg(months);
    return inProgramLanguage("%1 y %2 m", "%1 سنة %2 شهر").arg(years).arg(months);
}

// Works on whole 24-hour days with months of 30 and years of 365. 29 days stay days, 45 give 1
// month, and 400 give 1 year and 1 month (35 left over, divided by 30).
QString enrolmentText(const QDateTime& enrolled, const QDateTime& now)
{
    const qint64 days = enrolled.secsTo(now) / 86400;
    if (days < 30)
        return inProgramLanguage("%1 days", "%1 أيام").arg(days);
    if (days < 365)
        return inProgramLanguage("%1 months", "%1 أشهر").arg(days / 30);
    return inProgramLanguage("%1 y %2 m", "%1 سنة %2 شهر").arg(days / 365).arg(days % 365 / 30);
}

QList<QPair<QString, bool>> highlightRuns(const QString& text, const QString& query)
{
    // An empty query would match at the same place again and again, so the loop below would never
    // end.
    if (query.isEmpty())
        return {{text, false}};
    // The search ignores case, but the runs are cut from the original text. "Banana" with "AN"
    // gives "B" plain, "an" and "an" highlighted, then "a" plain.
    QList<QPair<QString, bool>> runs;
    const QString lowerText = text.toLower();
    const QString lowerQuery = query.toLower();
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = lowerText.indexOf(lowerQuery, from);
        if (at < 0)
            break;
        // Adjacent matches, or one at the very start, leave no plain text between them, so no
        // empty run is added.
        if (at > from)
            runs.append({text.mid(from, at - from), false});
        runs.append({text.mid(at, lowerQuery.size()), true});
        from = at + lowerQuery.size();
    }
    if (from < text.size())
        runs.append({text.mid(from), false});
    return runs;
}

// The limit counts the dots: 16 characters become 12 plus 3, while a name of exactly 15 stays
// whole.
QString chipName(const QString& fileName)
{
    return fileName.size() > 15 ? fileName.left(12) + QStringLiteral("...") : fileName;
}

} // namespace student_details
} // namespace orvo
