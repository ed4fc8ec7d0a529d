// Where the session keeps its tokens: the OS credential store, filled in by
// the program (the app hands over its secure store) so this library needs
// nothing of app/. Called on the session's thread; each operation answers
// exactly once, now or later, on that thread.
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace orvo::backend {

class TokenStore {
public:
    using Done = std::function<void(bool ok, const QString& error)>;
    // nullopt when nothing is stored under the key; error text when reading failed.
    using Loaded = std::function<void(std::optional<QString> value, const QString& error)>;

    virtual ~TokenStore() = default;
    virtual void save(const QString& key, const QString& secret, Done done) = 0;
    virtual void load(const QString& key, Loaded done) = 0;
    virtual void erase(const QString& key, Done done) = 0;
};

}  // namespace orvo::backend
