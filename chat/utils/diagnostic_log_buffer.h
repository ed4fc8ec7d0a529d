#pragma once

#include <QString>
#include <QStringList>

namespace orvo::chat {

// The last 4,000 console lines of this process, each with its local time, for
// inspection in a debugger or a crash dump.
class DiagnosticLogBuffer {
public:
    static constexpr int kCapacity = 4000;

    static void append(const QString& line);
    [[nodiscard]] static QStringList lines();
    static void clear();
};

}  // namespace orvo::chat
