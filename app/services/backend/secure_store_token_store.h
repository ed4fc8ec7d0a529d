// Hands the backend client's sessions the OS credential store: the tokens of
// the hosted backend are kept there and nowhere else. Lives on the UI thread
// beside the store it wraps; answers come on that thread and are dropped
// once this adapter is gone. A store deleted first fails every operation.
#pragma once

#include "backend/client/token_store.h"

#include <QObject>
#include <QPointer>

namespace orvo {

class SecureStore;

class SecureStoreTokenStore : public QObject, public backend::TokenStore {
    Q_OBJECT
public:
    explicit SecureStoreTokenStore(SecureStore& store, QObject* parent = nullptr);

    void save(const QString& key, const QString& secret, Done done) override;
    // A missing entry loads as nothing; a store without a secret service, or
    // one that fails, answers with its error so no session is guessed at.
    void load(const QString& key, Loaded done) override;
    void erase(const QString& key, Done done) override;

private:
    QPointer<SecureStore> store_;
};

}  // namespace orvo
