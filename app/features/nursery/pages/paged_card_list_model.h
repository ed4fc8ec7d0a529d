// The paging the school pages' card lists share: of the loaded rows, the
// first 40 shown, then 20 more at a time as fetch-more, with one progress
// row at the end while more remain. A list says how many rows it loaded and
// what a card row holds. UI thread; owned by its page.
#pragma once

#include <QAbstractListModel>

namespace orvo {

class PagedCardListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kFirstPage = 40;
    static constexpr int kPageStep = 20;
    enum Role { progressRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int displayedCount() const { return displayed_; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    // progressRole: true on the progress row; other roles from `cardData`.
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

protected:
    [[nodiscard]] virtual int loadedCount() const = 0;
    // What card `row` (below cardRows()) shows for `role`.
    [[nodiscard]] virtual QVariant cardData(int row, int role) const = 0;
    [[nodiscard]] int cardRows() const;
    // Back to the first page; inside a model reset.
    void showFirstPage() { displayed_ = kFirstPage; }

private:
    int displayed_ = kFirstPage;
};

}  // namespace orvo
