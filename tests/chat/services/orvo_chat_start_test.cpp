// The chat module's start without a backend: one start shared by concurrent
// callers, settings looked up in the environment file then the preferences,
// the accessors before a start, the signed-in user's names, the group-epoch
// rows the channel hands on, and the facade's second start.
#include "backend/client/backend_session.h"
#include "chat/services/chat_user.h"
#include "chat/services/message_service.h"
#include "chat/services/orvo_chat.h"
#include "chat/services/orvo_messaging_service.h"
#include "chat/utils/diagnostic_log_buffer.h"
#include "backend/client/token_store.h"
#include "tests/support/temp_preferences.h"

#include <QSettings>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

using chat::OrvoChat;

// Nothing is stored: no test here reaches the keys.
class StartTestKeyStore : public backend::TokenStore {
public:
    // Each call answers at once: saving fails, loading finds nothing and erasing succeeds.
    void save(const QString&, const QString&, Done done) override { done(false, QStringLiteral("not here")); }
    void load(const QString&, Loaded done) override { done(std::nullopt, {}); }
    void erase(const QString&, Done done) override { done(true, {}); }
};

// Counts lines, not occurrences. The tests use it to show that a step ran exactly once, which
// relies on the log being cleared in SetUp.
int loggedTimes(const QString& text)
{
    int n = 0;
    for (const QString& line : chat::DiagnosticLogBuffer::lines())
        if (line.contains(text)) ++n;
    return n;
}

// Turns the outcome into text: empty for success, otherwise the message of the exception the start
// ended with. The tests can then compare both outcomes in one line.
template <typename T>
QString failureOf(QFuture<T> future)
{
    // The event loop has to run while waiting, or steps of the start that are queued on this
    // thread would not get their turn.
    EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
    try {
        // Besides waiting, this rethrows an exception stored in the future, which is how the error
        // text is reached.
        future.waitForFinished();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

class OrvoChatStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The module's state is static and would otherwise carry a start over from one test to the
        // next.
        OrvoChat::resetForTests();
        chat::DiagnosticLogBuffer::clear();
    }
    // Runs before the fixture's members are destroyed, so the module is reset while the session
    // behind its auth provider still exists.
    void TearDown() override { OrvoChat::resetForTests(); }

    // A facade over a session nobody signed in to (no chat session is started).
    std::unique_ptr<chat::OrvoMessagingService> facade(chat::MessagingEnvironment environment)
    {
        return std::make_unique<chat::OrvoMessagingService>(session, std::move(environment),
                                                            [] { return chat::ChatSessionSetup{}; });
    }

    TempPreferences preferences;
    // Declared before `session`, which is constructed with it. Members are built in this order and
    // destroyed in reverse, so the store outlives the session.
    StartTestKeyStore store;
    backend::BackendSession session{backend::BackendConfig{QUrl(QStringLiteral("http://127.0.0.1:9")), "anon"}, store};
};

TEST_F(OrvoChatStart, AccessorsBeforeAStartFailWithTheStateError)
{
    const std::string expected = "OrvoChat not initialized. Call OrvoChat.initialize() first.";
    // This accessor answers with no value before a start, where the others throw.
    EXPECT_EQ(chat::OrvoChat::groupCatchupAllowed(), std::nullopt);
    // Caught by hand because the message is compared too, which EXPECT_THROW cannot do.
    try {
        (void)OrvoChat::config();
        FAIL() << "config answered";
    } catch (const std::logic_error& error) {
        EXPECT_EQ(error.what(), expected);
    }
    EXPECT_THROW((void)OrvoChat::currentUser(), std::logic_error);
    EXPECT_THROW((void)OrvoChat::currentUserId(), std::logic_error);
}

