// A database file this program refuses to open: made by a newer release (left
// untouched), or of an earlier one whose upgrade failed (left whole at the
// version of its last completed step, which fileVersion gives).
#pragma once

#include <QString>

#include <stdexcept>

namespace orvo {

class DatabaseFileError : public std::runtime_error {
public:
    DatabaseFileError(const QString& message, int fileVersion)
        : std::runtime_error(message.toStdString()), fileVersion_(fileVersion)
    {
    }

    [[nodiscard]] int fileVersion() const { return fileVersion_; }

private:
    int fileVersion_;
};

}  // namespace orvo
