// The chat in Arabic: relative times and day labels take Arabic forms, and
// the list, the conversation, the message menu and the new chat and group
// sheets show Arabic texts with none of their English ones left over.
#include "app/features/chat/models/chat_info_texts.h"
#include "app/features/chat/models/chat_list_model.h"
#include "app/features/chat/models/message_actions.h"
#include "app/features/chat/models/message_time_labels.h"
#include "app/features/chat/pages/chat_list_screen.h"
#include "app/features/chat/pages/chat_screen.h"
#include "app/features/chat/pages/messages_page.h"
#include "app/features/chat/pages/new_chat_sheet.h"
#include "app/features/chat/pages/new_group_sheet.h"
#include "app/features/chat/pages/reply_banner.h"
#include "app/features/chat/widgets/media_bubble_rules.h"
#include "app/features/chat/widgets/message_menu.h"
#include "app/features/chat/widgets/reactors_sheet.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/locale_service.h"
#include "chat/services/report_submission.h"

#include "tests/features/chat/arabic_texts.h"
#include "tests/features/chat/messages_fixture.h"
#include "tests/support/screenshot.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace orvo;
using namespace orvo::test;

namespace {

// Adds the Arabic language and a messages page to the shared fixture, and owns whatever full pages
// and sheets that page asks to open.
class ChatArabicTexts : public MessagesFixture {
protected:
    void SetUp() override
    {
        // The base sets up first, and TearDown undoes the steps in reverse: English returns before
        // the base cleans up.
        MessagesFixture::SetUp();
        useLanguage(true);
    }
    void TearDown() override
    {
        useLanguage(false);
        MessagesFixture::TearDown();
    }

    MessagesPage& shown(QSize size)
    {
        // A second call deletes the earlier page, so the returned reference is good only until
        // then or until the fixture ends.
        page_ = std::make_unique<MessagesPage>(*services_);
        // Each full page is kept until the test ends, while a new sheet replaces and deletes the
        // one before. Both openers take ownership of the raw pointer they are given.
        page_->setFullPageOpener([this](QWidget* p) { pages_.emplace_back(p); });
        page_->setSheetOpener([this](QWidget* s) { sheet_.reset(s); });
        page_->resize(size);
        page_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page_.get()));
        return *page_;
    }

    // Destroyed last of these three, so the sheet and the full pages are gone before the page that
    // opened them.
    std::unique_ptr<MessagesPage> page_;
    std::vector<std::unique_ptr<QWidget>> pages_;
    std::unique_ptr<QWidget> sheet_;
};

// A report that stops names its reason in the active language; a reason
// from elsewhere (a server error) is shown as it came.
TEST(ChatArabicReport, FailureReasonsFollowTheLanguage)
{
    // The constants serve twice: as the reason handed in and as the text expected in English.
    const std::pair<const char*, const char*> reasons[] = {
        {chat::ReportSubmission::kNoSupport, "لم يُعثر على حساب الدعم."},
        {chat::ReportSubmission::kReportNotSent, "تعذّر إرسال البلاغ."},
        {chat::ReportSubmission::kNoticeNotSent, "تعذّر إرسال إشعار البلاغ."},
        {chat::ReportSubmission::kNotForwarded, "تعذّرت إعادة توجيه الرسالة المُبلَّغ عنها."},
    };
    // Arabic comes first, so the loop ends with English active and later tests start from there.
    for (bool arabic : {true, false}) {
        useLanguage(arabic);
        for (const auto& [english, shown] : reasons)
            EXPECT_EQ(ChatInfoTexts::reportFailure(QString::fromLatin1(english)),
                      arabic ? QString::fromUtf8(shown) : QString::fromLatin1(english));
        // "timeout" is none of the known reasons, so it has to come back unchanged in both
        // languages.
        EXPECT_EQ(ChatInfoTexts::reportFailure(QStringLiteral("timeout")), QStringLiteral("timeout"));
    }
}

