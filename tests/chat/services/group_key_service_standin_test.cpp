// Group keys of users A, B and C on the backend stand-in: the first send makes
// epoch 1 with a wrap per active member, concurrent bootstraps and rotations
// settle on one epoch, members without a key or with a pending invitation get
// no wrap, older wrap forms still open, damaged wraps fail clearly, a bad salt
// stops group encryption only, a member who left reads no later epoch, and the
// catch-up after a new device key rotates the groups it can no longer read,
// and its members read the epochs it made with its new key and its old one.
#include "chat/crypto/crypto_error.h"
#include "chat/crypto/crypto_primitives.h"
#include "chat/crypto/group_key_derivation.h"
#include "chat/services/group_key_catchup.h"
#include "chat/services/group_key_service.h"
#include "chat/services/transient_network_exception.h"
#include "chat/utils/log_store.h"
#include "tests/backend/standin_suite.h"
#include "tests/chat/services/encryption_test_device.h"
#include "tests/support/pg_env.h"
#include "tests/support/temp_preferences.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <pqxx/pqxx>

#include <limits>

namespace orvo::test {
namespace {

using chat::CryptoOutcome;
using chat::CryptoPrimitives;
using chat::GroupEpochRotationOutcome;
using chat::GroupKeyDerivation;
using chat::GroupKeyService;
using chat::GroupSendKey;
using chat::SecureBytes;

// Exactly 18 characters; the salt test below shows 17 being refused. All devices share it because
// the wrap keys are derived from it, and a device with another salt would derive other keys.
const QString kGroupSalt = QStringLiteral("test-salt-18-chars");

// Group counterpart of `await`: the call's type is a template parameter, so a lambda with `auto d`
// takes the callback whatever its type is. `T` still has to be named.
template <class T, class Call>
CryptoOutcome<T> awaitGroup(Call call)
{
    std::optional<CryptoOutcome<T>> outcome;
    QObject context;
    call(&context, [&](const CryptoOutcome<T>& o) { outcome = o; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 60000));
    return outcome.value_or(CryptoOutcome<T>::failure(QStringLiteral("no answer")));
}

// A device together with the group key service on top of it. Both use the same key store, so group
// keys land in `device.keys` beside the user's private key, where tests can look them up.
struct GroupDevice {
    GroupDevice(StandinProcess& server, const QString& name, const QString& salt = kGroupSalt)
        : device(server, server.createUser(name))
    {
        groups = std::make_unique<GroupKeyService>(*device.service, *device.queries, *device.rest, &device.keys, salt,
                                                   device.names());
    }
    // Valid as long as the device lives, since it returns a reference into `device.user`.
    [[nodiscard]] const QString& id() const { return device.user.id; }
    CryptoOutcome<GroupSendKey> prepareSend(const QString& group)
    {
        return awaitGroup<GroupSendKey>([&](QObject* c, auto d) { groups->ensureGroupEncryptionForSend(id(), group, c, d); });
    }
    CryptoOutcome<SecureBytes> load(const QString& group, int epoch)
    {
        return awaitGroup<SecureBytes>([&](QObject* c, auto d) { groups->loadOrFetchGroupSymmetricKey(group, id(), epoch, c, d); });
    }
    CryptoOutcome<GroupEpochRotationOutcome> rotate(const QStringList& members, const QString& group)
    {
        // The reason is fixed to a rekey; tests of a removal call the service directly with
        // `member_remove`.
        return awaitGroup<GroupEpochRotationOutcome>([&](QObject* c, auto d) {
            groups->rotateGroupEncryptionEpoch(members, id(), group, QStringLiteral("peer_rekey"), c, d);
        });
    }
    // A failed query gives the list `failed`, so it can never pass for a group without members.
    QStringList activeMembers(const QString& group)
    {
        return awaitGroup<QStringList>([&](QObject* c, auto d) { groups->fetchActiveParticipantUserIds(group, c, d); })
            .value.value_or(QStringList{QStringLiteral("failed")});
    }
    // Publishes an epoch with hand-made wraps, as another client might.
    bool publish(const QString& group, int epoch, const QJsonArray& wraps)
    {
        // Calls the server function directly with this user's session, so the checks of
        // `GroupKeyService` do not apply. That lets a test publish damaged wraps, odd epoch
        // numbers or an epoch without a wrap for its creator. True means the server answered
        // without an error.
        std::optional<backend::RestResponse> response;
        QObject context;
        const QJsonObject args{{QStringLiteral("p_conversation_id"), group}, {QStringLiteral("p_epoch"), epoch},
                               {QStringLiteral("p_creator_id"), id()}, {QStringLiteral("p_reason"), QStringLiteral("create")},
                               {QStringLiteral("p_wraps"), wraps}};
        device.rest->send(backend::RestQuery::rpc(QStringLiteral("rotate_group_epoch_atomic"), QJsonDocument(args)),
                          &context, [&](const backend::RestResponse& r) { response = r; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return response.has_value(); }, 15000));
        return response && !response->error;
    }
    [[nodiscard]] CryptoPrimitives::PrivateKey privateKey() const
    {
        // Reads the key out of the fake store, so `generate()` must have run before. The entry
        // holds base64 text.
        const auto bytes = CryptoPrimitives::fromBase64(device.keys.entries.value(chat::ChatKeyNames::privateKey(id())));
        return CryptoPrimitives::privateKeyFromBytes(SecureBytes(bytes.value_or(QByteArray())));
    }

    // Declared before `groups`, which is built on parts of the device and therefore has to be
    // destroyed first.
    Device device;
    std::unique_ptr<GroupKeyService> groups;
};

QJsonObject wrapRow(const QString& target, const SecureBytes& wrapKey, const SecureBytes& groupKey)
{
    // Each wrap takes a fresh random 12-byte iv. The tag is part of the ciphertext, which is why
    // `auth_tag` is null: a 32-byte group key gives 48 bytes, the key's 32 and a 16-byte tag.
    const auto wrapped = GroupKeyDerivation::wrap(wrapKey, groupKey, CryptoPrimitives::randomBytes(12).toByteArray());
    return {{QStringLiteral("target_user_id"), target}, {QStringLiteral("ciphertext"), wrapped.encrypted},
            {QStringLiteral("iv"), wrapped.iv}, {QStringLiteral("auth_tag"), QJsonValue::Null}};
}

class GroupKeyServiceStandinTest : public StandinSuite {
protected:
    void SetUp() override
    {
        // Without a server the test is skipped and the three devices stay null. `TearDown` still
        // runs after a skip, so it must not touch them.
        if (!server) GTEST_SKIP() << startError.toStdString();
        // Set before the devices exist, so that what they log also goes to the temporary folder
        // that `logsHold` reads.
        chat::LogStore::setFolder(logs.path());
        a = std::make_unique<GroupDevice>(*server, QStringLiteral("anna"));
        b = std::make_unique<GroupDevice>(*server, QStringLiteral("ben"));
        // The three users are signed in but have no keys yet. Several tests rely on that and leave
        // one of them without a key.
        c = std::make_unique<GroupDevice>(*server, QStringLiteral("cleo"));
    }
    void TearDown() override
    {
        // Flushed while the folder is still set; `logs` deletes the folder when the fixture is
        // destroyed, which happens after this method.
        chat::LogStore::flush();
        chat::LogStore::setFolder({});
    }

