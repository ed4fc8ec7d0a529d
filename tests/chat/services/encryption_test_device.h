// Test fixture: one user's device against the backend stand-in (session, REST
// client, query wrapper, credential store fake answering later as the real
// one does, encryption service), and a helper that waits for one answer.
#pragma once

#include "backend/client/backend_session.h"
#include "backend/client/rest_client.h"
#include "backend/client/rest_query.h"
#include "backend/client/supabase_query_service.h"
#include "backend/client/token_store.h"
#include "chat/services/encryption_service.h"
#include "tests/backend/standin_process.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace orvo::test {

// The OS credential store of one device.
class DeviceStore : public backend::TokenStore {
public:
    // The map changes at once and only the answer waits for the next turn of the event loop, so a
    // test can read `entries` right after the call, while the caller hears of success later.
    void save(const QString& key, const QString& secret, Done done) override
    {
        entries[key] = secret;
        QTimer::singleShot(0, [done] { done(true, {}); });
    }
    void load(const QString& key, Loaded done) override
    {
        // Counts down once per load: with `failLoads = 2` the next two loads answer an error and
        // the third reads the map again.
        if (failLoads > 0) {
            // A locked or unreachable keyring answers an error, not "no entry".
            --failLoads;
            QTimer::singleShot(0, [done] { done(std::nullopt, QStringLiteral("keyring locked")); });
            return;
        }
        // A key without an entry answers `nullopt` with an empty error text, which is how a caller
        // tells it from the locked keyring above. The value is read now, so a save made before the
        // timer fires does not change this answer.
        const auto value = entries.contains(key) ? std::optional(entries.value(key)) : std::nullopt;
        QTimer::singleShot(0, [done, value] { done(value, {}); });
    }
    void erase(const QString& key, Done done) override
    {
        entries.remove(key);
        QTimer::singleShot(0, [done] { done(true, {}); });
    }
    QMap<QString, QString> entries;
    int failLoads = 0;
};

