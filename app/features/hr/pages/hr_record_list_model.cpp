/*
 * Turns loaded records into the rows of a list and narrows them to a search and a filter. Building
 * an entry is separate from showing it: makeEntries works out cards, search texts and groups
 * without touching a model, setEntries swaps the whole set in, and setQuery changes what is kept.
 * Both setters lead to refilter, which rebuilds the row table, the headings and the record count
 * inside one model reset, so the three agree whenever a view asks.
 */
#include "app/features/hr/pages/hr_record_list_model.h"

#include <algorithm>

namespace orvo {

// The family is held by reference, so the caller must keep it alive and in place while the model
// is used; HrRecordPage passes its own member.
HrRecordListModel::HrRecordListModel(const HrRecordFamily& family, QObject* parent)
    : QAbstractListModel(parent), family_(family)
{
}

std::vector<HrRecordEntry> HrRecordListModel::makeEntries(const HrRecordFamily& family, std::vector<QVariant> records)
{
    std::vector<HrRecordEntry> entries;
    entries.reserve(records.size());
    for (auto& record : records) {
        HrRecordEntry entry;
        entry.card = family.card(record);
        // A card's line is one line: a typed break joined the lines (and an
        // Arabic page turned their order).
        for (QString* text : {&entry.card.title, &entry.card.subtitle})
            if (text->contains(QLatin1Char('\n')) || text->contains(QLatin1Char('\r'))) *text = text->simplified();
        // The line break between the parts keeps a one-line search from matching across two of
        // them: "ab" does not hit "xa" followed by "bx".
        if (family.searchTexts) entry.searchText = family.searchTexts(record).join(QLatin1Char('\n')).toLower();
        if (family.groupOf) entry.group = family.groupOf(record);
        entry.record = std::move(record);
        entries.push_back(std::move(entry));
    }
    return entries;
}

void HrRecordListModel::setEntries(std::vector<HrRecordEntry> entries)
{
    all_ = std::move(entries);
    refilter();
}

void HrRecordListModel::setQuery(const QString& search, const std::optional<QString>& filter)
{
    const QString lowered = search.toLower();
    // An unchanged query returns before the model reset, which would cost the view its current
    // row.
    if (lowered == search_ && filter == filter_) return;
    search_ = lowered;
    filter_ = filter;
    refilter();
}

void HrRecordListModel::refilter()
{
    beginResetModel();
    shown_.clear();
    headings_.clear();
    records_ = 0;
    const bool filtering = family_.matchesFilter && filter_ && *filter_ != QLatin1String("all");
    for (int i = 0; i < int(all_.size()); ++i) {
        const Entry& entry = all_[std::size_t(i)];
        if (!search_.isEmpty() && !entry.searchText.contains(search_)) continue;
        if (filtering && !family_.matchesFilter(entry.record, *filter_)) continue;
        // Only the last heading is compared, so records of one group must be loaded side by side:
        // groups A, B, A give three headings. The title still holds the raw group here; groupTitle
        // may replace it only after this loop, or the comparison would fail.
        if (family_.groupOf && (headings_.empty() || entry.group != headings_.back().card.title)) {
            Entry heading;
            heading.card.title = entry.group;
            heading.card.heading = true;
            if (family_.groupLetter) heading.card.letter = family_.groupLetter(entry.record);
            heading.record = entry.record;
            shown_.push_back({0, int(headings_.size())});
            headings_.push_back(std::move(heading));
        }
        shown_.push_back({i, -1});
        ++records_;
    }
    if (family_.groupTitle) {
        // Each heading's count: the records up to the next heading.
        std::vector<int> counts(headings_.size(), 0);
        int current = -1;
        for (const Row& row : shown_) {
            if (row.heading >= 0) current = row.heading;
            else if (current >= 0) ++counts[std::size_t(current)];
        }
        for (std::size_t h = 0; h < headings_.size(); ++h)
            headings_[h].card.title = family_.groupTitle(headings_[h].record, counts[h]);
    }
    endResetModel();
}

int HrRecordListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shown_.size());
}

QVariant HrRecordListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(shown_.size())) return {};
    const auto& entry = entryAt(index.row());
    switch (role) {
    case Qt::DisplayRole: return entry.card.title;
    case Qt::SizeHintRole: return entry.card.heading ? QSize(0, 36) : QVariant();
    case RecordRole: return entry.record;
    default: return {};
    }
}

}  // namespace orvo

#include "moc_hr_record_list_model.cpp"