    // A group of `members` (the first is its admin); `pending` were invited
    // and have not accepted.
    QString makeGroup(const QList<GroupDevice*>& members, const QList<GroupDevice*>& pending = {})
    {
        // The test picks the id itself, so it can use it in the participant rows without reading
        // the answer. `members` must not be empty, because its first entry becomes creator and
        // admin.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const auto answer = server->sendJson("POST", QStringLiteral("/rest/v1/conversations"),
                                             QJsonDocument(QJsonObject{{QStringLiteral("id"), id},
                                                                       {QStringLiteral("is_group"), true},
                                                                       {QStringLiteral("created_by"), members.first()->id()}}),
                                             server->serviceKey());
        EXPECT_LT(answer.status, 300) << answer.body.toStdString();
        QJsonArray rows;
        for (GroupDevice* member : members)
            rows.append(QJsonObject{{QStringLiteral("conversation_id"), id}, {QStringLiteral("user_id"), member->id()},
                                    {QStringLiteral("role"), member == members.first() ? QStringLiteral("admin") : QStringLiteral("member")},
                                    {QStringLiteral("invite_status"), QStringLiteral("accepted")}});
        for (GroupDevice* member : pending)
            rows.append(QJsonObject{{QStringLiteral("conversation_id"), id}, {QStringLiteral("user_id"), member->id()},
                                    {QStringLiteral("role"), QStringLiteral("member")},
                                    {QStringLiteral("invite_status"), QStringLiteral("pending")}});
        // Sent with the service key, which is not bound by the rules for a signed-in user, so one
        // request can enter other users as already accepted.
        const auto joined = server->sendJson("POST", QStringLiteral("/rest/v1/participants"), QJsonDocument(rows),
                                             server->serviceKey());
        EXPECT_LT(joined.status, 300) << joined.body.toStdString();
        return id;
    }
    QJsonArray serviceRows(const QString& path)
    {
        // Reads with the service key, so the result does not depend on what a member may see. A
        // reply that is not a JSON array counts as no rows.
        return server->send("GET", QStringLiteral("/rest/v1/") + path, {}, server->serviceKey()).json().array();
    }
    QStringList wrapTargets(const QString& group, int epoch)
    {
        QStringList ids;
        for (const QJsonValue& row : serviceRows(QStringLiteral("group_key_wraps?select=target_user_id&conversation_id=eq.%1&epoch=eq.%2")
                                                     .arg(group)
                                                     .arg(epoch)))
            ids << row.toObject().value(QStringLiteral("target_user_id")).toString();
        // The query asks for no order, so both sides of a comparison are sorted by id.
        ids.sort();
        return ids;
    }
    int epochCount(const QString& group)
    {
        // Counts rows, not the highest number. The two agree while epochs run 1, 2, 3; a group
        // holding 1, 2 and 2147483647 gives 3.
        return int(serviceRows(QStringLiteral("group_encryption_epochs?select=epoch&conversation_id=eq.") + group).size());
    }
    bool logsHold(const QString& text)
    {
        // Flushes first so that lines logged just before are in the file, then searches its raw
        // bytes for the UTF-8 form of `text`.
        chat::LogStore::flush();
        QFile file(QDir(logs.path()).filePath(QString::fromLatin1(chat::LogStore::kFileName)));
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8());
    }

    TempPreferences preferences;
    QTemporaryDir logs;
    std::unique_ptr<GroupDevice> a;
    std::unique_ptr<GroupDevice> b;
    std::unique_ptr<GroupDevice> c;
};

TEST_F(GroupKeyServiceStandinTest, FirstSendMakesEpochOneThatEveryMemberReads)
{
    // All keys must be published before the first send, because a member without a public key is
    // left out of the epoch's wraps.
    for (GroupDevice* d : {a.get(), b.get(), c.get()}) ASSERT_TRUE(d->device.generate());
    const QString group = makeGroup({a.get(), b.get(), c.get()});

    const auto sent = a->prepareSend(group);
    ASSERT_TRUE(sent.ok()) << sent.error.toStdString();
    EXPECT_EQ(sent.value->epoch, 1);
    QStringList all{a->id(), b->id(), c->id()};
    all.sort();
    EXPECT_EQ(wrapTargets(group, 1), all);
    // The sender keeps the key in its own store under the group's id and the epoch number, which
    // is what the restarted service further down reads.
    EXPECT_TRUE(a->device.keys.entries.contains(QStringLiteral("group_symmetric_%1_1").arg(group)));

    const auto sealed = GroupKeyService::encryptGroupMessage(QStringLiteral("héllo group 👋"), sent.value->groupKey);
    // Group messages carry no separate tag field.
    EXPECT_FALSE(sealed.authTag.has_value());
    // Neither reader took part in making the epoch: each gets the key by opening its own wrap from
    // the server.
    for (GroupDevice* reader : {b.get(), c.get()}) {
        const auto key = reader->load(group, 1);
        ASSERT_TRUE(key.ok()) << key.error.toStdString();
        EXPECT_EQ(GroupKeyService::decryptGroupMessage(sealed, *key.value), QStringLiteral("héllo group 👋"));
    }
    // B answers under the same epoch; A reads it after a restart, from its store.
    const auto reply = b->prepareSend(group);
    ASSERT_TRUE(reply.ok()) << reply.error.toStdString();
    EXPECT_EQ(reply.value->epoch, 1);
    a->groups = std::make_unique<GroupKeyService>(*a->device.service, *a->device.queries, *a->device.rest,
                                                  &a->device.keys, kGroupSalt, a->device.names());
    const auto again = a->load(group, 1);
    ASSERT_TRUE(again.ok()) << again.error.toStdString();
    // Encrypting with B's key and decrypting with A's shows that both hold the same key, not
    // merely the same epoch number.
    EXPECT_EQ(GroupKeyService::decryptGroupMessage(GroupKeyService::encryptGroupMessage(QStringLiteral("ok"), reply.value->groupKey),
                                                   *again.value),
              QStringLiteral("ok"));
    // A wrong key fails at the tag.
    EXPECT_THROW((void)GroupKeyService::decryptGroupMessage(sealed, CryptoPrimitives::randomBytes(32)), chat::CryptoError);
    // A direct message's id (no epoch) and an unknown one answer none.
    const auto none = awaitGroup<std::optional<int>>(
        [&](QObject* ctx, auto d) { a->groups->fetchMessageEncryptionEpoch(QUuid::createUuid().toString(QUuid::WithoutBraces), ctx, d); });
    // Two levels: the query succeeded, and its answer is that there is no epoch. An error would
    // make the outer outcome fail instead.
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.value->has_value());
}

