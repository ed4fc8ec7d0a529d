#include "chat/media/media_file_place.h"

#include <QFile>

#include <filesystem>
#include <system_error>

namespace orvo::chat {

bool replaceFileAtomically(const QString& from, const QString& to, QString* error)
{
    namespace fs = std::filesystem;
    const fs::path source = QFile::encodeName(from).toStdString();
    std::error_code failure;
    if (!fs::is_regular_file(fs::symlink_status(source, failure))) {
        if (error) *error = QStringLiteral("not a file: ") + from;
        return false;
    }
    // One rename(2): the name points at the older file until it points at the
    // new one, and a failed call changes nothing.
    fs::rename(source, fs::path(QFile::encodeName(to).toStdString()), failure);
    if (!failure) return true;
    if (error) *error = QString::fromStdString(failure.message());
    return false;
}

}  // namespace orvo::chat