// Counts key fetches; sends the next writes of public keys to a table that
// does not exist while `refuseKeyWrites` is above zero.
class DeviceNetwork : public QNetworkAccessManager {
public:
    int keyReads = 0;
    int refuseKeyWrites = 0;

protected:
    // Qt routes every request of the manager through this hook, so counting and redirecting here
    // needs no change in the client code.
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override
    {
        if (!request.url().path().endsWith(QLatin1String("/user_public_keys")))
            return QNetworkAccessManager::createRequest(op, request, data);
        // A request sent by `sendCustomRequest` arrives as `CustomOperation` with its verb in an
        // attribute, so both ways of sending a GET or POST are recognised. Any other operation
        // yields an empty verb and passes through unchanged.
        const QByteArray verb = op == CustomOperation ? request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray()
                                : op == GetOperation                 ? QByteArray("GET")
                                : op == PostOperation                ? QByteArray("POST")
                                                                     : QByteArray();
        if (verb == "GET") ++keyReads;
        if (verb == "POST" && refuseKeyWrites > 0) {
            --refuseKeyWrites;
            QNetworkRequest refused(request);
            // Only the path changes, query and body stay, so the server itself answers for the
            // unknown table and the caller handles a real error reply. `refuseKeyWrites = 1`
            // diverts one POST; the following one goes through.
            QUrl url = request.url();
            url.setPath(url.path() + QLatin1String("_refused"));
            refused.setUrl(url);
            return QNetworkAccessManager::createRequest(op, refused, data);
        }
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

// Turns an asynchronous call into a blocking one by running the event loop until the answer comes.
// `T` cannot be deduced from a lambda, so callers name it.
template <class T>
chat::CryptoOutcome<T> await(const std::function<void(QObject*, chat::EncryptionService::Answer<T>)>& call)
{
    std::optional<chat::CryptoOutcome<T>> outcome;
    // Declared after `outcome` and so destroyed before it: a callback bound to this context ends
    // before the variable it writes to.
    QObject context;
    call(&context, [&](const chat::CryptoOutcome<T>& o) { outcome = o; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 60000));
    // `EXPECT_TRUE` records a timeout but does not leave the function, so the caller still gets a
    // failed outcome to work with instead of an empty optional.
    return outcome.value_or(chat::CryptoOutcome<T>::failure(QStringLiteral("no answer")));
}

// One signed-in user with its own stores and network. The constructor blocks until sign-in has
// answered, but makes no keys: a test calls `generate()` for the users that need them.
struct Device {
    // `keyStore`: the credential store for the keys (this device's fake by default).
    Device(StandinProcess& server, const StandinProcess::User& who, backend::TokenStore* keyStore = nullptr)
        : user(who), keyStore_(keyStore ? keyStore : &keys)
    {
        session = std::make_unique<backend::BackendSession>(backend::BackendConfig{QUrl(server.url()), server.anonKey()},
                                                            sessionStore, &network);
        rest = std::make_unique<backend::RestClient>(*session);
        queries = std::make_unique<backend::SupabaseQueryService>(*session);
        queries->setRetryDelays(1, 1);
        queries->setLogSink([](auto, const QString&) {});
        // The outer optional says whether an answer came, the inner one holds its error. Success
        // is an outer value with an empty inner one; on a timeout `value_or` supplies an error, so
        // the second check fails too.
        std::optional<std::optional<backend::BackendError>> signedIn;
        session->signInWithPassword(user.email, user.password, nullptr, [&](const auto& e) { signedIn = e; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return signedIn.has_value(); }, 15000));
        EXPECT_FALSE(signedIn.value_or(backend::BackendError{}).has_value());
        // Comes last because the service is built on `queries` and `rest`.
        restart();
    }
    // A fresh service over the same store, as after a restart of the program.
    void restart() { service = std::make_unique<chat::EncryptionService>(*queries, *rest, keyStore_, names()); }
    // Each simulated device records its entries apart, as separate machines do.
    [[nodiscard]] chat::ChatKeyNames names() const { return chat::ChatKeyNames(user.id); }

    // May be called again: a second call gives the user a new key and leaves two rows in
    // `user_public_keys`.
    bool generate()
    {
        const auto done = await<bool>([&](QObject* c, auto d) { service->generateUserKeys(user.id, c, d); });
        EXPECT_TRUE(done.ok()) << done.error.toStdString();
        return done.ok();
    }
    chat::EncryptedData encrypt(const QString& text, const Device& to, const QString& conversation)
    {
        const auto sealed = await<chat::EncryptedData>(
            [&](QObject* c, auto d) { service->encryptMessage(text, user.id, to.user.id, conversation, c, d); });
        EXPECT_TRUE(sealed.ok()) << sealed.error.toStdString();
        return sealed.value.value_or(chat::EncryptedData{});
    }
    // Unlike `encrypt`, returns the whole outcome without an expectation, so a test can also check
    // a message that must not open.
    chat::CryptoOutcome<QString> decrypt(const chat::EncryptedData& data, const Device& from, const QString& conversation)
    {
        return await<QString>(
            [&](QObject* c, auto d) { service->decryptMessage(data, user.id, from.user.id, conversation, c, d); });
    }
    // The rows of `user_public_keys` of `owner`, by version.
    QJsonArray keyRows(const QString& owner)
    {
        std::optional<backend::RestResponse> response;
        QObject context;
        rest->send(backend::RestQuery::from(QStringLiteral("user_public_keys"))
                       .select(QStringLiteral("key_version, is_active, public_key, algorithm, key_type"))
                       .eq(QStringLiteral("user_id"), owner)
                       .order(QStringLiteral("key_version"), backend::Direction::ascending),
                   &context, [&](const backend::RestResponse& r) { response = r; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return response.has_value(); }, 15000));
        return response ? response->data.toArray() : QJsonArray{};
    }

    StandinProcess::User user;
    // The stores and the network stand before the session, and the session before the clients
    // built on it. Members are destroyed in reverse order, so nothing outlives what it refers to.
    DeviceStore sessionStore;
    DeviceStore keys;
    DeviceNetwork network;
    std::unique_ptr<backend::BackendSession> session;
    std::unique_ptr<backend::RestClient> rest;
    std::unique_ptr<backend::SupabaseQueryService> queries;
    std::unique_ptr<chat::EncryptionService> service;

private:
    // Not owned. Points at this object's `keys` unless the test passed a store, which must then
    // outlive the device.
    backend::TokenStore* keyStore_;
};

// The id of the direct conversation of two users, made by the backend.
inline QString directConversation(Device& a, const Device& b)
{
    std::optional<backend::RestResponse> response;
    QObject context;
    // The answer is the id as a bare JSON string, so anything else turns into an empty string
    // below.
    a.rest->send(backend::RestQuery::rpc(QStringLiteral("get_or_create_direct_conversation"),
                                         QJsonDocument(QJsonObject{{QStringLiteral("user1_id"), a.user.id},
                                                                   {QStringLiteral("user2_id"), b.user.id}})),
                 &context, [&](const backend::RestResponse& r) { response = r; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return response.has_value(); }, 15000));
    return response ? response->data.toString() : QString();
}

}  // namespace orvo::test
