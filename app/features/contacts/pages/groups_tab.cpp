/*
 * Shows the contact groups as a column of cards beside a panel for the selected group, and runs
 * the adding, editing and deleting of groups and the moving of members in and out. The widgets
 * hold no state of their own: groups_, selected_, members_ and search_ describe the screen, and
 * rebuild() makes cards and panel anew from them. Changes therefore follow one path, from the
 * database write through loadGroups() or loadMembers() to rebuild(). Dialogs and the event editor
 * are reached through callbacks in the options, which the constructor fills where they are empty.
 * Button handlers keep copies of their group or contact, because the lists are replaced while they
 * run.
 */
#include "app/features/contacts/pages/groups_tab.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/features/contacts/services/group_service.h"
#include "app/features/contacts/widgets/group_editor.h"
#include "app/features/contacts/widgets/group_member_picker.h"
#include "app/features/shared_contacts/widgets/contact_text.h"
#include "app/pages/page_registry.h"
#include "app/core/routes.h"
#include "app/pages/screen_parts.h"
#include "app/theme/app_theme.h"
#include "app/utils/search_text.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

constexpr char16_t kGroupIcon = 0xe7ef;

// Alpha runs from 0 to 255, so 26 is about 10% and 77 about 30%. Callers must write the result out
// with QColor::HexArgb, since the plain name() drops the alpha: #2196f3 at 26 becomes #1a2196f3.
QColor tinted(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

QLabel* boldLabel(const QString& text, int px, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    // Border and background are switched off here because a label inside a styled card can
    // otherwise pick up the card's look.
    l->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: 600; border: none; background: transparent;").arg(px));
    return l;
}

// Blocks in a nested event loop until answered. Only a click on the confirming button gives true;
// Escape ends on Cancel, the single button with the reject role, and so gives false.
bool askInABox(QWidget* parent, const QString& title, const QString& text, const QString& confirm)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, parent);
    box.setDefaultButton(box.addButton(contactText("Cancel", "إلغاء"), QMessageBox::RejectRole));  // Enter keeps
    auto* yes = box.addButton(confirm, QMessageBox::DestructiveRole);
    box.exec();
    return box.clickedButton() == yes;
}

}  // namespace

// The button is also the context of the connection, so the handler goes away with it. The handler
// may lead to a rebuild that replaces this very button, which is why rebuild() deletes the old
// widgets later and not at once.
QWidget* contactActionButton(const QColor& colour, char16_t icon, std::function<void()> tap, const QString& tooltip,
                             bool circular, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setFixedSize(32, 32);
    b->setIcon(MaterialIcons::icon(icon, colour, 16));
    b->setIconSize(QSize(16, 16));
    b->setToolTip(tooltip);
    // A radius of 16 is half of the fixed 32 pixel side and makes a full circle; 6 only rounds the
    // corners.
    b->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: %3px; }")
                         .arg(tinted(colour, 26).name(QColor::HexArgb), tinted(colour, 77).name(QColor::HexArgb))
                         .arg(circular ? 16 : 6));
    QObject::connect(b, &QToolButton::clicked, b, std::move(tap));
    return b;
}

