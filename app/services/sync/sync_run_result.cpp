/*
 * Turns the facts gathered at the end of a run into one result value, words that result for the
 * log, and carries it through JSON and back. from() settles the reason and count per table first
 * and the outcome last, because the outcome depends on the summed unsent rows. summary() then
 * reads only the stored members, so it also works on a result that fromJson() rebuilt. The
 * toString() names are both the text shown and the text stored, and parse() reads them back by
 * comparing against the same functions.
 */
#include "app/services/sync/sync_run_result.h"

#include <QJsonArray>
#include <QStringList>

#include <map>

namespace orvo {

namespace {

using Outcome = SyncRunResult::Outcome;

// Refused rows named in the summary, per table.
constexpr int kNamedRows = 5;

// The number is shown as it is; only exactly 1 takes the singular, so 0 gives "0 rows".
QString rowCount(int n)
{
    return n == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(n);
}

// Keeps a multi-line server or failure text from breaking the one-line summary; an empty text
// stays empty.
QString firstLine(const QString& text)
{
    return text.section(QLatin1Char('\n'), 0, 0).trimmed();
}

// Finds the enumerator whose toString() equals the text, so names are written in one place only.
// Matching is exact and case-sensitive; an unknown or empty text gives none, and the caller
// decides what that means.
template <class Enum, std::size_t N>
std::optional<Enum> parse(const QString& text, const Enum (&values)[N])
{
    for (Enum value : values)
        if (toString(value) == text) return value;
    return std::nullopt;
}

// A new Outcome must be added here as well as in toString(): fromJson() rejects a whole stored
// result whose outcome is not in this list.
constexpr Outcome kOutcomes[] = {Outcome::completed, Outcome::incomplete, Outcome::failed, Outcome::offline,
                                 Outcome::stopped};
// A reason missing from this list would be read back as waiting, since fromJson() falls back to
// that.
constexpr SyncShortfallReason kReasons[] = {SyncShortfallReason::refused, SyncShortfallReason::failed,
                                            SyncShortfallReason::offline, SyncShortfallReason::stopped,
                                            SyncShortfallReason::waiting};

// The reason of a table without refusals: what ended the run, else waiting.
SyncShortfallReason runReason(const SyncRunFacts& facts)
{
    // A stop is tested first, so it wins when the facts also hold an error; the offline flag
    // counts only together with an error.
    if (facts.stopped) return SyncShortfallReason::stopped;
    if (facts.error) return facts.offline ? SyncShortfallReason::offline : SyncShortfallReason::failed;
    return SyncShortfallReason::waiting;
}

}  // namespace

QString toString(SyncRunResult::Outcome outcome)
{
    switch (outcome) {
    case Outcome::completed: return QStringLiteral("completed");
    case Outcome::incomplete: return QStringLiteral("incomplete");
    case Outcome::failed: return QStringLiteral("failed");
    case Outcome::offline: return QStringLiteral("offline");
    case Outcome::stopped: return QStringLiteral("stopped");
    }
    // Reached only by a value outside the enumerators, for instance one made by a cast.
    return QStringLiteral("failed");
}

QString toString(SyncShortfallReason reason)
{
    switch (reason) {
    case SyncShortfallReason::refused: return QStringLiteral("refused");
    case SyncShortfallReason::failed: return QStringLiteral("failed");
    case SyncShortfallReason::offline: return QStringLiteral("offline");
    case SyncShortfallReason::stopped: return QStringLiteral("stopped");
    case SyncShortfallReason::waiting: return QStringLiteral("waiting");
    }
    return QStringLiteral("waiting");
}

// Example: a backlog of contacts 3 and products 2, with two contacts refused and no error, gives
// contacts 3 (refused, with the first refusal's text) and products 2 (waiting). The result has 5
// unsent rows and the outcome incomplete.
SyncRunResult SyncRunResult::from(const SyncRunFacts& facts, const QDateTime& at)
{
    SyncRunResult r;
    r.finishedAt = at;
    r.parked = facts.parked;
    r.refusals = facts.refusals;
    r.error = facts.stopped ? *facts.stopped : facts.error.value_or(QString());
    // Per table: the unsent rows the file holds, at least the rows refused in this run.
    std::map<QString, int> refused;
    std::map<QString, QString> why;
    for (const SyncRefusal& s : facts.refusals) {
        ++refused[s.entity];
        // The first refusal of a table supplies its detail; later ones only raise the count.
        if (!why.count(s.entity)) why[s.entity] = firstLine(s.reason);
    }
    // Tables keep the backlog's order, and tables known only from refusals follow in the order
    // they were refused.
    QStringList order;
    std::map<QString, int> unsent;
    if (facts.backlog)
        for (const BacklogTable& t : *facts.backlog) {
            order << t.table;
            unsent[t.table] = t.unsent;
        }
    for (const SyncRefusal& s : facts.refusals)
        if (!order.contains(s.entity)) order << s.entity;
    for (const QString& table : order) {
        // find, not [], so a table without refusals does not gain an entry.
        const auto refusedHere = refused.find(table);
        const int refusedRows = refusedHere == refused.end() ? 0 : refusedHere->second;
        // The larger of the two counts is taken, not their sum, since a refused row may also be in
        // the backlog: 3 in the backlog and 2 refused give 3. A table missing from the backlog
        // starts at 0 here and so shows its refusals.
        SyncTableShortfall s{table, std::max(unsent[table], refusedRows), runReason(facts), firstLine(r.error)};
        // One refused row is enough to label the whole table refused, even when the run also
        // stopped or failed; the refusal's text then replaces the run's error.
        if (refusedRows > 0) {
            s.reason = SyncShortfallReason::refused;
            s.detail = why[table];
        }
        if (s.reason == SyncShortfallReason::waiting) s.detail.clear();
        r.unsent += s.unsent;
        r.tables.push_back(s);
    }
    // How the run ended outranks the counts: a run that failed with 4 rows unsent is failed, not
    // incomplete. Unsent or parked rows decide only when nothing cut the run short.
    if (facts.stopped)
        r.outcome = Outcome::stopped;
    else if (facts.error)
        r.outcome = facts.offline ? Outcome::offline : Outcome::failed;
    else if (r.unsent > 0 || r.parked > 0)
        r.outcome = Outcome::incomplete;
    else
        r.outcome = Outcome::completed;
    return r;
}

QString SyncRunResult::summary() const
{
    // A failed run is told by its error alone, without row counts; offline and stopped runs get
    // their counts appended below.
    if (outcome == Outcome::failed) return QStringLiteral("Sync failed: ") + error;
    if (outcome == Outcome::completed) return QStringLiteral("Sync completed successfully");
    QString head;
    switch (outcome) {
    case Outcome::offline: head = QStringLiteral("Sync failed: the server could not be reached (%1)").arg(error); break;
    case Outcome::stopped: head = QStringLiteral("Sync stopped: ") + error; break;
    default: head = QStringLiteral("Sync finished"); break;
    }
    QStringList parts;
    if (unsent > 0) {
        QStringList perTable;
        for (const SyncTableShortfall& t : tables) {
            QString line = QStringLiteral("%1 %2: %3").arg(t.table).arg(t.unsent).arg(toString(t.reason));
            if (t.reason == SyncShortfallReason::refused) {
                // The refused rows by id, so the row can be found.
                QStringList ids;
                // An id refused more than once is named once. A result read from JSON has no
                // refusals, so its line shows the detail without a bracketed list.
                for (const SyncRefusal& r : refusals)
                    if (r.entity == t.table && !ids.contains(r.id)) ids << r.id;
                // Seven refused ids show as five and "…"; exactly five show without it.
                if (ids.size() > kNamedRows) {
                    ids.resize(kNamedRows);
                    ids << QStringLiteral("…");
                }
                if (!ids.isEmpty()) line += QStringLiteral(" [") + ids.join(QStringLiteral(", ")) + QLatin1Char(']');
                line += QStringLiteral(" - ") + t.detail;
            }
            perTable << line;
        }
        // Both values go in through one arg call, so a "%2" inside a server's text is not taken
        // for a place to fill. One waiting table reads "3 rows not sent (contacts 3: waiting)".
        parts << QStringLiteral("%1 not sent (%2)").arg(rowCount(unsent), perTable.join(QStringLiteral("; ")));
    }
    if (parked > 0) parts << QStringLiteral("%1 from the server not stored").arg(rowCount(parked));
    return parts.isEmpty() ? head : head + QStringLiteral(": ") + parts.join(QStringLiteral("; "));
}

// The refusals and the file are left out; whoever loads the result has to set the file again.
QJsonObject SyncRunResult::toJson() const
{
    QJsonArray list;
    for (const SyncTableShortfall& t : tables)
        list.append(QJsonObject{{QStringLiteral("table"), t.table},
                                {QStringLiteral("unsent"), t.unsent},
                                {QStringLiteral("reason"), toString(t.reason)},
                                {QStringLiteral("detail"), t.detail}});
    // The time is written in UTC with milliseconds, the format fromJson() parses.
    return {{QStringLiteral("outcome"), toString(outcome)},
            {QStringLiteral("finishedAt"), finishedAt.toUTC().toString(Qt::ISODateWithMs)},
            {QStringLiteral("unsent"), unsent},
            {QStringLiteral("parked"), parked},
            {QStringLiteral("error"), error},
            {QStringLiteral("tables"), list}};
}

std::optional<SyncRunResult> SyncRunResult::fromJson(const QJsonObject& json)
{
    const auto outcome = parse(json.value(QStringLiteral("outcome")).toString(), kOutcomes);
    const QDateTime at = QDateTime::fromString(json.value(QStringLiteral("finishedAt")).toString(), Qt::ISODateWithMs);
    // Without a known outcome and a valid time there is no result at all; any other missing field
    // falls back to 0, an empty text or an empty list.
    if (!outcome || !at.isValid()) return std::nullopt;
    SyncRunResult r;
    r.outcome = *outcome;
    r.finishedAt = at;
    r.unsent = json.value(QStringLiteral("unsent")).toInt();
    r.parked = json.value(QStringLiteral("parked")).toInt();
    r.error = json.value(QStringLiteral("error")).toString();
    for (const QJsonValue& v : json.value(QStringLiteral("tables")).toArray()) {
        const QJsonObject t = v.toObject();
        r.tables.push_back({t.value(QStringLiteral("table")).toString(), t.value(QStringLiteral("unsent")).toInt(),
                            parse(t.value(QStringLiteral("reason")).toString(), kReasons).value_or(SyncShortfallReason::waiting),
                            t.value(QStringLiteral("detail")).toString()});
    }
    return r;
}

}  // namespace orvo
