/*
 * Runs one set of checks against whichever SecureStore the suite's parameter builds. The store
 * answers through callbacks on the event loop, so readNow, writeNow and removeNow go through
 * await, which turns that loop until the answer is in. Tests about order, dropped answers or
 * availability call the store directly with a context of their own. Stores come from makeStore,
 * which passes on the running test's place, so two stores made in one test see the same secrets
 * while other tests keep theirs apart.
 */
#include "tests/services/credentials/secure_store_contract.h"

#include <QObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace orvo::test {

namespace {

// The callback writes to `answer` on this stack frame, so it is tied to `context`, which goes when
// the function returns. An answer that comes after the timeout then has no receiver and cannot
// write to a dead variable. `context` is declared after `answer` so that it is destroyed first.
SecretResult await(const std::function<void(QObject*, SecureStore::Callback)>& start)
{
    std::optional<SecretResult> answer;
    QObject context;
    start(&context, [&answer](const SecretResult& result) { answer = result; });
    // A timeout becomes a failure result with its own text, so a store that stays silent fails the
    // caller's check instead of hanging the test binary.
    if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 10000))
        return SecretResult::failure(QStringLiteral("no answer within ten seconds"));
    return *answer;
}

}  // namespace

SecretResult readNow(SecureStore& store, const QString& key)
{
    // The captures by reference hold because await calls this lambda before it returns.
    return await([&](QObject* context, SecureStore::Callback done) { store.read(key, context, std::move(done)); });
}

SecretResult writeNow(SecureStore& store, const QString& key, const QString& secret)
{
    return await(
        [&](QObject* context, SecureStore::Callback done) { store.write(key, secret, context, std::move(done)); });
}

SecretResult removeNow(SecureStore& store, const QString& key)
{
    return await([&](QObject* context, SecureStore::Callback done) { store.remove(key, context, std::move(done)); });
}

// Parameterised names contain slashes, which would act as folder separators in a file name.
// "FileFake/SecureStoreContract" and "AbsentKeyReadsAsNotFound/FileFake" give
// "FileFake_SecureStoreContract.AbsentKeyReadsAsNotFound_FileFake". Call it only while a test
// runs: outside one, gtest has no current test info.
QString SecureStoreContract::place() const
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QString::fromStdString(std::string(info->test_suite_name()) + "." + info->name())
        .replace(QLatin1Char('/'), QLatin1Char('_'));
}

namespace {

const QString kKey = QStringLiteral("connectivity.last_authenticated_password");

TEST_P(SecureStoreContract, AbsentKeyReadsAsNotFound)
{
    auto store = makeStore();
    const SecretResult result = readNow(*store, kKey);
    EXPECT_EQ(result.status, SecretStatus::notFound) << result.error.toStdString();
    EXPECT_FALSE(result.value.has_value());
    // A missing key still counts as an answer from the service, so the read leaves the store known
    // to be available.
    EXPECT_EQ(store->available(), std::optional<bool>(true));
}

TEST_P(SecureStoreContract, SecretsReadBackExactly)
{
    // The samples cover plain text, text outside ASCII, quotes with a line break, and a long
    // value. All go to the same key, so each write also has to replace the one before.
    const QString secrets[] = {
        QStringLiteral("secret1"),
        QStringLiteral("pässwörd ✓ كلمة السر"),
        QStringLiteral("with \"quotes\", spaces\nand a line break"),
        QString(4096, QLatin1Char('x')),
    };
    auto store = makeStore();
    for (const QString& secret : secrets) {
        // The trace is cut to 40 characters so that the 4096-character sample does not flood a
        // failure message.
        SCOPED_TRACE(secret.left(40).toStdString());
        ASSERT_TRUE(writeNow(*store, kKey, secret).ok());
        const SecretResult result = readNow(*store, kKey);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(result.value, secret);
    }
}

TEST_P(SecureStoreContract, KeysAreIndependentAndSurviveANewInstance)
{
    const QString other = QStringLiteral("session.key");
    {
        // This store is destroyed before the next one is made, so the values read later must come
        // from what was kept outside the object.
        auto store = makeStore();
        ASSERT_TRUE(writeNow(*store, kKey, QStringLiteral("first")).ok());
        ASSERT_TRUE(writeNow(*store, other, QStringLiteral("second")).ok());
        ASSERT_TRUE(writeNow(*store, kKey, QStringLiteral("replaced")).ok());
    }
    auto restarted = makeStore();
    // `value` is an optional: if the read fails, the comparison is unequal and the test reports it
    // without dereferencing anything.
    EXPECT_EQ(readNow(*restarted, kKey).value, QStringLiteral("replaced"));
    EXPECT_EQ(readNow(*restarted, other).value, QStringLiteral("second"));

    ASSERT_TRUE(removeNow(*restarted, kKey).ok());
    EXPECT_EQ(readNow(*restarted, kKey).status, SecretStatus::notFound);
    EXPECT_EQ(readNow(*restarted, other).value, QStringLiteral("second"));
    EXPECT_TRUE(removeNow(*restarted, kKey).ok()) << "removing an absent key is not an error";
}

TEST_P(SecureStoreContract, OperationsAnswerLaterAndInCallOrder)
{
    auto store = makeStore();
    QStringList answers;
    bool answeredInsideCall = false;
    QObject context;
    store->write(kKey, QStringLiteral("one"), &context, [&](const SecretResult& r) {
        answers << QStringLiteral("write %1").arg(r.ok());
    });
    // Taken before the event loop has turned, so an entry here could only come from a callback run
    // inside write().
    answeredInsideCall = !answers.isEmpty();
    store->read(kKey, &context, [&](const SecretResult& r) { answers << QStringLiteral("read ") + r.value.value_or(QString()); });
    store->remove(kKey, &context, [&](const SecretResult& r) { answers << QStringLiteral("remove %1").arg(r.ok()); });
    // The last read comes after the remove, so its "1" means that the key was not found.
    store->read(kKey, &context, [&](const SecretResult& r) {
        answers << QStringLiteral("read %1").arg(r.status == SecretStatus::notFound);
    });
    EXPECT_FALSE(answeredInsideCall);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 4; }, 10000));
    EXPECT_EQ(answers, (QStringList{"write 1", "read one", "remove 1", "read 1"}));
}