// The reply banner names a quoted medium in the active language; a caption,
// a file's name and a text are the sender's own words and stay as written.
TEST(ChatArabicReplyBanner, AQuotedMediumsLabelFollowsTheLanguage)
{
    // The type decides whether a label is looked for, and only the label changes. With "image", "📷
    // Photo: at the beach" becomes "📷 صورة: at the beach"; with "text", "📷 Photo" stays as it is.
    const struct {
        const char* type;
        const char* preview;
        const char* arabic;
    } cases[] = {
        {"image", "📷 Photo", "📷 صورة"},
        {"image", "📷 Photo: at the beach", "📷 صورة: at the beach"},
        {"video", "🎥 Video", "🎥 فيديو"},
        {"voice", "🎤 Voice message", "🎤 رسالة صوتية"},
        {"audio", "🎤 Voice message", "🎤 رسالة صوتية"},
        {"document", "📄 Document", "📄 مستند"},
        {"file", "📄 terms.pdf", "📄 terms.pdf"},
        {"location", "📍 Location", "📍 الموقع"},
        {"contact", "👤 Contact", "👤 جهة اتصال"},
        {"gif", "🎞️ GIF", "🎞️ صورة متحركة"},
        {"sticker", "🎨 Sticker", "🎨 ملصق"},
        {"text", "📷 Photo", "📷 Photo"},  // a text that reads like a label is a text
    };
    for (bool arabic : {true, false}) {
        useLanguage(arabic);
        // One banner serves all cases of a language, so each show() also has to replace what the
        // case before left in it.
        ReplyBanner banner;
        for (const auto& c : cases) {
            // The comparison below prints no case of its own, so the trace adds the type and the
            // preview to a failure.
            SCOPED_TRACE(std::string(c.type) + " " + c.preview);
            banner.show(QString::fromUtf8(c.preview), QStringLiteral("Sara"), std::nullopt, QString::fromLatin1(c.type));
            // In English the preview has to come out exactly as it went in, so that column doubles
            // as the expected text.
            EXPECT_EQ(banner.previewText(), QString::fromUtf8(arabic ? c.arabic : c.preview));
        }
        // The last case was a plain text. The captioned photo is put back so that the picture
        // shows a translated label next to the sender's words.
        banner.show(QStringLiteral("📷 Photo: at the beach"), QStringLiteral("Sara"), std::nullopt, QStringLiteral("image"));
        banner.resize(420, banner.sizeHint().height());
        grabToPng(&banner, arabic ? QStringLiteral("reply_banner_arabic") : QStringLiteral("reply_banner_english"));
    }
    useLanguage(false);
}

TEST(ChatArabicTimes, RelativeTimesTakeTheArabicCountForms)
{
    useLanguage(true);
    // One fixed moment is handed to each call, so the result depends only on the seconds taken off
    // and not on how long the test runs.
    const QDateTime now = QDateTime::currentDateTime();
    // The cases sit on the edges between units: 60 seconds is the first minute, 3600 the first
    // hour and 86400 the first day. One and two are words without a digit, 3 to 10 take the plural
    // and larger counts the singular: 5 * 60 gives "5 دقائق", 25 * 60 gives "25 دقيقة".
    const struct {
        qint64 secs;
        const char* expected;
    } cases[] = {
        {30, "الآن"},
        {60, "منذ دقيقة"},
        {2 * 60, "منذ دقيقتين"},
        {5 * 60, "منذ 5 دقائق"},
        {25 * 60, "منذ 25 دقيقة"},
        {3600, "منذ ساعة"},
        {2 * 3600, "منذ ساعتين"},
        {10 * 3600, "منذ 10 ساعات"},
        {23 * 3600, "منذ 23 ساعة"},
        {86400, "منذ يوم"},
        {2 * 86400, "منذ يومين"},
        {3 * 86400, "منذ 3 أيام"},
    };
    for (const auto& c : cases) {
        const QString expected = QString::fromUtf8(c.expected);
        // The chat list and the last-seen line have to word the same distance alike.
        EXPECT_EQ(ChatListModel::timeText(now.addSecs(-c.secs), now), expected) << c.secs;
        EXPECT_EQ(ChatInfoTexts::lastSeen(now.addSecs(-c.secs), now), expected) << c.secs;
    }
    // A chat without a time reads as "now" instead of showing an empty label.
    EXPECT_EQ(ChatListModel::timeText(std::nullopt, now), QStringLiteral("الآن"));
    // Back in English the short forms return.
    useLanguage(false);
    EXPECT_EQ(ChatListModel::timeText(now.addSecs(-25 * 60), now), QStringLiteral("25m ago"));
    EXPECT_EQ(ChatInfoTexts::lastSeen(now.addSecs(-2 * 3600), now), QStringLiteral("2h ago"));
}