// Only callbacks left empty get a default. The other methods call editGroup, pickMembers and
// confirm without testing them, so these three must be set before anything can be clicked.
GroupsTab::GroupsTab(GroupsTabOptions options, QWidget* parent) : QWidget(parent), options_(std::move(options))
{
    if (!options_.editGroup)
        options_.editGroup = [this](QWidget* p, std::optional<Group> g) -> std::optional<Group> {
            GroupService service(*options_.db);
            GroupEditor editor(service, std::move(g), p);
            // Cancelling gives nullopt, which callers read as "nothing changed".
            return editor.exec() == QDialog::Accepted ? editor.saved() : std::nullopt;
        };
    if (!options_.pickMembers)
        options_.pickMembers = [](QWidget* p, std::vector<Contact> offered, QString name) {
            GroupMemberPicker picker(std::move(offered), name, p);
            // Cancelling gives an empty list, the same as choosing nobody, and addMembers() treats
            // both alike.
            return picker.exec() == QDialog::Accepted ? picker.chosenContacts() : std::vector<Contact>{};
        };
    if (!options_.confirm) options_.confirm = askInABox;
    // The event editor as a page of its own; once it saved an event, every
    // member of the group is linked to it.
    if (!options_.createEvent)
        options_.createEvent = [](QWidget* p, const Group& group) {
            QWidget* editor = PageRegistry::create(routes::createEvent, {});
            if (!editor) return;
            Navigator* navigator = nullptr;
            // Climbs from the given widget to the nearest navigator above it, so the editor opens
            // in the same area as the tab; the root navigator is used only when no parent is one.
            for (QWidget* w = p; w && !navigator; w = w->parentWidget()) navigator = qobject_cast<Navigator*>(w);
            if (!navigator) navigator = Navigator::root();
            if (!navigator) {
                // The editor has no parent yet, and with no navigator to take it over it would
                // leak.
                delete editor;
                return;
            }
            // The event editor can stay open longer than this tab lives. The guarded pointer turns
            // null then, and the result is dropped.
            QPointer<GroupsTab> tab(qobject_cast<GroupsTab*>(p));
            navigator->push(editor, [tab, group](const QVariant& result) {
                if (tab) tab->linkMembersToEvent(result, group);
            });
        };
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(12, 8, 12, 8);
    list_ = new QScrollArea(this);
    list_->setObjectName(QStringLiteral("groupList"));
    list_->setWidgetResizable(true);
    list_->setFrameShape(QFrame::NoFrame);
    // Stretch 2 here against 1 for the details panel splits the width two to one, about 600 and
    // 300 of 900 pixels. Without a panel the list takes it all.
    h->addWidget(list_, 2);
    // Must come last: it ends in rebuild(), which needs both the layout and list_.
    loadGroups();
}

// Receives whatever the event editor returned. An empty result, or one that is not a number, ends
// here without a message; a result of 42 links the group's members to event 42.
void GroupsTab::linkMembersToEvent(const QVariant& savedEventId, const Group& group)
{
    bool ok = false;
    const qint64 eventId = savedEventId.toLongLong(&ok);
    if (!savedEventId.isValid() || !ok || !group.id || !options_.db || !options_.attendance) return;
    try {
        const int linked = options_.attendance->linkGroupMembersToEvent(*options_.db, eventId, *group.id);
        EnhancedSnackBar::showSuccessOnceDurable(this, options_.db->connection().whenDurable(), contactText("Event created and %1 group members linked automatically",
                                                                   "تم إنشاء الفعالية وربط %1 من أعضاء المجموعة تلقائياً")
                                                           .arg(linked));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error auto-linking group members"), error);
        // The event itself is already stored when linking fails, so the message says so, and the
        // user does not create it a second time.
        EnhancedSnackBar::showError(this, contactText("Event created but failed to link members: ",
                                                      "تم إنشاء الفعالية ولكن فشل ربط الأعضاء: ") +
                                              QString::fromUtf8(error.what()));
    }
}

// Reads the groups again and keeps the selection. With nothing selected the first group is opened,
// so the panel is filled on the first load and again after the selected group was deleted.
// selected_ is a copy and is not refreshed from the new list; a caller that changed that group has
// to replace it.
void GroupsTab::loadGroups()
{
    if (!options_.db) return;
    groups_ = GroupService(*options_.db).getAllGroups();
    if (!selected_ && !groups_.empty()) selected_ = groups_.front();
    loadMembers();
}

// Loads the members of the selected group and redraws. Without a selection, or for a group that
// has no id yet, the list is empty and the database is not asked.
void GroupsTab::loadMembers()
{
    members_ = selected_ && selected_->id ? GroupService(*options_.db).getContactsInGroup(*selected_->id)
                                          : std::vector<Contact>{};
    rebuild();
}

// A search also moves the selection: the first matching group in list order is opened. With groups
// Alpha, Beta and Betamax, the text "Beta" leaves two cards and opens Beta. Without a match the
// panel closes.
void GroupsTab::setSearchText(const QString& text)
{
    // Stored before anything else, because both branches end in rebuild(), which filters the cards
    // by it.
    search_ = text;
    const auto match = std::find_if(groups_.begin(), groups_.end(),
                                    [&](const Group& g) { return searchTextContains(g.name, text); });
    if (match == groups_.end()) {
        selected_.reset();
        members_.clear();
        rebuild();
    } else {
        viewGroupDetails(*match);
    }
}

void GroupsTab::viewGroupDetails(const Group& group)
{
    selected_ = group;
    // Emptied before the read, so that if the read throws, the former group's members are not left
    // under the new group's name.
    members_.clear();
    loadMembers();
}