TEST_F(OrvoChatStart, ConcurrentStartsShareTheFirstOutcomeAndALaterOneStartsOver)
{
    const auto auth = std::make_shared<chat::BackendSessionAuthProvider>(session);
    // Only the first call has a bad address. If the second ran a start of its own it would
    // succeed, so getting the first one's error shows that its settings were not used.
    QFuture<void> first = OrvoChat::initialize({QStringLiteral("not a url"), QStringLiteral("anon"), auth, nullptr});
    QFuture<void> second = OrvoChat::initialize({QStringLiteral("http://127.0.0.1:9"), QStringLiteral("anon"), auth, nullptr});
    const QString error = failureOf(first);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Invalid backend settings"))) << error.toStdString();
    EXPECT_EQ(failureOf(second), error);
    EXPECT_FALSE(OrvoChat::isInitialized());
    // Two callers saw the failure but it was logged once, so only one start ran.
    EXPECT_EQ(loggedTimes(QStringLiteral("OrvoChat initialization failed")), 1);
    // The config of the failed start stays, so the user is answered (nobody signed in).
    EXPECT_EQ(OrvoChat::currentUser(), std::nullopt);

    // The failed start is not held on to: once it is over, a new call runs with its own settings
    // and can succeed.
    EXPECT_EQ(failureOf(OrvoChat::initialize({QStringLiteral("http://127.0.0.1:9"), QStringLiteral("anon"), auth, nullptr})),
              QString());
    EXPECT_TRUE(OrvoChat::isInitialized());
    EXPECT_EQ(OrvoChat::groupCatchupAllowed(), std::optional(true));
    // A start that succeeds leaves its address in the preferences, where a later start can find
    // it.
    EXPECT_EQ(QSettings().value(QStringLiteral("supabase_url")).toString(), QStringLiteral("http://127.0.0.1:9"));

    // The same address that failed above now passes, because a started module only logs a line and
    // does not look at the settings.
    EXPECT_EQ(failureOf(OrvoChat::initialize({QStringLiteral("not a url"), QStringLiteral("x"), auth, nullptr})), QString());
    EXPECT_EQ(loggedTimes(QStringLiteral("OrvoChat already initialized")), 1);
}

