// The real store against real D-Bus sessions. Run through ctest, which starts
// this binary in a throw-away home: on a private bus with gnome-keyring's
// Secret Service ("keyring"), with that service but no unlocked keyring and no
// display for a prompt ("locked"), on a bus without any secret service
// ("no-service"), or with no bus at all ("no-bus"). Run bare, it skips, so it
// never touches the keyring of the person running it.
#include "app/services/credentials/keychain_secure_store.h"
#include "tests/services/credentials/secure_store_contract.h"
#include "tests/support/keyring_control.h"
#include "tests/support/try_wait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

namespace orvo::test {

namespace {

const QString kPasswordKey = QStringLiteral("connectivity.last_authenticated_password");

QString bus() { return qEnvironmentVariable("ORVO_TEST_BUS"); }
QString isolatedHome() { return qEnvironmentVariable("ORVO_TEST_ISOLATED_HOME"); }

std::string keyringSkipReason()
{
    if (bus() != QLatin1String("keyring") || isolatedHome().isEmpty())
        return "runs only through ctest (keychain_secure_store_keyring), on a private keyring session";
    return {};
}

QString uniqueService() { return QStringLiteral("orvo-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Every file under the isolated home that holds `secret` in UTF-8.
QStringList filesHolding(const QString& secret)
{
    QStringList found;
    const QByteArray needle = secret.toUtf8();
    QDirIterator it(isolatedHome(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle)) found << file.fileName();
    }
    return found;
}

// What the Secret Service itself answers, asked by another program.
QString secretToolLookup(const QString& service, const QString& key)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"),
               {QStringLiteral("lookup"), QStringLiteral("server"), service, QStringLiteral("user"), key});
    if (!tool.waitForFinished(15000)) return QStringLiteral("<secret-tool did not finish>");
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// Counts the unlock requests sent to the Secret Service on the test's bus:
// each one puts the desktop's unlock prompt in front of the user.
class UnlockRequests {
public:
    UnlockRequests()
    {
        monitor_.start(QStringLiteral("dbus-monitor"),
                       {QStringLiteral("--session"),
                        QStringLiteral("type='method_call',interface='org.freedesktop.Secret.Service',member='Unlock'"),
                        QStringLiteral("type='method_call',interface='org.freedesktop.DBus.Peer',member='Ping'")});
    }
    ~UnlockRequests()
    {
        monitor_.kill();
        monitor_.waitForFinished();
    }
    UnlockRequests(const UnlockRequests&) = delete;
    UnlockRequests& operator=(const UnlockRequests&) = delete;

    // The requests seen so far: a ping sent after them marks where the
    // monitor's output has caught up.
    [[nodiscard]] int count()
    {
        const QString marker = QStringLiteral("/orvo/marker/m") + QString::number(++markers_);
        const auto seen = [&] {
            output_ += QString::fromUtf8(monitor_.readAllStandardOutput());
            return output_.contains(marker + QLatin1Char(';'));
        };
        const bool caughtUp = QTest::qWaitFor([&] {
            QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.secrets"), marker, QStringLiteral("org.freedesktop.DBus.Peer"),
                QStringLiteral("Ping")));
            return seen();
        }, 10000);
        return caughtUp ? int(output_.count(QStringLiteral("member=Unlock"))) : -1;
    }

private:
    QProcess monitor_;
    QString output_;
    int markers_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Keychain, SecureStoreContract,
                         ::testing::Values(SecureStoreFactory{
                             "Keychain",
                             [](const QString& place) -> std::unique_ptr<SecureStore> {
                                 return std::make_unique<KeychainSecureStore>(QStringLiteral("orvo-test-") + place);
                             },
                             keyringSkipReason}),
                         factoryName);

TEST(KeychainStore, SecretLivesInTheSecretServiceAndNowhereInTheClear)
{
    if (const std::string why = keyringSkipReason(); !why.empty()) GTEST_SKIP() << why;
    const QString service = uniqueService();
    const QString secret = QStringLiteral("pw-") + QUuid::createUuid().toString(QUuid::Id128);
    KeychainSecureStore store(service);

    const SecretResult written = writeNow(store, kPasswordKey, secret);
    ASSERT_TRUE(written.ok()) << written.error.toStdString();
    EXPECT_EQ(store.available(), std::optional<bool>(true));
    EXPECT_EQ(secretToolLookup(service, kPasswordKey), secret);
    EXPECT_EQ(filesHolding(secret), QStringList()) << "the keyring file is encrypted; nothing else holds it";

    ASSERT_TRUE(removeNow(store, kPasswordKey).ok());
    EXPECT_EQ(secretToolLookup(service, kPasswordKey), QString());
}

