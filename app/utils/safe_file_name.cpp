#include "app/utils/safe_file_name.h"

namespace orvo {

namespace {

// Bytes, not characters: a file system takes 255 bytes of a name, and an
// Arabic character is two of them; room is left for a " (12)" of a free name.
constexpr qsizetype kMaxNameBytes = 200;
constexpr qsizetype kMaxSuffixChars = 20;

qsizetype utf8Size(const QString& text) { return text.toUtf8().size(); }

}  // namespace

QString leadingUtf8Within(const QString& text, qsizetype bytes)
{
    qsizetype used = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        const qsizetype size = utf8Size(text.mid(end, length));
        if (used + size > bytes) break;
        used += size;
        end += length;
    }
    return text.left(end);
}

QString safeFileName(const QString& storedName)
{
    QString name = storedName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    QString clean;
    for (const QChar c : name)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f) clean.append(c);
    clean = clean.trimmed();
    while (clean.startsWith(QLatin1Char('.'))) clean.remove(0, 1);
    if (clean.isEmpty()) clean = QStringLiteral("attachment");
    if (utf8Size(clean) <= kMaxNameBytes) return clean;
    // Too long: the start of the name is cut, its type (".pdf") kept.
    const qsizetype dot = clean.lastIndexOf(QLatin1Char('.'));
    const QString suffix =
        dot > 0 && clean.size() - dot <= kMaxSuffixChars ? clean.mid(dot) : QString();
    const QString stem = leadingUtf8Within(clean.left(clean.size() - suffix.size()), kMaxNameBytes - utf8Size(suffix)).trimmed();
    return stem.isEmpty() ? QStringLiteral("attachment") + suffix : stem + suffix;
}

}  // namespace orvo
