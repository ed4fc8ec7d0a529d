/*
 * Shortens text to a limit: at 100, 101 units keep 97, or 96 before a split pair.
 */
#include "chat/database/message_preview.h"

namespace orvo::chat {

QString MessagePreview::cut(const QString& text, int limit)
{
    if (text.size() <= limit) return text;
    qsizetype keep = qMax(0, limit - 3);
    if (keep > 0 && text.at(keep - 1).isHighSurrogate()) --keep;
    return text.left(keep) + QStringLiteral("...");
}

}  // namespace orvo::chat
