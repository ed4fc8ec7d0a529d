// Helpers shared by the pieces of IncomingMessageHandler.
#pragma once

#include <QString>

namespace orvo::chat::incoming_parts {

inline QString utf8Text(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace orvo::chat::incoming_parts