TEST_F(OrvoChatStart, SettingsComeFromTheEnvironmentFileThenThePreferences)
{
    const QString missing = QString::fromLatin1(chat::OrvoMessagingService::kMissingCredentials);
    struct Case {
        const char* name;
        // A missing value stands for a key the environment file does not have, unlike an empty
        // text, which is there but blank.
        std::optional<QString> envUrl, envKey;
        const char* prefUrl;
        const char* prefKey;
        bool starts;
    };
    // The address and the key are looked up separately, so the second case takes one from the file
    // and the other from the preferences. In the last case the key is a single space, which counts
    // as missing just as the empty address does.
    const Case cases[] = {
        {"no env file, preferences set", std::nullopt, std::nullopt, "http://127.0.0.1:9", "anon", true},
        {"env file lacks the key, the preference has it", QStringLiteral("http://127.0.0.1:9"), std::nullopt, nullptr,
         "anon", true},
        {"env file with both", QStringLiteral("http://127.0.0.1:9"), QStringLiteral("anon"), nullptr, nullptr, true},
        {"nothing anywhere", std::nullopt, std::nullopt, nullptr, nullptr, false},
        {"empty values count as missing", QStringLiteral(""), QStringLiteral(" "), nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A module left started by the previous case would let the next one pass without any
        // settings.
        OrvoChat::resetForTests();
        QSettings prefs;
        // The clear is needed for each case because a successful start writes its address to the
        // preferences, and the cases with nothing set would then find one.
        prefs.clear();
        if (c.prefUrl) prefs.setValue(QStringLiteral("supabase_url"), QString::fromLatin1(c.prefUrl));
        if (c.prefKey) prefs.setValue(QStringLiteral("supabase_anon_key"), QString::fromLatin1(c.prefKey));
        prefs.sync();
        auto messaging = facade({c.envUrl, c.envKey});
        const QString error = failureOf(messaging->initialize());
        EXPECT_EQ(error, c.starts ? QString() : missing);
        EXPECT_EQ(messaging->isInitialized(), c.starts);
        EXPECT_EQ(OrvoChat::isInitialized(), c.starts);
    }
}

TEST_F(OrvoChatStart, ASecondFacadeStartOnlyWarnsAndALaterFacadeSkipsTheModuleStart)
{
    auto messaging = facade({QStringLiteral("http://127.0.0.1:9"), QStringLiteral("anon")});
    EXPECT_EQ(failureOf(messaging->initialize()), QString());
    EXPECT_EQ(failureOf(messaging->initialize()), QString());
    // The second start succeeds as well; the warning is its only trace, and the message service's
    // line below is not logged again.
    EXPECT_EQ(loggedTimes(QStringLiteral("OrvoMessagingService already initialized")), 1);
    // Nobody is signed in: the message service says so and starts nothing.
    EXPECT_EQ(loggedTimes(QStringLiteral("Cannot initialize: No current user")), 1);
    EXPECT_EQ(messaging->session(), nullptr);
    // The start succeeded, but with nobody signed in there is no chat session, so calls that need
    // one still fail as not initialized.
    EXPECT_EQ(failureOf(messaging->getOrCreateDirectConversation(QStringLiteral("x"))),
              QString::fromLatin1(chat::OrvoMessagingService::kNotInitialized));

    // The module is started: a new facade needs no settings at all.
    auto later = facade({});
    // With empty settings a first start would fail for missing credentials, as the cases above
    // show. Here it succeeds because the module is already running, and the line checked next
    // shows that its start ran only once.
    EXPECT_EQ(failureOf(later->initialize()), QString());
    EXPECT_EQ(loggedTimes(QStringLiteral("Initializing OrvoChat...")), 1);
}

// The display name falls back from display_name to full_name, to the part of the e-mail before the
// @, to User. The user name goes from username to display_name, to the e-mail part, to user_ and
// the first eight characters of the id.
TEST(ChatUserNames, TheSessionUsersNamesFallBackInOrder)
{
    const QString id = QStringLiteral("0f8e2a6c-1111-4000-8000-000000000001");
    struct Case {
        const char* name;
        QJsonObject metadata;
        QJsonValue email;
        QString display, user;
    };
    const Case cases[] = {
        {"display and user name", QJsonObject{{"display_name", "Dana"}, {"username", "dana1"}}, "d@x.io", "Dana", "dana1"},
        {"full name only", QJsonObject{{"full_name", "Dana Q"}}, "dq@x.io", "Dana Q", "dq"},
        {"display name only", QJsonObject{{"display_name", "Dee"}}, "d@x.io", "Dee", "Dee"},
        {"no metadata", QJsonObject{}, "sam.lee@example.com", "sam.lee", "sam.lee"},
        {"no metadata, no e-mail", QJsonObject{}, QJsonValue(), "User", "user_0f8e2a6c"},
        {"a number is no name", QJsonObject{{"display_name", 5}}, QJsonValue(), "User", "user_0f8e2a6c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject user{{"id", id}, {"user_metadata", c.metadata}};
        // A null stands for no e-mail, so the key is left out of the user object altogether.
        if (!c.email.isNull()) user.insert("email", c.email);
        EXPECT_EQ(chat::ChatUser::displayNameOf(user), c.display);
        EXPECT_EQ(chat::ChatUser::userNameOf(user), c.user);
        EXPECT_EQ(chat::ChatUser::fromBackendUser(user)->displayName, c.display);
    }
    // Without an id there is no user, whatever names could be made up for one.
    EXPECT_EQ(chat::ChatUser::fromBackendUser(QJsonObject{}), std::nullopt);
    // Users are equal by id alone, even with different display names. Their hashes must then agree
    // too, or a hashed set could hold the same person twice.
    const chat::ChatUser a{id, QStringLiteral("A")}, b{id, QStringLiteral("B")};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(a.toString(), QStringLiteral("ChatUser(id: %1, displayName: A)").arg(id));
}

TEST(GroupEpochRows, ConversationAndEpochAreReadOrTheRowIsIgnored)
{
    struct Case {
        const char* name;
        QJsonObject record;
        // No value means that the row is ignored as a whole, not that the epoch is unknown.
        std::optional<int> epoch;
    };
    // JSON numbers arrive as doubles, so 3.0 is accepted and 3.9 is cut to 3. Text is not
    // converted, so "3" is refused. 1e300 and -3e9 lie outside a 32-bit int, whose lowest value is
    // -2147483648, and must be turned away before the conversion, which C++ leaves undefined for
    // them.
    const Case cases[] = {
        {"integer", QJsonObject{{"conversation_id", "c1"}, {"epoch", 4}}, 4},
        {"3.0", QJsonObject{{"conversation_id", "c1"}, {"epoch", 3.0}}, 3},
        {"3.9 truncated", QJsonObject{{"conversation_id", "c1"}, {"epoch", 3.9}}, 3},
        {"no conversation", QJsonObject{{"epoch", 3}}, std::nullopt},
        {"empty conversation", QJsonObject{{"conversation_id", ""}, {"epoch", 3}}, std::nullopt},
        {"epoch as text", QJsonObject{{"conversation_id", "c1"}, {"epoch", "3"}}, std::nullopt},
        {"no epoch", QJsonObject{{"conversation_id", "c1"}}, std::nullopt},
        {"epoch no int holds", QJsonObject{{"conversation_id", "c1"}, {"epoch", 1e300}}, std::nullopt},
        {"epoch far below", QJsonObject{{"conversation_id", "c1"}, {"epoch", -3e9}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto insert = chat::GroupEpochInsert::fromRecord(c.record);
        EXPECT_EQ(insert ? std::optional(insert->epoch) : std::nullopt, c.epoch);
        // Checked only for accepted rows; the ignored ones have no insert to look into.
        if (insert) { EXPECT_EQ(insert->conversationId, QStringLiteral("c1")); }
    }
}

}  // namespace
}  // namespace orvo::test
