// The new chat and new group sheets over a directory the test answers: one
// read per change, the signed-in user never listed, late answers dropped,
// the pick following the arrangement shown, an existing chat reused, the
// group's limits, a double press and the 25 results.
#include "app/features/chat/pages/chat_list_screen.h"
#include "app/features/chat/pages/chat_screen.h"
#include "app/features/chat/pages/messages_page.h"
#include "app/features/chat/pages/new_chat_sheet.h"
#include "app/features/chat/pages/new_group_sheet.h"

#include "chat/state/pending_chat_selection.h"

#include "tests/features/chat/messages_fixture.h"
#include "tests/features/chat/shown_texts.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

using namespace orvo;
using namespace orvo::test;

namespace {

DirectoryUser person(int n, const QString& username, const QString& display = {})
{
    return {userUuid(n), username, display.isEmpty() ? username : display};
}

std::vector<DirectoryUser> people(int count)
{
    std::vector<DirectoryUser> out;
    for (int n = 1; n <= count; ++n) out.push_back(person(n, QStringLiteral("member%1").arg(n)));
    return out;
}

class ChatSheetsTest : public MessagesFixture {};

TEST_F(ChatSheetsTest, NewChatReadsOncePerChangeAndKeepsOnlyTheNewestAnswer)
{
    NewChatSheet sheet(*services_);
    EXPECT_EQ(sheet.emptyTitle(), QStringLiteral("Search for users"));
    for (const char* typed : {"a", "ab", "abc"}) sheet.searchField().setText(QLatin1String(typed));
    ASSERT_EQ(services_->asked.size(), 3u);
    EXPECT_EQ(services_->asked[2].text, QStringLiteral("abc"));
    EXPECT_EQ(services_->asked[2].limit, 0);
    EXPECT_TRUE(sheet.isLoading());

    // The newest answer first, then an older one late: the late one is dropped.
    services_->answer(2, {person(1, QStringLiteral("abcd")), DirectoryUser{kAlice, QStringLiteral("alice_abc"), "Alice"}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isLoading(); }));
    services_->answer(0, {person(5, QStringLiteral("aaa"))});
    QTest::qWait(20);
    ASSERT_EQ(sheet.results().size(), 1u);  // the signed-in user is never listed
    EXPECT_EQ(sheet.results()[0].username, QStringLiteral("abcd"));
    EXPECT_EQ(services_->synced, QStringList({userUuid(1)}));
    EXPECT_EQ(sheet.rowAt(0)->title(), QStringLiteral("abcd"));  // no display name: the username
    EXPECT_EQ(sheet.rowAt(0)->subtitle(), QStringLiteral("@abcd"));
    // No presence is known: no "Offline" chip on someone who may be signed in.
    const QStringList texts = [&] {
        QStringList all;
        for (const QLabel* label : sheet.rowAt(0)->findChildren<QLabel*>()) all << label->text();
        return all;
    }();
    EXPECT_FALSE(texts.contains(QStringLiteral("Offline"))) << texts.join(QLatin1Char('|')).toStdString();

    // Blanks: no read, "No users found".
    sheet.searchField().setText(QStringLiteral("   "));
    EXPECT_EQ(services_->asked.size(), 3u);
    EXPECT_TRUE(sheet.results().empty());
    EXPECT_EQ(sheet.emptyTitle(), QStringLiteral("No users found"));
    // An answer for a text since cleared is dropped too.
    services_->answer(1, {person(6, QStringLiteral("abz"))});
    QTest::qWait(20);
    EXPECT_TRUE(sheet.results().empty());
}