// Changes only the selection, so no database read is needed. The panel goes in rebuild(), even
// though the click came from a button inside it.
void GroupsTab::closeGroupDetails()
{
    selected_.reset();
    rebuild();
}

// A new group shows up as a card but does not take over an existing selection; only when nothing
// is selected does loadGroups() open the first group.
void GroupsTab::addGroup()
{
    if (options_.editGroup(this, std::nullopt)) loadGroups();
}

// The group being edited becomes the selected one before the editor opens, so loadGroups()
// afterwards fetches the members of that group.
void GroupsTab::editGroup(const Group& group)
{
    selected_ = group;
    const auto saved = options_.editGroup(this, group);
    if (!saved) {
        rebuild();
        return;
    }
    loadGroups();
    // loadGroups() left the copy from before the edit in selected_, so the saved values replace
    // it. The id is put in from the group that was edited, because the card highlight and the
    // member lookup go by it. The second rebuild() then draws the panel with the new name and
    // type.
    selected_ = saved->copyWith(group.id);
    rebuild();
}

void GroupsTab::deleteGroup(const Group& group)
{
    // The id is tested first, so a group that was never stored does not even raise the question.
    if (!group.id ||
        !options_.confirm(this, contactText("Delete Group", "حذف المجموعة"),
                          contactText("Are you sure you want to delete \"%1\"?", "هل أنت متأكد من حذف \"%1\"؟").arg(group.name),
                          contactText("Delete", "حذف")))
        return;
    try {
        GroupService(*options_.db).deleteGroup(*group.id);
        // Cleared before loading, or loadGroups() would keep the deleted group open. With groups
        // 1, 2 and 3 and group 1 selected, deleting it opens group 2.
        if (selected_ && selected_->id == group.id) selected_.reset();
        loadGroups();
        EnhancedSnackBar::showSuccessOnceDurable(this, options_.db->connection().whenDurable(), contactText("Group deleted successfully", "تم حذف المجموعة بنجاح"));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error deleting group"), error);
        EnhancedSnackBar::showError(this, contactText("Error deleting group: %1", "خطأ في حذف المجموعة: %1")
                                              .arg(QString::fromUtf8(error.what())));
    }
}

// Offers the contacts outside this group in a picker and writes the chosen ones one at a time. The
// members are read again once, after the last write, and not for each contact.
void GroupsTab::addMembers(const Group& group)
{
    if (!group.id) return;
    auto offered = GroupService(*options_.db).getContactsOutsideGroup(*group.id);
    if (offered.empty()) {
        // Caught before the picker opens, which would otherwise come up with nothing to choose.
        EnhancedSnackBar::showWarning(this, QStringLiteral("All contacts are already in this group"));
        return;
    }
    const auto chosen = options_.pickMembers(this, std::move(offered), group.name);
    if (chosen.empty()) return;
    try {
        ContactDataService contacts(*options_.db);
        for (const auto& c : chosen) {
            // Only the group is written, over the contact as stored now: the
            // picked copy is as old as the picker, and a sync may have
            // changed the contact meanwhile.
            const Contact moved = contacts.updateContactEdit(c, c.copyWith(std::nullopt, *group.id));
            // The main window gets the contact as returned by the write, not the picker's copy, so
            // it takes over the current fields too.
            if (options_.onContactUpdated) options_.onContactUpdated(moved);
        }
        loadMembers();
        EnhancedSnackBar::showSuccessOnceDurable(this, options_.db->connection().whenDurable(), QStringLiteral("Added %1 member(s) to %2").arg(chosen.size()).arg(group.name));
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error adding members to group"), error);
        EnhancedSnackBar::showError(this, QStringLiteral("Error adding members: ") + QString::fromUtf8(error.what()));
    }
}

