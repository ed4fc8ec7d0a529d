// The school module's main screen, "students": a Students tab listing the
// students as painted cards (model/view, paged 40 then 20 more), with
// search, status filter, arrow keys and the side panel of the selected
// student (figures, statement, chat with the parent), and a Groups tab with
// the classes and the panel of the selected class. The student list and the
// panel's figures are read on a worker with its own connection; the latest
// search and the current selection win, late answers are dropped. Loads
// that finish after the page is gone change nothing. UI thread.
#pragma once

#include "app/data/tables/school_tables.h"
#include "app/features/nursery/pages/parent_contact_pick.h"
#include "app/features/nursery/services/student_balance_service.h"
#include "app/features/nursery/services/student_group_service.h"
#include "app/features/nursery/widgets/group_form_sheet.h"
#include "app/features/shared_contacts/widgets/contact_screens.h"
#include "app/models/contact.h"
#include "app/utils/required.h"
#include "app/widgets/document_list/document_details_options.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QKeyEvent;
class QListView;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace orvo {

class AppDatabase;
class ContactChatRoad;
struct ContactChatResult;
class ContactPrompts;
class StudentCardDelegate;
class StudentGroupPanel;
class StudentListModel;
class StudentSidePanel;

// The page's removal question (a student, a class, a student out of a
// class): the delete mark on a tinted circle, the title, the centred rich
// message, Cancel outlined and the confirming button in the error colour.
// True only when that button is pressed.
bool askStudentsQuestion(QWidget* page, const QString& title, const QString& text, const QString& confirm);

struct StudentsPageOptions {
    // A worker's own database on the same file; the signed-in user's unless set.
    std::function<std::unique_ptr<AppDatabase>()> workerDatabase;
    // A parent's user name to an open conversation ("Message"); required.
    RequiredShared<ContactChatRoad> chatRoad;
    // A parent's contact details page, over a student's full page; required.
    Required<ContactDetailsScreen> contactDetails;
    // Milliseconds, for telling a double tap; a steady clock unless given.
    std::function<qint64()> clock;
    // Blocking answers, asked on a worker: the business's accounts (none
    // unless set) and whether the signed-in user is the main user.
    BusinessUsersSource users;
    std::function<bool()> isMainUser;
    // A statement document's details: the documents feature's page; required.
    Required<MakeDocumentDetails> makeDocumentDetails;
    // Questions and screens; the real dialogs unless set.
    std::function<bool(QWidget* page, const QString& title, const QString& text, const QString& confirm)> confirm;
    std::function<std::optional<GroupFormResult>(QWidget* page, const std::optional<db::StudentGroup>& group)> groupForm;
    std::function<std::optional<std::vector<qint64>>(QWidget* page, const std::vector<db::Student>& offered,
                                                     const QString& groupName)>
        pickStudents;
    // Opens the event editor for a new event; answers the saved event's id, or none.
    std::function<void(QWidget* page, std::function<void(std::optional<qint64>)> done)> createEvent;
    // Opens the enrolment form (none: a new student); answers whether it saved.
    std::function<void(QWidget* page, std::optional<db::Student> student, std::function<void(bool)> done)> studentForm;
    // The note editor and the other contact-screen questions; the real dialogs unless set.
    std::shared_ptr<ContactPrompts> prompts;
    // "Link Contact" on a student's full details; a page test may leave it out.
    ParentContactPick pickParentContact;
};

class StudentsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDoubleTapMs = 300;
    static constexpr int kCompactBelow = 700;
    static constexpr int kLongTitleFrom = 500;
    static constexpr int kRevealMarginPx = 200;
    static constexpr int kRevealDelayMs = 50;

    // Queues the process-wide first-use work of a first paint (the cards' and
    // the panel's fonts, a phone's flag) into idle turns; called at start.
    static void warmUp();

    StudentsPage(AppDatabase& db, StudentsPageOptions options, QWidget* parent = nullptr);
    ~StudentsPage() override;

