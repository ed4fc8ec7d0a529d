// Whose rows wait on this computer: the other business users' files in the
// program's data folder that hold rows their sync has not sent. The sync of
// whoever is signed in sends them too (SyncWorker), and the one who signs in
// is told who else still has rows here. Reads files only (each
// opened on the calling thread and closed again): call it on a worker.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace orvo {

struct UserRowsWaiting {
    QString username;
    int unsent = 0;

    bool operator==(const UserRowsWaiting&) const = default;
};

class RowsWaitingOnDevice {
public:
    // The users of the files "app_<name>.db" in `folder` other than
    // `signedInUser` that hold unsent rows, by name. A file that is not a
    // business file, or cannot be read, is passed over.
    [[nodiscard]] static std::vector<UserRowsWaiting> find(const QString& folder, const QString& signedInUser);
    // "maya (12), omar (3)" in the notice of the active language.
    [[nodiscard]] static QString noticeText(const std::vector<UserRowsWaiting>& waiting, bool arabic);
};

}  // namespace orvo
