// The chat reads in English and Arabic at 1280x720 and 1024x600, as the
// pages' readability walk reads the rest: the list beside a conversation with
// messages both ways (the list's painted rows and the conversation's painted
// bubbles measured on the grab), and the info screens and the report dialog
// opened from it. Contrast on the grabbed pixels, text cut across or down, a
// stray mnemonic, a field cut short; each finding names the screen, the size
// and the language.
#include "app/features/chat/models/chat_info_texts.h"
#include "app/features/chat/pages/attachment_sheet.h"
#include "app/features/chat/pages/chat_list_screen.h"
#include "app/features/chat/pages/chat_screen.h"
#include "app/features/chat/pages/contact_info_screen.h"
#include "app/features/chat/pages/document_preview.h"
#include "app/features/chat/pages/group_info_screen.h"
#include "app/features/chat/pages/forward_sheet.h"
#include "app/features/chat/pages/message_info_screen.h"
#include "app/features/chat/pages/new_chat_sheet.h"
#include "app/features/chat/pages/new_group_sheet.h"
#include "app/features/chat/pages/media_preview_pictures.h"
#include "app/features/chat/pages/media_preview_screen.h"
#include "app/features/chat/pages/messages_page.h"
#include "app/features/chat/pages/picture_editor.h"
#include "app/features/chat/pages/report_dialog.h"
#include "app/features/chat/pages/starred_messages_screen.h"
#include "app/features/chat/widgets/conversation_list_view.h"
#include "app/features/chat/widgets/emoji_panel.h"
#include "app/features/chat/widgets/message_menu.h"
#include "app/features/chat/pages/info_page_frame.h"
#include "app/theme/app_fonts.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/theme/theme_style_sheet.h"

#include "tests/features/chat/arabic_texts.h"
#include "tests/features/chat/fake_action_services.h"
#include "tests/features/chat/fake_info_services.h"
#include "tests/features/chat/messages_fixture.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace orvo;
using namespace orvo::test;

