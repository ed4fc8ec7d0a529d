// The pure text rules of message bubbles: the direction a text is laid out
// in (its first strong letter), the pieces of a search highlight, the
// view-once marker at the end of a caption, and the split of a forwarded
// text with a caption. Pure; any thread.
#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace orvo {

struct HighlightPiece {
    QString text;
    bool highlighted = false;
    bool operator==(const HighlightPiece&) const = default;
};

struct ForwardedWithCaption {
    QString caption;
    QString forwarded;
};

class MessageText {
public:
    // U+E000 as the very last character marks a view-once media message.
    static constexpr char16_t viewOnceMarker = 0xE000;

    // Right-to-left when the first strong letter is Hebrew or Arabic script
    // (U+0591-U+07FF, U+FB1D-U+FDFD, U+FE70-U+FEFC); left-to-right when it is
    // an ASCII letter or when there is none.
    [[nodiscard]] static Qt::LayoutDirection direction(const QString& text);

    // Every case-insensitive, literal, non-overlapping match of `query`, as
    // written in the text; never empty.
    [[nodiscard]] static std::vector<HighlightPiece> highlightPieces(const QString& text, const QString& query);

    [[nodiscard]] static bool isViewOnce(const std::optional<QString>& content);
    // Without a final marker and trimmed; a text without it is unchanged.
    [[nodiscard]] static QString stripViewOnceMarker(const QString& text);
    [[nodiscard]] static QString addViewOnce(const std::optional<QString>& caption);

    // "caption\n\nforwarded": both parts non-empty, the break inside the text.
    [[nodiscard]] static std::optional<ForwardedWithCaption> splitForwarded(const QString& content);
};

}  // namespace orvo