// The new chat sheet's looks: a search icon at the field's start, the query
// and its caret on the reading side (a Latin username on an Arabic sheet
// too), a search-off icon over both empty texts, and a busy bar while the
// directory answers.
TEST_F(ChatSheetsTest, NewChatShowsItsIconsAndTheQueryStartsOnTheReadingSide)
{
    struct Case {
        Qt::LayoutDirection direction;
        QString typed;
    };
    const Case cases[] = {{Qt::RightToLeft, ""}, {Qt::RightToLeft, "bob"}, {Qt::LeftToRight, ""}, {Qt::LeftToRight, "bob"}};
    for (const Case& c : cases) {
        const bool rtl = c.direction == Qt::RightToLeft;
        SCOPED_TRACE(std::string(rtl ? "right to left, '" : "left to right, '") + c.typed.toStdString() + "'");
        QApplication::setLayoutDirection(c.direction);
        NewChatSheet sheet(*services_);
        sheet.resize(480, 520);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        QLineEdit& field = sheet.searchField();
        // Its close button is a drawn cross, not a text one.
        auto* close = sheet.findChild<QToolButton*>(QStringLiteral("new_chat_close"));
        ASSERT_TRUE(close);
        EXPECT_FALSE(close->icon().isNull());
        EXPECT_TRUE(close->text().isEmpty()) << close->text().toStdString();
        auto* lens = field.findChild<QAction*>(QStringLiteral("new_chat_search_icon"));
        ASSERT_TRUE(lens);
        EXPECT_FALSE(lens->icon().isNull());
        auto* emptyIcon = sheet.findChild<QLabel*>(QStringLiteral("new_chat_empty_icon"));
        ASSERT_TRUE(emptyIcon);
        EXPECT_EQ(emptyIcon->property("glyph").toInt(), 0xea76);  // search off
        EXPECT_TRUE(emptyIcon->isVisible());
        field.setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return field.hasFocus(); }));
        if (!c.typed.isEmpty()) {
            QTest::keyClicks(&field, c.typed);
            // While the directory answers: the busy bar.
            auto* spinner = sheet.findChild<QWidget*>(QStringLiteral("new_chat_spinner"));
            ASSERT_TRUE(spinner);
            EXPECT_TRUE(spinner->isVisible());
            services_->answer(services_->asked.size() - 1, {});
            ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isLoading(); }));
            EXPECT_EQ(sheet.emptyTitle(), QStringLiteral("No users found"));
            EXPECT_TRUE(emptyIcon->isVisible());
        }
        const int caretX = field.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        if (rtl) {
            EXPECT_GT(caretX, field.width() / 2) << "caret at " << caretX << " of " << field.width();
        } else {
            EXPECT_LT(caretX, field.width() / 2) << "caret at " << caretX << " of " << field.width();
        }
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

