// The screens around a conversation in Arabic: contact, group and message
// info, the report dialog and its reasons, the media viewer, the picture
// editor, the send-media screen, the camera and the "chat is off" note show
// Arabic texts with none of their English ones left over; a report still
// sends its reason as the reviewers read it.
#include "app/features/chat/models/chat_info_texts.h"
#include "app/features/chat/pages/contact_info_screen.h"
#include "app/features/chat/pages/group_info_screen.h"
#include "app/features/chat/pages/media_preview_screen.h"
#include "app/features/chat/pages/media_viewer.h"
#include "app/features/chat/pages/message_info_screen.h"
#include "app/features/chat/pages/messages_page_host.h"
#include "app/features/chat/pages/picture_editor.h"
#include "app/features/chat/pages/report_dialog.h"
#include "app/services/backend/chat_startup.h"

#include "chat/database/chat_queries.h"
#include "chat/media_module/media_module.h"
#include "chat/services/active_chat_manager.h"

#include "tests/features/chat/arabic_texts.h"
#include "tests/features/chat/fake_info_services.h"
#include "tests/features/chat/fake_media_services.h"
#include "tests/support/screenshot.h"

#include <QImage>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace orvo;
using namespace orvo::chat;
using namespace orvo::test;

namespace {

// The Arabic texts `expected` are all on `screen`, and no English one is left.
void expectArabic(const QWidget& screen, const std::vector<const char*>& expected, const char* name)
{
    // The texts are read once, so both checks judge the same moment. contains() matches a whole
    // entry: "رجوع" inside a longer sentence does not count.
    const QStringList texts = textsOn(screen);
    for (const char* arabic : expected)
        EXPECT_TRUE(texts.contains(QString::fromUtf8(arabic))) << name << ": " << arabic << " not in "
                                                                << texts.join(u'|').toStdString();
    // Comparing with an empty list, instead of asking isEmpty(), puts the leftover texts into the
    // failure message.
    EXPECT_EQ(leftInEnglish(texts), QStringList()) << name;
}

// Gives each test its own temporary folder, database and fake services, and runs its body in
// Arabic. The language and ActiveChatManager are shared by the whole process, so both are put back
// afterwards.
class ChatArabicScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes the test framework skip the test body, so no test runs
        // without a folder for its database.
        ASSERT_TRUE(dir_.isValid());
        ActiveChatManager::instance().clear();
        db_ = std::make_unique<ChatDatabase>(dir_.filePath(QStringLiteral("orvo_chat.db")));
        // The fake services are built on the open database, so the database has to be made first.
        info_ = std::make_unique<FakeInfoServices>(*db_);
        // Set before any test builds a widget, since a widget may fix its texts in its
        // constructor.
        useLanguage(true);
    }
    void TearDown() override
    {
        useLanguage(false);
        ActiveChatManager::instance().clear();
    }
    QString picture(const QString& name)
    {
        // Writes a real JPEG into the test's folder and returns its path. A failed save is an
        // EXPECT because ASSERT cannot be used in a function that returns a value.
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(image.save(path, "JPG"));
        return path;
    }
    // A screen shown alone once it has read what it shows.
    template <class Screen>
    std::unique_ptr<Screen> shown(Screen* screen)
    {
        // Ownership is taken before any check, so the screen is deleted however the waits below
        // end.
        std::unique_ptr<Screen> owned(screen);
        screen->resize(480, 760);
        screen->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen));
        // Texts read from the services are complete only once loading is over. After five seconds
        // the wait gives up, records a failure and still returns the screen.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->isLoading(); }, 5000));
        QCoreApplication::processEvents();
        return owned;
    }

    // Members are destroyed from the last to the first: the services go before the database they
    // use, and the database before the folder that holds its file.
    QTemporaryDir dir_;
    std::unique_ptr<ChatDatabase> db_;
    std::unique_ptr<FakeInfoServices> info_;
};

