#include "app/features/chat/models/emoji_text.h"

#include <QChar>

#include <algorithm>
#include <vector>

namespace orvo {

namespace {

bool inRanges(const EmojiRange* ranges, std::size_t count, char32_t c)
{
    const EmojiRange* end = ranges + count;
    const EmojiRange* it = std::upper_bound(ranges, end, c, [](char32_t v, const EmojiRange& r) { return v < r.first; });
    return it != ranges && c <= std::prev(it)->last;
}

constexpr char32_t kVariation16 = 0xFE0F;
constexpr char32_t kJoiner = 0x200D;
constexpr char32_t kKeycap = 0x20E3;

bool isRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

// Reads one piece that may stand alone or follow a joiner: a modifier base
// with an optional modifier, an emoji with U+FE0F, or an emoji-presentation
// character. Returns the code points used, 0 when none.
std::size_t piece(const std::vector<char32_t>& cps, std::size_t at)
{
    if (at >= cps.size()) return 0;
    const char32_t c = cps[at];
    const bool hasNext = at + 1 < cps.size();
    if (EmojiText::isModifierBase(c)) {
        if (hasNext && EmojiText::isModifier(cps[at + 1])) return 2;
        if (hasNext && cps[at + 1] == kVariation16) return 2;
        return 1;
    }
    if (EmojiText::isEmoji(c) && hasNext && cps[at + 1] == kVariation16) return 2;
    if (EmojiText::isPresentation(c)) return 1;
    return 0;
}

// One whole unit at `at` (keycap, flag, or a piece with its joined pieces).
std::size_t unit(const std::vector<char32_t>& cps, std::size_t at)
{
    const char32_t c = cps[at];
    if (c == '#' || c == '*' || (c >= '0' && c <= '9')) {
        std::size_t n = 1;
        if (at + n < cps.size() && cps[at + n] == kVariation16) ++n;
        return at + n < cps.size() && cps[at + n] == kKeycap ? n + 1 : 0;
    }
    if (isRegionalIndicator(c) && at + 1 < cps.size() && isRegionalIndicator(cps[at + 1])) return 2;
    std::size_t used = piece(cps, at);
    if (used == 0) return 0;
    while (at + used + 1 < cps.size() && cps[at + used] == kJoiner) {
        const std::size_t joined = piece(cps, at + used + 1);
        if (joined == 0) break;
        used += 1 + joined;
    }
    return used;
}

}  // namespace

bool EmojiText::isEmoji(char32_t c) { return inRanges(kEmojiRanges, kEmojiCount, c); }
bool EmojiText::isPresentation(char32_t c) { return inRanges(kEmojiPresentationRanges, kEmojiPresentationCount, c); }
bool EmojiText::isModifier(char32_t c) { return inRanges(kEmojiModifierRanges, kEmojiModifierCount, c); }
bool EmojiText::isModifierBase(char32_t c) { return inRanges(kEmojiModifierBaseRanges, kEmojiModifierBaseCount, c); }

int EmojiText::emojiOnlyCount(const QString& text)
{
    const QList<uint> ucs4 = text.toUcs4();
    std::vector<char32_t> cps(ucs4.begin(), ucs4.end());
    int units = 0;
    for (std::size_t at = 0; at < cps.size();) {
        if (QChar::isSpace(cps[at])) {
            ++at;
            continue;
        }
        const std::size_t used = unit(cps, at);
        if (used == 0) return 0;
        ++units;
        at += used;
    }
    return units;
}

std::vector<EmojiText::Span> EmojiText::spans(const QString& text)
{
    std::vector<Span> out;
    // Every emoji needs a unit at or past U+2000 (a keycap's U+20E3, U+FE0F,
    // the pictographs themselves): plain text is passed at once.
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x2000; })) return out;
    const QList<uint> ucs4 = text.toUcs4();
    std::vector<char32_t> cps(ucs4.begin(), ucs4.end());
    std::vector<int> offsets(cps.size() + 1, 0);  // UTF-16 start of each code point
    for (std::size_t i = 0; i < cps.size(); ++i) offsets[i + 1] = offsets[i] + (cps[i] > 0xFFFF ? 2 : 1);
    for (std::size_t at = 0; at < cps.size();) {
        const std::size_t used = unit(cps, at);
        if (used == 0) {
            ++at;
            continue;
        }
        out.push_back({offsets[at], offsets[at + used] - offsets[at]});
        at += used;
    }
    return out;
}

bool EmojiText::isSingleOrFewEmojis(const QString& text)
{
    const int n = emojiOnlyCount(text);
    return n >= 1 && n <= 3;
}

}  // namespace orvo
