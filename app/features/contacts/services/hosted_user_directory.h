// The user directory of the hosted backend: the `profiles` rows of its
// accounts, read through the signed-in backend session. While no session is
// signed in every lookup answers as if nothing were found. The lookups are
// REST reads; answers arrive on the UI thread. UI thread; the composition
// makes one for the process.
#pragma once

#include "app/features/shared_contacts/services/supabase_user_service.h"

#include <QObject>

#include <functional>

namespace orvo::backend {
class BackendSession;
}

namespace orvo {

class HostedUserDirectory : public QObject, public UserDirectory {
public:
    // `session` gives the program's backend session, or none.
    explicit HostedUserDirectory(std::function<backend::BackendSession*()> session, QObject* parent = nullptr);

    void usernameExists(const QString& trimmedName, std::function<void(bool)> answer) override;
    void searchUsersByName(const QString& text, int limit, std::function<void(QList<UserProfile>)> answer) override;
    void findUser(const QString& trimmedName, std::function<void(std::optional<UserProfile>)> answer) override;

    // The filter value of a search: the text between wildcards, with the
    // pattern's own characters taken literally.
    [[nodiscard]] static QString searchPattern(const QString& text);

private:
    // The signed-in session, or none (logged as the client being unavailable).
    [[nodiscard]] backend::BackendSession* signedIn() const;
    // The profile of `name` read with the column selections in turn, from `index` on.
    void findWith(backend::BackendSession& session, const QString& name, int index,
                  std::function<void(std::optional<UserProfile>)> answer);

    std::function<backend::BackendSession*()> session_;
};

}  // namespace orvo
