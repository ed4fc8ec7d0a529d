#include "app/utils/safe_file_name.h"

namespace orvo {

namespace {

// A file name holds at most 255 bytes on the file systems in use: 200 leaves
// room for the counters and copies' marks others add.
constexpr qsizetype kMaxNameBytes = 200;
constexpr qsizetype kMaxSuffixLength = 20;

// `text`'s first whole characters within `budget` bytes of UTF-8.
QString leadingWithin(const QString& text, qsizetype budget)
{
    QString out;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        const QString piece = text.mid(i, length);
        const qsizetype size = piece.toUtf8().size();
        if (bytes + size > budget) break;
        out += piece;
        bytes += size;
        i += length;
    }
    return out;
}

}  // namespace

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
    if (clean.toUtf8().size() > kMaxNameBytes) {
        // Cut by bytes, never inside a character, and keep the extension that
        // tells which program opens the file.
        const qsizetype dot = clean.lastIndexOf(QLatin1Char('.'));
        const QString suffix = dot > 0 && clean.size() - dot <= kMaxSuffixLength ? clean.mid(dot) : QString();
        const QString stem = clean.left(clean.size() - suffix.size());
        clean = leadingWithin(stem, kMaxNameBytes - suffix.toUtf8().size()).trimmed() + suffix;
    }
    return clean;
}

}  // namespace orvo