TEST(KeychainStore, EntriesOfAnotherServiceStayApart)
{
    if (const std::string why = keyringSkipReason(); !why.empty()) GTEST_SKIP() << why;
    KeychainSecureStore first(uniqueService());
    KeychainSecureStore second(uniqueService());
    ASSERT_TRUE(writeNow(first, kPasswordKey, QStringLiteral("mine")).ok());
    EXPECT_EQ(readNow(second, kPasswordKey).status, SecretStatus::notFound);
    EXPECT_EQ(readNow(first, kPasswordKey).value, QStringLiteral("mine"));
}

// A locked keyring whose unlock prompt nobody can answer: its entry reads as
// a failure, never as missing (a caller would make a new key over it), while
// a key it does not hold still reads as missing; unlocked, the entry reads.
TEST(KeychainStore, AnEntryOfALockedKeyringReadsAsAFailureNotAsMissing)
{
    if (const std::string why = keyringSkipReason(); !why.empty()) GTEST_SKIP() << why;
    KeychainSecureStore store(uniqueService());
    ASSERT_TRUE(writeNow(store, kPasswordKey, QStringLiteral("kept")).ok());
    KeyringControl keyring(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    ASSERT_EQ(keyring.lock(), QString());
    ASSERT_TRUE(keyring.locked());

    const SecretResult locked = readNow(store, kPasswordKey);
    const SecretResult absent = readNow(store, QStringLiteral("never.stored"));
    const QString unlocked = keyring.unlock(QByteArrayLiteral("orvo-test"));
    EXPECT_EQ(locked.status, SecretStatus::failed);
    EXPECT_EQ(locked.error, QStringLiteral("The keyring is locked"));
    EXPECT_EQ(absent.status, SecretStatus::notFound);
    ASSERT_EQ(unlocked, QString());
    EXPECT_EQ(readNow(store, kPasswordKey).value, QStringLiteral("kept"));
}

// The chat's start retries a locked read every few seconds: the prompt the
// user left unanswered is asked once, not at each retry, until a sign-in (or
// the user) allows it again; the desktop unlocking the keyring is heard, and
// what was written over the locked keyring never reached it.
TEST(KeychainStore, AnUnansweredUnlockPromptIsNotAskedAgainUntilAllowed)
{
    if (const std::string why = keyringSkipReason(); !why.empty()) GTEST_SKIP() << why;
    KeychainSecureStore store(uniqueService());
    ASSERT_TRUE(writeNow(store, kPasswordKey, QStringLiteral("kept")).ok());
    KeyringControl keyring(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    ASSERT_EQ(keyring.lock(), QString());
    UnlockRequests unlocks;
    ASSERT_EQ(unlocks.count(), 0) << "the monitor runs";

    // A sign-in asks for several entries at once: one prompt for all of them,
    // then the retries, none.
    std::vector<SecretResult> retries;
    QObject context;
    const auto keep = [&](const SecretResult& result) { retries.push_back(result); };
    store.read(kPasswordKey, &context, keep);
    store.write(QStringLiteral("other.key"), QStringLiteral("new"), &context, keep);
    store.read(kPasswordKey, &context, keep);
    ORVO_TRY_VERIFY_WITH_TIMEOUT(retries.size() == 3, 60000);
    for (int i = 0; i < 2; ++i) retries.push_back(readNow(store, kPasswordKey));
    const int afterRetries = unlocks.count();
    store.allowUnlockPrompt();
    const SecretResult asked = readNow(store, kPasswordKey);
    const int afterAllowed = unlocks.count();
    // The sign-in's save, allowed again: it asks once more and, refused,
    // answers in the store's words, so the user can be told why.
    store.allowUnlockPrompt();
    const SecretResult saved = writeNow(store, kPasswordKey, QStringLiteral("typed"));
    const int afterSave = unlocks.count();
    QSignalSpy unlocked(&store, &SecureStore::keyringUnlocked);
    ASSERT_EQ(keyring.unlock(QByteArrayLiteral("orvo-test")), QString());

    for (const SecretResult& retry : retries) EXPECT_EQ(retry.status, SecretStatus::failed);
    EXPECT_EQ(retries.back().error, QStringLiteral("The keyring is locked"));
    EXPECT_EQ(afterRetries, 1) << "one prompt for the sign-in's reads and write and the retries";
    EXPECT_EQ(asked.error, QStringLiteral("The keyring is locked"));
    EXPECT_EQ(afterAllowed, 2) << "allowed again, the next read prompts once more";
    EXPECT_EQ(afterSave, 3) << "and so does the next write";
    EXPECT_EQ(saved.status, SecretStatus::failed);
    EXPECT_EQ(saved.error, QStringLiteral("The keyring is locked"));
    ORVO_TRY_VERIFY(unlocked.count() > 0);
    EXPECT_EQ(readNow(store, kPasswordKey).value, QStringLiteral("kept"));
    EXPECT_EQ(unlocks.count(), 3) << "an unlocked keyring needs no prompt";
}

TEST(LockedKeyring, WritesFailAndNothingIsStoredInTheClear)
{
    if (isolatedHome().isEmpty() || bus() != QLatin1String("locked"))
        GTEST_SKIP() << "runs only through ctest (keychain_secure_store_locked)";
    const QString secret = QStringLiteral("pw-") + QUuid::createUuid().toString(QUuid::Id128);
    KeychainSecureStore store(uniqueService());
    ::testing::internal::CaptureStdout();
    const SecretResult written = writeNow(store, kPasswordKey, secret);
    const SecretResult read = readNow(store, kPasswordKey);
    const QString log = QString::fromStdString(::testing::internal::GetCapturedStdout());

    EXPECT_EQ(store.available(), std::optional<bool>(true)) << "the service answers";
    EXPECT_EQ(written.status, SecretStatus::failed) << "a write that stored nothing is not a success";
    EXPECT_FALSE(written.error.isEmpty());
    EXPECT_FALSE(read.value.has_value());
    EXPECT_TRUE(log.contains(QStringLiteral("Secure store write of \"%1\" failed").arg(kPasswordKey))) << log.toStdString();
    EXPECT_FALSE(log.contains(secret));
    EXPECT_EQ(filesHolding(secret), QStringList());
}

TEST(NoSecretService, NothingIsStoredAnywhereAndTheStoreSaysUnavailable)
{
    if (isolatedHome().isEmpty() || (bus() != QLatin1String("no-service") && bus() != QLatin1String("no-bus")))
        GTEST_SKIP() << "runs only through ctest (keychain_secure_store_no-service, _no-bus)";
    QDBusConnection session = QDBusConnection::sessionBus();
    if (bus() == QLatin1String("no-bus")) {
        EXPECT_FALSE(session.isConnected());
    } else {
        ASSERT_TRUE(session.isConnected());
        EXPECT_FALSE(session.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value());
    }

    const QString secret = QStringLiteral("pw-") + QUuid::createUuid().toString(QUuid::Id128);
    KeychainSecureStore store(uniqueService());
    ::testing::internal::CaptureStdout();
    const SecretResult written = writeNow(store, kPasswordKey, secret);
    const SecretResult read = readNow(store, kPasswordKey);
    const SecretResult removed = removeNow(store, kPasswordKey);
    const QString log = QString::fromStdString(::testing::internal::GetCapturedStdout());

    EXPECT_EQ(written.status, SecretStatus::unavailable);
    EXPECT_EQ(read.status, SecretStatus::unavailable);
    EXPECT_FALSE(read.value.has_value());
    EXPECT_EQ(removed.status, SecretStatus::unavailable);
    EXPECT_EQ(store.available(), std::optional<bool>(false));
    EXPECT_TRUE(log.contains(QStringLiteral("No secret service answers"))) << log.toStdString();
    EXPECT_FALSE(log.contains(secret));
    EXPECT_EQ(filesHolding(secret), QStringList());
}

}  // namespace

}  // namespace orvo::test
