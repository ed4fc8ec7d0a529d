// The contacts page of the main window: a Contacts tab listing the contacts
// as painted cards (model/view, paged 40 then 20 more), with search, type
// filter, arrow keys and the side panel of the selected contact, and a
// Groups tab. The main window hands in the contacts and performs adds,
// updates, deletes and refreshes through the callbacks. UI thread.
#pragma once

#include "app/features/contacts/pages/contact_card_delegate.h"
#include "app/features/contacts/pages/contact_side_panel.h"
#include "app/features/contacts/pages/groups_tab.h"
#include "app/features/shared_contacts/services/supabase_user_service.h"
#include "app/models/contact.h"
#include "app/pages/unsaved_changes_page.h"
#include "app/utils/required.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QKeyEvent;
class QListView;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace orvo {

class AppDatabase;
class ContactChatRoad;
class ContactListModel;

struct ContactsPageOptions {
    // The user's file, for the contact form and the details page.
    AppDatabase* db = nullptr;
    std::vector<Contact> contacts;
    std::function<void(const Contact&)> onAddContact;
    std::function<void(const Contact&)> onContactUpdated;
    std::function<void(const Contact&)> onContactDeleted;
    std::function<void()> onRefresh;
    // Deleted contacts and the ids of contacts with a linked student.
    std::function<std::vector<Contact>()> loadDeletedContacts;
    std::function<QSet<QString>()> loadStudentIds;
    ContactSidePanel::FiguresSource figures;
    // A contact's user name to an open conversation ("Message"); required.
    RequiredShared<ContactChatRoad> chatRoad;
    // Where the contact form looks up a new contact's user name; required.
    SupabaseUserService users;
    // Milliseconds, for telling a double tap and throttling refreshes; a
    // steady clock unless given.
    std::function<qint64()> clock;
    // The Groups tab's screens and event editor; the real ones unless set.
    GroupsTabOptions groups;
    // The details page's attendance figures; none without it.
    ContactAttendance attendance;
};

class ContactsPage : public QWidget, public UnsavedChangesPage {
    Q_OBJECT
public:
    static constexpr int kDoubleTapMs = 300;
    static constexpr int kCompactBelow = 700;
    static constexpr int kLongTitleFrom = 500;
    // A theme, locale or font change reloads the list at most this often.
    static constexpr int kSettingsRefreshSeconds = 2;

    explicit ContactsPage(ContactsPageOptions options, QWidget* parent = nullptr);
    ~ContactsPage() override;

    // The main window's new list; the selection stays.
    void setContacts(std::vector<Contact> contacts);
    void setSearchText(const QString& text);
    void chooseFilter(const QString& filter);
    void handleCardTap(const Contact& contact);
    void showContactDetails(const Contact& contact, bool requestFocus = true);
    void closeContactDetails();
    void startChatWithContact(const Contact& contact);
    // A card's Delete: the main window's deletion flow.
    void deleteContact(const Contact& contact);

    [[nodiscard]] ContactListModel& model() const { return *model_; }
    [[nodiscard]] QListView* listView() const { return list_; }
    [[nodiscard]] ContactSidePanel* sidePanel() const { return panel_; }
    [[nodiscard]] const std::optional<Contact>& selectedContact() const { return selected_; }
    [[nodiscard]] bool fullDetailsShown() const { return fullDetails_ != nullptr; }
    [[nodiscard]] QLabel* titleLabel() const { return title_; }
    [[nodiscard]] QLabel* countBadge() const { return count_; }
    // The empty list's text and, only without a search, its hint.
    [[nodiscard]] QLabel* emptyTitle() const { return emptyTitle_; }
    [[nodiscard]] QLabel* emptyHint() const { return emptyHint_; }
    [[nodiscard]] QLineEdit* searchField() const { return search_; }
    [[nodiscard]] QPushButton* addButton() const { return add_; }
    [[nodiscard]] GroupsTab* groupsTab() const { return groups_; }
    // The filter's tuning icon takes the primary colour while a filter is set.
    [[nodiscard]] bool filterButtonTinted() const;
    void showTab(int index);
    void openSearch(bool open);

    // UnsavedChangesPage: the edits of the details page shown in the page's
    // area, which the main window would drop with the page when it leaves it.
    [[nodiscard]] bool hasUnsavedChanges() const override;
    void saveChanges(std::function<void(bool saved)> done) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildContactsTab();
    QWidget* buildEmptyState(QWidget* parent);
    void layoutHeader();
    void refreshHeader();
    void onCardAction(const Contact& contact, ContactCardDelegate::Action action);
    void navigate(int step);
    // Return opens the selected contact's details (a double tap's work), the
    // menu key lists its card's actions: the keyboard's way to both.
    bool keyOnSelection(const QKeyEvent& key);
    void showCardActionsMenu(const Contact& contact);
    void openFullDetails(const Contact& contact, int initialTab = 0);
    void closeFullDetails();
    void editContact(const Contact& contact);
    void restoreContact(const Contact& contact);
    void showFilterPopup();
    void addContact();
    void reloadStudentIds();
    void refreshOnSettingsChange();

    ContactsPageOptions options_;
    ContactListModel* model_ = nullptr;
    ContactCardDelegate* delegate_ = nullptr;
    QListView* list_ = nullptr;
    ContactSidePanel* panel_ = nullptr;
    QStackedWidget* views_ = nullptr;
    QStackedWidget* tabsStack_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QWidget* tabsPage_ = nullptr;
    QWidget* header_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* count_ = nullptr;
    QLineEdit* search_ = nullptr;
    QToolButton* searchButton_ = nullptr;
    QToolButton* filterButton_ = nullptr;
    QPushButton* deletedChip_ = nullptr;
    QPushButton* add_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyHint_ = nullptr;
    QStackedWidget* listArea_ = nullptr;
    GroupsTab* groups_ = nullptr;
    QPointer<QWidget> fullDetails_;
    QPointer<QWidget> filterPopup_;
    std::optional<Contact> selected_;
    std::vector<Contact> contacts_;
    std::vector<Contact> deleted_;
    qint64 lastTapMs_ = -1;
    qint64 lastRefreshMs_ = -1;
    std::optional<QString> lastTapId_;
    quint64 chatGeneration_ = 0;
    bool searchOpen_ = false;
};

}  // namespace orvo