namespace {

// Logical window sizes. MessagesPage is shown at the full size, while an info screen takes half
// the width, so 1280x720 gives it 640x720 and 1024x600 gives it 512x600. The picture-page test
// uses just the first entry.
const QSize kSizes[] = {{1280, 720}, {1024, 600}};

// Builds the label that leads a finding: 1280x720 with arabic set gives "1280x720 ar". Callers
// append " dark" for the dark theme and turn the blanks into underscores for the picture's name,
// as in "1280x720_ar_dark".
QString where(QSize size, bool arabic)
{
    return QStringLiteral("%1x%2 %3").arg(size.width()).arg(size.height()).arg(arabic ? QStringLiteral("ar") : QStringLiteral("en"));
}

// Everything the readability walk reads on a shown window.
QStringList readOf(QWidget* window)
{
    // Joins the lists of four separate checks, so an empty result means that none of them found
    // something. The bubbles of a conversation are not covered by this call; unreadableBubbles
    // reads those by message id.
    return unreadableTexts(window) + clippedFields(window) + unreadableComboTexts(window) + unreadablePaintedRows(window);
}

// The conversation's bubbles of `ids`, each read on the grab against its own fill.
QStringList unreadableBubbles(QWidget* window, const ConversationListView& view, const QStringList& ids)
{
    // Bubbles are painted by the view and are not widgets, so their rectangles come from
    // bubbleRectOf in viewport coordinates. They are moved into window coordinates and then scaled
    // to the grab's pixels. With the viewport at (400, 60), a bubble at (20, 100) and a scale of
    // 2, reading starts from (840, 320).
    QStringList findings;
    // One fixed pixel layout without alpha, so the pixel checks work the same whatever format the
    // platform's grab has.
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The grab holds device pixels while widget geometry is logical. On a screen with ratio 2 the
    // image is twice as wide and high as the window, and unscaled rectangles would land on the
    // wrong bubble.
    const qreal scale = image.devicePixelRatio();
    const QPoint origin = view.viewport()->mapTo(window, QPoint(0, 0));
    for (const QString& id : ids) {
        const QRect bubble = view.bubbleRectOf(id).toAlignedRect();
        // An empty rectangle means the message has no place in the view yet, and a bubble partly
        // scrolled out would read as cut text. Both are passed over without a finding, so a caller
        // has to wait for the layout before it reads.
        if (bubble.isEmpty() || !view.viewport()->rect().contains(bubble)) continue;
        // Inside its rounded rim.
        const QRect inside((origin + bubble.topLeft()) * scale, bubble.size() * scale);
        // The margins are taken after scaling, so they are image pixels: a 200x50 bubble at scale
        // 2 is 400x100 and is read as 388x92. The last four characters of the id are enough to
        // tell the seeded messages apart in a finding.
        findings << unreadablePaintedArea(image, inside.adjusted(6, 4, -6, -4), QStringLiteral("bubble ") + id.right(4), 1);
    }
    return findings;
}

// Runs the chat widgets under the program's real font, palette and style sheet. These belong to
// the whole application and outlive a test, so SetUp keeps the earlier font, palette and theme and
// TearDown puts them back. The tests switch theme and language through useTheme and useLanguage,
// and build their widgets after the switch.
class ChatReadability : public MessagesFixture {
protected:
    void SetUp() override
    {
        // Comes first because db_ and screens_ are used further down in this method.
        MessagesFixture::SetUp();
        // The theme as the program applies it: font, palette and style sheet.
        savedFont_ = QApplication::font();
        savedPalette_ = QApplication::palette();
        // Has to be read before useTheme changes the current theme. The copy also serves the tests
        // as the theme of their rounds that are not dark.
        savedTheme_ = AppTheme::current();
        QApplication::setFont(AppFonts::uiFont());
        useTheme(savedTheme_);
        // Works on the fixture's own database, so the info screens show the rows a test stores
        // with storeMessages or createChat.
        info_ = std::make_unique<FakeInfoServices>(*db_);
        // Passes a plain pointer; info_ keeps the ownership and stays alive until the fixture
        // object goes.
        screens_->infoServices = info_.get();
    }
    void TearDown() override
    {
        // The loops end on an Arabic, dark round, and a failed ASSERT can leave a test in the
        // middle of one. TearDown runs in both cases, which is why language and theme are reset
        // here and not at the end of each test.
        useLanguage(false);
        AppTheme::setCurrent(savedTheme_);
        // SetUp keeps no copy of a style sheet, so the application goes back to having none. Left
        // in place, the last theme's sheet would style the widgets of the next suite in this
        // program.
        qApp->setStyleSheet(QString());
        QApplication::setPalette(savedPalette_);
        QApplication::setFont(savedFont_);
        // Last, mirroring SetUp: the base fixture is taken down after everything that was built on
        // top of it.
        MessagesFixture::TearDown();
    }
    // A direct chat with messages both ways, one of them Arabic, and a group with unread ones.
    QStringList seedConversation()
    {
        // Seeds user 1, a direct chat with that user and a group named "Bakers" that has no peer,
        // then fills just the direct chat with messages. Returns the message ids in the order of
        // the texts, so ids.at(2) is the one that mentions the shop. Later tests rely on that
        // order.
        addUser(1, QStringLiteral("sara"), QStringLiteral("Sara Haddad"));
        addChat(1, 1, {}, 25 * 60, QStringLiteral("See you at the shop"), 0);
        addChat(2, 0, QStringLiteral("Bakers"), 3 * 3600, QStringLiteral("Flour arrives Monday"), 3);
        std::vector<chat::Message> rows;
        const QStringList texts{QStringLiteral("Are the invoices out?"), QStringLiteral("نعم، أُرسلت صباح اليوم"),
                                QStringLiteral("Great, thanks! See you at the shop"), QStringLiteral("إلى اللقاء")};
        QStringList ids;
        for (int n = 0; n < int(texts.size()); ++n) {
            // Senders alternate: n = 0 and 2 are from kAlice, n = 1 and 3 from user 1, so both
            // bubble colours are on show and the Arabic texts sit on the received side. Row
            // numbers run from 1 to 4; tests that store more messages use 7 and 9 to stay clear of
            // them.
            chat::Message m = messageRow(n + 1, QStringLiteral("text"), -1, n % 2 ? userUuid(1) : kAlice);
            // Puts the row into the direct chat seeded above; messageRow is not told which chat to
            // use.
            m.conversationId = chatUuid(1);
            m.content = texts.at(n);
            rows.push_back(m);
            ids << m.id;
        }
        storeMessages(*db_, rows);
        return ids;
    }

    // Sets the three places a widget can take its colours from: the current theme, the application
    // palette and the style sheet. Changing one alone would mix two themes on the same screen. The
    // current theme goes first, since the two later calls can make live widgets restyle
    // themselves.
    static void useTheme(const ThemeData& theme)
    {
        AppTheme::setCurrent(theme);
        QApplication::setPalette(theme.palette());
        qApp->setStyleSheet(ThemeStyleSheet::build(theme));
    }

