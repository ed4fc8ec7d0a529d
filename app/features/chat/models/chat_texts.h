// The chat's user-facing texts in the active language: one place so the
// list, the conversation and the sheets say the same thing in both.
#pragma once

#include <QString>

namespace orvo::chat_text {

[[nodiscard]] bool arabic();
// `en` or `ar` (UTF-8) by the active language.
[[nodiscard]] QString pick(const char* en, const char* ar);

// "5m ago" / "منذ 5 دقائق"; units are minutes, hours and days.
[[nodiscard]] QString minutesAgo(qint64 n);
[[nodiscard]] QString hoursAgo(qint64 n);
[[nodiscard]] QString daysAgo(qint64 n);

// A failure text of the voice player or recorder (written in English by the
// chat) in the active language; a detail after "Decryption error: " stays.
[[nodiscard]] QString voiceError(const QString& written);

}  // namespace orvo::chat_text
