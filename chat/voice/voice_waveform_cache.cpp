/*
 * Turns a voice note's stored waveform text into levels and keeps the result by message id. On a
 * miss, levels() runs parse(), which picks a reader by the first character and turns its exception
 * into the default curve. The hash holds the levels and the deque the same ids in insertion order,
 * so both must change together.
 */
#include "chat/voice/voice_waveform_cache.h"

#include "chat/utils/logger.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <stdexcept>

namespace orvo::chat {

namespace {

// A JSON array whose elements are all written as reals: "1" and "2" are
// integers, which the stored format does not take.
QList<double> readJsonLevels(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) throw std::runtime_error(error.errorString().toStdString());
    if (!document.isArray()) throw std::runtime_error("not a list");
    const QJsonArray array = document.array();
    // isDouble() is true for 1 as well as 1.0, so the raw text is split too: in "[0.5, 1]" the
    // piece "1" has neither point nor exponent, and the whole text is refused.
    QString inner = text.trimmed();
    inner = inner.mid(1, inner.size() - 2);
    const QStringList written = inner.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Equal counts keep written[i] in bounds below.
    if (written.size() != array.size()) throw std::runtime_error("elements are not numbers");
    QList<double> levels;
    levels.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QString piece = written[i].trimmed();
        const bool real = piece.contains(QLatin1Char('.')) || piece.contains(QLatin1Char('e'), Qt::CaseInsensitive);
        if (!array[i].isDouble() || !real)
            throw std::runtime_error(QStringLiteral("'%1' is not a real number").arg(piece).toStdString());
        levels.append(array[i].toDouble());
    }
    return levels;
}

QList<double> readCommaLevels(const QString& text)
{
    QList<double> levels;
    // Empty pieces are kept, so "0.2,,0.4" or a trailing comma fails the conversion and rejects
    // the whole text.
    for (const QString& piece : text.split(QLatin1Char(','))) {
        bool ok = false;
        const double value = piece.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(value))
            throw std::runtime_error(QStringLiteral("invalid number '%1'").arg(piece.trimmed()).toStdString());
        levels.append(value);
    }
    return levels;
}

}  // namespace

QList<double> VoiceWaveformCache::defaultLevels()
{
    QList<double> levels;
    levels.reserve(50);
    for (int i = 0; i < 50; ++i) levels.append(i % 2 == 0 ? 0.3 : 0.7);
    return levels;
}

QList<double> VoiceWaveformCache::parse(const std::optional<QString>& text)
{
    if (!text || text->isEmpty()) return defaultLevels();
    try {
        return text->startsWith(QLatin1Char('[')) ? readJsonLevels(*text) : readCommaLevels(*text);
    } catch (const std::exception& e) {
        Logger::warning(QStringLiteral("\u26A0\uFE0F Error parsing waveform data: %1 (data: %2)")
                            .arg(QString::fromUtf8(e.what()), *text));
        return defaultLevels();
    }
}

// The reference points into the hash: a later insertion or clear() may invalidate it.
const QList<double>& VoiceWaveformCache::levels(const QString& messageId, const std::optional<QString>& text)
{
    // A hit ignores `text` and leaves order_ alone, so eviction goes by insertion age, not last
    // use.
    if (auto it = entries_.constFind(messageId); it != entries_.constEnd()) return *it;
    QList<double> read = parse(text);
    order_.push_back(messageId);
    entries_.insert(messageId, std::move(read));
    // The 51st entry drops 20 and leaves 31.
    if (int(entries_.size()) > capacity) {
        for (int i = 0; i < evicted && !order_.empty(); ++i) {
            entries_.remove(order_.front());
            order_.pop_front();
        }
    }
    // The entry just read is the newest, never among those dropped.
    return *entries_.constFind(messageId);
}

void VoiceWaveformCache::clear()
{
    entries_.clear();
    order_.clear();
}

}  // namespace orvo::chat