// The status lines of a media bubble's transfer, in Arabic with their figure.
TEST(ChatArabicTimes, MediaTransferLinesAreArabic)
{
    // Builds a message with only the fields that the status lines are tested on. The optionals
    // matter: an empty one means that no transfer state is known, which is not the same as a
    // failed or finished transfer.
    const auto row = [](const char* status, std::optional<QString> upload, double up, std::optional<QString> download,
                        double down) {
        chat::Message m;
        m.id = QStringLiteral("m");
        m.type = QStringLiteral("document");
        m.status = QString::fromUtf8(status);
        m.uploadStatus = upload;
        m.uploadProgress = up;
        m.downloadStatus = download;
        m.downloadProgress = down;
        return m;
    };
    useLanguage(true);
    // An upload state, when there is one, picks the line. Without one the message's own status
    // does: "sending" at 0.2 reads as sending 20%, and "pending" at 0 carries no figure. Progress
    // is a fraction shown as a rounded percentage, so 0.456 gives 46%, where cutting off would
    // give 45%.
    const struct {
        chat::Message m;
        bool upload;
        const char* expected;
    } cases[] = {
        {row("sending", QStringLiteral("uploading"), 0.456, {}, 0), true, "جارٍ الرفع 46%..."},
        {row("sending", QStringLiteral("pending"), 0, {}, 0), true, "جارٍ التحضير..."},
        {row("sending", QStringLiteral("failed"), 0, {}, 0), true, "فشل الرفع"},
        {row("sending", {}, 0.2, {}, 0), true, "جارٍ الإرسال 20%..."},
        {row("pending", {}, 0, {}, 0), true, "جارٍ الإرسال..."},
        {row("delivered", {}, 0, QStringLiteral("downloading"), 0.42), false, "جارٍ التنزيل 42%..."},
        {row("delivered", {}, 0, QStringLiteral("failed"), 0), false, "فشل التنزيل"},
        {row("delivered", {}, 0, QStringLiteral("completed"), 1), false, "تم التنزيل"},
    };
    for (const auto& c : cases) {
        // The flag picks the function under test, as uploads and downloads have separate wordings.
        const QString shown = c.upload ? MediaBubbleRules::uploadStatusText(c.m) : MediaBubbleRules::downloadStatusText(c.m);
        EXPECT_EQ(shown, QString::fromUtf8(c.expected));
    }
    useLanguage(false);
    // The same message gives English words now, so the line is made at each call and not kept from
    // the Arabic run.
    EXPECT_EQ(MediaBubbleRules::uploadStatusText(cases[0].m), QStringLiteral("Uploading 46%..."));
}