    // Students tab.
    void setSearchText(const QString& text);
    void openSearch(bool open);
    void chooseFilter(const QString& filter);
    void handleCardTap(qint64 studentId);
    void selectStudent(qint64 studentId);
    void closeStudentDetails();
    void deleteStudent(qint64 studentId);
    void restoreStudent(qint64 studentId);
    void editStudent(qint64 studentId);
    void addStudent();
    void showStudentStatement();
    void hideStudentStatement();
    void openStatementDocument(int position);
    void startChatWithContact(const Contact& contact);
    // What a chat start that opened no conversation tells the user, in the
    // page's language; `plain` is the plain bar on the error colour.
    struct ChatNotice {
        QString text;
        bool plain = true;
    };
    [[nodiscard]] static ChatNotice chatFailureNotice(const ContactChatResult& result);
    // The side panel's "Add": the note editor for the student, then the panel's notes anew.
    void addNoteTo(qint64 studentId);
    void navigate(int step);
    void loadStudents();

    // Groups tab.
    void showTab(int index);
    void chooseGroupFilter(const QString& filter);
    void setGroupSearchText(const QString& text);
    void selectGroup(qint64 groupId);
    void closeGroupDetails();
    void deleteGroup(qint64 groupId);
    void addGroup();
    void editSelectedGroup();
    void removeFromGroup(qint64 studentId);
    void addStudentsToGroup();
    void createEventForGroup(qint64 groupId);
    void loadGroups();

