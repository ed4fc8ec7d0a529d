/*
 * Shortens texts by UTF-16 units without splitting a surrogate pair, and recognises a busy
 * database by the error's type.
 */
#include "chat/services/outgoing_text.h"

#include "base/sqlite/sql_error.h"

namespace orvo::chat {

QString OutgoingText::cropText(const QString& text, qsizetype limit)
{
    if (limit < 0) limit = 0;
    if (text.size() <= limit) return text;
    qsizetype cut = limit;
    // An emoji in units 96 and 97 cut at 97 would lose its second half, so the cut moves to 96.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate()) --cut;
    return text.left(cut);
}

QString OutgoingText::cutReplyPreview(const QString& preview)
{
    if (preview.size() <= kMaxPreviewUnits) return preview;
    return cropText(preview, kMaxPreviewUnits - 3) + QStringLiteral("...");
}

bool OutgoingText::isDatabaseLocked(const std::exception& error)
{
    const auto* sql = dynamic_cast<const sql::SqlError*>(&error);
    return sql && sql->isBusy();
}

}  // namespace orvo::chat