TEST_F(GroupKeyServiceStandinTest, SimultaneousBootstrapsAndRotationsSettleOnOneEpoch)
{
    for (GroupDevice* d : {a.get(), b.get()}) ASSERT_TRUE(d->device.generate());
    const QString group = makeGroup({a.get(), b.get()});

    std::optional<CryptoOutcome<GroupSendKey>> first, second;
    QObject context;
    // Both sends start before the event loop runs again, so neither can have seen an epoch of the
    // other. Each has to find out from the server whether its own epoch 1 was taken.
    a->groups->ensureGroupEncryptionForSend(a->id(), group, &context, [&](const auto& o) { first = o; });
    b->groups->ensureGroupEncryptionForSend(b->id(), group, &context, [&](const auto& o) { second = o; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return first && second; }, 60000));
    ASSERT_TRUE(first->ok()) << first->error.toStdString();
    ASSERT_TRUE(second->ok()) << second->error.toStdString();
    EXPECT_EQ(first->value->epoch, 1);
    EXPECT_EQ(second->value->epoch, 1);
    // Equal numbers would not be enough: the one that lost must drop the key it made and use the
    // published one, or its messages could not be read by the other.
    EXPECT_EQ(first->value->groupKey, second->value->groupKey);
    EXPECT_EQ(epochCount(group), 1);

    // Both rotate from epoch 1 at once: one publishes 2, the other adopts it.
    std::optional<CryptoOutcome<GroupEpochRotationOutcome>> ra, rb;
    const QStringList members{a->id(), b->id()};
    a->groups->rotateGroupEncryptionEpoch(members, a->id(), group, QStringLiteral("peer_rekey"), &context,
                                          [&](const auto& o) { ra = o; });
    b->groups->rotateGroupEncryptionEpoch(members, b->id(), group, QStringLiteral("peer_rekey"), &context,
                                          [&](const auto& o) { rb = o; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ra && rb; }, 60000));
    ASSERT_TRUE(ra->ok()) << ra->error.toStdString();
    ASSERT_TRUE(rb->ok()) << rb->error.toStdString();
    EXPECT_EQ(ra->value->epoch, 2);
    EXPECT_EQ(rb->value->epoch, 2);
    // Two rows and not three: the rotation that lost did not go on to publish epoch 3 for the same
    // members.
    EXPECT_EQ(epochCount(group), 2);
    const auto keyA = a->load(group, 2);
    const auto keyB = b->load(group, 2);
    ASSERT_TRUE(keyA.ok() && keyB.ok());
    EXPECT_EQ(*keyA.value, *keyB.value);
}

TEST_F(GroupKeyServiceStandinTest, MembersWithoutKeyOrAcceptedInviteGetNoWrap)
{
    // Dora has a key, so only her pending invitation can keep her out. Cleo is the opposite case:
    // an accepted member without a key.
    auto d = std::make_unique<GroupDevice>(*server, QStringLiteral("dora"));
    for (GroupDevice* g : {a.get(), b.get(), d.get()}) ASSERT_TRUE(g->device.generate());
    const QString group = makeGroup({a.get(), b.get(), c.get()}, {d.get()});

    QStringList active = a->activeMembers(group);
    active.sort();
    QStringList expected{a->id(), b->id(), c->id()};
    expected.sort();
    EXPECT_EQ(active, expected);  // the pending invitee is not a member yet

    // The creator is not in the list passed here, yet the wraps checked below include it. The
    // answer names the members left out for want of a public key.
    const auto skipped = awaitGroup<QStringList>([&](QObject* ctx, auto done) {
        a->groups->bootstrapGroupEpochOneIfAbsent(group, a->id(), {b->id(), c->id()}, ctx, done);
    });
    ASSERT_TRUE(skipped.ok()) << skipped.error.toStdString();
    EXPECT_EQ(*skipped.value, QStringList{c->id()});
    QStringList wrapped{a->id(), b->id()};
    wrapped.sort();
    EXPECT_EQ(wrapTargets(group, 1), wrapped);
    // Three members count, the creator A plus B and C. A and B got a wrap and C did not, hence
    // 2/3.
    EXPECT_TRUE(logsHold(QStringLiteral("Group epoch 1: derived 2/3 key wraps; skipped (no public key yet): %1").arg(c->id())));
    const auto missing = c->load(group, 1);
    EXPECT_EQ(missing.error, QStringLiteral("No group key wrap for you in %1 epoch 1").arg(group));

    // A rotation whose member list lacks its creator publishes nothing.
    const auto without = a->rotate({b->id()}, group);
    // Such an epoch would be one its own creator could not read. The attempt for epoch 2 ends
    // before anything is published, so the count stays at 1.
    EXPECT_EQ(without.error, QStringLiteral("Group key self-wrap missing for creator %1 at epoch 2").arg(a->id()));
    EXPECT_EQ(epochCount(group), 1);
    EXPECT_EQ(a->rotate({}, group).error, QStringLiteral("Cannot rotate group key with no active members"));
}

