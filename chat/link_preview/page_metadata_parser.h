// Reads a page's preview texts from its HTML bytes without running anything
// of it: the HTML5 parser (gumbo) builds a tree in which scripts, styles and
// templates are inert text, and only the title element and the meta elements
// are read. The charset comes from a byte-order mark, the Content-Type header
// or a meta element in the first 1024 bytes, in that order. Texts are decoded,
// control and direction-override characters removed, white space collapsed
// and cut to their limits. Pure; runs on the fetch workers.
#pragma once

#include "chat/link_preview/page_metadata.h"

#include <QByteArray>
#include <QUrl>

namespace orvo::chat {

class PageMetadataParser {
public:
    static constexpr int kMaxTitle = 200;
    static constexpr int kMaxDescription = 300;

    // `contentType` is the header as sent ("text/html; charset=..."); the
    // picture address is resolved against `pageUrl`, the page's final address.
    [[nodiscard]] static PageMetadata parse(const QByteArray& html, const QByteArray& contentType, const QUrl& pageUrl);
    // The page's text in Unicode, by the charset rules above.
    [[nodiscard]] static QString decode(const QByteArray& html, const QByteArray& contentType);
    // Plain text for the card: no controls, one space between words, at most
    // `maxCharacters` characters (code points).
    [[nodiscard]] static QString cleanText(const QString& text, int maxCharacters);
};

}  // namespace orvo::chat
