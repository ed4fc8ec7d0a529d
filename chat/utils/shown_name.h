// A person's name as it stands inside a composed line ("Name: text", "Name
// added you to the group"): without the embedding, override and isolate
// controls a display name may carry, which would turn the rest of the line
// around ("\u202Eevil" read the message backwards after it).
#pragma once

#include <QString>

namespace orvo::chat {

[[nodiscard]] inline bool isBidiControl(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

[[nodiscard]] inline QString shownName(QString name)
{
    name.removeIf(isBidiControl);
    return name;
}

}  // namespace orvo::chat