    // Owned here, while screens_ holds a plain pointer to it.
    std::unique_ptr<FakeInfoServices> info_;
    ThemeData savedTheme_;
    QFont savedFont_;
    QPalette savedPalette_;
};

// Walks two themes, two languages and two sizes, eight rounds in all, with a new page in each.
// Unreadable texts are gathered over all rounds and reported together at the end, whereas a wait
// that times out stops the test at once, because there would be nothing sound to read.
TEST_F(ChatReadability, ListAndConversationReadInBothLanguagesAtBothSizes)
{
    const QStringList ids = seedConversation();
    QStringList findings;
    for (const bool dark : {false, true}) {
    useTheme(dark ? AppTheme::darkTheme() : savedTheme_);
    for (bool arabic : {false, true}) {
        useLanguage(arabic);
        for (QSize size : kSizes) {
            // Owns the widgets the page hands to its openers. Declared before page, so it is
            // destroyed after it, and the openers' references stay valid for as long as the page
            // can call them.
            std::vector<std::unique_ptr<QWidget>> pages;
            MessagesPage page(*services_);
            page.setFullPageOpener([&](QWidget* p) { pages.emplace_back(p); });
            page.setSheetOpener([&](QWidget* s) { pages.emplace_back(s); });
            page.resize(size);
            page.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
            ChatListScreen* list = page.list();
            // Two rows are expected because two chats are seeded. A row still loading has a
            // placeholder in place of its title, so reading now would measure the wrong words and
            // the search by title below would miss its chat.
            ASSERT_TRUE(QTest::qWaitFor([&] {
                if (list->model().rowCount() < 2) return false;
                for (int r = 0; r < list->model().rowCount(); ++r)
                    if (list->model().kindAt(r) == ChatListModel::Kind::loading) return false;
                return true;
            }, 10000));
            // Finds the direct chat by its title, so the test does not depend on the list's sort
            // order. If no row matches, the index stays -1 and the ASSERT_GE stops the test before
            // pickRow.
            int direct = -1;
            for (int r = 0; r < list->model().rowCount(); ++r)
                if (list->model().index(r).data(ChatListModel::TitleRole).toString() == QStringLiteral("Sara Haddad")) direct = r;
            ASSERT_GE(direct, 0);
            list->pickRow(direct);
            ChatScreen* chat = page.openConversation();
            ASSERT_TRUE(chat);
            // The spy counts from here on. No events are processed between pickRow and this line,
            // so a signal that comes from the event loop is still ahead and wait() sees it.
            QSignalSpy ready(chat, &ChatScreen::initialized);
            ASSERT_TRUE(ready.wait(5000));
            auto* view = chat->findChild<ConversationListView*>();
            ASSERT_TRUE(view);
            // The signal says the screen is ready, not that the view has placed its bubbles.
            // Waiting for the newest message matters because unreadableBubbles passes over a
            // bubble without a rectangle, and the check would then pass with nothing read.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !view->bubbleRectOf(ids.back()).isEmpty(); }, 5000));
            // Lets pending layout and paint events run, so the grab shows the finished page.
            QCoreApplication::processEvents();
            const QString at = where(size, arabic) + (dark ? QStringLiteral(" dark") : QString());
            // Works on a copy of the label, because QString::replace changes the string in place
            // and the findings below still need the blanks.
            grabToPng(&page, QStringLiteral("chat_read_list_and_conversation_%1").arg(QString(at).replace(u' ', u'_')));
            for (const QString& f : readOf(&page) + unreadableBubbles(&page, *view, ids))
                findings << at + QStringLiteral(" list and conversation: ") + f;
        }
    }
    }
    EXPECT_TRUE(findings.isEmpty()) << findings.size() << " findings:\n" << findings.join(u'\n').toStdString();
}

// Shows each of four screens in eight rounds of theme, language and size, 32 readings in all. The
// group, its members and a message with a reaction are stored first, so the screens have names,
// rows and counts to lay out.
TEST_F(ChatReadability, InfoScreensAndTheReportDialogReadInBothLanguages)
{
    seedConversation();
    // The lists go in as JSON text: with both ids filled in, the first becomes an array of two
    // strings. The name is not among the arguments of insert and is set on the record afterwards,
    // before createChat stores it.
    auto group = chat::ChatsCompanion::insert(kFixtureChat, QStringLiteral("group"),
                                              QStringLiteral("[\"%1\",\"%2\"]").arg(kAlice, userUuid(1)), QStringLiteral("{}"),
                                              QStringLiteral("[\"%1\"]").arg(kAlice), QStringLiteral("{}"));
    group.name = QStringLiteral("Bakers");
    (void)chat::ChatQueries(*db_).createChat(group).result();
    // The same two ids as in the chat record, so the record and the service agree on who belongs
    // to the group.
    info_->members = {kAlice, userUuid(1)};
    chat::Message m = messageRow(9, QStringLiteral("text"), -1, kAlice);
    m.content = QStringLiteral("Flour arrives Monday");
    // A JSON object from emoji to the ids of the people who chose it: here one thumbs up from user
    // 1, which gives the message info screen a reaction to show.
    m.reactions = QStringLiteral("{\"👍\":[\"%1\"]}").arg(userUuid(1));
    storeMessages(*db_, {m});

    // Holds functions that build the screens and not the screens themselves. Each call comes after
    // useTheme and useLanguage, so a screen is made under the theme and language it is read in.
    // The caller owns the result.
    const struct {
        const char* name;
        std::function<QWidget*()> make;
    } screens[] = {
        {"contact info", [&]() -> QWidget* { return new ContactInfoScreen(*info_, userUuid(1), QStringLiteral("Sara"), chatUuid(1)); }},
        {"group info", [&]() -> QWidget* { return new GroupInfoScreen(*info_, kFixtureChat, QStringLiteral("Bakers")); }},
        {"message info", [&]() -> QWidget* { return new MessageInfoScreen(*info_, m.id, true); }},
        {"report", [&]() -> QWidget* { return new ReportDialog(ChatInfoTexts::reportPreview(QStringLiteral("text"), *m.content), QStringLiteral("Sara")); }},
    };
    QStringList findings;
    for (const bool dark : {false, true}) {
    useTheme(dark ? AppTheme::darkTheme() : savedTheme_);
    for (bool arabic : {false, true}) {
        useLanguage(arabic);
        for (QSize size : kSizes) {
            const QString at = where(size, arabic) + (dark ? QStringLiteral(" dark") : QString());
            for (const auto& s : screens) {
                // The screen has no parent, so this pointer is what deletes it, before the next
                // one is built.
                std::unique_ptr<QWidget> screen(s.make());
                // A dialog at its own size; the info screens fill the conversation's place.
                if (qobject_cast<QDialog*>(screen.get())) screen->adjustSize();
                else screen->resize(size.width() / 2, size.height());
                screen->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get())) << s.name;
                // The cast gives null for a screen that is not an InfoPageFrame, such as the
                // report dialog, and the wait is left out. For the others, reading before loading
                // ends would measure a page without its contents.
                if (auto* frame = qobject_cast<InfoPageFrame*>(screen.get()))
                    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->isLoading(); }, 5000)) << s.name;
                // The group's members arrive after its record: read once their rows are in sight.
                if (qobject_cast<GroupInfoScreen*>(screen.get()))
                    ASSERT_TRUE(QTest::qWaitFor([&] {
                        const auto* row = screen->findChild<QWidget*>(QStringLiteral("groupMember_") + kAlice);
                        // The lookup gives null until the member's row is built. isVisibleTo then
                        // asks whether something between the row and the screen is still hidden,
                        // so a row that was made but not yet revealed does not end the wait.
                        return row && row->isVisibleTo(screen.get());
                    }, 5000));
                QCoreApplication::processEvents();
                grabToPng(screen.get(), QStringLiteral("chat_read_%1_%2").arg(QString::fromLatin1(s.name).replace(u' ', u'_'),
                                                                            QString(at).replace(u' ', u'_')));
                for (const QString& f : readOf(screen.get()))
                    findings << at + u' ' + QLatin1String(s.name) + QStringLiteral(": ") + f;
            }
        }
    }
    }
    EXPECT_TRUE(findings.isEmpty()) << findings.size() << " findings:\n" << findings.join(u'\n').toStdString();
}

