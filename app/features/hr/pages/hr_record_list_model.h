// The cards of the record-page frame: every loaded record, and the ones the
// search and filter keep, in load order. UI thread; owned by its page.
#pragma once

#include "app/features/hr/pages/hr_record_family.h"

#include <QAbstractListModel>

namespace orvo {

// One loaded record with its card, its lower-cased search text (parts
// joined by a line break) and its group, made once per load, not per
// keystroke.
struct HrRecordEntry {
    QVariant record;
    HrCard card;
    QString searchText;
    QString group;
};

class HrRecordListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { CardRole = Qt::UserRole + 1, RecordRole };

    explicit HrRecordListModel(const HrRecordFamily& family, QObject* parent = nullptr);

    // The entries of `records`; touches nothing but the family's card, search
    // texts and groups, so a worker may make them.
    [[nodiscard]] static std::vector<HrRecordEntry> makeEntries(const HrRecordFamily& family,
                                                                std::vector<QVariant> records);
    void setEntries(std::vector<HrRecordEntry> entries);
    // Keeps the records whose search texts contain `search` (any case) and
    // that the filter keeps; an empty search or "all" keeps everything.
    void setQuery(const QString& search, const std::optional<QString>& filter);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] const HrCard& cardAt(int row) const { return entryAt(row).card; }
    [[nodiscard]] const QVariant& recordAt(int row) const { return entryAt(row).record; }
    [[nodiscard]] int loadedCount() const { return int(all_.size()); }
    // Shown records, group headings left out.
    [[nodiscard]] int recordCount() const { return records_; }

private:
    using Entry = HrRecordEntry;
    // A shown row: a loaded entry, or a heading when `heading` is set. Rows
    // point into the entries, so a search over thousands copies no card.
    struct Row {
        int entry = 0;
        int heading = -1;
    };
    [[nodiscard]] const Entry& entryAt(int row) const
    {
        const Row& r = shown_[std::size_t(row)];
        return r.heading >= 0 ? headings_[std::size_t(r.heading)] : all_[std::size_t(r.entry)];
    }
    void refilter();

    const HrRecordFamily& family_;
    std::vector<Entry> all_;
    std::vector<Entry> headings_;
    std::vector<Row> shown_;
    int records_ = 0;
    QString search_;
    std::optional<QString> filter_;
};

}  // namespace orvo
