/*
 * Helpers that read or build message text: its direction, search highlights, the view-once marker
 * kept as the last character, and a caption split from forwarded content at the first line break.
 */
#include "app/features/chat/models/message_text.h"

namespace orvo {

Qt::LayoutDirection MessageText::direction(const QString& text)
{
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // The first character in either set of ranges decides; digits, spaces and others are
        // skipped, and text without a match is left to right.
        if ((u >= 0x0591 && u <= 0x07FF) || (u >= 0xFB1D && u <= 0xFDFD) || (u >= 0xFE70 && u <= 0xFEFC))
            return Qt::RightToLeft;
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) return Qt::LeftToRight;
    }
    return Qt::LeftToRight;
}

std::vector<HighlightPiece> MessageText::highlightPieces(const QString& text, const QString& query)
{
    std::vector<HighlightPiece> pieces;
    // An empty query would match at every position without moving the search on, so the loop would
    // never end.
    if (query.isEmpty()) return {{text, false}};
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(query, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(query, from, Qt::CaseInsensitive)) {
        if (at > from) pieces.push_back({text.mid(from, at - from), false});
        pieces.push_back({text.mid(at, query.size()), true});
        // Matches don't overlap: "aa" in "aaa" gives "aa" highlighted, then a plain "a".
        from = at + query.size();
    }
    if (from < text.size()) pieces.push_back({text.mid(from), false});
    // Only an empty text gets here without pieces; the caller still receives one.
    if (pieces.empty()) pieces.push_back({text, false});
    return pieces;
}

bool MessageText::isViewOnce(const std::optional<QString>& content)
{
    return content && !content->isEmpty() && content->back() == QChar(viewOnceMarker);
}

QString MessageText::stripViewOnceMarker(const QString& text)
{
    if (!isViewOnce(text)) return text;
    return text.chopped(1).trimmed();
}

QString MessageText::addViewOnce(const std::optional<QString>& caption)
{
    return caption.value_or(QString()).trimmed() + QChar(viewOnceMarker);
}

std::optional<ForwardedWithCaption> MessageText::splitForwarded(const QString& content)
{
    const qsizetype p = content.indexOf(QLatin1Char('\n'));
    // Rejects a missing or leading line break, and one with nothing after it.
    if (p <= 0 || p >= content.size() - 1) return std::nullopt;
    const QString caption = content.left(p).trimmed();
    QString rest = content.mid(p + 1);
    // Only leading whitespace is skipped; the end of the rest stays as written.
    qsizetype lead = 0;
    while (lead < rest.size() && rest.at(lead).isSpace()) ++lead;
    rest = rest.mid(lead);
    if (caption.isEmpty() || rest.isEmpty()) return std::nullopt;
    return ForwardedWithCaption{caption, rest};
}

}  // namespace orvo