// The sheets a conversation starts from, with people found and chosen: the
// new chat and new group sheets and the forward sheet, in both languages,
// light and dark, at their own size; the message menu too.
TEST_F(ChatReadability, TheSheetsReadInBothLanguagesLightAndDark)
{
    // One Latin and one Arabic name, so whichever way the sheet runs, one of its rows holds text
    // in the other direction. The list is handed over by the test as the answer to a search.
    const std::vector<DirectoryUser> found = {{userUuid(1), QStringLiteral("sara"), QStringLiteral("Sara Haddad")},
                                              {userUuid(2), QStringLiteral("omar"), QStringLiteral("عمر الخطيب")}};
    FakeForwardServices forwards;
    // A direct chat that has a handle under its name and, next, a group without one, so rows with
    // and without a second text are both laid out.
    forwards.list.push_back({QStringLiteral("c1"), QStringLiteral("Sara Haddad"), QStringLiteral("@sara"), false,
                             QDateTime::fromSecsSinceEpoch(1'720'000'000)});
    forwards.list.push_back({QStringLiteral("c2"), QStringLiteral("فريق المبيعات"), QString(), true,
                             QDateTime::fromSecsSinceEpoch(1'720'000'100)});
    QStringList findings;
    for (const bool dark : {false, true}) {
        useTheme(dark ? AppTheme::darkTheme() : savedTheme_);
        for (const bool arabic : {false, true}) {
            useLanguage(arabic);
            const QString at = QString::fromLatin1(arabic ? "ar" : "en") + (dark ? QStringLiteral(" dark") : QString());
            {
                NewChatSheet sheet(*services_);
                sheet.resize(420, 560);
                sheet.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
                sheet.searchField().setText(QStringLiteral("a"));
                // Answers the newest request, which must be recorded by the time setText returns:
                // with nothing asked yet, size() - 1 would wrap round to a huge index. services_
                // is shared by every round, so the index grows and cannot be a fixed 0.
                services_->answer(services_->asked.size() - 1, found);
                ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.results().size() == 2; }));
                QCoreApplication::processEvents();
                grabToPng(&sheet, QStringLiteral("chat_read_new_chat_%1").arg(QString(at).replace(u' ', u'_')));
                for (const QString& f : readOf(&sheet)) findings << at + QStringLiteral(" new chat: ") + f;
            }
            {
                NewGroupSheet sheet(*services_);
                sheet.resize(420, 560);
                sheet.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
                // The count before typing is also the index of the request to come. If three were
                // asked earlier, the new one is number 3 and the size becomes 4. The wait below is
                // needed because this sheet may ask some time after the text changes.
                const std::size_t before = services_->asked.size();
                sheet.searchField().setText(QStringLiteral("a"));
                ASSERT_TRUE(QTest::qWaitFor([&] { return services_->asked.size() == before + 1; }));
                services_->answer(before, found);
                ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.results().size() == 2; }));
                // Chooses the first person found, so the sheet is read with a chosen person on it;
                // the group name typed next fills the field that clippedFields looks at.
                sheet.toggleRow(0);
                sheet.nameField().setText(QStringLiteral("Bakers"));
                QCoreApplication::processEvents();
                grabToPng(&sheet, QStringLiteral("chat_read_new_group_%1").arg(QString(at).replace(u' ', u'_')));
                for (const QString& f : readOf(&sheet)) findings << at + QStringLiteral(" new group: ") + f;
            }
            {
                ForwardSheet sheet(forwards, {});
                sheet.resize(420, 560);
                sheet.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
                // The chats arrive after the sheet is shown; toggling c1 before then would have no
                // row to mark.
                ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.chatsLoaded(); }));
                sheet.toggleChat(QStringLiteral("c1"));
                QCoreApplication::processEvents();
                grabToPng(&sheet, QStringLiteral("chat_read_forward_%1").arg(QString(at).replace(u' ', u'_')));
                for (const QString& f : readOf(&sheet)) findings << at + QStringLiteral(" forward: ") + f;
            }
            // The composer's attach sheets, its camera question and its emoji panel.
            QWidget host;
            host.resize(480, 640);
            host.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
            // Shows, reads and then deletes the dialog it is given, so callers pass a new one and
            // keep no pointer. ASSERT_TRUE needs a function that returns void, and when it fails
            // it leaves this lambda, not the whole test.
            const auto readDialog = [&](QDialog* dialog, const char* name) {
                dialog->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog)) << name;
                QCoreApplication::processEvents();
                grabToPng(dialog, QStringLiteral("chat_read_%1_%2").arg(QString::fromLatin1(name), QString(at).replace(u' ', u'_')));
                for (const QString& f : readOf(dialog)) findings << at + u' ' + QLatin1String(name) + QStringLiteral(": ") + f;
                delete dialog;
            };
            // The title and labels are handed in by the caller, so the test picks the Arabic or
            // English words itself; useLanguage alone would not change them.
            readDialog(new AttachmentSheet(arabic ? QStringLiteral("اختر من المعرض") : QStringLiteral("Select from gallery"),
                                           {{QStringLiteral("galleryAll"), AttachmentSheet::photoLibrary,
                                             arabic ? QStringLiteral("الكل") : QStringLiteral("All"), {}},
                                            {QStringLiteral("attachDocument"), AttachmentSheet::attachFile,
                                             arabic ? QStringLiteral("مستند") : QStringLiteral("Document"), {}}},
                                           &host),
                       "attach");
            readDialog(AttachmentSheet::cameraDialog(true, {}, {}, &host), "camera_question");
            {
                // The message menu over the window, every entry offered, Unstar included.
                MessageMenuActions actions;
                // Fills five callbacks through their addresses with functions that do nothing.
                // They are there to have the entries offered; the test reads the menu and does not
                // press them.
                for (std::function<void()>* a : {&actions.reply, &actions.forward, &actions.info, &actions.select, &actions.report})
                    *a = [] {};
                MessageMenu* menu = MessageMenu::open(&host, {QStringLiteral("the invoice"), false, true}, std::move(actions),
                                                      QRectF(40, 300, 300, 60), QPoint(120, 330), &host);
                ASSERT_TRUE(menu);
                QCoreApplication::processEvents();
                grabToPng(&host, QStringLiteral("chat_read_menu_%1").arg(QString(at).replace(u' ', u'_')));
                // The reaction emoji are colour pictures, not text.
                for (const QString& f : readOf(&host))
                    if (!f.contains(QLatin1String("messageMenuEmoji"))) findings << at + QStringLiteral(" message menu: ") + f;
                MessageMenu::dismiss();
                // Objects released with deleteLater wait for a DeferredDelete event, which
                // processEvents does not deliver in every case. Sending it here makes sure a
                // dismissed menu is gone before the same host is used for the emoji panel.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            {
                // Declared before the panel, which holds a pointer to it, so the panel is
                // destroyed first. Both are locals with host as parent: they go before host does
                // and take themselves off its child list, so nothing is deleted twice.
                QPlainTextEdit field(&host);
                EmojiPanel panel(&field, {}, &host);
                panel.resize(420, 320);
                panel.show();
                QCoreApplication::processEvents();
                grabToPng(&panel, QStringLiteral("chat_read_emoji_%1").arg(QString(at).replace(u' ', u'_')));
                for (const QString& f : readOf(&panel)) findings << at + QStringLiteral(" emoji panel: ") + f;
            }
        }
    }
    EXPECT_TRUE(findings.isEmpty()) << findings.size() << " findings:\n" << findings.join(u'\n').toStdString();
}