// Both references must stay valid to the end, as the name is used after loadMembers() has replaced
// members_. They must not point into that list; the row's handler passes its own copies.
void GroupsTab::removeMember(const Contact& contact, const Group& group)
{
    if (!options_.confirm(this, contactText("Remove Member", "إزالة العضو"),
                          contactText("Remove \"%1\" from \"%2\"?", "إزالة \"%1\" من \"%2\"؟").arg(contact.name, group.name),
                          contactText("Remove", "إزالة")))
        return;
    if (!contact.id) return;
    try {
        // Only out of this group: a contact moved meanwhile stays where it went.
        if (!GroupService(*options_.db).removeContactFromGroup(*contact.id, group.id)) {
            // False means there was nothing to take out of this group any more, so the outdated
            // list is read again, and neither a success message nor an update for the main window
            // follows.
            loadMembers();
            return;
        }
        loadMembers();
        // The contact as stored now, not the members list's older copy, which
        // would write back fields edited since it was read.
        const auto left = ContactDataService(*options_.db).loadContact(*contact.id);
        // The contact may be gone by the time it is read again; then there is nothing to hand on.
        if (options_.onContactUpdated && left) options_.onContactUpdated(*left);
        EnhancedSnackBar::showSuccessOnceDurable(this, options_.db->connection().whenDurable(), contactText("%1 removed from group", "تمت إزالة %1 من المجموعة").arg(contact.name));
    } catch (const std::exception&) {
        EnhancedSnackBar::showError(this, contactText("Failed to remove member", "فشل في إزالة العضو"));
    }
}

// Replaces all cards and the details panel in one go from the present state. It does no database
// read, so the lists must be up to date before the call.
void GroupsTab::rebuild()
{
    auto* content = new QWidget;
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 8, 0);
    v->setSpacing(8);
    // Counts the cards that pass the search, not the groups, so the empty state also appears when
    // groups exist but none match.
    int shown = 0;
    for (const auto& g : groups_) {
        if (!searchTextContains(g.name, search_)) continue;
        v->addWidget(groupCard(g));
        ++shown;
    }
    if (shown == 0) v->addWidget(emptyState(), 1);
    v->addStretch();
    // The old widgets may be running the click that led here: let them go later.
    if (QWidget* old = list_->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    list_->setWidget(content);
    if (details_) {
        details_->hide();
        // Taking away the parent also takes the panel out of the layout. Otherwise the old and the
        // new panel would share the width until the deferred delete runs.
        details_->setParent(nullptr);
        details_->deleteLater();
    }
    details_ = nullptr;
    if (selected_) {
        details_ = detailsPanel();
        // The cast relies on the constructor having given the tab a QHBoxLayout; a change of
        // layout there has to be made here too.
        static_cast<QHBoxLayout*>(layout())->addWidget(details_, 1);
        details_->show();
    }
    // Sent last, so that listeners find the new cards and panel in place.
    emit changed();
}

QWidget* GroupsTab::emptyState()
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("groupsEmpty"));
    auto* v = new QVBoxLayout(box);
    v->addStretch();
    v->addWidget(ScreenParts::icon(kGroupIcon, QColor(0x9E9E9E), 64, box), 0, Qt::AlignHCenter);
    // An empty list means two things: with a search text it is quoted and another term is
    // suggested, without one the user is invited to create the first group.
    const bool searching = !search_.isEmpty();
    auto* title = boldLabel(searching ? contactText("No groups found matching \"%1\"", "لم يتم العثور على مجموعات مطابقة لـ \"%1\"").arg(search_)
                                      : contactText("No groups found", "لم يتم العثور على مجموعات"),
                            16, box);
    title->setObjectName(QStringLiteral("groupsEmptyTitle"));
    auto* line = new QLabel(searching ? contactText("Try a different search term", "جرب مصطلح بحث مختلف")
                                      : contactText("Create your first group to get started", "أنشئ مجموعتك الأولى للبدء"),
                            box);
    v->addWidget(title, 0, Qt::AlignHCenter);
    v->addWidget(line, 0, Qt::AlignHCenter);
    v->addStretch();
    return box;
}

