// Finds the link a message's preview card is made for, and the one form of it
// that the preview cache, the fetch and the card's tap all use. Pure; any thread.
#pragma once

#include <QString>

namespace orvo::chat {

class LinkFinder {
public:
    // The first link in `text`: an http(s) address, or a bare name such as
    // "www.example.com/page" or "report.pdf"; empty when there is none.
    [[nodiscard]] static QString firstUrlIn(const QString& text);
    // Trimmed, without final ".", "," and ")", and "https://" in front unless
    // it has an http(s) scheme; empty when nothing is left.
    [[nodiscard]] static QString normalize(const QString& link);
    // The normalised first link of `text`, or empty.
    [[nodiscard]] static QString normalizedLinkIn(const QString& text);
};

}  // namespace orvo::chat
