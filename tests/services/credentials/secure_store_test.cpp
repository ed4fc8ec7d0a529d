// The callers' contract through the file-backed fake, and what the shared
// store logic does when no secret service answers or the service fails.
#include "tests/services/credentials/file_secure_store.h"
#include "tests/services/credentials/secure_store_contract.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orvo::test {

namespace {

// One folder for all contract tests of this binary, made on first use and removed at exit. It has
// to outlive the single stores, because a restarted store must find the file its predecessor
// wrote.
QTemporaryDir& fakeFolder()
{
    static QTemporaryDir folder;
    return folder;
}

// The place becomes the file name, so the same place opens the same file again and another test
// gets another file. The empty last member is the skip reason, which makes SetUp return without
// skipping.
INSTANTIATE_TEST_SUITE_P(
    FileFake, SecureStoreContract,
    ::testing::Values(SecureStoreFactory{
        "FileFake",
        [](const QString& place) -> std::unique_ptr<SecureStore> {
            return std::make_unique<FileSecureStore>(fakeFolder().filePath(place + QStringLiteral(".json")));
        },
        {}}),
    factoryName);

const QString kStoredPasswordKey = QStringLiteral("connectivity.last_authenticated_password");

// `dir` must stay declared before `store`: the store's path is taken from it, and members are
// destroyed in reverse order, so the folder outlasts the store.
class FileSecureStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    FileSecureStore store{dir.filePath(QStringLiteral("secrets.json"))};
};

TEST_F(FileSecureStoreTest, WithoutAServiceNothingIsStoredAndOneWarningSaysSo)
{
    // Set before the first operation, because the probe's answer is kept: the later write does not
    // ask again.
    store.setAvailable(false);
    QSignalSpy announced(&store, &SecureStore::availabilityChanged);
    ::testing::internal::CaptureStdout();
    // Issued together, before the probe has answered: one probe serves them all.
    QList<SecretStatus> statuses;
    QObject context;
    auto collect = [&statuses](const SecretResult& r) { statuses << r.status; };
    store.write(kStoredPasswordKey, QStringLiteral("hunter22"), &context, collect);
    store.read(kStoredPasswordKey, &context, collect);
    store.remove(kStoredPasswordKey, &context, collect);
    ASSERT_TRUE(QTest::qWaitFor([&] { return statuses.size() == 3; }, 30000));
    // A fourth operation, issued once the probe has answered and still inside the log capture, so
    // a second warning or a second probe would be noticed.
    EXPECT_EQ(writeNow(store, QStringLiteral("other"), QStringLiteral("x")).status, SecretStatus::unavailable);
    const QString log = QString::fromStdString(::testing::internal::GetCapturedStdout());

    EXPECT_EQ(statuses, QList<SecretStatus>(3, SecretStatus::unavailable));
    EXPECT_EQ(store.available(), std::optional<bool>(false));
    EXPECT_EQ(store.probeCount(), 1);
    ASSERT_EQ(announced.count(), 1);
    EXPECT_FALSE(announced.at(0).at(0).toBool());
    // A refused write must not even create the file.
    EXPECT_FALSE(QFile::exists(store.filePath()));
    EXPECT_EQ(log.count(QStringLiteral("No secret service answers")), 1) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("hunter22")));
}

TEST_F(FileSecureStoreTest, FailuresAreReportedAndLoggedWithoutTheSecret)
{
    // Stored while the service still works, so that the end of the test can tell whether the
    // failed write changed anything.
    ASSERT_TRUE(writeNow(store, kStoredPasswordKey, QStringLiteral("old-secret")).ok());
    store.setFailure(QStringLiteral("The collection is locked"));
    ::testing::internal::CaptureStdout();
    const SecretResult write = writeNow(store, kStoredPasswordKey, QStringLiteral("new-secret"));
    const SecretResult read = readNow(store, kStoredPasswordKey);
    const QString log = QString::fromStdString(::testing::internal::GetCapturedStdout());

    EXPECT_EQ(write.status, SecretStatus::failed);
    EXPECT_EQ(write.error, QStringLiteral("The collection is locked"));
    EXPECT_EQ(read.status, SecretStatus::failed);
    EXPECT_FALSE(read.value.has_value());
    EXPECT_TRUE(log.contains(kStoredPasswordKey)) << log.toStdString();
    // The log may name the key but not the value. Both secrets end in "secret", so the first
    // search catches either one printed in quotes, and the second catches the new one without
    // them.
    EXPECT_FALSE(log.contains(QStringLiteral("secret\"")) || log.contains(QStringLiteral("new-secret")));
    // The failed write leaves the earlier value in place.
    EXPECT_EQ(store.contents().value(kStoredPasswordKey), QStringLiteral("old-secret"));
}

// The context outlives the wait here, so it is the end of the store alone that has to drop the two
// answers.
TEST_F(FileSecureStoreTest, AnswersPendingWhenTheStoreGoesAreDropped)
{
    bool called = false;
    auto owned = std::make_unique<FileSecureStore>(dir.filePath(QStringLiteral("gone.json")));
    QObject context;
    owned->write(kStoredPasswordKey, QStringLiteral("x"), &context, [&called](const SecretResult&) { called = true; });
    owned->checkAvailable(&context, [&called](bool) { called = true; });
    // The same requests to a store that stays: they go through the same number
    // of queued steps, issued later, so their answers come after the dropped ones would have.
    bool wrote = false;
    bool probed = false;
    store.write(kStoredPasswordKey, QStringLiteral("x"), &context, [&wrote](const SecretResult&) { wrote = true; });
    store.checkAvailable(&context, [&probed](bool) { probed = true; });
    // Destroyed before the event loop has turned, with both requests still pending.
    owned.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return wrote && probed; }, 30000));
    EXPECT_FALSE(called);
}

TEST_F(FileSecureStoreTest, AnswerWithoutAContextStillArrives)
{
    std::optional<SecretResult> answer;
    // With no context there is no object whose end could cancel the answer, so the captured
    // variable has to live until the callback has run.
    store.write(kStoredPasswordKey, QStringLiteral("x"), nullptr, [&answer](const SecretResult& r) { answer = r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 30000));
    EXPECT_TRUE(answer->ok());
}

}  // namespace

}  // namespace orvo::test
