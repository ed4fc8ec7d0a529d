#include "chat/voice/voice_file_check.h"

#include "chat/services/media_path_resolver.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <stdexcept>

namespace orvo::chat {

namespace {

constexpr qint64 kHeadBytes = 512;
// Streaming writers leave this in place of a size they never knew.
constexpr quint32 kUnknownSize = 0xFFFFFFFFu;

quint32 le32(const QByteArray& bytes, qint64 at) { return qFromLittleEndian<quint32>(bytes.constData() + at); }

bool claimsTooMuch(quint32 claimed, qint64 available)
{
    return claimed != kUnknownSize && static_cast<qint64>(claimed) > available;
}

// Walks the chunks in the first bytes up to "data"; a size past the file's
// end is a damaged or hostile header.
std::optional<QString> wavProblem(const QByteArray& head, qint64 fileSize)
{
    if (claimsTooMuch(le32(head, 4), fileSize - 8)) return QStringLiteral("WAV header claims more than the file holds");
    qint64 at = 12;
    while (at + 8 <= head.size()) {
        const QByteArray id = head.mid(at, 4);
        const quint32 size = le32(head, at + 4);
        if (claimsTooMuch(size, fileSize - at - 8))
            return QStringLiteral("WAV chunk %1 claims more than the file holds").arg(QString::fromLatin1(id));
        if (id == "data") return std::nullopt;
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

bool knownContainer(const QByteArray& head)
{
    const auto at = [&head](int offset, const char* magic) { return head.mid(offset, int(qstrlen(magic))) == magic; };
    if (at(0, "OggS") || at(0, "fLaC") || at(0, "ID3") || at(0, "#!AMR") || at(0, "caff") || at(4, "ftyp"))
        return true;
    if (at(0, "\x1A\x45\xDF\xA3")) return true;  // Matroska / WebM
    // An MPEG audio frame or an ADTS (AAC) header.
    return head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0xFF &&
           (static_cast<unsigned char>(head[1]) & 0xE0) == 0xE0;
}

}  // namespace

std::optional<QString> voiceFileProblem(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("cannot open file: %1").arg(file.errorString());
    const qint64 size = file.size();
    const QByteArray head = file.read(kHeadBytes);
    if (head.size() < 12) return QStringLiteral("file too short to hold audio (%1 bytes)").arg(size);
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WAVE") return wavProblem(head, size);
    if (knownContainer(head)) return std::nullopt;
    return QStringLiteral("not an audio file we play");
}

bool voiceFileAllowedFor(const QString& path, bool received)
{
    if (!received) return true;
    // The real file, links followed; and the resolver must not have re-rooted
    // it, else the check would be about another file than the one played.
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty()) return false;
    try {
        return QFileInfo(MediaPathResolver::resolve(real)).canonicalFilePath() == real &&
               MediaPathResolver::isInsideMediaFolders(real);
    } catch (const std::logic_error&) {
        return false;  // no media folders known yet
    }
}

}  // namespace orvo::chat
