// The cards of the record-page frame: every loaded record, and the ones the
// search and filter keep, in load order. UI thread; owned by its page.
#pragma once

#include "app/features/hr/pages/hr_record_family.h"

#include <QAbstractListModel>

namespace orvo {

// One loaded record with its card and its lower-cased search text (parts
// joined by a line break), made once per load, not per keystroke.
struct HrRecordEntry {
    QVariant record;
    HrCard card;
    QString searchText;
};

class HrRecordListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { CardRole = Qt::UserRole + 1, RecordRole };

    explicit HrRecordListModel(const HrRecordFamily& family, QObject* parent = nullptr);

    // The entries of `records`; touches nothing but the family's card and
    // search texts, so a worker may make them.
    [[nodiscard]] static std::vector<HrRecordEntry> makeEntries(const HrRecordFamily& family,
                                                                std::vector<QVariant> records);
    void setEntries(std::vector<HrRecordEntry> entries);
    // Keeps the records whose search texts contain `search` (any case) and
    // that the filter keeps; an empty search or "all" keeps everything.
    void setQuery(const QString& search, const std::optional<QString>& filter);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] const HrCard& cardAt(int row) const { return shown_[row].card; }
    [[nodiscard]] const QVariant& recordAt(int row) const { return shown_[row].record; }
    [[nodiscard]] int loadedCount() const { return int(all_.size()); }
    // Shown records, group headings left out.
    [[nodiscard]] int recordCount() const;

private:
    using Entry = HrRecordEntry;
    void refilter();
    void titleGroups();

    const HrRecordFamily& family_;
    std::vector<Entry> all_;
    std::vector<Entry> shown_;
    QString search_;
    std::optional<QString> filter_;
};

}  // namespace orvo