TEST_F(GroupKeyServiceStandinTest, OlderWrapFormsOpenAndDamagedWrapsFailClearly)
{
    // Both need keys first, since the test reads their private keys from the stores to build wraps
    // by hand.
    for (GroupDevice* d : {a.get(), b.get()}) ASSERT_TRUE(d->device.generate());
    const QString group = makeGroup({a.get(), b.get()});
    const QByteArray salt = GroupKeyDerivation::checkedSalt(kGroupSalt);
    // The agreement gives the same secret from either side, so what A computes with B's public key
    // B can compute with A's.
    const SecureBytes x = CryptoPrimitives::agree(a->privateKey(), b->privateKey().publicKey);
    const SecureBytes ownStored = a->privateKey().stored;
    const SecureBytes groupKey = CryptoPrimitives::randomBytes(32);

    // Epoch 1: B's wrap under the bare agreement, A's under the older self info.
    ASSERT_TRUE(a->publish(group, 1, {wrapRow(b->id(), x, groupKey),
                                      wrapRow(a->id(), GroupKeyDerivation::hkdfSha256(ownStored, salt, GroupKeyDerivation::legacySelfInfo(group)),
                                              groupKey)}));
    // The wrap is locked with the agreed secret itself instead of a key derived from it by
    // `pairwiseWrapKey`. B can open it only by the compatibility path, and the log line checked
    // below proves that this path was taken.
    const auto legacy = b->load(group, 1);
    ASSERT_TRUE(legacy.ok()) << legacy.error.toStdString();
    EXPECT_EQ(*legacy.value, groupKey);
    EXPECT_TRUE(logsHold(QStringLiteral("Group key unwrap used legacy compatibility path for %1 epoch 1").arg(group)));
    // A's wrap for itself uses no agreement: its key is derived from A's own stored private key
    // bytes, the salt and an info text, here the older one.
    const auto own = a->load(group, 1);
    ASSERT_TRUE(own.ok()) << own.error.toStdString();
    EXPECT_EQ(*own.value, groupKey);

    // Damaged wraps of B, each in its own epoch.
    const QJsonObject good = wrapRow(b->id(), GroupKeyDerivation::pairwiseWrapKey(salt, x, group), groupKey);
    // The undamaged wrap, 48 bytes long. Each case below changes one thing about it, so a failure
    // has a single cause.
    const QByteArray sealed = CryptoPrimitives::fromBase64(good.value(QStringLiteral("ciphertext")).toString()).value();
    struct Case {
        const char* name;
        QString ciphertext;
        QString iv;
    };
    QByteArray flipped = sealed;
    // Byte 40 lies in the tag, which fills bytes 32 to 47. Length and encoding stay right, so only
    // the tag check can refuse this wrap.
    flipped[40] = char(flipped[40] ^ 1);
    const QList<Case> cases{
        {"47 bytes", CryptoPrimitives::toBase64(sealed.left(47)), good.value(QStringLiteral("iv")).toString()},
        {"49 bytes", CryptoPrimitives::toBase64(sealed + QByteArray(1, 'x')), good.value(QStringLiteral("iv")).toString()},
        {"iv of 8", good.value(QStringLiteral("ciphertext")).toString(), CryptoPrimitives::toBase64(QByteArray(8, 'i'))},
        {"wrong tag", CryptoPrimitives::toBase64(flipped), good.value(QStringLiteral("iv")).toString()},
        {"not base64", QStringLiteral("@@@"), good.value(QStringLiteral("iv")).toString()},
    };
    // Raised before each publication because the server takes only the next number: the five cases
    // become epochs 2 to 6.
    int epoch = 1;
    for (const Case& bad : cases) {
        ++epoch;
        QJsonObject row = good;
        row[QStringLiteral("ciphertext")] = bad.ciphertext;
        row[QStringLiteral("iv")] = bad.iv;
        // The row is for B alone. The server accepts an epoch without a wrap for its creator; the
        // refusal seen in the test of missing wraps is the client's own.
        ASSERT_TRUE(a->publish(group, epoch, {row})) << bad.name;
        const auto failed = b->load(group, epoch);
        EXPECT_FALSE(failed.ok()) << bad.name;
        // Only the start of the text is compared, since the reason after the colon differs from
        // case to case.
        EXPECT_TRUE(failed.error.startsWith(QStringLiteral("Failed to unwrap group key for %1 epoch %2: ").arg(group).arg(epoch)))
            << bad.name << ": " << failed.error.toStdString();
    }
    // An epoch that does not exist gets its own message, apart from an existing epoch that holds
    // no wrap for the reader.
    EXPECT_EQ(b->load(group, 99).error, QStringLiteral("No group epoch row for %1 epoch 99").arg(group));
}

TEST_F(GroupKeyServiceStandinTest, MemberWhoLeftCannotReadTheNextSend)
{
    for (GroupDevice* d : {a.get(), b.get(), c.get()}) ASSERT_TRUE(d->device.generate());
    const QString group = makeGroup({a.get(), b.get(), c.get()});
    // This epoch is wrapped for B as well, which makes it unfit for sending once B has left.
    ASSERT_EQ(a->prepareSend(group).value.value_or(GroupSendKey{}).epoch, 1);

    // B leaves on its own: no rotation happens then.
    const auto left = server->sendJson("PATCH", QStringLiteral("/rest/v1/participants?conversation_id=eq.%1&user_id=eq.%2").arg(group, b->id()),
                                       QJsonDocument(QJsonObject{{QStringLiteral("left_at"), QStringLiteral("2026-01-01T00:00:00Z")}}),
                                       b->device.user.accessToken);
    // The change was made with B's own token, as a member leaving by itself would do it. It
    // touches only the participant row, so the group still has its old epoch.
    ASSERT_LT(left.status, 300) << left.body.toStdString();
    EXPECT_EQ(epochCount(group), 1);

    const auto next = a->prepareSend(group);
    ASSERT_TRUE(next.ok()) << next.error.toStdString();
    // The send itself has to notice that the members changed and rotate before handing out a key.
    // With epoch 1 still in use, B could read the new message.
    EXPECT_EQ(next.value->epoch, 2);
    QStringList stayed{a->id(), c->id()};
    stayed.sort();
    EXPECT_EQ(wrapTargets(group, 2), stayed);
    // B is still signed in with a working device key; what it lacks is a wrap in epoch 2.
    EXPECT_FALSE(b->load(group, 2).ok());
    const auto cKey = c->load(group, 2);
    ASSERT_TRUE(cKey.ok()) << cKey.error.toStdString();
    EXPECT_EQ(*cKey.value, next.value->groupKey);
    // The next send stays on epoch 2.
    EXPECT_EQ(a->prepareSend(group).value.value_or(GroupSendKey{}).epoch, 2);

    // C hears of epoch 2 and loads it ahead of its messages.
    c->groups->onRemoteGroupEpochInserted(group, c->id(), 2);
    // `onRemoteGroupEpochInserted` is given no callback, so the test polls the cache instead of
    // waiting for an answer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return c->groups->hasCachedGroupKey(group, 2); }, 30000));
}

