// The waveform levels of voice notes by message id, read once from the
// stored text: a JSON array of real numbers, or numbers split at commas;
// empty text gives the default, unreadable text the default and a warning.
// At most 50 entries: an insertion past that drops the 20 oldest. One per
// signed-in session, on the UI thread.
#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <deque>
#include <optional>

namespace orvo::chat {

class VoiceWaveformCache {
public:
    static constexpr int capacity = 50;
    static constexpr int evicted = 20;

    // The cached levels of the message, else those read from `text` (then cached).
    [[nodiscard]] const QList<double>& levels(const QString& messageId, const std::optional<QString>& text);
    [[nodiscard]] bool contains(const QString& messageId) const { return entries_.contains(messageId); }
    [[nodiscard]] int size() const { return int(entries_.size()); }
    void clear();

    // 50 levels alternating 0.3 and 0.7, from 0.3.
    [[nodiscard]] static QList<double> defaultLevels();
    // The stored text's levels; the default when empty or unreadable (logged).
    [[nodiscard]] static QList<double> parse(const std::optional<QString>& text);

private:
    QHash<QString, QList<double>> entries_;
    std::deque<QString> order_;  // oldest first
};

}  // namespace orvo::chat