TEST_F(ChatArabicScreens, InfoScreensAreArabic)
{
    // The write is waited for, so the contact screen finds the row when it reads it.
    ChatQueries(*db_)
        .upsertUser([] {
            UsersCompanion row = UsersCompanion::insert(kBob, QStringLiteral("bob"), QStringLiteral("بشير"), QStringLiteral("system"));
            row.bio = QStringLiteral("خباز");
            row.phoneNumber = QStringLiteral("+96170111222");
            return row;
        }())
        .waitForFinished();
    // The id lists are JSON arrays in text form. The first names both people and the second only
    // kAlice.
    auto group = ChatsCompanion::insert(kFixtureChat, QStringLiteral("group"), QStringLiteral("[\"%1\",\"%2\"]").arg(kAlice, kBob),
                                        QStringLiteral("{}"), QStringLiteral("[\"%1\"]").arg(kAlice), QStringLiteral("{}"));
    group.name = QStringLiteral("الخبازون");
    (void)ChatQueries(*db_).createChat(group).result();
    // The same two ids as in the chat row; the subtitle expected below uses the Arabic dual,
    // "عضوان", for them.
    info_->members = {kAlice, kBob};
    Message m = messageRow(1, QStringLiteral("text"), -1, kAlice);
    m.content = QStringLiteral("هل خرجت الفواتير؟");
    storeMessages(*db_, {m});

    {
        // Each screen lives in its own block, so it is gone before the next one is built.
        auto contact = shown(new ContactInfoScreen(*info_, kBob, QStringLiteral("بشير"), kFixtureChat));
        expectArabic(*contact, {"معلومات جهة الاتصال", "رجوع", "نبذة", "التفاصيل", "الرسائل المميزة بنجمة", "حظر"}, "contact");
    }
    {
        auto screen = shown(new GroupInfoScreen(*info_, kFixtureChat, QStringLiteral("الخبازون")));
        // The member rows may arrive after isLoading() has turned false. Waiting for "أنت" keeps
        // the check below from reading a half-filled list.
        ASSERT_TRUE(QTest::qWaitFor([&] { return textsOn(*screen).contains(QStringLiteral("أنت")); }, 5000));
        expectArabic(*screen, {"معلومات المجموعة", "مجموعة · عضوان", "الأعضاء", "أنت", "مشرف", "إزالة من المجموعة",
                               "الرسائل المميزة بنجمة", "مغادرة المجموعة"},
                     "group");
        grabToPng(screen.get(), QStringLiteral("chat_arabic_group_info"));
    }
    {
        auto screen = shown(new MessageInfoScreen(*info_, m.id, true));
        expectArabic(*screen, {"معلومات الرسالة", "أُرسلت", "تم التسليم", "تمت القراءة",
                               "إيصالات كل عضو غير متاحة في المحادثات الجماعية بعد."},
                     "message");
    }
}

