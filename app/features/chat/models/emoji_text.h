// The emoji property ranges of Unicode's emoji-data.txt, generated at build
// time (tools/emojigen), and the emoji-only test of message texts built on
// them. Pure; any thread.
#pragma once

#include <QString>

#include <cstddef>
#include <iterator>
#include <vector>

namespace orvo {

struct EmojiRange {
    char32_t first;
    char32_t last;
};

extern const EmojiRange kEmojiRanges[];
extern const std::size_t kEmojiCount;
extern const EmojiRange kEmojiPresentationRanges[];
extern const std::size_t kEmojiPresentationCount;
extern const EmojiRange kEmojiModifierRanges[];
extern const std::size_t kEmojiModifierCount;
extern const EmojiRange kEmojiModifierBaseRanges[];
extern const std::size_t kEmojiModifierBaseCount;

class EmojiText {
public:
    [[nodiscard]] static bool isEmoji(char32_t c);
    [[nodiscard]] static bool isPresentation(char32_t c);
    [[nodiscard]] static bool isModifier(char32_t c);
    [[nodiscard]] static bool isModifierBase(char32_t c);
    // The number of emoji units when the text holds only emoji and white
    // space, else 0.
    [[nodiscard]] static int emojiOnlyCount(const QString& text);
    // One to three emoji and nothing but white space: shown large.
    [[nodiscard]] static bool isSingleOrFewEmojis(const QString& text);
    // Where the text's emoji are, in UTF-16 units: each whole emoji (with
    // its modifier, joined pieces, keycap or flag pair) one span, in order.
    struct Span {
        int start = 0;
        int length = 0;
    };
    [[nodiscard]] static std::vector<Span> spans(const QString& text);
};

}  // namespace orvo
