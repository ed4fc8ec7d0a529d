// What a message this device cannot read shows in place of its text. Pure.
#pragma once

#include <QString>

namespace orvo::chat {

[[nodiscard]] inline QString unreadableMessageText()
{
    return QStringLiteral("This message could not be loaded on this device.");
}

}  // namespace orvo::chat
