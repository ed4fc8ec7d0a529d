// The local sequence numbers that order stored messages: the preference
// "last_message_sequence_number" holds a bound at or above every number handed
// out (reserved a minute ahead, so it is written about once a minute, not per
// message). Numbers are unique and increasing across every thread of the
// process (one lock) and across restarts, and follow the wall clock in
// milliseconds when messages come slowly (after a restart, once the clock
// passed the bound).
#pragma once

#include <QtGlobal>

class QMutex;
class QSettings;

namespace orvo::chat {

class MessageSequence {
public:
    static constexpr const char* preferenceKey = "last_message_sequence_number";
    static constexpr qint64 kReservedAhead = 60'000;

    // max(last + 1, now in ms); the stored bound moves on before it is passed.
    [[nodiscard]] static qint64 next(QSettings& preferences);
    // Held by every reader and writer of the chat preferences: one QSettings
    // object is shared by the workers and is not safe across threads.
    [[nodiscard]] static QMutex& preferencesLock();
};

}  // namespace orvo::chat
