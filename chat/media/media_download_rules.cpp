/*
 * Turns a message's type, id, declared size and sender's file name into a byte budget and a cache
 * location, without touching the disk. `sizeLimit` is the table of known kinds that
 * `isDownloadableType` and `maxDownloadBytes` rest on. `targetFor` has its own branch per kind, so
 * a new kind must be added in both places. Document names pass through `safeDocumentName`, which
 * shortens long ones with `fitBytes`.
 */
#include "chat/media/media_download_rules.h"

#include <QUuid>

namespace orvo::chat {

namespace {

// Trims `text` to at most `bytes` UTF-8 bytes without cutting a character.
QString fitBytes(const QString& text, int bytes)
{
    QString out;
    int used = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is measured and copied as one character of 4 bytes. With a limit of 5,
        // "a" and an emoji both fit (1 + 4); with 4 only "a" stays.
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
        const QString one = pair ? text.mid(i, 2) : text.mid(i, 1);
        const int size = int(one.toUtf8().size());
        if (used + size > bytes) break;
        out += one;
        used += size;
        if (pair) ++i;
    }
    return out;
}

}  // namespace

bool MediaDownloadRules::isMessageId(const QString& text)
{
    // The parser also takes other spellings, such as braces, so the text must match its own
    // canonical form. What passes is 36 characters of hex digits and dashes, which cannot alter a
    // path. The nil UUID is refused.
    return text.size() == 36 && !QUuid::fromString(text).isNull() &&
           QUuid::fromString(text).toString(QUuid::WithoutBraces).compare(text, Qt::CaseInsensitive) == 0;
}

bool MediaDownloadRules::isDownloadableType(const QString& type) { return sizeLimit(type).has_value(); }

std::optional<qint64> MediaDownloadRules::sizeLimit(const QString& type)
{
    if (type == QLatin1String("image") || type == QLatin1String("document")) return 10 * kMiB;
    if (type == QLatin1String("video")) return 100 * kMiB;
    if (type == QLatin1String("voice") || type == QLatin1String("audio")) return 25 * kMiB;
    if (type == QLatin1String("sticker")) return 1 * kMiB;
    return std::nullopt;
}

std::optional<qint64> MediaDownloadRules::maxDownloadBytes(const QString& type, std::optional<qint64> declaredSize,
                                                           QString* refusal)
{
    const std::optional<qint64> limit = sizeLimit(type);
    if (!limit) {
        *refusal = QStringLiteral("Unsupported message type: ") + type;
        return std::nullopt;
    }
    if (declaredSize && (*declaredSize < 0 || *declaredSize > *limit)) {
        *refusal = QStringLiteral("Declared size %1 bytes is above the %2 limit of %3 bytes")
                       .arg(*declaredSize).arg(type).arg(*limit);
        return std::nullopt;
    }
    // A declared 1000 bytes gives 1016; a sticker with no declared size gives 1048576 + 16 =
    // 1048592.
    return (declaredSize ? *declaredSize : *limit) + kTagBytes;
}

std::optional<CacheTarget> MediaDownloadRules::targetFor(const QString& type, const QString& messageId,
                                                         const std::optional<QString>& originalName, QString* error)
{
    if (!isMessageId(messageId)) {
        *error = QStringLiteral("Not a message id: ") + messageId.left(64);
        return std::nullopt;
    }
    if (type == QLatin1String("image")) return CacheTarget{QStringLiteral("cached_images"), QStringLiteral("image_%1.jpg").arg(messageId)};
    if (type == QLatin1String("voice") || type == QLatin1String("audio"))
        return CacheTarget{QStringLiteral("cached_voices"), QStringLiteral("%1_%2.m4a").arg(type, messageId)};
    if (type == QLatin1String("video")) return CacheTarget{QStringLiteral("cached_videos"), QStringLiteral("video_%1.mp4").arg(messageId)};
    if (type == QLatin1String("sticker"))
        return CacheTarget{QStringLiteral("cached_stickers"), QStringLiteral("sticker_%1.webp").arg(messageId)};
    if (type == QLatin1String("document")) {
        const QString name = originalName ? safeDocumentName(*originalName) : QString();
        if (name.isEmpty()) return CacheTarget{QStringLiteral("cached_documents"), QStringLiteral("document_%1.bin").arg(messageId)};
        // The longest name is 4 + 36 + 1 + 120 = 161 bytes. The id keeps equal names from
        // different messages apart.
        return CacheTarget{QStringLiteral("cached_documents"), QStringLiteral("doc_%1_%2").arg(messageId, name)};
    }
    *error = QStringLiteral("Unsupported message type: ") + type;
    return std::nullopt;
}

QString MediaDownloadRules::safeDocumentName(const QString& name)
{
    QString clean;
    clean.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // Format characters are invisible, and some reverse the text direction, which can make a
        // name show a false extension.
        const bool control = u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || c.category() == QChar::Other_Format;
        // Each bad unit becomes one underscore: "../a/b.txt" turns into ".._a_b.txt", and the
        // trimming below leaves "_a_b.txt".
        clean += (control || u == u'/' || u == u'\\') ? QChar(u'_') : c;
    }
    // No hidden file, no "." or "..", no name made of filler alone.
    while (!clean.isEmpty() && (clean.front() == u'.' || clean.front().isSpace())) clean.remove(0, 1);
    while (!clean.isEmpty() && clean.back().isSpace()) clean.chop(1);
    if (clean.isEmpty() || clean.count(u'_') + clean.count(u'.') == clean.size()) return {};
    if (clean.toUtf8().size() <= kMaxNameBytes) return clean;
    const qsizetype dot = clean.lastIndexOf(u'.');
    // A suffix of more than 16 units, dot included, counts as part of the name. The bound also
    // keeps the extension to at most 46 bytes (1 + 15 x 3), so the name before it keeps at least
    // 74. With ".pdf" it gets 116.
    const QString extension = dot > 0 && clean.size() - dot <= 16 ? clean.mid(dot) : QString();
    return fitBytes(clean.left(clean.size() - extension.size()), kMaxNameBytes - int(extension.toUtf8().size())) + extension;
}

}  // namespace orvo::chat
