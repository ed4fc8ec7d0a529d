// The emoji panel's catalogue, generated at build time (tools/emojigen) from
// emoji-test.txt (order, groups) and CLDR's English annotations (names), in
// the panel's eight categories; the search over it, and the step back over
// one user-perceived character. Pure except `displayable`, which asks the
// fonts (UI thread).
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

namespace orvo {

struct EmojiCatalogEntry {
    const char* emoji;  // UTF-8
    const char* names;  // UTF-8, joined by " | "
    int category;
};

extern const EmojiCatalogEntry kEmojiCatalog[];
extern const std::size_t kEmojiCatalogCount;

class EmojiCatalog {
public:
    static constexpr int categoryCount = 8;

    struct Emoji {
        QString text;
        QStringList names;  // lower case
        int category = 0;
    };

    // Built once; shared by every thread.
    [[nodiscard]] static const std::vector<Emoji>& all();
    // Indexes into all(), in catalogue order.
    [[nodiscard]] static std::vector<int> inCategory(int category);
    // Whether `font` (with its fallbacks off) has a glyph for every code
    // point of each emoji, joiners and variation selectors aside.
    [[nodiscard]] static std::vector<bool> displayable(const QFont& font);
    // The emojis one of whose names begins with the query's first word and
    // each further word begins a name too, or whose characters are the
    // query; among the displayable only (an empty list: all), in order.
    [[nodiscard]] static std::vector<int> search(const QString& query, const std::vector<bool>& displayable);
    // Where the user-perceived character before `position` begins: a whole
    // flag, family or keycap at once; `position` itself at the start.
    [[nodiscard]] static int previousCharacterStart(const QString& text, int position);
};

}  // namespace orvo