// A takes a new device key and catches up by rotating: B, who read A's
// earlier epoch with A's earlier public key still in memory, reads the new one.
TEST_F(GroupKeyServiceStandinTest, AnEpochMadeWithTheCreatorsNewDeviceKeyOpensForAMemberHoldingTheOldOne)
{
    for (GroupDevice* d : {a.get(), b.get()}) ASSERT_TRUE(d->device.generate());
    const QString group = makeGroup({a.get(), b.get()});
    ASSERT_EQ(a->prepareSend(group).value.value_or(GroupSendKey{}).epoch, 1);
    ASSERT_TRUE(b->load(group, 1).ok());
    // Precondition of the case: B must hold A's first public key in memory. Without it B would
    // have to ask the server and might get the new key straight away.
    ASSERT_TRUE(b->device.service->hasCachedPublicKey(a->id()));

    ASSERT_TRUE(a->device.generate());
    // The new key was added as a second row and the first one was kept, not overwritten.
    ASSERT_EQ(a->device.keyRows(a->id()).size(), 2);
    const auto rotated = a->rotate({a->id(), b->id()}, group);
    ASSERT_TRUE(rotated.ok()) << rotated.error.toStdString();
    ASSERT_EQ(rotated.value->epoch, 2);
    // The wrap comes from A's new private key, so the public key B remembers does not open it. B
    // has to get past its cached key to succeed.
    const auto key = b->load(group, 2);
    ASSERT_TRUE(key.ok()) << key.error.toStdString();
    EXPECT_EQ(*key.value, *a->load(group, 2).value);
}

// The other way round: C first reads A's epoch after A's key changed (its
// messages waited for C). The wrap was made with A's earlier key, which the
// server keeps among A's keys no longer active.
TEST_F(GroupKeyServiceStandinTest, AnEpochMadeBeforeItsCreatorsNewDeviceKeyStillOpens)
{
    for (GroupDevice* d : {a.get(), c.get()}) ASSERT_TRUE(d->device.generate());
    const QString group = makeGroup({a.get(), c.get()});
    // Epoch 1 is wrapped with A's first key, and C does not read it yet.
    const auto first = a->prepareSend(group);
    ASSERT_EQ(first.value.value_or(GroupSendKey{}).epoch, 1);
    ASSERT_TRUE(a->device.generate());
    // Precondition of the case: C has never seen a public key of A, so it cannot succeed thanks to
    // a remembered one. Everything it needs must come from the server after the change.
    ASSERT_FALSE(c->device.service->hasCachedPublicKey(a->id()));
    const auto key = c->load(group, 1);
    ASSERT_TRUE(key.ok()) << key.error.toStdString();
    EXPECT_EQ(*key.value, first.value->groupKey);
}

// A member who jumps far ahead (up to the largest epoch) would leave no epoch
// to rotate to: a removal could never shut that member out again. The server
// takes only the next epoch, and an epoch out of range that reached it some
// other way stops sends and rotations with a clear error instead of overflowing.
TEST_F(GroupKeyServiceStandinTest, EpochsFollowOneAnotherSoARemovalCanAlwaysRotate)
{
    for (GroupDevice* d : {a.get(), b.get(), c.get()}) ASSERT_TRUE(d->device.generate());
    const QString group = makeGroup({a.get(), b.get(), c.get()});
    const auto first = a->prepareSend(group);
    ASSERT_TRUE(first.ok()) << first.error.toStdString();
    ASSERT_EQ(first.value->epoch, 1);
    const SecureBytes groupKey = CryptoPrimitives::randomBytes(32);
    // The wrap key is random and known to nobody, so this wrap cannot be opened. That does not
    // matter here: the test is about which epoch numbers the server accepts.
    const QJsonArray wraps{wrapRow(c->id(), CryptoPrimitives::randomBytes(32), groupKey)};

    // With epoch 1 as the latest, the largest number and 3 jump ahead, 1 repeats, and 0 and -1 lie
    // below the first epoch. Only 2 would follow on.
    for (const int epoch : {std::numeric_limits<int>::max(), 3, 1, 0, -1})
        EXPECT_FALSE(c->publish(group, epoch, wraps)) << epoch;
    EXPECT_EQ(epochCount(group), 1);
    // The same wraps are accepted under number 2, so the refusals above were due to the number and
    // not to the wraps.
    ASSERT_TRUE(c->publish(group, 2, wraps)) << "the next epoch is taken";
    EXPECT_EQ(epochCount(group), 2);

    // Writes the row straight into the table with the service key, past the function that checks
    // the order. Adding 1 to this epoch would overflow an `int`.
    const auto written = server->sendJson("POST", QStringLiteral("/rest/v1/group_encryption_epochs"),
                                          QJsonDocument(QJsonObject{{QStringLiteral("conversation_id"), group},
                                                                    {QStringLiteral("epoch"), std::numeric_limits<int>::max()},
                                                                    {QStringLiteral("created_by"), c->id()}}),
                                          server->serviceKey());
    ASSERT_LT(written.status, 300) << written.body.toStdString();
    const QString outOfRange = QStringLiteral("Group %1 has an epoch out of range: [2147483647]").arg(group);
    EXPECT_EQ(a->prepareSend(group).error, outOfRange);
    const auto removal = awaitGroup<GroupEpochRotationOutcome>([&](QObject* ctx, auto d) {
        a->groups->rotateGroupEncryptionEpoch({a->id(), b->id()}, a->id(), group, QStringLiteral("member_remove"), ctx, d);
    });
    // The rotation reports the same text as the send, so both stop at the same condition instead
    // of working out a next number.
    EXPECT_EQ(removal.error, outOfRange);
    // The rows are 1, 2 and the one out of range: neither the send nor the removal added a fourth.
    EXPECT_EQ(epochCount(group), 3);
}

