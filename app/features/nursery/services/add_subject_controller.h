// The state behind adding subjects to an attendance event: the candidate
// contacts, contact groups, classes, students and active subscriptions
// (what is already in the event left out), the shared search, the ticked
// entries in the order they were ticked, the starting date with its default
// and backdating reason, and the adding itself with the group thresholds
// asked through a callback. A contact or student is linked once per run,
// however often it is ticked (alone and through a group). Lives on the UI
// thread, owned by the dialog that shows it; reads and writes are short
// local ones.
#pragma once

#include "app/features/nursery/services/attendance_subject.h"

#include <QDate>
#include <QSet>
#include <QString>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;
struct GroupRef;

struct ThresholdChoice {
    QString thresholdType = QStringLiteral("none");
    std::optional<double> percentageThreshold;
    std::optional<qint64> minimumCountThreshold;
    bool applyToRecurring = false;
};

struct CandidateStudent {
    qint64 id = 0;
    QString firstName;
    QString lastName;
    std::optional<QString> parentContactId;
    [[nodiscard]] QString fullName() const { return firstName + QLatin1Char(' ') + lastName; }
};

struct AddSubjectsResult {
    int added = 0;
    int alreadyIn = 0;
    QString message;
};

class AddSubjectController {
public:
    // None: the dialog was cancelled and the group adds nothing.
    using AskThreshold = std::function<std::optional<ThresholdChoice>(const QString& groupName)>;

    struct Options {
        bool nursery = false;
        bool recurring = false;
        bool english = true;
        QDate today;
    };

    AddSubjectController(AppDatabase& db, qint64 eventId, std::vector<AttendanceSubject> existingSubjects,
                         Options options);

    // Fills the lists; an error text when a read failed (the lists read
    // before it stay).
    std::optional<QString> load();
    [[nodiscard]] int tabCount() const { return 2 + (options_.nursery ? 1 : 0) + (options_.recurring ? 1 : 0); }
    [[nodiscard]] const Options& options() const { return options_; }

    void setSearchQuery(const QString& query) { search_ = query; }
    [[nodiscard]] const QString& searchQuery() const { return search_; }
    [[nodiscard]] std::vector<Contact> filteredContacts() const;
    [[nodiscard]] std::vector<Group> filteredGroups() const;
    [[nodiscard]] std::vector<StudentGroup> filteredStudentGroups() const;
    [[nodiscard]] std::vector<CandidateStudent> filteredStudents() const;
    [[nodiscard]] std::vector<Subscription> filteredSubscriptions() const;
    // The parent's name among the loaded contacts, or none.
    [[nodiscard]] std::optional<QString> contactNameForStudent(const std::optional<QString>& parentContactId) const;

    void toggleContact(const QString& id) { toggle(contactIds_, id); }
    void toggleGroup(qint64 id) { toggle(groupIds_, id); }
    void toggleStudentGroup(qint64 id) { toggle(studentGroupIds_, id); }
    void toggleStudent(qint64 id) { toggle(studentIds_, id); }
    void toggleSubscription(qint64 id) { toggle(subscriptionIds_, id); }
    [[nodiscard]] bool contactTicked(const QString& id) const { return contains(contactIds_, id); }
    [[nodiscard]] bool groupTicked(qint64 id) const { return contains(groupIds_, id); }
    [[nodiscard]] bool studentGroupTicked(qint64 id) const { return contains(studentGroupIds_, id); }
    [[nodiscard]] bool studentTicked(qint64 id) const { return contains(studentIds_, id); }
    [[nodiscard]] bool subscriptionTicked(qint64 id) const { return contains(subscriptionIds_, id); }
    [[nodiscard]] int selectedCount() const;

    // The event's first day from today, else today.
    void calculateDefaultStartingDate();
    [[nodiscard]] std::optional<QDate> startingDate() const { return startingDate_; }
    [[nodiscard]] std::optional<QDate> defaultStartingDate() const { return defaultStartingDate_; }
    [[nodiscard]] const std::optional<QString>& backdatingReason() const { return backdatingReason_; }
    [[nodiscard]] bool isBackdated() const;
    // False when the day is before the default: a reason is needed first.
    bool pickStartingDate(QDate day);
    // The reason trimmed; false (nothing changes) when it is blank.
    bool pickBackdatedDate(QDate day, const QString& reason);

    // Links everything ticked; none while an earlier run is still going.
    std::optional<AddSubjectsResult> addSelected(const AskThreshold& askThreshold);
    [[nodiscard]] bool adding() const { return adding_; }

    [[nodiscard]] static QString backdatingNote(QDate startingDate, const QString& eventName, const QString& reason);

private:
    template <typename T>
    static bool contains(const std::vector<T>& list, const T& value)
    {
        return std::find(list.begin(), list.end(), value) != list.end();
    }
    template <typename T>
    static void toggle(std::vector<T>& list, const T& value)
    {
        const auto found = std::find(list.begin(), list.end(), value);
        if (found == list.end())
            list.push_back(value);
        else
            list.erase(found);
    }
    [[nodiscard]] QSet<QString> existingPureContactIds() const;
    [[nodiscard]] bool studentInEvent(qint64 studentId) const;
    [[nodiscard]] std::vector<CandidateStudent> classMembers(qint64 studentGroupId) const;
    // A group of either kind: its threshold asked for first when the event has none for it, then its new members
    // linked (`linkNewMembers` answers how many); `kind` names it in the log.
    void addGroup(const GroupRef& group, const char* kind, const QString& name, const AskThreshold& ask,
                  AddSubjectsResult& result, const std::function<int()>& linkNewMembers);
    void addContactGroup(qint64 groupId, const AskThreshold& ask, AddSubjectsResult& result);
    void addStudentGroup(qint64 groupId, const AskThreshold& ask, AddSubjectsResult& result);
    bool linkContact(const QString& contactId);
    bool linkStudent(const CandidateStudent& student);
    void writeNotes(const QStringList& contactIds, const std::vector<qint64>& studentIds);
    [[nodiscard]] QString pick(const char* english, const char* arabic) const
    {
        return options_.english ? QString::fromUtf8(english) : QString::fromUtf8(arabic);
    }

    AppDatabase& db_;
    qint64 eventId_;
    std::vector<AttendanceSubject> existing_;
    Options options_;
    QString search_;
    QSet<QString> pureContactIds_;
    std::vector<Contact> contacts_;
    std::vector<Group> groups_;
    std::vector<StudentGroup> studentGroups_;
    std::vector<CandidateStudent> students_;
    std::vector<Subscription> subscriptions_;
    std::vector<QString> contactIds_;
    std::vector<qint64> groupIds_;
    std::vector<qint64> studentGroupIds_;
    std::vector<qint64> studentIds_;
    std::vector<qint64> subscriptionIds_;
    std::optional<QDate> startingDate_;
    std::optional<QDate> defaultStartingDate_;
    std::optional<QString> backdatingReason_;
    bool adding_ = false;
};

}  // namespace orvo
