// The Groups tab of the contacts page offscreen on a real business file:
// cards and their lines, the details panel's counts, members added from the
// picker and removed with a confirmation, a deleted group's selection moving
// on, the search, a member row opening the contact, and grabs in both
// languages.
#include "tests/support/unavailable_chat_road.h"
#include "base/sqlite/connection.h"
#include "app/features/contacts/pages/contacts_page.h"
#include "app/features/contacts/pages/groups_tab.h"
#include "app/features/contacts/services/group_service.h"
#include "app/l10n/locale_service.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/support/screenshot.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

class GroupsTabTest : public DataServiceFixture {
protected:
    std::unique_ptr<ContactsPage> makePage()
    {
        ContactsPageOptions o{.chatRoad = test::UnavailableChatRoad::make(), .users = SupabaseUserService(nullptr)};
        o.db = db.get();
        o.figures = [](const QString&, std::function<void(ContactFigures)>) {};
        o.groups.confirm = [this](QWidget*, QString title, QString text, QString) {
            asked << title + QStringLiteral(": ") + text;
            return answer;
        };
        o.groups.pickMembers = [this](QWidget*, std::vector<Contact> offered, QString) {
            if (pickWhileOpen) pickWhileOpen();
            offeredNames.clear();
            for (const auto& c : offered) offeredNames << c.name;
            std::vector<Contact> chosen;
            for (auto c : offered) {
                if (pick.contains(c.name)) chosen.push_back(c);
            }
            return chosen;
        };
        // As the program binds it: the saved contact is stored.
        o.onContactUpdated = [this](const Contact& c) {
            if (storeUpdates) ds().contacts().updateContact(c);
        };
        auto page = std::make_unique<ContactsPage>(std::move(o));
        page->resize(1100, 700);
        page->show();
        page->showTab(1);
        return page;
    }
    [[nodiscard]] static QStringList labels(QWidget* root, const QString& objectName)
    {
        QStringList out;
        for (auto* l : root->findChildren<QLabel*>(objectName)) out << l->text();
        return out;
    }

    bool answer = true;
    bool storeUpdates = false;
    QStringList asked;
    QStringList pick;
    QStringList offeredNames;
    std::function<void()> pickWhileOpen;  // a write to the file while the picker is open
};

