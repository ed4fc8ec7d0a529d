/*
 * Puts the colour emoji family at the head of a font's family list, either for a whole font or for
 * just the emoji ranges inside other text.
 */
#include "app/features/chat/widgets/emoji_font.h"

#include "app/features/chat/models/emoji_text.h"

#include <QApplication>
#include <QTextCharFormat>

namespace orvo {

namespace {

QStringList colourFirstFamilies(const QFont& base)
{
    QStringList families = base.families();
    if (families.isEmpty()) families << base.family();
    // Removed before it is prepended, so it stands once and first: "Inter, Noto Color Emoji"
    // becomes "Noto Color Emoji, Inter".
    families.removeAll(QString::fromLatin1(EmojiFont::kFamily));
    families.prepend(QString::fromLatin1(EmojiFont::kFamily));
    return families;
}

}  // namespace

QFont EmojiFont::font(int pixels)
{
    QFont f = QApplication::font();
    f.setFamilies(colourFirstFamilies(f));
    f.setPixelSize(pixels);
    return f;
}

QFont EmojiFont::colourFirst(const QFont& base)
{
    QFont f = base;
    f.setFamilies(colourFirstFamilies(base));
    return f;
}

std::vector<QTextLayout::FormatRange> EmojiFont::ranges(const QString& text, const QFont& base)
{
    std::vector<QTextLayout::FormatRange> out;
    const std::vector<EmojiText::Span> spans = EmojiText::spans(text);
    if (spans.empty()) return out;
    // Only the families are set, so size, weight and colour still come from the text around the
    // emoji.
    QTextCharFormat colour;
    colour.setFontFamilies(colourFirstFamilies(base));
    for (const EmojiText::Span& s : spans) {
        QTextLayout::FormatRange r;
        r.start = s.start;
        r.length = s.length;
        r.format = colour;
        out.push_back(r);
    }
    return out;
}

}  // namespace orvo