// A reactor whose name is not known shows the raw id, cut in its middle, so
// each row's emoji stays in sight at its end and no row scrolls sideways;
// the user's own row is not drawn as chosen.
TEST(ChatArabicTimes, AReactorsLongIdLeavesTheEmojiInSight)
{
    // 36 characters with no name to stand in for them, which is long for a row in a sheet 300
    // pixels wide.
    const QString id = QStringLiteral("eeeeeeee-0000-4000-8000-000000000001");
    for (const bool arabic : {false, true}) {
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        useLanguage(arabic);
        // The reactions are JSON: each emoji maps to the ids that chose it. Here one emoji has two
        // reactors, the user ("me") and the long id.
        ReactorsSheet sheet(QStringLiteral("{\"\U0001F44D\":[\"me\",\"%1\"]}").arg(id), QStringLiteral("me"), {}, [](const QString&) {});
        sheet.resize(300, 420);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        // The rows are measured only after loading has ended, since a row may still change until
        // then.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.isLoading(); }));
        QCoreApplication::processEvents();
        auto* list = sheet.findChild<QListWidget*>();
        ASSERT_TRUE(list);
        int marks = 0;
        for (QLabel* label : list->findChildren<QLabel*>()) {
            // A row has other labels too, so only those whose whole text is the emoji are
            // measured.
            if (label->text() != QStringLiteral("\U0001F44D")) continue;
            // The label's place is turned into the viewport's coordinates, and the whole rectangle
            // has to lie inside. This catches an emoji pushed out on either side, which matters
            // because Arabic rows run from right to left.
            const QRect shown(label->mapTo(list->viewport(), QPoint(0, 0)), label->size());
            EXPECT_TRUE(list->viewport()->rect().contains(shown)) << "emoji at " << shown.x() << " of " << list->viewport()->width();
            ++marks;
        }
        // One emoji for each of the two rows. Without this count, a list with no emoji labels
        // would pass the loop unchecked.
        EXPECT_EQ(marks, 2);
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
        // The user's own row is drawn on the same ground as the others: none is marked chosen.
        const QImage shown = list->viewport()->grab().toImage();
        // Pixels are compared in the middle column, two below each row's top edge. Row 0 is the
        // user's own and row 1 the other reactor's, so a highlight on the first would change its
        // colour.
        const int x = shown.width() / 2;
        const QRect own = list->visualItemRect(list->item(0)), other = list->visualItemRect(list->item(1));
        // Just inside each row's top edge, clear of its letter, words and emoji.
        EXPECT_EQ(shown.pixel(x, own.top() + 2), shown.pixel(x, other.top() + 2));
    }
    useLanguage(false);
}

// Who reacted with what: the sheet's title, its count badge and the user's own
// row in the page's language.
TEST(ChatArabicTimes, TheReactorsSheetIsArabic)
{
    const QString reactions = QStringLiteral("{\"\U0001F44D\":[\"me\",\"bob\"]}");
    // "mine" is the user's row as rows() gives it, with its parts split by bars: name, hint,
    // emoji. Other reactors have no hint, so bob's row has two parts.
    const struct {
        bool arabic;
        const char* title;
        const char* all;
        const char* mine;
    } cases[] = {
        {false, "Reactions", "All: 2", "You|tap to remove|\U0001F44D"},
        {true, "التفاعلات", "الكل: 2", "أنت|اضغط للإزالة|\U0001F44D"},
    };
    for (const auto& c : cases) {
        useLanguage(c.arabic);
        ReactorsSheet sheet(reactions, QStringLiteral("me"), {}, [](const QString&) {});
        // The sheet is neither shown nor waited for, so title, badges and rows have to be ready
        // when the constructor returns.
        EXPECT_EQ(sheet.windowTitle(), QString::fromUtf8(c.title));
        // front() on an empty list is undefined, so the test stops here if there are no badges.
        ASSERT_FALSE(sheet.badges().isEmpty());
        EXPECT_EQ(sheet.badges().front(), QString::fromUtf8(c.all));
        EXPECT_EQ(sheet.rows(), QStringList({QString::fromUtf8(c.mine), QStringLiteral("bob|\U0001F44D")}));
        const QStringList shown = textsOn(sheet);
        // Takes the second part of the row, for example "tap to remove", and looks for it among
        // the sheet's own texts. This ties what rows() reports to what the widgets hold.
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.mine).section(QLatin1Char('|'), 1, 1))) << c.arabic;
    }
    useLanguage(false);
}