// The entry under the pointer reads in every theme: its band was the
// theme's outline, black on the Light theme, and its black words vanished.
TEST_F(ChatReadability, TheMessageMenusHoveredEntryReadsInEveryTheme)
{
    // One round for each theme, comparing two colours: the band drawn behind the hovered entry and
    // the colour of its words. Language plays no part, so the English texts are enough.
    for (const ThemeData& theme : {AppTheme::lightTheme(), AppTheme::oceanBlueTheme(), AppTheme::darkTheme()}) {
        useTheme(theme);
        QWidget host;
        host.resize(480, 640);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        MessageMenuActions actions;
        actions.reply = [] {};
        MessageMenu* menu = MessageMenu::open(&host, {QStringLiteral("the invoice"), false, false}, std::move(actions),
                                              QRectF(40, 300, 300, 60), QPoint(120, 330), &host);
        ASSERT_TRUE(menu);
        QCoreApplication::processEvents();
        QPushButton* entry = nullptr;
        // Takes the first entry that is on show. Entries may exist and be hidden when their action
        // was not given, and the pointer could not come onto one of those.
        for (QPushButton* b : host.findChildren<QPushButton*>(QStringLiteral("messageMenuEntry")))
            if (b->isVisible()) {
                entry = b;
                break;
            }
        ASSERT_TRUE(entry);
        // The pointer moved onto it, as a user reaches for it.
        QTest::mouseMove(&host, QPoint(2, 2));
        // The move to the host's corner above comes first, so that this one is a real change of
        // position and the entry gets its enter event even if the pointer was already there in the
        // last round.
        QTest::mouseMove(entry, QPoint(entry->width() / 2, entry->height() / 2));
        ASSERT_TRUE(QTest::qWaitFor([&] { return entry->underMouse(); })) << "the pointer never came onto the entry";
        entry->update();
        QCoreApplication::processEvents();
        const QImage drawn = host.grab().toImage();
        // Samples the background near the entry's right edge at half height, away from the words:
        // an entry of 200x40 is read at (194, 20). A point on a letter would give the ink and not
        // the band.
        const QColor band = drawn.pixelColor(entry->mapTo(&host, QPoint(entry->width() - 6, entry->height() / 2)));
        QLabel* words = entry->findChild<QLabel*>(QStringLiteral("menuRowText"));
        ASSERT_TRUE(words);
        // Taken from the label's palette and not from a pixel, since the smoothed edges of letters
        // mix ink and background into colours that are neither.
        const QColor ink = words->palette().color(QPalette::WindowText);
        EXPECT_GE(toneContrast(band, ink), 4.5)
            << qPrintable(theme.scheme.primary.name()) << ": words " << qPrintable(ink.name()) << " on "
            << qPrintable(band.name());
        MessageMenu::dismiss();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The thin rules of the message menu (before its emoji row) and of the emoji
// panel (under its tabs) are drawn in the theme's divider colour: a plain
// frame line took the text colour, black on the light themes and near-white
// on the dark one.
TEST_F(ChatReadability, TheMenuAndEmojiPanelRulesAreTheDividerColour)
{
    // Gives the colour of each thin rule inside a widget, read at the middle of its top row. A
    // rule is a visible frame exactly one pixel high and more than 40 wide; labels are left out
    // because QLabel is itself a QFrame. The image must be a grab of the same widget, since
    // positions are mapped to it.
    const auto ruleColours = [](QWidget* in, const QImage& drawn) {
        QStringList found;
        for (QFrame* f : in->findChildren<QFrame*>())
            if (f->height() == 1 && f->width() > 40 && f->isVisible() && !qobject_cast<QLabel*>(f))
                found << drawn.pixelColor(f->mapTo(in, QPoint(f->width() / 2, 0))).name();
        return found;
    };
    for (const bool dark : {false, true}) {
        useTheme(dark ? AppTheme::darkTheme() : savedTheme_);
        // Read after useTheme, so it is this round's colour. name() gives "#rrggbb" without alpha,
        // on both sides of the comparison. The list has one entry, so the checks also fix the
        // number of rules: none gives an empty string and two give two names, and both fail.
        const QStringList wanted{AppTheme::current().colors.divider.name()};
        QWidget host;
        host.resize(480, 640);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        MessageMenuActions actions;
        actions.reply = [] {};
        MessageMenu* menu = MessageMenu::open(&host, {QStringLiteral("the invoice"), false, false}, std::move(actions),
                                              QRectF(40, 300, 300, 60), QPoint(120, 330), &host);
        ASSERT_TRUE(menu);
        QCoreApplication::processEvents();
        EXPECT_EQ(ruleColours(&host, host.grab().toImage()).join(u' ').toStdString(), wanted.join(u' ').toStdString())
            << (dark ? "dark" : "light") << " menu";
        MessageMenu::dismiss();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QPlainTextEdit field(&host);
        EmojiPanel panel(&field, {}, &host);
        panel.resize(420, 320);
        panel.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(ruleColours(&panel, panel.grab().toImage()).join(u' ').toStdString(), wanted.join(u' ').toStdString())
            << (dark ? "dark" : "light") << " emoji panel";
    }
}

// The document's send page (a sender-named file with a long Arabic name)
// and the starred list, filled and empty, in both languages, light and dark.
TEST_F(ChatReadability, TheDocumentPageAndStarredListReadInBothLanguagesLightAndDark)
{
    // Only the direct chat gets a starred message, number 7, so the same screen opened for chat 1
    // shows a filled list and for chat 2 its empty state.
    seedConversation();
    chat::Message starred = messageRow(7, QStringLiteral("text"), -1, kAlice);
    starred.conversationId = chatUuid(1);
    starred.content = QStringLiteral("نعم، أُرسلت صباح اليوم");
    storeMessages(*db_, {starred});
    // Sets the star straight in the table. The id is copied into the lambda, so it stays valid
    // whenever the database runs it, and waitForFinished holds the test until the update is done;
    // a screen built earlier could load the list without the star.
    db_->run([id = starred.id](chat::ChatDatabaseBase& base) {
           (void)base.connection().execute("UPDATE messages SET is_starred = 1 WHERE id = ?", {id});
       })
        .waitForFinished();
    const struct {
        const char* name;
        std::function<QWidget*()> make;
    } screens[] = {
        {"document", [] () -> QWidget* {
             // The path is just text here and no such file is created by the test. The callback
             // takes any arguments and does nothing, since the page is read and not sent from.
             return new DocumentPreviewScreen(QStringLiteral("/home/a/تقارير/تقرير المبيعات الشهري للفرع الرئيسي.pdf"),
                                              QStringLiteral("تقرير المبيعات الشهري للفرع الرئيسي.pdf"),
                                              QStringLiteral("application/pdf"), 1536, [](auto&&...) {});
         }},
        {"starred", [&]() -> QWidget* { return new StarredMessagesScreen(*info_, chatUuid(1), QStringLiteral("Sara Haddad"), false); }},
        {"starred empty", [&]() -> QWidget* { return new StarredMessagesScreen(*info_, chatUuid(2), QStringLiteral("Bakers"), true); }},
    };
    QStringList findings;
    for (const bool dark : {false, true}) {
        useTheme(dark ? AppTheme::darkTheme() : savedTheme_);
        for (const bool arabic : {false, true}) {
            useLanguage(arabic);
            const QString at = QString::fromLatin1(arabic ? "ar" : "en") + (dark ? QStringLiteral(" dark") : QString());
            for (const auto& s : screens) {
                std::unique_ptr<QWidget> screen(s.make());
                screen->resize(480, 640);
                screen->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get())) << s.name;
                // Screens built on InfoPageFrame load their contents after they are shown; for any
                // other the cast gives null and the test goes straight on to read it.
                if (auto* frame = qobject_cast<InfoPageFrame*>(screen.get()))
                    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->isLoading(); }, 5000)) << s.name;
                QCoreApplication::processEvents();
                grabToPng(screen.get(), QStringLiteral("chat_read_%1_%2").arg(QString::fromLatin1(s.name).replace(u' ', u'_'),
                                                                            QString(at).replace(u' ', u'_')));
                for (const QString& f : readOf(screen.get())) findings << at + u' ' + QLatin1String(s.name) + QStringLiteral(": ") + f;
            }
        }
    }
    EXPECT_TRUE(findings.isEmpty()) << findings.size() << " findings:\n" << findings.join(u'\n').toStdString();
}