// The whole card is a button that opens the group, with the smaller action buttons inside it.
// Those take their own clicks, so pressing Edit does not also open the details through the card.
QWidget* GroupsTab::groupCard(const Group& group)
{
    const auto& theme = AppTheme::current();
    const bool chosen = selected_ && selected_->id == group.id;
    auto* card = new QPushButton;
    card->setObjectName(QStringLiteral("groupCard"));
    card->setFlat(true);
    // A QPushButton takes its size from its own text, which is empty here, and not from the layout
    // inside it. The 48 pixel avatar and the margins of 8 above and below need 64, so 76 leaves
    // some room.
    card->setMinimumHeight(76);
    // The name selector keeps this style on the card itself. Without it, the border and background
    // would reach the widgets inside as well.
    card->setStyleSheet(QStringLiteral("QPushButton#groupCard { background: %1; border: %2px solid %3; border-radius: 12px; "
                                       "text-align: left; }")
                            .arg(chosen ? tinted(theme.scheme.primary, 20).name(QColor::HexArgb)
                                        : theme.cardColor.name(QColor::HexArgb))
                            .arg(chosen ? 2 : 1)
                            .arg(chosen ? theme.scheme.primary.name() : theme.colors.border.name(QColor::HexArgb)));
    auto* h = new QHBoxLayout(card);
    h->setContentsMargins(12, 8, 12, 8);
    h->addWidget(ScreenParts::avatar(group.image, kGroupIcon, 48, card));
    auto* col = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    auto* name = boldLabel(group.name, 15, card);
    name->setObjectName(QStringLiteral("groupName"));
    top->addWidget(name);
    top->addWidget(ScreenParts::chip(groupTypeLabel(group.groupType), theme.scheme.primary, card));
    top->addStretch();
    col->addLayout(top);
    // Only what is present is joined: "Choir" with a capacity of 20 reads "Choir • Capacity: 20".
    // With neither, an italic placeholder stands in. A capacity of 0 still counts as present.
    QStringList parts;
    if (group.description && !group.description->isEmpty()) parts << *group.description;
    if (group.capacity) parts << contactText("Capacity", "السعة") + QStringLiteral(": ") + QString::number(*group.capacity);
    auto* line = new QLabel(parts.isEmpty() ? contactText("No description", "لا يوجد وصف") : parts.join(QStringLiteral(" • ")), card);
    line->setObjectName(QStringLiteral("groupLine"));
    line->setStyleSheet(QStringLiteral("color: gray; border: none; background: transparent;%1")
                            .arg(parts.isEmpty() ? QStringLiteral(" font-style: italic;") : QString()));
    col->addWidget(line);
    h->addLayout(col, 1);
    // The handlers need a copy of their own: the parameter refers to an entry of groups_, and
    // loadGroups() replaces that list while a handler may still be running.
    const Group g = group;
    QWidget* createEvent = contactActionButton(theme.colors.success, 0xe878, [this, g] {
        if (options_.createEvent) options_.createEvent(this, g);
    }, contactText("Create Event", "إنشاء فعالية"), false, card);
    // The id in the object name tells the buttons of different cards apart; a group without an id
    // gets 0.
    createEvent->setObjectName(QStringLiteral("createEventButton_%1").arg(g.id.value_or(0)));
    h->addWidget(createEvent);
    h->addWidget(contactActionButton(theme.scheme.primary, 0xe3c9, [this, g] { editGroup(g); },
                                     contactText("Edit", "تعديل"), false, card));
    h->addWidget(contactActionButton(theme.scheme.error, 0xe872, [this, g] { deleteGroup(g); },
                                     contactText("Delete", "حذف"), false, card));
    connect(card, &QPushButton::clicked, this, [this, g] { viewGroupDetails(g); });
    return card;
}

QWidget* GroupsTab::statCard(const QColor& colour, char16_t icon, const QString& label, const QString& value)
{
    auto* card = ScreenParts::card(nullptr, QStringLiteral("statCard"), tinted(colour, 77));
    auto* v = new QVBoxLayout(card);
    v->addWidget(ScreenParts::icon(icon, colour, 20, card));
    auto* val = boldLabel(value, 20, card);
    // The value label is named after the caption, so the name to look it up by changes with the
    // language.
    val->setObjectName(label);
    v->addWidget(val);
    auto* cap = new QLabel(label, card);
    cap->setStyleSheet(QStringLiteral("color: gray; border: none;"));
    v->addWidget(cap);
    return card;
}

