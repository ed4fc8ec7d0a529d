/*
 * Turns the declared tables into one list where referenced tables stand before those naming them,
 * and answers lookups against it. SyncOrder::of maps keys to indexes, referenceIndexes resolves
 * names through that map, and Placer walks the result depth-first. The finished order holds copies
 * of the declarations; the lookups return pointers into those copies, which must not outlive the
 * order.
 */
#include "app/services/sync/sync_order.h"

#include <algorithm>
#include <map>
#include <set>

namespace orvo {

namespace {

std::string text(const QString& value)
{
    return value.toStdString();
}

// Every declared table's references as indexes in declaration order; a
// table's rows naming rows of its own table are ordered by the engine.
std::vector<std::vector<std::size_t>> referenceIndexes(const std::vector<SyncedTable>& declared,
                                                       const std::map<QString, std::size_t>& index)
{
    std::vector<std::vector<std::size_t>> all(declared.size());
    for (std::size_t i = 0; i < declared.size(); ++i) {
        const SyncedTable& table = declared[i];
        // A set drops names given twice and sorts by index, so a table's references are visited in
        // declaration order however it lists them.
        std::set<std::size_t> named;
        for (const QString& reference : table.references) {
            const auto found = index.find(reference);
            if (found == index.end())
                throw SyncOrderError(text(table.key) + " references " + text(reference) + ", which no module declares");
            named.insert(found->second);
        }
        // An optional reference to an undeclared table is passed over, where a required one
        // throws.
        for (const QString& reference : table.optionalReferences)
            if (const auto found = index.find(reference); found != index.end()) named.insert(found->second);
        // Without this, a table naming itself would look like a cycle to Placer.
        named.erase(i);
        all[i].assign(named.begin(), named.end());
    }
    return all;
}

// Depth-first from each table in declaration order, references first; a
// table met again while its own references are placed closes a cycle.
class Placer {
public:
    Placer(const std::vector<SyncedTable>& declared, std::vector<std::vector<std::size_t>> references)
        : declared_(declared), references_(std::move(references)), state_(declared.size(), State::open)
    {
    }
    std::vector<std::size_t> place()
    {
        for (std::size_t i = 0; i < declared_.size(); ++i) visit(i);
        return placed_;
    }

private:
    enum class State { open, placing, placed };

    // With orders (0) naming customers (1), visit(0) goes down to 1 first and placed_ becomes [1,
    // 0]. If customers also named orders, 0 would be met while still placing, and that throws.
    void visit(std::size_t i)
    {
        if (state_[i] == State::placed) return;
        if (state_[i] == State::placing) throw SyncOrderError("the synced tables reference each other in a cycle: " + cycleFrom(i));
        state_[i] = State::placing;
        path_.push_back(i);
        for (std::size_t reference : references_[i]) visit(reference);
        path_.pop_back();
        state_[i] = State::placed;
        placed_.push_back(i);
    }
    std::string cycleFrom(std::size_t i) const
    {
        std::string names;
        // The path may begin with tables that only lead to the cycle; starting at i leaves them
        // out. Path a, b, c meeting b again reads "b -> c -> b".
        for (auto it = std::find(path_.begin(), path_.end(), i); it != path_.end(); ++it)
            names += text(declared_[*it].key) + " -> ";
        return names + text(declared_[i].key);
    }

    const std::vector<SyncedTable>& declared_;
    std::vector<std::vector<std::size_t>> references_;
    std::vector<State> state_;
    std::vector<std::size_t> path_;
    std::vector<std::size_t> placed_;
};

}  // namespace

SyncOrder SyncOrder::of(const std::vector<SyncedTable>& declared)
{
    std::map<QString, std::size_t> index;
    for (std::size_t i = 0; i < declared.size(); ++i)
        if (!index.emplace(declared[i].key, i).second) throw SyncOrderError("declared twice: " + text(declared[i].key));
    SyncOrder order;
    // place() returns its list by value, so the loop does not depend on the temporary Placer
    // staying alive.
    for (std::size_t i : Placer(declared, referenceIndexes(declared, index)).place()) order.tables_.push_back(declared[i]);
    return order;
}

QStringList SyncOrder::keys() const
{
    QStringList keys;
    for (const SyncedTable& table : tables_) keys << table.key;
    return keys;
}

const SyncedTable* SyncOrder::find(const QString& key) const
{
    const auto found = std::find_if(tables_.begin(), tables_.end(), [&key](const SyncedTable& t) { return t.key == key; });
    return found == tables_.end() ? nullptr : &*found;
}

std::vector<const SyncedTable*> SyncOrder::chainFor(const QStringList& keys) const
{
    std::set<QString> wanted;
    QStringList open = keys;
    while (!open.isEmpty()) {
        const QString key = open.takeLast();
        const SyncedTable* table = find(key);
        // A key already taken is not expanded again, which also ends the walk when a table names
        // itself. The order of the walk does not matter, as the chain is read off tables_ below.
        if (!table || !wanted.insert(key).second) continue;
        open += table->references;
        open += table->optionalReferences;
    }
    std::vector<const SyncedTable*> chain;
    for (const SyncedTable& table : tables_)
        if (wanted.count(table.key)) chain.push_back(&table);
    return chain;
}

std::vector<const SyncedTable*> SyncOrder::tablesOf(const QString& feature) const
{
    std::vector<const SyncedTable*> found;
    for (const SyncedTable& table : tables_)
        if (table.feature == feature) found.push_back(&table);
    return found;
}

}  // namespace orvo
