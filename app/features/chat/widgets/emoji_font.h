// Emoji drawn whole and in colour: the colour emoji font before the text's
// own families wherever emoji stand (reaction chips, the message menu's
// reactions, the emoji of a message's text). Without it a text font that
// has a plain glyph of its own (Inter's black heart) or a smaller fallback
// wins. Pure; UI thread (fonts).
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <QTextLayout>

#include <vector>

namespace orvo {

class EmojiFont {
public:
    static constexpr const char* kFamily = "Noto Color Emoji";

    // The colour font first, then the application font, at `pixels`.
    [[nodiscard]] static QFont font(int pixels);
    // `base` with the colour font before its families.
    [[nodiscard]] static QFont colourFirst(const QFont& base);
    // One format range per emoji of `text`, drawing it with the colour font
    // before `base`'s families.
    [[nodiscard]] static std::vector<QTextLayout::FormatRange> ranges(const QString& text, const QFont& base);
};

}  // namespace orvo
