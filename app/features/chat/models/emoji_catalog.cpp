/*
 * Serves the emoji panel from the generated table, which all() converts once into Qt strings.
 * Positions in that list are the common currency: inCategory and search return them, and
 * displayable yields one flag per position for search to filter by. previousCharacterStart stands
 * apart and works on plain text.
 */
#include "app/features/chat/models/emoji_catalog.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace orvo {

const std::vector<EmojiCatalog::Emoji>& EmojiCatalog::all()
{
    // A function-local static is initialised once even when threads race here; later calls return
    // the same list.
    static const std::vector<Emoji> emojis = [] {
        std::vector<Emoji> built;
        built.reserve(kEmojiCatalogCount);
        for (std::size_t i = 0; i < kEmojiCatalogCount; ++i) {
            const EmojiCatalogEntry& entry = kEmojiCatalog[i];
            built.push_back({QString::fromUtf8(entry.emoji),
                             QString::fromUtf8(entry.names).toLower().split(QStringLiteral(" | "), Qt::SkipEmptyParts),
                             entry.category});
        }
        return built;
    }();
    return emojis;
}

std::vector<int> EmojiCatalog::inCategory(int category)
{
    std::vector<int> found;
    const std::vector<Emoji>& emojis = all();
    for (int i = 0; i < int(emojis.size()); ++i) {
        if (emojis[std::size_t(i)].category == category) found.push_back(i);
    }
    return found;
}

std::vector<bool> EmojiCatalog::displayable(const QFont& font)
{
    const QFontMetrics metrics(font);
    std::vector<bool> shown;
    shown.reserve(all().size());
    for (const Emoji& emoji : all()) {
        // Full code points rather than UTF-16 units, since many emojis are surrogate pairs that a
        // font lookup by unit would miss.
        const QList<uint> codes = emoji.text.toUcs4();
        shown.push_back(std::all_of(codes.begin(), codes.end(), [&](uint c) {
            return c == 0x200D || c == 0xFE0F || metrics.inFontUcs4(c);
        }));
    }
    return shown;
}

std::vector<int> EmojiCatalog::search(const QString& query, const std::vector<bool>& displayable)
{
    const QString trimmed = query.trimmed();
    std::vector<int> found;
    if (trimmed.isEmpty()) return found;
    QStringList words;
    // Repeated words are dropped, as they would test the same condition again.
    for (const QString& word : trimmed.toLower().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (!words.contains(word)) words << word;
    }
    // Compares with the start of a whole name, not of each word in it: "grin" finds the name
    // "grinning face", "face" does not.
    const auto begins = [](const QStringList& names, const QString& word) {
        return std::any_of(names.begin(), names.end(), [&](const QString& name) { return name.startsWith(word); });
    };
    const std::vector<Emoji>& emojis = all();
    for (int i = 0; i < int(emojis.size()); ++i) {
        // An empty list means no filter; in a shorter list, positions past its end count as not
        // displayable.
        if (!displayable.empty() && (std::size_t(i) >= displayable.size() || !displayable[std::size_t(i)])) continue;
        const Emoji& emoji = emojis[std::size_t(i)];
        // Different names may satisfy different words, so word order does not matter.
        const bool named = std::all_of(words.begin(), words.end(), [&](const QString& w) { return begins(emoji.names, w); });
        if (named || emoji.text == trimmed) found.push_back(i);
    }
    return found;
}

int EmojiCatalog::previousCharacterStart(const QString& text, int position)
{
    // Out-of-range positions are pulled into the text, so one past the end acts as the end.
    position = std::clamp(position, 0, int(text.size()));
    if (position == 0) return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    // With "a" followed by a flag of four UTF-16 units, position 5 gives 1, so the flag is passed
    // as a whole.
    const qsizetype start = finder.toPreviousBoundary();
    return start < 0 ? 0 : int(start);
}

}  // namespace orvo
