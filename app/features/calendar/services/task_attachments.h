// Files carried by a task: read from disk into Base64 (10 MiB each at most;
// one file too large refuses the whole pick), their MIME type by extension,
// the icon each type shows, and saving one into a folder under a free name
// ("report (1).pdf" beside "report.pdf"), since names come from other users.
// Used on the UI thread for small files; no database.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace orvo {

struct AttachmentData {
    QString name;
    QString data;  // Base64 with padding
    QString type;
    qint64 size = 0;
};

class TaskAttachments {
public:
    static constexpr qint64 kMaxFileBytes = 10 * 1024 * 1024;

    enum class Icon { picture, pdf, text, table, paperClip };

    // By extension, compared in lower case; "application/octet-stream" when unknown.
    [[nodiscard]] static QString mimeType(const QString& extension);
    [[nodiscard]] static Icon iconFor(const QString& mimeType);
    // The icon font's glyph for the type's icon.
    [[nodiscard]] static char16_t glyphFor(const QString& mimeType);
    // The picked files in order. Throws BusinessRuleError
    // "File "<name>" is too large. Maximum size is 10MB." and returns none
    // when one is larger; a file that cannot be read is skipped.
    [[nodiscard]] static std::vector<AttachmentData> readFiles(const QStringList& paths);
    // Writes the decoded contents into `folder` under a free form of the
    // name (cut to a plain file name); answers the path. Never replaces a
    // file. Throws std::runtime_error when it cannot be written.
    static QString saveInto(const QString& folder, const QString& name, const QString& base64);
    // The folder saved attachments go to: the user's documents folder.
    [[nodiscard]] static QString documentsFolder();
};

}  // namespace orvo
