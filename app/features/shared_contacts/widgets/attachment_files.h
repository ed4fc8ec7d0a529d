// Files written out of a note's attachments. An opened attachment goes to a
// fresh subfolder of a private folder of the user (0700) under the temporary
// folder, named by a safe base name of the stored name, readable and
// writable by the user only (0600): a stored name like "../../x.sh" can
// neither leave that folder nor make anything executable. Used on the UI thread.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvo {

class AttachmentFiles {
public:
    // The stored name cut to a base name without folders or control
    // characters; "attachment" when nothing is left.
    [[nodiscard]] static QString safeFileName(const QString& storedName);
    // The private folder, made (or checked) with owner-only rights; none when
    // it cannot be made safe.
    [[nodiscard]] static std::optional<QString> privateFolder(const QString& tempRoot);
    // The written file's path; throws std::runtime_error on a failure.
    [[nodiscard]] static QString writeForOpening(const QByteArray& contents, const QString& storedName,
                                                 const QString& tempRoot);
    // Writes where the user chose, replacing a file there; throws on a failure.
    static void writeTo(const QString& path, const QByteArray& contents);
};

}  // namespace orvo