// The new group sheet's looks: a search icon in the search field, both
// fields starting on the reading side, a busy bar while the directory
// answers, and each row's mark the icon font's check circle in the primary
// colour when chosen, an empty circle otherwise.
TEST_F(ChatSheetsTest, NewGroupShowsItsIconsAndItsFieldsStartOnTheReadingSide)
{
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        const bool rtl = direction == Qt::RightToLeft;
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        QApplication::setLayoutDirection(direction);
        const size_t asked = services_->asked.size();
        NewGroupSheet sheet(*services_);
        sheet.resize(520, 560);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        auto* close = sheet.findChild<QToolButton*>(QStringLiteral("new_group_close"));
        ASSERT_TRUE(close);
        EXPECT_FALSE(close->icon().isNull());
        EXPECT_TRUE(close->text().isEmpty()) << close->text().toStdString();
        auto* lens = sheet.searchField().findChild<QAction*>(QStringLiteral("new_group_search_icon"));
        ASSERT_TRUE(lens);
        EXPECT_FALSE(lens->icon().isNull());
        for (QLineEdit* field : {&sheet.nameField(), &sheet.searchField()}) {
            field->setFocus();
            ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
            const int caretX = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
            EXPECT_EQ(caretX > field->width() / 2, rtl) << "caret at " << caretX << " of " << field->width();
        }
        QTest::keyClicks(&sheet.searchField(), "mem");
        ASSERT_TRUE(QTest::qWaitFor([&] { return services_->asked.size() == asked + 1; }));
        auto* spinner = sheet.findChild<QWidget*>(QStringLiteral("new_group_spinner"));
        ASSERT_TRUE(spinner);
        EXPECT_TRUE(spinner->isVisible());
        services_->answer(asked, people(2));
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.results().size() == 2; }));
        sheet.toggleRow(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the rows the toggle replaced
        QList<int> marks;
        for (const DirectoryUserRow* row : sheet.findChildren<DirectoryUserRow*>()) {
            const QLabel* mark = nullptr;
            for (const QLabel* l : row->findChildren<QLabel*>())
                if (l->property("glyph").isValid()) mark = l;
            marks << (mark ? mark->property("glyph").toInt() : 0);
        }
        std::sort(marks.begin(), marks.end());
        EXPECT_EQ(marks, (QList<int>{0xe836, 0xe86c}));  // an empty circle, a check circle
        const QLineEdit& search = sheet.searchField();
        EXPECT_EQ(search.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() > search.width() / 2, rtl);
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

// Names come from the directory as people typed them: text that looks like
// markup reads as typed on both sheets' rows, never bold or as a picture.
TEST_F(ChatSheetsTest, DirectoryNamesReadAsTypedNotAsMarkup)
{
    const QString display = QStringLiteral("<b>Bob</b> <img src=\"x.png\">");
    const QString username = QStringLiteral("<i>bob</i>");
    NewChatSheet chat(*services_);
    chat.searchField().setText(QStringLiteral("bob"));
    ASSERT_EQ(services_->asked.size(), 1u);
    services_->answer(0, {person(1, username, display)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat.rowAt(0) != nullptr; }));
    const QStringList chatRow = shownLabelTexts(*chat.rowAt(0));
    EXPECT_TRUE(chatRow.contains(display)) << chatRow.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(chatRow.contains(QStringLiteral("@") + username)) << chatRow.join(QLatin1Char('|')).toStdString();

    NewGroupSheet group(*services_);
    group.searchField().setText(QStringLiteral("bob"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return services_->asked.size() == 2; }));
    services_->answer(1, {person(1, username, display)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !group.results().empty(); }));
    const QStringList groupRows = shownLabelTexts(group);
    EXPECT_TRUE(groupRows.contains(display)) << groupRows.join(QLatin1Char('|')).toStdString();
}

