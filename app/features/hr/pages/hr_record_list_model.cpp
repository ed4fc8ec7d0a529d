#include "app/features/hr/pages/hr_record_list_model.h"

#include <algorithm>

namespace orvo {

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
        if (family.searchTexts) entry.searchText = family.searchTexts(record).join(QLatin1Char('\n')).toLower();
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
    if (lowered == search_ && filter == filter_) return;
    search_ = lowered;
    filter_ = filter;
    refilter();
}

void HrRecordListModel::refilter()
{
    beginResetModel();
    shown_.clear();
    const bool filtering = family_.matchesFilter && filter_ && *filter_ != QLatin1String("all");
    QString group;
    bool first = true;
    for (const auto& entry : all_) {
        if (!search_.isEmpty() && !entry.searchText.contains(search_)) continue;
        if (filtering && !family_.matchesFilter(entry.record, *filter_)) continue;
        if (family_.groupOf) {
            const QString next = family_.groupOf(entry.record);
            if (first || next != group) {
                Entry heading;
                heading.card.title = next;
                heading.card.heading = true;
                heading.record = entry.record;
                shown_.push_back(std::move(heading));
            }
            group = next;
            first = false;
        }
        shown_.push_back(entry);
    }
    if (family_.groupTitle) titleGroups();
    endResetModel();
}

void HrRecordListModel::titleGroups()
{
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        if (!shown_[i].card.heading) continue;
        int count = 0;
        for (std::size_t j = i + 1; j < shown_.size() && !shown_[j].card.heading; ++j) ++count;
        shown_[i].card.title = family_.groupTitle(shown_[i].record, count);
    }
}

int HrRecordListModel::recordCount() const
{
    return int(std::count_if(shown_.begin(), shown_.end(), [](const Entry& e) { return !e.card.heading; }));
}

int HrRecordListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shown_.size());
}

QVariant HrRecordListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(shown_.size())) return {};
    const auto& entry = shown_[index.row()];
    switch (role) {
    case Qt::DisplayRole: return entry.card.title;
    case Qt::SizeHintRole: return entry.card.heading ? QSize(0, 36) : QVariant();
    case RecordRole: return entry.record;
    default: return {};
    }
}

}  // namespace orvo

#include "moc_hr_record_list_model.cpp"
