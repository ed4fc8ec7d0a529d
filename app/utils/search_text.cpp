/*
 * Search tries the texts as they are, then folds both sides to one spelling if both hold Arabic;
 * number rewriting maps each character through the single-digit reader.
 */
#include "app/utils/search_text.h"

namespace orvo {

namespace {

bool hasArabic(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x0600 && c.unicode() <= 0x06FF) return true;
    return false;
}

QString folded(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Skipped, not replaced, so the result can be shorter than `text` and its positions do not
        // map back.
        if ((u >= 0x064B && u <= 0x065F) || u == 0x0670 || u == 0x0640) continue;  // marks, tatweel
        switch (u) {
        case 0x0622: case 0x0623: case 0x0625: case 0x0671: out.append(QChar(0x0627)); break;  // alef
        case 0x0649: out.append(QChar(0x064A)); break;                                        // yeh
        case 0x0629: out.append(QChar(0x0647)); break;                                        // heh
        default: out.append(c);
        }
    }
    return out;
}

}  // namespace

bool searchTextContains(const QString& text, const QString& query)
{
    // An empty query matches here, whatever the text.
    if (text.contains(query, Qt::CaseInsensitive)) return true;
    if (!hasArabic(query) || !hasArabic(text)) return false;
    return folded(text).contains(folded(query), Qt::CaseInsensitive);
}

QChar latinDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return c;
    // The offset from the range's own zero carries over: U+0663 is 3 past U+0660, giving '3'.
    if (u >= 0x0660 && u <= 0x0669) return QChar(char16_t(u'0' + (u - 0x0660)));
    if (u >= 0x06F0 && u <= 0x06F9) return QChar(char16_t(u'0' + (u - 0x06F0)));
    return {};
}

QString latinNumberText(QString text)
{
    // Rewritten in place, one character for one, so the length stays; a sign or a letter is left
    // as typed.
    for (QChar& c : text) {
        if (c == QChar(0x066B)) c = QLatin1Char('.');
        else if (const QChar digit = latinDigit(c); !digit.isNull()) c = digit;
    }
    return text;
}

}  // namespace orvo