// A read asked right after a write, not waiting for its answer, reads what
// was written: each asks the service for its lock first, and the read's
// question is the quicker one.
TEST_P(SecureStoreContract, AReadAskedAfterAWriteReadsWhatWasWritten)
{
    auto store = makeStore();
    QObject context;
    QStringList read;
    for (int i = 0; i < 12; ++i) {
        store->write(kKey, QString::number(i), &context, [](const SecretResult&) {});
        // A read that overtook its write would show the number before it, such as "2" in place of
        // "3", or "-" if nothing was stored yet.
        store->read(kKey, &context, [&read](const SecretResult& r) { read << r.value.value_or(QStringLiteral("-")); });
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return read.size() == 12; }, 20000));
    QStringList written;
    for (int i = 0; i < 12; ++i) written << QString::number(i);
    EXPECT_EQ(read, written);
}

TEST_P(SecureStoreContract, AnswerIsDroppedWhenTheContextIsGoneButTheWriteHappens)
{
    auto store = makeStore();
    bool called = false;
    {
        QObject context;
        // The context dies at the end of this block, before the event loop has turned, while the
        // write is still pending.
        store->write(kKey, QStringLiteral("kept"), &context, [&called](const SecretResult&) { called = true; });
    }
    // This read is queued behind the write. Since answers come in call order, the write's answer
    // would have arrived by now, which gives the check of `called` its meaning.
    EXPECT_EQ(readNow(*store, kKey).value, QStringLiteral("kept"));
    EXPECT_FALSE(called);
}

TEST_P(SecureStoreContract, EmptyKeyFailsWithoutTouchingTheService)
{
    auto store = makeStore();
    EXPECT_EQ(writeNow(*store, QString(), QStringLiteral("x")).status, SecretStatus::failed);
    EXPECT_EQ(readNow(*store, QString()).status, SecretStatus::failed);
    // An empty optional means not yet probed: the empty key was refused before the store asked
    // whether a service is there.
    EXPECT_FALSE(store->available().has_value()) << "no probe was needed";
}

TEST_P(SecureStoreContract, AvailabilityIsProbedOnceAndAnnounced)
{
    auto store = makeStore();
    // The spy is attached before the first check, otherwise the single announcement could be
    // missed.
    QSignalSpy announced(store.get(), &SecureStore::availabilityChanged);
    EXPECT_FALSE(store->available().has_value());
    std::optional<bool> first;
    std::optional<bool> second;
    QObject context;
    store->checkAvailable(&context, [&first](bool available) { first = available; });
    // Asked before the first check can have been answered, so both callers must be served by one
    // probe and one signal.
    store->checkAvailable(&context, [&second](bool available) { second = available; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return first && second; }, 10000));
    EXPECT_TRUE(*first);
    EXPECT_TRUE(*second);
    ASSERT_EQ(announced.count(), 1);
    EXPECT_TRUE(announced.at(0).at(0).toBool());
}

}  // namespace

}  // namespace orvo::test