// A removal racing another member's new epoch, made for the old members (a
// rekey, or the group's first epoch): the removal never adopts that epoch,
// which is still wrapped for the member removed, but rotates past it.
TEST_F(GroupKeyServiceStandinTest, ARemovalRacingAnotherEpochEndsOnOneWithoutTheRemovedMember)
{
    for (GroupDevice* d : {a.get(), b.get(), c.get()}) ASSERT_TRUE(d->device.generate());
    // The device keys are made once, but each pass gets a new group, so the second one really
    // starts without any epoch.
    for (const bool firstEpochExists : {true, false}) {
        SCOPED_TRACE(firstEpochExists ? "after epoch 1" : "before any epoch");
        const QString group = makeGroup({a.get(), b.get(), c.get()});
        if (firstEpochExists) {
            ASSERT_EQ(a->prepareSend(group).value.value_or(GroupSendKey{}).epoch, 1);
        }

        std::optional<CryptoOutcome<GroupEpochRotationOutcome>> removal;
        // Holds whether the other request succeeded, but the test only waits for it to be set.
        // Success is demanded of the removal alone.
        std::optional<bool> other;
        QObject context;
        const QStringList everyone{a->id(), b->id(), c->id()};
        // The other member's request goes out first, so the removal's loses the race.
        if (firstEpochExists) {
            b->groups->rotateGroupEncryptionEpoch(everyone, b->id(), group, QStringLiteral("peer_rekey"), &context,
                                                  [&](const auto& o) { other = o.ok(); });
        } else {
            b->groups->ensureGroupEncryptionForSend(b->id(), group, &context, [&](const auto& o) { other = o.ok(); });
        }
        // C is missing from this list though its participant row is unchanged, so the removal must
        // go by the members it was given.
        a->groups->rotateGroupEncryptionEpoch({a->id(), b->id()}, a->id(), group, QStringLiteral("member_remove"), &context,
                                              [&](const auto& o) { removal = o; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return removal && other; }, 60000));
        ASSERT_TRUE(removal->ok()) << removal->error.toStdString();

        // Epochs follow one another here, so the row count is also the latest number. If the rekey
        // takes epoch 2 after epoch 1, the removal must end on 3; if B's first epoch takes 1, the
        // removal ends on 2.
        const int last = epochCount(group);
        EXPECT_EQ(removal->value->epoch, last);
        EXPECT_FALSE(wrapTargets(group, last).contains(c->id())) << "epoch " << last;
        EXPECT_FALSE(c->load(group, last).ok());
        // B stays a member and must still be able to read: shutting out C may not cost anyone else
        // the key.
        EXPECT_TRUE(b->load(group, last).ok());
    }
}

TEST_F(GroupKeyServiceStandinTest, BadSaltStopsGroupsOnlyAndOfflineReadsAreTransient)
{
    // Both users get keys, so that nothing but the salt can stop the group's first send.
    ASSERT_TRUE(a->device.generate());
    ASSERT_TRUE(b->device.generate());
    const QString group = makeGroup({a.get(), b.get()});
    // An empty salt, one a character too short, and one of 18 characters with a letter outside
    // ASCII, which takes 19 bytes in UTF-8. So neither counting characters nor counting bytes is
    // enough to refuse the last.
    for (const QString& salt : {QString(), QStringLiteral("seventeen-chars-x"), QStringLiteral("test-salt-18-chärs")}) {
        // Built on A's working service, queries and store, so the salt is the only difference from
        // the usual setup.
        GroupKeyService broken(*a->device.service, *a->device.queries, *a->device.rest, &a->device.keys, salt);
        EXPECT_FALSE(broken.configurationError().isEmpty()) << salt.toStdString();
        const auto refused = awaitGroup<GroupSendKey>([&](QObject* ctx, auto d) { broken.ensureGroupEncryptionForSend(a->id(), group, ctx, d); });
        // The call hands back the configuration error word for word, so a caller can show the same
        // text from either place.
        EXPECT_EQ(refused.error, broken.configurationError());
    }
    EXPECT_EQ(epochCount(group), 0);
    const QString direct = directConversation(a->device, b->device);
    // Direct messages go through `EncryptionService`, which is not given the group salt, so they
    // keep working while groups are refused.
    const auto text = b->device.decrypt(a->device.encrypt(QStringLiteral("still here"), b->device, direct), a->device, direct);
    EXPECT_EQ(text.value.value_or(QString()), QStringLiteral("still here"));

    // A query refused for another reason (a malformed id) gives no epoch.
    const auto refused = awaitGroup<std::optional<int>>([&](QObject* ctx, auto d) { a->groups->fetchLatestGroupEpoch(QStringLiteral("not-a-uuid"), ctx, d); });
    ASSERT_TRUE(refused.ok()) << refused.error.toStdString();
    // The outcome is a success without a value, whereas the unreachable host below gives an error.
    // Callers can tell an answer of the server from none at all.
    EXPECT_FALSE(refused.value->has_value());

    // A host that refuses connections.
    DeviceStore sessionStore;
    // A separate session, rest client and query service for the host that cannot be reached; A's
    // own device stays connected throughout.
    backend::BackendSession offline(backend::BackendConfig{QUrl(QStringLiteral("http://127.0.0.1:9")), server->anonKey()}, sessionStore);
    backend::RestClient rest(offline);
    backend::SupabaseQueryService queries(offline);
    queries.setRetryDelays(1, 1);
    queries.setLogSink([](auto, const QString&) {});
    GroupKeyService unreachable(*a->device.service, queries, rest, &a->device.keys, kGroupSalt);
    const auto lost = awaitGroup<std::optional<int>>([&](QObject* ctx, auto d) { unreachable.fetchLatestGroupEpoch(group, ctx, d); });
    // The prefix carries the name of the operation; the text after it is the network error and is
    // not compared.
    EXPECT_TRUE(lost.error.startsWith(QStringLiteral("TransientNetworkException(fetch_latest_group_epoch: "))) << lost.error.toStdString();
    const auto members = awaitGroup<QStringList>([&](QObject* ctx, auto d) { unreachable.fetchActiveParticipantUserIds(group, ctx, d); });
    EXPECT_TRUE(chat::TransientNetworkException::isTransientText(members.error)) << members.error.toStdString();
    // An epoch's key that cannot be asked for is one to wait for, not one that is missing.
    const auto key = awaitGroup<SecureBytes>([&](QObject* ctx, auto d) { unreachable.loadOrFetchGroupSymmetricKey(group, a->id(), 1, ctx, d); });
    ASSERT_FALSE(key.ok());
    // A message whose key could not be asked for must stay in line for another try, and the error
    // text is what decides that.
    EXPECT_TRUE(chat::EncryptionService::mayOpenLater(key.error)) << key.error.toStdString();
}