TEST(ChatArabicTimes, DayLabelsAndClockAreArabic)
{
    useLanguage(true);
    // A Saturday noon; the labels count days back from it.
    const QDateTime now(QDate(2026, 12, 26), QTime(12, 0));
    // Each case takes another branch: the same day gives only the clock in the bubble, the day
    // before its word, five days back the weekday, and months back the date as day/month/year
    // without leading zeros. Hours use the twelve-hour clock, so 13:30 reads "1:30 م".
    const struct {
        QDateTime when;
        const char* separator;
        const char* bubble;
    } cases[] = {
        {QDateTime(QDate(2026, 12, 26), QTime(9, 5)), "اليوم", "9:05 ص"},
        {QDateTime(QDate(2026, 12, 25), QTime(13, 30)), "أمس", "أمس 1:30 م"},
        {QDateTime(QDate(2026, 12, 21), QTime(9, 7)), "الاثنين", "الاثنين 9:07 ص"},
        {QDateTime(QDate(2026, 3, 5), QTime(9, 7)), "5/3/2026", "5/3/2026 9:07 ص"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MessageTimeLabels::dateSeparator(c.when, now), QString::fromUtf8(c.separator)) << c.when.toString().toStdString();
        EXPECT_EQ(MessageTimeLabels::bubbleTime(c.when, now), QString::fromUtf8(c.bubble)) << c.when.toString().toStdString();
    }
    useLanguage(false);
    // The same moment as the second case, now in English: the label follows the language at the
    // time of the call.
    EXPECT_EQ(MessageTimeLabels::bubbleTime(cases[1].when, now), QStringLiteral("Yesterday 1:30 PM"));
}

TEST(ChatArabicTimes, MessageMenuEntriesAreArabic)
{
    useLanguage(true);
    // Only the star entry is tried with both flags, as its label turns into the one for removing
    // the star when the message already has it.
    const struct {
        MessageMenuEntry entry;
        bool starred;
        const char* expected;
    } cases[] = {
        {MessageMenuEntry::reply, false, "رد"},
        {MessageMenuEntry::copy, false, "نسخ"},
        {MessageMenuEntry::forward, false, "إعادة توجيه"},
        {MessageMenuEntry::star, false, "تمييز بنجمة"},
        {MessageMenuEntry::star, true, "إلغاء التمييز بنجمة"},
        {MessageMenuEntry::info, false, "معلومات"},
        {MessageMenuEntry::select, false, "تحديد"},
        {MessageMenuEntry::report, false, "إبلاغ"},
        {MessageMenuEntry::deleteForMe, false, "حذف لدي"},
    };
    // Entries are printed as numbers on failure, since the enum has no text form here.
    for (const auto& c : cases)
        EXPECT_EQ(MessageMenu::label(c.entry, c.starred), QString::fromUtf8(c.expected)) << int(c.entry);
    useLanguage(false);
    EXPECT_EQ(MessageMenu::label(MessageMenuEntry::reply, false), QStringLiteral("Reply"));
}