TEST_F(GroupsTabTest, CardsDetailsAndMembersAddedAndRemoved)
{
    GroupService groups(*db);
    const qint64 yoga = groups.createGroup(QStringLiteral("Yoga"), {}, GroupType::gymClass, 20, {});
    const qint64 chess = groups.createGroup(QStringLiteral("Chess"), QStringLiteral("Tuesdays"), GroupType::club, 8, {});
    (void)groups.createGroup(QStringLiteral("Choir"), {}, GroupType::custom, {}, {});
    const Contact rana = customer(QStringLiteral("Rana"));
    const Contact omar = customer(QStringLiteral("Omar"));
    const Contact gone = customer(QStringLiteral("Gone"));
    (void)customer(QStringLiteral("Walk-in Customer"));
    db->connection().execute("UPDATE contacts SET group_id = ? WHERE id IN (?, ?)", {chess, *omar.id, *gone.id});
    db->connection().execute("UPDATE contacts SET deleted_at = 9 WHERE id = ?", {*gone.id});

    auto page = makePage();
    GroupsTab* tab = page->groupsTab();
    EXPECT_EQ(tab->selectedGroup()->id, yoga);
    EXPECT_EQ(labels(tab, QStringLiteral("groupLine")),
              (QStringList{QStringLiteral("Capacity: 20"), QStringLiteral("Tuesdays • Capacity: 8"),
                           QStringLiteral("No description")}));
    EXPECT_EQ(labels(tab, QStringLiteral("Capacity")), QStringList{QStringLiteral("20")});

    tab->viewGroupDetails(tab->groups()[1]);
    EXPECT_EQ(tab->members().size(), 1u);
    EXPECT_EQ(labels(tab, QStringLiteral("Members")), QStringList{QStringLiteral("1")});

    // Omar leaves Chess for Yoga with Rana; neither the deleted contact nor the walk-in customer is offered.
    pick = {QStringLiteral("Rana"), QStringLiteral("Omar")};
    tab->addMembers(tab->groups()[0]);
    offeredNames.sort();
    EXPECT_EQ(offeredNames, (QStringList{QStringLiteral("Omar"), QStringLiteral("Rana")}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM contacts WHERE group_id = ? AND deleted_at IS NULL", {yoga}), 2);
    tab->viewGroupDetails(tab->groups()[0]);
    QCoreApplication::processEvents();
    test::grabToPng(page.get(), QStringLiteral("contacts_groups_tab_en"));

    answer = false;
    tab->removeMember(rana, tab->groups()[0]);
    EXPECT_EQ(tab->members().size(), 2u);
    answer = true;
    tab->removeMember(rana, tab->groups()[0]);
    EXPECT_EQ(asked.last(), QStringLiteral("Remove Member: Remove \"Rana\" from \"Yoga\"?"));
    EXPECT_EQ(tab->members().size(), 1u);
    EXPECT_EQ(scalar("SELECT is_pushed FROM contacts WHERE id = ?", {*rana.id}), 0);

    // A member row opens the contact on the Contacts tab.
    auto rows = tab->findChildren<QPushButton*>(QStringLiteral("memberRow"));
    ASSERT_EQ(rows.size(), 1);
    rows[0]->click();
    EXPECT_EQ(page->findChild<QTabBar*>(QStringLiteral("contactsTabs"))->currentIndex(), 0);
    EXPECT_EQ(page->selectedContact()->name, QStringLiteral("Omar"));
}

// Removing a member from an older members list takes the contact out of
// this group only, and writes back none of its older fields: a contact moved
// to another group meanwhile stays there, and a phone edited meanwhile stays.
TEST_F(GroupsTabTest, RemovingAMemberFromAnOlderListKeepsWhatChangedMeanwhile)
{
    storeUpdates = true;
    GroupService groups(*db);
    const qint64 yoga = groups.createGroup(QStringLiteral("Yoga"), {}, GroupType::gymClass, {}, {});
    const qint64 chess = groups.createGroup(QStringLiteral("Chess"), {}, GroupType::club, {}, {});
    const Contact rana = customer(QStringLiteral("Rana"));
    const Contact omar = customer(QStringLiteral("Omar"));
    db->connection().execute("UPDATE contacts SET group_id = ? WHERE id IN (?, ?)", {yoga, *rana.id, *omar.id});
    auto page = makePage();
    GroupsTab* tab = page->groupsTab();
    tab->viewGroupDetails(tab->groups()[0]);
    ASSERT_EQ(tab->members().size(), 2u);
    const Contact listedRana = tab->members()[0].name == QLatin1String("Rana") ? tab->members()[0] : tab->members()[1];
    const Contact listedOmar = tab->members()[0].name == QLatin1String("Omar") ? tab->members()[0] : tab->members()[1];

    Contact moved = *ds().contacts().loadContact(*rana.id);
    moved.groupId = chess;
    ds().contacts().updateContact(moved);
    Contact edited = *ds().contacts().loadContact(*omar.id);
    edited.phoneNumber = QStringLiteral("+961 70123456");
    ds().contacts().updateContact(edited);

    tab->removeMember(listedRana, tab->groups()[0]);
    EXPECT_EQ(ds().contacts().loadContact(*rana.id)->groupId, chess);
    tab->removeMember(listedOmar, tab->groups()[0]);
    const auto omarNow = ds().contacts().loadContact(*omar.id);
    EXPECT_EQ(omarNow->groupId, std::nullopt);
    EXPECT_EQ(omarNow->phoneNumber, QStringLiteral("+961 70123456"));
    EXPECT_TRUE(tab->members().empty());
}

// Adding members writes only their group over the contacts as stored when
// the picker closes: a phone and a user name written while it was open (a
// sync) stay, also through the page's own update of the contact.
TEST_F(GroupsTabTest, AddingMembersKeepsWhatChangedWhileThePickerWasOpen)
{
    storeUpdates = true;
    GroupService groups(*db);
    const qint64 yoga = groups.createGroup(QStringLiteral("Yoga"), {}, GroupType::gymClass, {}, {});
    const Contact rana = customer(QStringLiteral("Rana"));
    const Contact omar = customer(QStringLiteral("Omar"));
    auto page = makePage();
    GroupsTab* tab = page->groupsTab();
    pick = {QStringLiteral("Rana"), QStringLiteral("Omar")};
    pickWhileOpen = [&] {
        db->connection().execute("UPDATE contacts SET phone_number = '+961 70123456' WHERE id = ?", {*rana.id});
        db->connection().execute("UPDATE contacts SET username = 'omar.k' WHERE id = ?", {*omar.id});
    };
    tab->addMembers(tab->groups()[0]);
    const auto ranaNow = ds().contacts().loadContact(*rana.id);
    const auto omarNow = ds().contacts().loadContact(*omar.id);
    EXPECT_EQ(ranaNow->groupId, yoga);
    EXPECT_EQ(ranaNow->phoneNumber, QStringLiteral("+961 70123456"));
    EXPECT_EQ(omarNow->groupId, yoga);
    EXPECT_EQ(omarNow->username, QStringLiteral("omar.k"));
    EXPECT_EQ(tab->members().size(), 2u);
}

TEST_F(GroupsTabTest, DeleteMovesTheSelectionAndSearchFindsOrEmpties)
{
    GroupService groups(*db);
    (void)groups.createGroup(QStringLiteral("Yoga"), {}, GroupType::gymClass, {}, {});
    (void)groups.createGroup(QStringLiteral("Chess"), {}, GroupType::club, {}, {});
    auto page = makePage();
    GroupsTab* tab = page->groupsTab();
    page->setSearchText(QStringLiteral("CHE"));
    EXPECT_EQ(tab->selectedGroup()->name, QStringLiteral("Chess"));
    page->setSearchText(QStringLiteral("zz"));
    EXPECT_FALSE(tab->selectedGroup().has_value());
    EXPECT_EQ(labels(tab, QStringLiteral("groupsEmptyTitle")),
              QStringList{QStringLiteral("No groups found matching \"zz\"")});
    page->setSearchText(QString());

    tab->viewGroupDetails(tab->groups()[0]);
    tab->deleteGroup(tab->groups()[0]);
    ASSERT_EQ(tab->groups().size(), 1u);
    EXPECT_EQ(tab->selectedGroup()->name, QStringLiteral("Chess"));
    tab->deleteGroup(tab->groups()[0]);
    EXPECT_FALSE(tab->selectedGroup().has_value());
    EXPECT_EQ(labels(tab, QStringLiteral("groupsEmptyTitle")), QStringList{QStringLiteral("No groups found")});
}

// The search reads a group's name as the contacts list does: hamza forms,
// alef maqsura and teh marbuta typed either way.
TEST_F(GroupsTabTest, SearchFindsAnArabicNameHoweverItsLettersAreTyped)
{
    GroupService groups(*db);
    (void)groups.createGroup(QString::fromUtf16(u"\u0623\u0637\u0641\u0627\u0644 \u0627\u0644\u0645\u0633\u0628\u062D\u0629"), {},
                             GroupType::club, {}, {});  // hamza on alef, teh marbuta
    (void)groups.createGroup(QStringLiteral("Chess"), {}, GroupType::club, {}, {});
    auto page = makePage();
    GroupsTab* tab = page->groupsTab();
    for (const char16_t* typed : {u"\u0627\u0637\u0641\u0627\u0644", u"\u0627\u0644\u0645\u0633\u0628\u062D\u0647"}) {
        page->setSearchText(QString::fromUtf16(typed));
        ASSERT_TRUE(tab->selectedGroup().has_value()) << QString::fromUtf16(typed).toStdString();
        EXPECT_TRUE(tab->selectedGroup()->name.startsWith(QChar(0x0623)));
        EXPECT_TRUE(labels(tab, QStringLiteral("groupsEmptyTitle")).isEmpty());
    }
}

// A refused contact stops the loop: those before it stay added, the rest stay where they were.
TEST_F(GroupsTabTest, AddingStopsAtARefusedContact)
{
    GroupService groups(*db);
    const qint64 id = groups.createGroup(QStringLiteral("Yoga"), {}, GroupType::gymClass, {}, {});
    const Contact first = customer(QStringLiteral("A first"));
    const Contact clash = customer(QStringLiteral("B clash"));
    const Contact third = customer(QStringLiteral("C third"));
    const Contact holder = customer(QStringLiteral("D holder"));
    // B came to hold D's user name in other letter case (written past the form's check, as a sync would).
    db->connection().execute("UPDATE contacts SET username = 'taken' WHERE id = ?", {*holder.id});
    db->connection().execute("UPDATE contacts SET username = 'Taken' WHERE id = ?", {*clash.id});
    auto page = makePage();
    pick = {QStringLiteral("A first"), QStringLiteral("B clash"), QStringLiteral("C third")};
    page->groupsTab()->addMembers(page->groupsTab()->groups()[0]);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM contacts WHERE group_id = ?", {id}), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM contacts WHERE group_id = ? AND id = ?", {id, *first.id}), 1);
    auto* card = EnhancedSnackBar::current();
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->message().startsWith(QStringLiteral("Error adding members: ")));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM contacts WHERE id IN (?, ?) AND group_id IS NULL", {*clash.id, *third.id}), 2);
}

TEST_F(GroupsTabTest, ArabicGrab)
{
    GroupService groups(*db);
    const qint64 id = groups.createGroup(QStringLiteral("Yoga"), QStringLiteral("Mornings"), GroupType::gymClass, 12, {});
    const Contact rana = customer(QStringLiteral("Rana"));
    db->connection().execute("UPDATE contacts SET group_id = ? WHERE id = ?", {id, *rana.id});
    LocaleService::instance().setLocale(QStringLiteral("ar"), false);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    {
        auto page = makePage();
        QCoreApplication::processEvents();
        test::grabToPng(page.get(), QStringLiteral("contacts_groups_tab_ar"));
        EXPECT_EQ(page->groupsTab()->members().size(), 1u);
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
}

}  // namespace
}  // namespace orvo::test