// The server refusing to answer (here a table the member may not read: 403)
// says nothing about the key: the message waits for it, and the catch-up does
// not rotate for it. Only an answer without the row is a missing key.
TEST_F(GroupKeyServiceStandinTest, AKeyAskTheServerRefusesIsWaitedForNotMissing)
{
    // C is a member but has no key, so the epoch made by A holds wraps for A and B only.
    for (GroupDevice* d : {a.get(), b.get()}) ASSERT_TRUE(d->device.generate());
    const QString group = makeGroup({a.get(), b.get(), c.get()});
    ASSERT_TRUE(a->prepareSend(group).ok());
    const auto pg = pgTestServer();
    ASSERT_TRUE(pg);
    pqxx::connection connection(pg->connectionString(server->database()));
    // Without a transaction each statement takes effect at once. That is needed because the server
    // reads over another connection, which would not see an uncommitted REVOKE.
    pqxx::nontransaction work(connection);
    // Reading a key needs both tables, so a refusal by either one has to give an error that means
    // waiting.
    for (const char* table : {"group_encryption_epochs", "group_key_wraps"}) {
        work.exec(std::string("REVOKE SELECT ON ") + table + " FROM authenticated");
        const auto refused = b->load(group, 1);
        // The right is given back before the first assertion: a failing `ASSERT` leaves the test
        // at once and would otherwise leave the table closed.
        work.exec(std::string("GRANT SELECT ON ") + table + " TO authenticated");
        ASSERT_FALSE(refused.ok()) << table;
        EXPECT_TRUE(chat::TransientNetworkException::isTransientText(refused.error)) << table << ": " << refused.error.toStdString();
        EXPECT_TRUE(chat::EncryptionService::mayOpenLater(refused.error)) << table;
    }
    work.exec("REVOKE SELECT ON group_key_wraps FROM authenticated");
    const auto unable = awaitGroup<bool>([&](QObject* ctx, auto d) { b->groups->isUserUnableToUnwrapLatestEpoch(group, b->id(), ctx, d); });
    work.exec("GRANT SELECT ON group_key_wraps TO authenticated");
    // The answer must be a failed outcome, not `true`. With `true` the catch-up would rotate a
    // group whose key B can in fact read.
    EXPECT_FALSE(unable.ok()) << "a refused ask is no reason to rotate";

    // The same load succeeds once the rights are back, so the refusals before were not remembered
    // as a missing key.
    const auto opened = b->load(group, 1);
    EXPECT_TRUE(opened.ok()) << opened.error.toStdString();
    // C had no key when epoch 1 was made: the server answers, without a wrap.
    EXPECT_EQ(c->load(group, 1).error, QStringLiteral("No group key wrap for you in %1 epoch 1").arg(group));
}

TEST_F(GroupKeyServiceStandinTest, CatchUpWaitsForTheLastPublicationAndOnlyForItsOwnUser)
{
    // The delay function below only records its wait and its continuation. The test fires them by
    // hand, so no real time passes and the order is fixed.
    QList<std::chrono::milliseconds> waits;
    QList<std::function<void()>> pending;
    int chatReads = 0;
    QString signedIn = QStringLiteral("u2");
    // The catch-up is given three functions: one that supplies the chats, one that names the
    // signed-in user, and one that makes a group key service. Counting calls of the first shows
    // whether a sweep got as far as reading.
    chat::GroupKeyCatchup catchup([&](auto give) { ++chatReads; give({}); }, [&] { return signedIn; },
                                  [&] { return std::make_unique<GroupKeyService>(*a->device.service, *a->device.queries,
                                                                                 *a->device.rest, &a->device.keys, kGroupSalt); });
    catchup.setDelay([&](std::chrono::milliseconds wait, QObject*, std::function<void()> then) {
        waits << wait;
        pending << then;
    });
    QStringList started;
    QObject::connect(&catchup, &chat::GroupKeyCatchup::sweepStarted,
                     [&](const QString& user, const QString& reason) { started << user + QLatin1Char('/') + reason; });
    std::optional<int> rotations;

    // Not initialised: nothing is scheduled or swept.
    catchup.scheduleDebounced(QStringLiteral("u1"));
    catchup.runSweep(QStringLiteral("u2"), QString::fromLatin1(chat::GroupKeyCatchup::kReason), [&](int n) { rotations = n; });
    EXPECT_TRUE(pending.isEmpty());
    // Checked without waiting: a sweep that may not run still reports, with 0 rotations, before
    // `runSweep` returns.
    EXPECT_EQ(rotations, 0);
    // The check has three states. An empty optional, meaning not known, counts as not enabled, so
    // nothing is scheduled.
    catchup.setEnabledCheck([] { return std::optional<bool>(); });
    catchup.scheduleDebounced(QStringLiteral("u1"));
    EXPECT_TRUE(pending.isEmpty());

    catchup.setEnabledCheck([] { return std::optional<bool>(true); });
    for (const char* user : {"u1", "u1", "u2"}) catchup.scheduleDebounced(QString::fromLatin1(user));
    EXPECT_EQ(waits, QList<std::chrono::milliseconds>(3, chat::GroupKeyCatchup::kDebounce));
    // Earlier delays are not cancelled; all three fire. The first two belong to requests that a
    // later one replaced and must do nothing, so only the last, for `u2`, starts a sweep.
    for (const auto& fire : pending) fire();
    EXPECT_EQ(started, QStringList{QStringLiteral("u2/device_key_publish_catchup")});
    EXPECT_EQ(chatReads, 1);

    // Another user signed in: the sweep reads nothing.
    signedIn = QStringLiteral("someone-else");
    // Cleared because it already holds 0 from the first sweep, which would let the next check pass
    // without an answer.
    rotations.reset();
    catchup.runSweep(QStringLiteral("u2"), QString::fromLatin1(chat::GroupKeyCatchup::kReason), [&](int n) { rotations = n; });
    EXPECT_EQ(rotations, 0);
    // Still 1 from the sweep before: the user is compared before the chats are read.
    EXPECT_EQ(chatReads, 1);
}

