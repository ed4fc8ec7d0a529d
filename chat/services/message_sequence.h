// The local sequence numbers that order stored messages: the preference
// "last_message_sequence_number" holds the last one handed out. Numbers are
// unique and increasing across every thread of the process (one lock) and
// follow the wall clock in milliseconds when messages come slowly.
#pragma once

#include <QtGlobal>

class QMutex;
class QSettings;

namespace orvo::chat {

class MessageSequence {
public:
    static constexpr const char* preferenceKey = "last_message_sequence_number";

    // max(last + 1, now in ms), stored before it is returned.
    [[nodiscard]] static qint64 next(QSettings& preferences);
    // Held by every reader and writer of the chat preferences: one QSettings
    // object is shared by the workers and is not safe across threads.
    [[nodiscard]] static QMutex& preferencesLock();
};

}  // namespace orvo::chat