// A person's row reads as the page reads: the name and "@name" start beside
// the avatar whatever their script (a Latin name on an Arabic page too).
TEST_F(ChatSheetsTest, DirectoryRowsStartBesideTheAvatarWhateverTheScript)
{
    struct Case {
        bool rightToLeft;
        QString display;
    };
    for (const Case& c : {Case{true, QStringLiteral("Sara Ahmed")}, Case{true, QStringLiteral("سارة أحمد")},
                          Case{false, QStringLiteral("سارة أحمد")}, Case{false, QStringLiteral("Sara Ahmed")}}) {
        SCOPED_TRACE(c.display.toStdString() + (c.rightToLeft ? " on a right-to-left page" : " on a left-to-right page"));
        QApplication::setLayoutDirection(c.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        DirectoryUserRow row(DirectoryUser{userUuid(1), QStringLiteral("sara"), c.display}, 24);
        row.resize(420, 64);
        row.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
        for (QLabel* label : row.findChildren<QLabel*>()) {
            if (label->text() != c.display && label->text() != QLatin1String("@sara")) continue;
            EXPECT_TRUE(hugsTheLineStart(*label, c.rightToLeft)) << label->text().toStdString();
        }
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(ChatSheetsTest, APickFollowsTheArrangementShownAndReusesAnExistingChat)
{
    addChat(1, 1);
    chat::Chat existing;
    existing.id = chatUuid(1);
    screens_->directChat = existing;
    const auto count = [&] { return chat::ChatQueries(*db_).getAllChats().result().size(); };
    for (const int width : {650, 900}) {
        SCOPED_TRACE(width);
        MessagesPage page(*services_);
        std::vector<std::unique_ptr<QWidget>> fullPages;
        std::unique_ptr<QWidget> sheet;
        page.setFullPageOpener([&](QWidget* p) { fullPages.emplace_back(p); });
        page.setSheetOpener([&](QWidget* s) { sheet.reset(s); });
        page.resize(width, 600);
        page.show();
        page.openNewChat();
        auto* chooser = qobject_cast<NewChatSheet*>(sheet.get());
        ASSERT_TRUE(chooser);
        chooser->searchField().setText(QStringLiteral("bob"));
        services_->answer(services_->asked.size() - 1, {person(1, QStringLiteral("bobby"), QStringLiteral("Bob"))});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !chooser->results().empty(); }));
        chooser->pickRow(0);
        (void)sheet.release();  // the page deletes the sheet once picked
        if (width < MessagesPage::twoPaneWidth) {
            // A window of 600-699 px: the single list shows, so the chat opens as a full page.
            ASSERT_TRUE(QTest::qWaitFor([&] { return fullPages.size() == 1; }));
            EXPECT_EQ(qobject_cast<ChatScreen*>(fullPages[0].get())->title(), QStringLiteral("Bob"));
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return page.openConversation() != nullptr; }));
            EXPECT_EQ(page.selectedKey(), chatUuid(1));  // the existing chat's own key
            EXPECT_TRUE(fullPages.empty());
        }
        EXPECT_FALSE(screens_->viewState().pendingChatSelection().value());
    }
    // The close button leaves the sheet without a pick.
    {
        MessagesPage page(*services_);
        QPointer<QWidget> sheet;
        page.setSheetOpener([&](QWidget* s) { sheet = s; });
        page.openNewChat();
        ASSERT_TRUE(sheet);
        auto* close = sheet->findChild<QToolButton*>(QStringLiteral("new_chat_close"));
        ASSERT_TRUE(close);
        close->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.isNull(); }));
        EXPECT_FALSE(page.openConversation());
    }
    // The user is kept; no chat row of our own (it comes with the first send).
    ASSERT_TRUE(QTest::qWaitFor([&] { return chat::ChatQueries(*db_).getUserById(userUuid(1)).result().has_value(); }));
    EXPECT_EQ(count(), 1u);
}

// The sheets open as the program opens them (over the window), ready for
// typing, and Escape or their close button leaves them without a chat.
TEST_F(ChatSheetsTest, TheSheetsOpenWithTheirFirstFieldFocusedAndCloseOnEscape)
{
    MessagesPage page(*services_);
    page.resize(1280, 720);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    page.openNewChat();
    auto* chooser = page.findChild<NewChatSheet*>();
    ASSERT_TRUE(chooser);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == &chooser->searchField(); }));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("bo"));
    EXPECT_EQ(chooser->searchField().text(), QStringLiteral("bo"));
    // Escape leaves it, as its close button does.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.findChild<NewChatSheet*>(); }));

    page.openNewGroup();
    auto* group = page.findChild<NewGroupSheet*>();
    ASSERT_TRUE(group);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return field && field->placeholderText() == QStringLiteral("Group name");
    }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.findChild<NewGroupSheet*>(); }));
    page.openNewGroup();
    ASSERT_TRUE(page.findChild<NewGroupSheet*>());
    page.findChild<NewGroupSheet*>()->findChild<QToolButton*>(QStringLiteral("new_group_close"))->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !page.findChild<NewGroupSheet*>(); }));
    EXPECT_FALSE(page.openConversation());
}

