#include "bench/standin_timing_log.h"

#include <QFile>

#include <algorithm>
#include <cstdio>

namespace orvo::bench {

StandinLog readStandinLog(const QString& path, const QString& bobId)
{
    StandinLog out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return out;
    while (!file.atEnd()) {
        const QList<QByteArray> words = file.readLine().trimmed().split(' ');
        if (words.size() < 3) continue;
        const qint64 ns = words[1].toLongLong();
        if (words[0] == "busy") {
            // The kind may hold spaces: "busy 100 50 send frame" gives start 100, length 50 and
            // kind "send frame".
            out.work.push_back({ns, words[2].toLongLong(), QString::fromUtf8(words.mid(3).join(' '))});
            continue;
        }
        // The first mention makes the entry, so a message's lines may come in any order.
        StandinMoments& moments = out.messages[QString::fromUtf8(words[2])];
        if (words[0] == "received") moments.received = ns;
        else if (words[0] == "commit") moments.committed = ns;
        else if (words[0] == "frame" && words.size() > 3 && QString::fromUtf8(words[3]) == bobId && !moments.framed)
            moments.framed = ns;
    }
    return out;
}

double printStandinWork(const std::vector<StandinWork>& work, qint64 from, qint64 to)
{
    QHash<QString, std::pair<int, qint64>> byKind;
    qint64 total = 0;
    for (const StandinWork& piece : work) {
        // A piece counts whole by its start: in a span of 0 to 100, one starting at 90 for 30 adds
        // 30.
        if (piece.started < from || piece.started > to) continue;
        auto& [count, ns] = byKind[piece.what];
        ++count;
        ns += piece.ns;
        total += piece.ns;
    }
    const double share = to > from ? 100.0 * double(total) / double(to - from) : 0;
    std::fprintf(stderr, "  stand-in busy %.0f ms of %.0f ms (%.0f%%), most on:\n", double(total) / 1e6, double(to - from) / 1e6,
                 share);
    // Time leads the pair, so the reversed sort puts the costliest kind first.
    std::vector<std::pair<qint64, QString>> kinds;
    for (auto it = byKind.cbegin(); it != byKind.cend(); ++it) kinds.push_back({it->second, it.key()});
    std::sort(kinds.rbegin(), kinds.rend());
    for (std::size_t i = 0; i < std::min<std::size_t>(6, kinds.size()); ++i)
        std::fprintf(stderr, "    %-50s %4d x  %7.1f ms\n", kinds[i].second.toUtf8().constData(), byKind[kinds[i].second].first,
                     double(kinds[i].first) / 1e6);
    return share;
}

}  // namespace orvo::bench