QWidget* GroupsTab::memberRow(const Contact& contact, const Group& group)
{
    auto* row = new QPushButton;
    row->setObjectName(QStringLiteral("memberRow"));
    row->setFlat(true);
    // As with the group cards, the button does not grow with its layout: the 36 pixel picture and
    // two margins of 4 need 44.
    row->setMinimumHeight(52);
    row->setStyleSheet(QStringLiteral("QPushButton#memberRow { border: none; border-bottom: 1px solid %1; text-align: left; }")
                           .arg(AppTheme::current().colors.border.name(QColor::HexArgb)));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(4, 4, 4, 4);
    h->addWidget(ScreenParts::avatar(contact.image, MaterialIcons::person, 36, row));
    auto* col = new QVBoxLayout;
    col->addWidget(boldLabel(contact.name, 13, row));
    if (contact.position && !contact.position->isEmpty()) col->addWidget(new QLabel(*contact.position, row));
    h->addLayout(col, 1);
    // Contact and group are captured by value, so removing the member works on copies that outlast
    // the members list.
    h->addWidget(contactActionButton(AppTheme::current().scheme.error, 0xe15d,
                                     [this, contact, group] { removeMember(contact, group); },
                                     contactText("Remove from Group", "إزالة من المجموعة"), true, row));
    connect(row, &QPushButton::clicked, this, [this, contact] {
        if (options_.showContact) options_.showContact(contact);
    });
    return row;
}

// Needs a selection, and members_ loaded for it; rebuild() calls it only when selected_ is set.
// The panel comes back with the tab as its parent but outside the layout, where rebuild() then
// places it.
QWidget* GroupsTab::detailsPanel()
{
    const Group group = *selected_;
    const auto& theme = AppTheme::current();
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("groupDetails"));
    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(8, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    auto* close = new QToolButton(panel);
    close->setObjectName(QStringLiteral("closeGroupDetails"));
    close->setIcon(MaterialIcons::icon(MaterialIcons::close, theme.scheme.onSurface, 18));
    close->setToolTip(contactText("Close", "إغلاق"));
    connect(close, &QToolButton::clicked, this, &GroupsTab::closeGroupDetails);
    bar->addWidget(close);
    outer->addLayout(bar);
    auto* scroll = new QScrollArea(panel);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);

    auto* header = ScreenParts::card(body, QStringLiteral("groupHeader"));
    auto* hh = new QHBoxLayout(header);
    hh->addWidget(ScreenParts::avatar(group.image, kGroupIcon, 56, header));
    auto* names = new QVBoxLayout;
    auto* name = boldLabel(group.name, 16, header);
    name->setWordWrap(true);
    // Lets a long name wrap but limits it to about two lines: with a line spacing of 20 the label
    // is at most 44 pixels high.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 4);
    names->addWidget(name);
    names->addWidget(new QLabel(groupTypeLabel(group.groupType).toUpper(), header));
    hh->addLayout(names, 1);
    v->addWidget(header);

    auto* stats = new QHBoxLayout;
    stats->addWidget(statCard(theme.scheme.primary, 0xe7fb, contactText("Members", "الأعضاء"),
                              QString::number(members_.size())), 1);
    stats->addWidget(statCard(theme.colors.warning, 0xe7ef, contactText("Capacity", "السعة"),
                              group.capacity ? QString::number(*group.capacity) : QStringLiteral("—")), 1);
    v->addLayout(stats);

    auto* heading = new QHBoxLayout;
    heading->addWidget(boldLabel(contactText("Group Members", "أعضاء المجموعة"), 14, body));
    if (!members_.empty()) heading->addWidget(ScreenParts::chip(QString::number(members_.size()), theme.scheme.primary, body));
    heading->addStretch();
    auto* add = new QPushButton(MaterialIcons::icon(0xe145, theme.scheme.primary, 16), contactText("Add", "إضافة"), body);
    add->setObjectName(QStringLiteral("addMembers"));
    // The group is bound by value, so the button keeps adding to the group this panel was built
    // for.
    connect(add, &QPushButton::clicked, this, [this, group] { addMembers(group); });
    heading->addWidget(add);
    v->addLayout(heading);
    if (members_.empty())
        v->addWidget(new QLabel(contactText("No members in this group", "لا يوجد أعضاء في هذه المجموعة"), body));
    for (const auto& m : members_) v->addWidget(memberRow(m, group));
    if (group.description && !group.description->isEmpty()) {
        v->addWidget(boldLabel(contactText("Description", "الوصف"), 14, body));
        auto* text = new QLabel(*group.description, body);
        text->setWordWrap(true);
        v->addWidget(text);
    }
    v->addStretch();
    scroll->setWidget(body);
    // The third of the width may be narrower than the cards need: keep them whole.
    scroll->setMinimumWidth(body->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() + 4);
    outer->addWidget(scroll, 1);
    return panel;
}

}  // namespace orvo

#include "moc_groups_tab.cpp"
