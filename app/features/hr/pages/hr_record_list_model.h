// The cards of the record-page frame: every loaded record, and the ones the
// search and filter keep, in load order. UI thread; owned by its page.
#pragma once

#include "app/features/hr/pages/hr_record_family.h"

#include <QAbstractListModel>

namespace orvo {

class HrRecordListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { CardRole = Qt::UserRole + 1, RecordRole };

    explicit HrRecordListModel(const HrRecordFamily& family, QObject* parent = nullptr);

    void setRecords(std::vector<QVariant> records);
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
    struct Entry {
        QVariant record;
        HrCard card;
        QString searchText;  // lower-cased, parts joined by a line break
    };
    void refilter();

    const HrRecordFamily& family_;
    std::vector<Entry> all_;
    std::vector<Entry> shown_;
    QString search_;
    std::optional<QString> filter_;
};

}  // namespace orvo