TEST_F(ChatSheetsTest, NewGroupSearchesOnceAfterThePauseAndListsAtMostTwentyFive)
{
    NewGroupSheet sheet(*services_);
    EXPECT_EQ(sheet.emptyText(), QStringLiteral("Type a username to find people."));
    for (const char* typed : {"m", "me", "mem"}) sheet.searchField().setText(QLatin1String(typed));
    EXPECT_TRUE(services_->asked.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return services_->asked.size() == 1; }));
    EXPECT_EQ(services_->asked[0].text, QStringLiteral("mem"));
    EXPECT_EQ(services_->asked[0].limit, NewGroupSheet::maxResults);
    services_->answer(0, people(30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.results().empty(); }));
    EXPECT_EQ(sheet.results().size(), 25u);

    // A name of blanks keeps Create off whatever is selected.
    sheet.toggleRow(0);
    sheet.nameField().setText(QStringLiteral("   "));
    EXPECT_FALSE(sheet.createButton().isEnabled());
    sheet.nameField().setText(QStringLiteral("Desk"));
    EXPECT_TRUE(sheet.createButton().isEnabled());
    // The chip deselects, and the row's check goes with it.
    sheet.removeChip(0);
    EXPECT_FALSE(sheet.isSelected(userUuid(1)));
    EXPECT_FALSE(sheet.createButton().isEnabled());

    // No display name: the username; no username: "@" alone and "?".
    DirectoryUserRow bare(DirectoryUser{userUuid(9), QString(), QString()}, 18);
    EXPECT_EQ(bare.subtitle(), QStringLiteral("@"));
    EXPECT_EQ(bare.initial(), QStringLiteral("?"));
}

TEST_F(ChatSheetsTest, NewGroupLimitsAndASecondPressMakeNoSecondGroup)
{
    const auto sheetWith = [&](int members) {
        auto sheet = std::make_unique<NewGroupSheet>(*services_);
        sheet->searchField().setText(QStringLiteral("member"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !services_->answers.empty() && !services_->answers.back()->future().isFinished(); }));
        services_->answer(services_->answers.size() - 1, people(members));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet->results().empty(); }));
        return sheet;
    };
    {
        // The sheet lists 25 at a time; the test selects straight from the answer's rows.
        auto sheet = sheetWith(25);
        for (int r = 0; r < 25; ++r) sheet->toggleRow(r);
        sheet->nameField().setText(QStringLiteral("  Order desk "));
        services_->holdGroups = true;
        QSignalSpy created(sheet.get(), &NewGroupSheet::created);
        sheet->createButton().click();
        sheet->createButton().click();
        sheet->create();
        EXPECT_EQ(services_->groupsAsked, 1);
        EXPECT_FALSE(sheet->createButton().isEnabled());
        services_->groupPromise->finish();
        ASSERT_TRUE(!created.isEmpty() || created.wait(2000));
        EXPECT_EQ(created.at(0).at(1).toString(), QStringLiteral("Order desk"));
        // The members are kept as known users, so the group's screens name them.
        EXPECT_EQ(services_->kept.size(), size_t(25));
        services_->holdGroups = false;
    }
    const auto tryMembers = [&](int count) {
        NewGroupSheet sheet(*services_);
        std::vector<DirectoryUser> members = people(count);
        QSignalSpy created(&sheet, &NewGroupSheet::created);
        QSignalSpy failed(&sheet, &NewGroupSheet::failed);
        sheet.nameField().setText(QStringLiteral("Big"));
        // Select through the directory answer, 25 per search.
        for (int from = 0; from < count; from += 25) {
            sheet.searchField().setText(QStringLiteral("m%1").arg(from));
            EXPECT_TRUE(QTest::qWaitFor([&] { return !services_->answers.back()->future().isFinished(); }));
            QSignalSpy answered(&sheet, &NewGroupSheet::answered);
            services_->answer(services_->answers.size() - 1,
                              {members.begin() + from, members.begin() + std::min(count, from + 25)});
            EXPECT_TRUE(!answered.isEmpty() || answered.wait(2000));
            for (int r = 0; r < int(sheet.results().size()); ++r) sheet.toggleRow(r);
        }
        EXPECT_EQ(int(sheet.selected().size()), count);
        sheet.create();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !created.isEmpty() || !failed.isEmpty(); }));
        return std::pair(created.size(), sheet.lastError());
    };
    EXPECT_EQ(tryMembers(49), std::pair(qsizetype(1), QString()));
    const auto [made, error] = tryMembers(50);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(error, QStringLiteral("Could not create group: A group can have at most 50 members"));
}

}  // namespace
