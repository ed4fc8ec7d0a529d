// The contacts page's Groups tab: the business's groups as cards, the
// selected group's details with its members, and the create, edit, delete,
// add-member and remove-member actions. Groups are few, so the cards are
// widgets rebuilt on each change. Reads and writes are short local ones on
// the UI thread. Owned by the contacts page.
#pragma once

#include "app/features/contacts/services/contact_attendance_port.h"
#include "app/models/contact.h"
#include "app/models/group.h"

#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QScrollArea;

namespace orvo {

class AppDatabase;

struct GroupsTabOptions {
    AppDatabase* db = nullptr;
    // A member row was tapped: show this contact on the Contacts tab.
    std::function<void(const Contact&)> showContact;
    // Contacts changed group; the page reloads its list.
    std::function<void(const Contact&)> onContactUpdated;
    // Screens the tab opens; the real ones unless a caller replaces them.
    std::function<std::optional<Group>(QWidget* parent, std::optional<Group> group)> editGroup;
    std::function<std::vector<Contact>(QWidget* parent, std::vector<Contact> offered, QString groupName)> pickMembers;
    std::function<bool(QWidget* parent, QString title, QString text, QString confirm)> confirm;
    // Opens the attendance event editor for the group's members.
    std::function<void(QWidget* parent, const Group& group)> createEvent;
    // Links the members to the event the editor saved; none are linked without it.
    ContactAttendance attendance;
};

class GroupsTab : public QWidget {
    Q_OBJECT
public:
    explicit GroupsTab(GroupsTabOptions options, QWidget* parent = nullptr);

    void loadGroups();
    void setSearchText(const QString& text);
    void viewGroupDetails(const Group& group);
    void closeGroupDetails();
    void addGroup();
    void editGroup(const Group& group);
    void deleteGroup(const Group& group);
    void addMembers(const Group& group);
    void removeMember(const Contact& contact, const Group& group);
    // After the event editor closed: an event it saved gets the group's members.
    void linkMembersToEvent(const QVariant& savedEventId, const Group& group);

    [[nodiscard]] const std::vector<Group>& groups() const { return groups_; }
    [[nodiscard]] const std::optional<Group>& selectedGroup() const { return selected_; }
    [[nodiscard]] const std::vector<Contact>& members() const { return members_; }
    [[nodiscard]] const QString& searchText() const { return search_; }

signals:
    // The list or the selection was redrawn.
    void changed();

private:
    void loadMembers();
    void rebuild();
    [[nodiscard]] QWidget* groupCard(const Group& group);
    [[nodiscard]] QWidget* detailsPanel();
    [[nodiscard]] QWidget* memberRow(const Contact& contact, const Group& group);
    [[nodiscard]] QWidget* statCard(const QColor& colour, char16_t icon, const QString& label, const QString& value);
    [[nodiscard]] QWidget* emptyState();

    GroupsTabOptions options_;
    std::vector<Group> groups_;
    std::optional<Group> selected_;
    std::vector<Contact> members_;
    QString search_;
    QScrollArea* list_ = nullptr;
    QWidget* details_ = nullptr;
};

// The small square (or round) icon button of group cards and member rows.
[[nodiscard]] QWidget* contactActionButton(const QColor& colour, char16_t icon, std::function<void()> tap,
                                           const QString& tooltip, bool circular = false, QWidget* parent = nullptr);

}  // namespace orvo