// The conversation's selection and search bars, and the pages a picture goes
// through before it is sent, as a user meets them in either theme.
TEST_F(ChatReadability, TheBarsAndThePicturePagesReadInBothLanguagesLightAndDark)
{
    const QStringList ids = seedConversation();
    // Declared ahead of the pages that use it, so it outlives each of them. screens_ gets a plain
    // pointer to this local, which is cleared again at the end of the test.
    FakeActionServices actions(*db_);  // the search bar's query
    screens_->actions = &actions;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A real picture file in a temporary folder, which is removed with its contents when dir goes.
    // The blank in its name goes through the preview and the editor as well.
    QImage picture(QSize(640, 420), QImage::Format_RGB32);
    picture.fill(QColor(0x3A, 0x7B, 0xD5));
    const QString picturePath = dir.filePath(QStringLiteral("shop front.png"));
    ASSERT_TRUE(picture.save(picturePath, "PNG"));
    QStringList findings;
    for (const bool dark : {false, true}) {
        useTheme(dark ? AppTheme::darkTheme() : savedTheme_);
        for (const bool arabic : {false, true}) {
            useLanguage(arabic);
            const QString at = QString::fromLatin1(arabic ? "ar" : "en") + (dark ? QStringLiteral(" dark") : QString());
            const QString file = QString(at).replace(u' ', u'_');
            // The shared ending of each step: let events run, save a picture, gather findings
            // under the theme, language and step name. The caller has to bring the widget into the
            // wanted state first.
            auto read = [&](QWidget* w, const char* name) {
                QCoreApplication::processEvents();
                grabToPng(w, QStringLiteral("chat_read_%1_%2").arg(QString::fromLatin1(name).replace(u' ', u'_'), file));
                for (const QString& f : readOf(w)) findings << at + u' ' + QLatin1String(name) + QStringLiteral(": ") + f;
            };
            {
                std::vector<std::unique_ptr<QWidget>> pages;
                MessagesPage page(*services_);
                page.setFullPageOpener([&](QWidget* p) { pages.emplace_back(p); });
                page.setSheetOpener([&](QWidget* s) { pages.emplace_back(s); });
                page.resize(kSizes[0]);
                page.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
                ChatListScreen* list = page.list();
                int direct = -1;
                // The condition also records the row it finds. The title becomes the person's name
                // once the user is read, so a row with that title exists and is loaded, and direct
                // is ready for pickRow.
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    for (int r = 0; r < list->model().rowCount(); ++r)
                        if (list->model().index(r).data(ChatListModel::TitleRole).toString() == QStringLiteral("Sara Haddad")) direct = r;
                    return direct >= 0;
                }, 10000));
                list->pickRow(direct);
                ChatScreen* chat = page.openConversation();
                ASSERT_TRUE(chat);
                QSignalSpy ready(chat, &ChatScreen::initialized);
                ASSERT_TRUE(ready.wait(5000));
                auto* view = chat->findChild<ConversationListView*>();
                ASSERT_TRUE(QTest::qWaitFor([&] { return !view->bubbleRectOf(ids.back()).isEmpty(); }, 5000));
                // Two calls, the second adding to the first, so the title must count 2. Both ids
                // are messages from kAlice.
                chat->enterSelection(ids.at(0));
                chat->enterSelection(ids.at(2));
                EXPECT_TRUE(chat->findChild<QWidget*>(QStringLiteral("chatSelectionBar"))->isVisible()) << at.toStdString();
                EXPECT_EQ(chat->findChild<QLabel*>(QStringLiteral("chatSelectionTitle"))->text(),
                          arabic ? QStringLiteral("تم تحديد 2") : QStringLiteral("2 selected"));
                if (arabic) EXPECT_EQ(leftInEnglish(textsOn(page)), QStringList()) << at.toStdString();
                read(&page, "selection");
                // Selection ends before the search starts, so each reading has one bar on the page
                // and a finding can be traced to it.
                chat->exitSelection();
                chat->enterSearchMode();
                auto* field = chat->findChild<QLineEdit*>(QStringLiteral("chatSearchField"));
                ASSERT_TRUE(field);
                // Typed key by key, so the field sends its change signals as it does for a person
                // at the keyboard.
                QTest::keyClicks(field, QStringLiteral("shop"));
                // Of the four seeded messages just the third has "shop" in it, hence one hit and
                // the first one current. Changing the seeded texts would change this count.
                ASSERT_TRUE(QTest::qWaitFor([&] { return chat->searchCounter() == QStringLiteral("1 / 1"); }, 5000)) << at.toStdString();
                if (arabic) EXPECT_EQ(leftInEnglish(textsOn(page)), QStringList()) << at.toStdString();
                read(&page, "search");
                chat->exitSearchMode();
                // The list's own search: the matching chats, the "Messages" header and a hit.
                auto* listSearch = list->findChild<QLineEdit*>(QStringLiteral("chat_list_search"));
                ASSERT_TRUE(listSearch);
                QTest::keyClicks(listSearch, QStringLiteral("shop"));
                // Matching chats can be listed while the message search is still running, so the
                // wait is for a row of kind hit. Without it the header and the hit might be
                // missing from the reading.
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    for (int r = 0; r < list->model().rowCount(); ++r)
                        if (list->model().kindAt(r) == ChatListModel::Kind::hit) return true;
                    return false;
                }, 5000)) << at.toStdString();
                read(&page, "list search");
            }
            {
                // Two items, so the preview has more than one to show. Just the first has a file
                // behind it; clip.mp4 is not written to the folder.
                MediaPreviewScreen preview({{picturePath, false}, {dir.filePath(QStringLiteral("clip.mp4")), true}}, {}, {});
                preview.resize(800, 640);
                preview.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
                (void)preview.grab();
                // The grab above makes the page paint once before the count is looked at; from
                // then on the wait runs until no picture is outstanding, so the page is read with
                // what it could load.
                ASSERT_TRUE(QTest::qWaitFor([&] { return preview.pictures().pending() == 0; }, 5000));
                read(&preview, "media preview");
            }
            {
                PictureEditor editor(picturePath);
                editor.resize(800, 640);
                // Made before show(), so a signal sent while the window is coming up is counted.
                // wait() sees just signals that arrive after it is called, which is why the count
                // is checked first.
                QSignalSpy loaded(&editor, &PictureEditor::loaded);
                editor.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
                ASSERT_TRUE(loaded.count() > 0 || loaded.wait(5000));
                read(&editor, "picture editor");
            }
        }
    }
    // The services are a local of this test, while screens_ lives on into TearDown. Clearing the
    // pointer keeps it from outliving what it points to.
    screens_->actions = nullptr;
    EXPECT_TRUE(findings.isEmpty()) << findings.size() << " findings:\n" << findings.join(u'\n').toStdString();
}

}  // namespace