// The questions before a delete and the notes after a forward.
TEST(ChatArabicTimes, DeleteQuestionsAndForwardNotesAreArabic)
{
    // Has to come before the table: its texts are made while the table is filled, so a later
    // switch would leave them in the old language.
    useLanguage(true);
    // The forward notes depend on both numbers. forwardedOne(2, 2) reached all its chats and names
    // them in the dual, while forwardedOne(1, 2) missed one and reads as "1 of 2".
    const struct {
        QString shown;
        const char* expected;
    } cases[] = {
        {MessageActions::deleteForMe().title, "حذف الرسالة"},
        {MessageActions::deleteForMe().text, "سيتم حذف هذه الرسالة نهائيًا من جهازك. لا يمكن التراجع عن هذا الإجراء."},
        {MessageActions::deleteTyped(QStringLiteral("image")).title, "حذف الصورة"},
        {MessageActions::deleteTyped(QStringLiteral("voice")).title, "حذف الرسالة الصوتية"},
        // Counts take Arabic's forms: two, three to ten, eleven and up.
        {MessageActions::deleteSeveral(2).title, "حذف رسالتين؟"},
        {MessageActions::deleteSeveral(3).title, "حذف 3 رسائل؟"},
        {MessageActions::deleteSeveral(11).title, "حذف 11 رسالة؟"},
        {MessageActions::forwardedOne(1, 1).text, "تمت إعادة التوجيه إلى محادثة واحدة"},
        {MessageActions::forwardedOne(2, 2).text, "تمت إعادة التوجيه إلى محادثتين"},
        {MessageActions::forwardedOne(3, 3).text, "تمت إعادة التوجيه إلى 3 محادثات"},
        {MessageActions::forwardedOne(1, 2).text, "تمت إعادة توجيه 1 من 2 بنجاح"},
        {MessageActions::forwardedSeveral(2, 2, 2).text, "تمت إعادة توجيه رسالتين"},
        {MessageActions::forwardedSeveral(4, 4, 4).text, "تمت إعادة توجيه 4 رسائل"},
        {MessageActions::forwardedSeveral(12, 12, 12).text, "تمت إعادة توجيه 12 رسالة"},
        {MessageActions::forwardingSeveral(2), "جارٍ إعادة توجيه رسالتين..."},
        {MessageActions::selectedTitle(3), "تم تحديد 3"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.shown, QString::fromUtf8(c.expected));
    useLanguage(false);
    // A fresh call is needed for the English title, as the texts in the table stay in Arabic.
    EXPECT_EQ(MessageActions::deleteTyped(QStringLiteral("image")).title, QStringLiteral("Delete Image"));
}

// The list beside an open conversation: its fields, header and rows, the
// compose menu, the composer and the conversation's header menu.
TEST_F(ChatArabicTexts, ListAndConversationShowNoEnglishTexts)
{
    addUser(1, QStringLiteral("sara"), QStringLiteral("سارة"));
    // 25 * 60 seconds is the age of the last message, which the list has to show as "منذ 25
    // دقيقة".
    addChat(1, 1, {}, 25 * 60, QStringLiteral("مرحبا"));
    addChat(2, 0, {}, std::nullopt);  // an unnamed group without messages
    MessagesPage& page = shown({1100, 700});
    ChatListScreen* list = page.list();
    // Two rows are not enough, because a row can still be a loading placeholder. The wait ends
    // only when both chats are in and no row is of that kind.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (list->model().rowCount() < 2) return false;
        for (int r = 0; r < list->model().rowCount(); ++r)
            if (list->model().kindAt(r) == ChatListModel::Kind::loading) return false;
        return true;
    }, 10000));

    auto* search = list->findChild<QLineEdit*>(QStringLiteral("chat_list_search"));
    ASSERT_TRUE(search);
    EXPECT_EQ(search->placeholderText(), QStringLiteral("بحث..."));

    // The chats by their last message.
    QStringList rows;
    // Title, preview and time of each row go into one flat list. The checks below look for texts
    // anywhere in it, so they do not depend on the order of the chats.
    for (int r = 0; r < list->model().rowCount(); ++r) {
        const QModelIndex at = list->model().index(r);
        rows << at.data(ChatListModel::TitleRole).toString() << at.data(ChatListModel::PreviewRole).toString()
             << at.data(ChatListModel::TimeRole).toString();
    }
    EXPECT_TRUE(rows.contains(QStringLiteral("منذ 25 دقيقة"))) << rows.join(u'|').toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("لا توجد رسائل بعد"))) << rows.join(u'|').toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("محادثة جماعية"))) << rows.join(u'|').toStdString();
    // The model's own texts are checked here, apart from the widgets, as a view paints its rows
    // from the model and not with a label for each text.
    EXPECT_EQ(leftInEnglish(rows), QStringList());

    auto* compose = list->findChild<QToolButton*>(QStringLiteral("chat_list_compose"));
    ASSERT_TRUE(compose);
    compose->click();
    QDialog* sheet = nullptr;
    // The sheet may open after the click has returned, so it is looked up again until it exists.
    // The lambda stores it in the outer variable, which the lines below use.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        sheet = list->window()->findChild<QDialog*>(QStringLiteral("chat_list_compose_sheet"));
        return sheet != nullptr;
    }));
    // Arabic words alone are not enough; the sheet also has to be laid out from right to left.
    EXPECT_EQ(sheet->layoutDirection(), Qt::RightToLeft);
    // The words sit in labels inside the buttons. Labels without text are skipped, and the loop
    // over the names fixes the order: new chat first, then new group.
    QStringList composeEntries;
    for (const char* entry : {"compose_new_chat", "compose_new_group"})
        for (QLabel* label : sheet->findChild<QPushButton*>(QString::fromLatin1(entry))->findChildren<QLabel*>())
            if (!label->text().isEmpty()) composeEntries << label->text();
    EXPECT_EQ(composeEntries, QStringList({"محادثة جديدة", "مجموعة جديدة"}));
    sheet->close();

    list->pickRow(1);
    // The conversation has to exist as soon as the row is picked; there is no wait in between.
    ChatScreen* chat = page.openConversation();
    ASSERT_TRUE(chat);
    // The spy is attached before the event loop runs again, because wait() only sees a signal sent
    // after it starts. Anything that turns the loop between picking the row and this line could
    // let the signal pass unseen.
    QSignalSpy ready(chat, &ChatScreen::initialized);
    ASSERT_TRUE(ready.wait(5000));
    auto* field = chat->findChild<QPlainTextEdit*>(QStringLiteral("composerField"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("اكتب رسالة..."));

    grabToPng(&page, QStringLiteral("chat_arabic_list_and_conversation"));
    // Read from the whole page, so the list and the conversation are checked together. The header
    // menu is not opened by this test, yet its entries have to be among these texts.
    const QStringList texts = textsOn(page);
    for (const char* arabic : {"البحث في الرسائل", "الرسائل المميزة بنجمة", "مسح المحادثة", "إرفاق"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(arabic))) << arabic;
    EXPECT_EQ(leftInEnglish(texts), QStringList());
}