    // What the page holds and shows, for its tests.
    [[nodiscard]] StudentListModel& model() const { return *model_; }
    [[nodiscard]] QListView* listView() const { return list_; }
    // The side panel once made (at the latest when a student is selected);
    // the Groups tab's panel and list once the tab was shown.
    [[nodiscard]] StudentSidePanel* sidePanel() const { return panel_; }
    [[nodiscard]] StudentGroupPanel* groupPanel() const { return groupPanel_; }
    [[nodiscard]] QListWidget* groupList() const { return groupList_; }
    [[nodiscard]] bool isLoading() const { return loading_; }
    [[nodiscard]] bool isLoadingGroups() const { return loadingGroups_; }
    [[nodiscard]] bool panelFiguresLoading() const { return panelPending_ || attendanceLoading_ || balanceLoading_; }
    [[nodiscard]] const std::optional<db::Student>& selectedStudent() const { return selected_; }
    [[nodiscard]] const std::optional<db::StudentGroup>& selectedGroup() const { return selectedGroup_; }
    [[nodiscard]] const std::vector<db::StudentGroup>& groups() const { return groups_; }
    [[nodiscard]] std::vector<db::StudentGroup> filteredGroups() const;
    [[nodiscard]] const StudentStatement& statement() const { return statement_; }
    [[nodiscard]] QWidget* fullDetailsPage() const { return fullDetails_; }
    [[nodiscard]] QWidget* documentPage() const { return documentPage_; }
    [[nodiscard]] int documentPosition() const { return documentPosition_; }
    [[nodiscard]] QString emptyText() const;
    [[nodiscard]] QStringList groupRowTexts() const;
    [[nodiscard]] const QHash<qint64, std::optional<Contact>>& linkedContacts() const { return linkedContacts_; }
    [[nodiscard]] bool isMainUser() const { return isMainUser_; }
    // The open filter popup, or nullptr.
    [[nodiscard]] QWidget* filterPopup() const { return filterPopup_; }
    // The spinner shown while a chat start runs, or nullptr.
    [[nodiscard]] QWidget* chatProgress() const { return chatProgress_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The constructor's steps: the defaults for unset options, the tabs and
    // their stacks, the main-user question, following stored changes.
    void fillUnsetOptions();
    void buildTabsPage();
    void askWhetherMainUser();
    void followStoredChanges();
    void onTabChanged(int index);
    // A centred empty state: a large muted icon above `text`, both in a view of their own.
    static QWidget* emptyStateView(QWidget* parent, char16_t icon, QLabel* text);
    // A centred spinner above `text` (none: the spinner alone).
    static QWidget* loadingView(QWidget* parent, const QString& text);
    QWidget* buildHeader();
    QWidget* buildStudentsTab();
    void buildGroupsTab();
    void ensureGroupsTab();
    StudentSidePanel* ensurePanel();
    void layoutHeader();
    void refreshHeader();
    void refreshPanel();
    void refreshGroupPanel();
    void refreshGroupList();
    [[nodiscard]] QWidget* buildGroupRow(const db::StudentGroup& g, const QString& status, const QString& secondLine,
                                         bool selected);
    void addGroupRowActions(QHBoxLayout* row, QWidget* card, qint64 id);
    // The classes and their counts as read, on the UI thread or with the
    // students (whose landing refreshes the panel and header itself).
    void applyGroups(std::vector<db::StudentGroup> all, QHash<qint64, qint64> counts, bool withStudents = false);
    void showGroupsError();
    void loadPanelFigures();
    void loadLinkedContacts();
    void loadGroupStudents();
    void loadGroupAdmins();
    void onScroll(int value);
    void onCardAction(qint64 studentId, int action);
    // The card's painted buttons by keys on the list: Return opens the
    // selected student's full page, F2 edits, Delete deletes, the menu key
    // (or Shift+F10) offers the buttons. True when the key was one of them.
    bool keyOnSelection(const QKeyEvent& key);
    void showCardMenu(qint64 studentId);
    void openFullDetails(const db::Student& student, int initialTab);
    void closeFullDetails();
    void closeDocument();
    void showFilterPopup();
    void assignGroupAdmin();
    [[nodiscard]] const db::Student* loadedStudent(qint64 id) const;
    // The landed list, held by the model alone.
    [[nodiscard]] const std::vector<db::Student>& loadedStudents() const;
    [[nodiscard]] bool ask(const QString& title, const QString& text, const QString& confirm);
    [[nodiscard]] std::unique_ptr<AppDatabase> openWorker() const;

    StudentsPageOptions options_;
    AppDatabase& db_;
    StudentListModel* model_ = nullptr;
    StudentCardDelegate* delegate_ = nullptr;
    QListView* list_ = nullptr;
    StudentSidePanel* panel_ = nullptr;
    StudentGroupPanel* groupPanel_ = nullptr;
    QListWidget* groupList_ = nullptr;
    QStackedWidget* views_ = nullptr;
    QStackedWidget* tabsStack_ = nullptr;
    QHBoxLayout* studentsRow_ = nullptr;
    QWidget* groupsTab_ = nullptr;
    QStackedWidget* listArea_ = nullptr;
    QStackedWidget* groupArea_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QWidget* tabsPage_ = nullptr;
    QWidget* header_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* empty_ = nullptr;
    QLabel* groupEmpty_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLineEdit* groupSearch_ = nullptr;
    QToolButton* searchButton_ = nullptr;
    QToolButton* filterButton_ = nullptr;
    QPushButton* deletedChip_ = nullptr;
    QPushButton* add_ = nullptr;
    QPointer<QWidget> fullDetails_;
    QPointer<QWidget> documentPage_;
    QPointer<QWidget> filterPopup_;

    // Students.
    QString searchQuery_;
    QString statusFilter_ = QStringLiteral("active");
    bool loading_ = true;
    bool keysToList_ = false;  // back from the full page while the list loaded
    bool searchOpen_ = false;
    bool revealPending_ = false;
    quint64 loadGeneration_ = 0;
    std::optional<db::Student> selected_;
    QHash<qint64, std::optional<Contact>> linkedContacts_;
    QHash<qint64, std::vector<db::StudentNote>> notes_;
    QMap<QString, int> attendance_;
    bool attendanceLoading_ = false;
    bool panelPending_ = false;  // filled in the turn after the students landed
    bool panelQueued_ = false;   // made in a turn after the first paint
    StudentStatement statement_;
    bool balanceLoading_ = false;
    bool statementOpen_ = false;
    int documentPosition_ = 0;
    qint64 lastTapMs_ = -1;
    std::optional<qint64> lastTapId_;
    quint64 chatGeneration_ = 0;
    QPointer<QWidget> chatProgress_;

    // Groups.
    QString groupFilter_ = QStringLiteral("active");
    QString groupSearchQuery_;
    bool groupSearchOpen_ = false;
    std::vector<db::StudentGroup> groups_;
    QHash<qint64, QString> groupNames_;
    QHash<qint64, qint64> groupCounts_;
    QHash<qint64, std::optional<QString>> groupAdmins_;
    bool loadingGroups_ = true;
    bool groupsWithStudents_ = false;  // the first read rides with the students' load
    std::optional<db::StudentGroup> selectedGroup_;
    std::vector<db::Student> groupStudents_;
    bool isMainUser_ = false;
    quint64 adminGeneration_ = 0;
};

}  // namespace orvo
