// Source text is UTF-8: literals with non-ASCII text go through here.
#pragma once

#include <QString>

namespace orvo::utf8 {

[[nodiscard]] inline QString s(const char* text)
{
    return QString::fromUtf8(text);
}

}  // namespace orvo::utf8