// The list with no chats, and the page's hint with no conversation open.
TEST_F(ChatArabicTexts, EmptyListAndNoConversationAreArabic)
{
    MessagesPage& page = shown({1100, 700});
    // No chats were added, but the list counts as empty only after it has looked. Reading the
    // texts earlier could catch it while still loading.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.list()->state() == ChatListScreen::State::empty; }, 10000));
    const QStringList texts = textsOn(page);
    for (const char* arabic : {"لا توجد محادثات بعد", "تحديث", "اختر محادثة", "اختر محادثة من القائمة لبدء المراسلة"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(arabic))) << arabic;
    EXPECT_EQ(leftInEnglish(texts), QStringList());
}

TEST_F(ChatArabicTexts, NewChatAndNewGroupSheetsAreArabic)
{
    // The sheets are made inside the loop, after the fixture has set the language, and the lambdas
    // reach the fixture's services through this.
    const struct {
        std::function<QWidget*()> make;
        std::vector<const char*> expected;
    } cases[] = {
        {[this] { return new NewChatSheet(*services_); },
         {"محادثة جديدة", "إغلاق", "البحث عن مستخدمين...", "ابحث عن مستخدمين"}},
        {[this] { return new NewGroupSheet(*services_); },
         {"مجموعة جديدة", "إغلاق", "إنشاء", "اسم المجموعة", "البحث عن مستخدمين باسم المستخدم",
          "اكتب اسم مستخدم للعثور على أشخاص."}},
    };
    for (const auto& c : cases) {
        // Owned here, so each sheet is deleted before the next one is made, even when the ASSERT
        // below leaves the test early.
        std::unique_ptr<QWidget> sheet(c.make());
        sheet->resize(480, 640);
        sheet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        const QStringList texts = textsOn(*sheet);
        for (const char* arabic : c.expected)
            EXPECT_TRUE(texts.contains(QString::fromUtf8(arabic))) << arabic << " in " << texts.join(u'|').toStdString();
        // Catches any text missing from the expected list above that was left untranslated.
        EXPECT_EQ(leftInEnglish(texts), QStringList());
    }
}

}  // namespace