TEST_F(ChatArabicScreens, ReportDialogIsArabicAndSendsTheReasonAsReviewersReadIt)
{
    // The type alone picks the label here, as the text passed below is empty. A type without a
    // label of its own, such as "call", falls back to the plain word for a message.
    const struct {
        const char* type;
        const char* preview;
    } previews[] = {{"image", "📷 صورة"}, {"video", "🎥 فيديو"}, {"voice", "🎤 رسالة صوتية"}, {"document", "📄 مستند"}, {"call", "رسالة"}};
    for (const auto& p : previews)
        EXPECT_EQ(ChatInfoTexts::reportPreview(QString::fromLatin1(p.type), {}), QString::fromUtf8(p.preview)) << p.type;

    ReportDialog dialog(ChatInfoTexts::reportPreview(QStringLiteral("image"), {}), QStringLiteral("سارة"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    expectArabic(dialog, {"الإبلاغ عن رسالة", "📷 صورة", "لماذا تبلغ عن هذه الرسالة من سارة؟", "تفاصيل إضافية (اختياري)",
                          "قدّم مزيدًا من التفاصيل حول بلاغك...", "إلغاء", "إرسال البلاغ"},
                 "report");
    // Qt lists children in the order they were added, so this compares the order of the choices as
    // well as their words.
    QStringList reasons;
    for (const QRadioButton* r : dialog.findChildren<QRadioButton*>()) reasons << r->text();
    EXPECT_EQ(reasons, QStringList({"التحرش أو التنمر", "رسائل مزعجة أو احتيال", "محتوى غير لائق", "انتحال الشخصية",
                                    "تهديد أو عنف", "سبب آخر"}));
    // What goes to the reviewers stays in their language, whatever the screen's.
    for (int i = 0; i < int(ChatInfoTexts::reportReasons().size()); ++i) {
        // Button i must stand for reason i. Each choice replaces the one before, so the last
        // reason is still chosen after the loop.
        dialog.chooseReason(i);
        EXPECT_EQ(dialog.reason(), ChatInfoTexts::reportReasons().at(i));
    }
    // The loop compares with reportReasons() itself and would pass even if that list were
    // translated. This fixed English word rules that out.
    EXPECT_EQ(dialog.reason(), QStringLiteral("Other"));
}

TEST_F(ChatArabicScreens, MediaScreensAndTheCameraAreArabic)
{
    // Declared before the cases because the viewer gets a pointer to it, so it has to outlive each
    // screen.
    FakeMediaServices services;
    services.downloads = dir_.filePath(QStringLiteral("Downloads"));
    const QString first = picture(QStringLiteral("a.jpg"));
    // Each case holds a function rather than a widget, so a screen is built only when its turn
    // comes.
    const struct {
        const char* name;
        std::function<QWidget*()> make;
        std::vector<const char*> expected;
    } cases[] = {
        {"viewer",
         [&]() -> QWidget* {
             // The viewer opens at index 0, whose file exists. The second item's file, gone.jpg,
             // is never created.
             std::vector<MediaGalleryItem> items{
                 {QStringLiteral("m1"), true, {}, QDateTime(QDate(2026, 3, 7), QTime(14, 5)), false, first, {}},
                 {QStringLiteral("m2"), false, {}, QDateTime(QDate(2026, 3, 7), QTime(14, 6)), false, dir_.filePath("gone.jpg"), {}}};
             return new MediaViewer(std::move(items), 0, true, &services, nullptr, [](const QString&) {});
         },
         {"رجوع", "إعادة توجيه", "حفظ"}},
        {"picture editor", [&]() -> QWidget* { return new PictureEditor(first); }, {"تعديل الصورة", "رجوع", "تم", "قص مربع"}},
        {"send media",
         [&]() -> QWidget* {
             return new MediaPreviewScreen({{first, false}}, {}, {});
         },
         {"إرسال عنصر واحد", "رجوع", "تعديل الصورة", "أضف تعليقًا...", "إرسال", "إزالة"}},
        {"camera",
         [&]() -> QWidget* {
             // The camera lives in the media module, as the program loads it.
             const media::LoadedMediaModule& module = media::mediaModule();
             // ASSERT cannot be used in a lambda that returns a value. The failure is recorded
             // here, and the blank widget keeps the loop from calling through a null api.
             EXPECT_TRUE(module.api) << module.error.toStdString();
             if (!module.api) return new QWidget;
             return module.api->makeCameraCapture(false, [](const std::optional<QString>&) {},
                                                  [](bool, const QString&) {}, nullptr);
         },
         {"التقاط صورة", "إلغاء"}},
    };
    for (const auto& c : cases) {
        // The unique_ptr owns what make() returned. The fixture's shown() does not fit here, as it
        // needs isLoading(), which a plain QWidget lacks.
        std::unique_ptr<QWidget> screen(c.make());
        screen->resize(800, 600);
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get())) << c.name;
        QCoreApplication::processEvents();
        expectArabic(*screen, c.expected, c.name);
        // Spaces in the case name become underscores: "send media" is saved as
        // chat_arabic_send_media.
        grabToPng(screen.get(), QStringLiteral("chat_arabic_%1").arg(QString::fromLatin1(c.name).replace(u' ', u'_')));
    }
    // The count of pictures to send takes the Arabic number forms.
    const struct {
        // Two has a dual form without a digit, three takes the plural and eleven a singular form.
        // One is covered by the "send media" case above.
        int count;
        const char* title;
    } counts[] = {{2, "إرسال عنصرين"}, {3, "إرسال 3 عناصر"}, {11, "إرسال 11 عنصرًا"}};
    for (const auto& c : counts) {
        // The same picture is repeated count times, as only the number matters. The title is read
        // without showing the screen.
        MediaPreviewScreen::Items items(size_t(c.count), MediaPreviewItem{first, false});
        MediaPreviewScreen screen(items, {}, {});
        EXPECT_EQ(screen.title(), QString::fromUtf8(c.title)) << c.count;
    }
}

// Why the chat is off, and what to do, in the page's language; the reason
// itself comes from the sign-in as it was written.
TEST_F(ChatArabicScreens, TheChatIsOffNoteIsArabic)
{
    // The page factory gives no page, as only the note is tested. The cast gives the lambda the
    // return type QWidget*.
    MessagesPageHost host(ChatStartup::instance(), [] { return static_cast<QWidget*>(nullptr); });
    EXPECT_EQ(host.statusText(), QStringLiteral("تتوفر الرسائل بعد تسجيل دخولك إلى المحادثة."));
    // The same host has to pick up the new state; it is not built again after the report.
    ChatStartup::instance().reportOff(QStringLiteral("no saved session"));
    EXPECT_EQ(host.statusText(), QStringLiteral("المحادثة متوقفة: no saved session\nسجّل الخروج ثم سجّل الدخول مجددًا لتشغيلها."));
    // ChatStartup is one object for the whole process, so the reported state must not stay behind
    // for later tests.
    ChatStartup::instance().disposeOnLogout();
}

}  // namespace