TEST_F(GroupKeyServiceStandinTest, CatchUpRotatesUnreadableGroupsUpToTheCap)
{
    // Only B gets a key now. A's follows after the groups are made, since their epochs are meant
    // to lack a wrap for A.
    ASSERT_TRUE(b->device.generate());
    // Epochs made by B while A had no key: A cannot read them.
    const auto unreadableGroup = [&] {
        const QString group = makeGroup({b.get(), a.get()});
        const auto made = awaitGroup<QStringList>([&](QObject* ctx, auto d) {
            b->groups->bootstrapGroupEpochOneIfAbsent(group, b->id(), {a->id()}, ctx, d);
        });
        // The bootstrap names A as skipped, which confirms that the group is one A cannot read.
        EXPECT_EQ(made.value.value_or(QStringList()), QStringList{a->id()});
        return group;
    };
    QStringList unreadable;
    // Fifteen groups against a limit of 12, so three must be left for a later sweep.
    for (int i = 0; i < 15; ++i) unreadable << unreadableGroup();
    // Unreadable like the others, but never put in the list of chats below, so the sweep cannot
    // know of it.
    const QString archived = unreadableGroup();
    // Unreadable too, but B leaves it next, so A is its only active member.
    const QString alone = unreadableGroup();
    const auto left = server->sendJson("PATCH", QStringLiteral("/rest/v1/participants?conversation_id=eq.%1&user_id=eq.%2").arg(alone, b->id()),
                                       QJsonDocument(QJsonObject{{QStringLiteral("left_at"), QStringLiteral("2026-01-01T00:00:00Z")}}),
                                       b->device.user.accessToken);
    ASSERT_LT(left.status, 300);
    ASSERT_TRUE(a->device.generate());
    // Made after A's key exists and with an epoch from A itself, so there is nothing to catch up
    // on.
    const QString readable = makeGroup({a.get(), b.get()});
    ASSERT_TRUE(a->prepareSend(readable).ok());
    // A group nobody has sent to: it has no epoch that could be unreadable, and the sweep must not
    // make one.
    const QString empty = makeGroup({a.get(), b.get()});

    // Builds the member list as compact JSON text, the form the chat list carries it in.
    const auto members = [&](const QString& extra = {}) {
        QJsonArray ids{a->id(), b->id()};
        if (!extra.isEmpty()) ids.append(extra);
        return QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact));
    };
    // The chats to pass over come first: a readable group, one without an epoch, one with a single
    // active member, a broken member list and a direct chat. None of them may stop the sweep or
    // use up part of the limit.
    QList<chat::CatchupChat> chats{{readable, QStringLiteral("group"), members()},
                                   {empty, QStringLiteral("group"), members()},
                                   {alone, QStringLiteral("group"), members()},
                                   {QStringLiteral("x"), QStringLiteral("group"), QStringLiteral("not json")},
                                   {QStringLiteral("y"), QStringLiteral("direct"), members()}};
    // Each list also names `z`, which belongs to no user, and the rotations have to succeed in
    // spite of it.
    for (const QString& group : unreadable) chats.append({group, QStringLiteral("group"), members(QStringLiteral("z"))});
    chat::GroupKeyCatchup catchup([&](auto give) { give(chats); }, [&] { return a->id(); }, [&] {
        return std::make_unique<GroupKeyService>(*a->device.service, *a->device.queries, *a->device.rest, &a->device.keys,
                                                 kGroupSalt, a->device.names());
    });
    catchup.setEnabledCheck([] { return std::optional<bool>(true); });
    // Ignores the length of the wait but still goes through the event loop, so pauses within the
    // sweep cost no time.
    catchup.setDelay([](std::chrono::milliseconds, QObject* context, std::function<void()> then) {
        QTimer::singleShot(0, context, std::move(then));
    });
    std::optional<int> rotations;
    catchup.runSweep(a->id(), QString::fromLatin1(chat::GroupKeyCatchup::kReason), [&](int n) { rotations = n; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return rotations.has_value(); }, 120000));
    EXPECT_EQ(*rotations, 12);
    EXPECT_TRUE(logsHold(QStringLiteral("GROUP_E2EE_CATCHUP: capped at 12 rotations this sweep")));
    EXPECT_TRUE(logsHold(QStringLiteral("GROUP_E2EE_CATCHUP: finished 12 rotation(s) for missing wraps")));
    // Groups are taken in list order: indices 0 to 11 now have epochs 1 and 2, while 12 to 14
    // still have only epoch 1.
    for (int i = 0; i < unreadable.size(); ++i) EXPECT_EQ(epochCount(unreadable.at(i)), i < 12 ? 2 : 1) << i;
    EXPECT_EQ(epochCount(readable), 1);
    EXPECT_EQ(epochCount(empty), 0);
    EXPECT_EQ(epochCount(alone), 1);
    EXPECT_EQ(epochCount(archived), 1);
    // Both sides read the new epoch.
    const auto mine = a->load(unreadable.first(), 2);
    const auto theirs = b->load(unreadable.first(), 2);
    ASSERT_TRUE(mine.ok() && theirs.ok()) << mine.error.toStdString() << theirs.error.toStdString();
    // The rotation made by A has to serve B as well, so both must end up with one and the same
    // key.
    EXPECT_EQ(*mine.value, *theirs.value);
}

// A plain `TEST` without the fixture: it looks at texts only and runs even where no server can be
// started.
TEST(TransientNetworkExceptionTest, TextFormAndOfflineLikeErrors)
{
    EXPECT_EQ(chat::TransientNetworkException(QStringLiteral("op"), QStringLiteral("why")).toString(),
              QStringLiteral("TransientNetworkException(op: why)"));
    // Without a reason the colon is left out as well.
    EXPECT_STREQ(chat::TransientNetworkException(QStringLiteral("op")).what(), "TransientNetworkException(op)");
    // Matching is case-sensitive: `Connection refused` counts and `connection refused` does not. A
    // missing text and a refusal by the database do not count as offline.
    const QList<QPair<std::optional<QString>, bool>> cases{
        {std::nullopt, false},
        {QStringLiteral("Connection refused"), true},
        {QStringLiteral("Host db.example not found"), true},
        {QStringLiteral("offline (circuit open: host unreachable)"), true},
        {QStringLiteral("Query timeout after 12s"), true},
        {QStringLiteral("Database error: permission denied for table group_key_wraps"), false},
        {QStringLiteral("connection refused"), false},
    };
    for (const auto& [text, offline] : cases)
        EXPECT_EQ(chat::TransientNetworkException::isOfflineLikeError(text), offline) << text.value_or(QStringLiteral("<none>")).toStdString();
}

}  // namespace
}  // namespace orvo::test
