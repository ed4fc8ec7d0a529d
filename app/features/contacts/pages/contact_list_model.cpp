/*
 * Serves the contacts as a flat, paged list. The source, search and type filter produce filtered_,
 * and displayed_ caps how much of it becomes rows. filtered_ points into source_, so the two must
 * change together.
 */
#include "app/features/contacts/pages/contact_list_model.h"

#include "app/features/contacts/pages/contact_list_filter.h"

namespace orvo {

ContactListModel::ContactListModel(QObject* parent) : QAbstractListModel(parent) {}

void ContactListModel::setSource(std::vector<Contact> contacts)
{
    beginResetModel();
    source_ = std::move(contacts);
    // The old pointers died with the old source, so they are replaced within the same reset.
    // displayed_ stays, so a reload keeps the pages already fetched.
    filtered_ = ContactListFilter::apply(source_, search_, typeFilter_);
    endResetModel();
}

void ContactListModel::setSearch(const QString& search)
{
    search_ = search;
    // New results start from the first page again.
    displayed_ = kFirstPage;
    refilter();
}

void ContactListModel::setTypeFilter(const QString& typeFilter)
{
    typeFilter_ = typeFilter;
    displayed_ = kFirstPage;
    refilter();
}

void ContactListModel::resetPaging()
{
    beginResetModel();
    displayed_ = kFirstPage;
    endResetModel();
}

void ContactListModel::refilter()
{
    beginResetModel();
    filtered_ = ContactListFilter::apply(source_, search_, typeFilter_);
    endResetModel();
}

void ContactListModel::setStudentIds(QSet<QString> ids)
{
    studentIds_ = std::move(ids);
    // With no rows there is no valid index range to report.
    if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1), {studentRole});
}

void ContactListModel::setSelectedId(const std::optional<QString>& id)
{
    if (selectedId_ == id) return;
    selectedId_ = id;
    if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1), {selectedRole});
}

// With 30 matches and displayed_ at 40 this is 30; with 45 it is 40, and rowCount() adds a
// progress row to make 41.
int ContactListModel::cardRows() const { return std::min<int>(displayed_, int(filtered_.size())); }

const Contact* ContactListModel::contactAt(int row) const
{
    // The pointer holds until the next setSource().
    return row >= 0 && row < cardRows() ? filtered_[std::size_t(row)] : nullptr;
}

int ContactListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    return cardRows() + (int(filtered_.size()) > displayed_ ? 1 : 0);
}

QVariant ContactListModel::data(const QModelIndex& index, int role) const
{
    const Contact* c = contactAt(index.row());
    switch (role) {
    case progressRole: return c == nullptr;
    case Qt::DisplayRole: return c ? c->name : QVariant();
    // The id is tested first, so a contact without one doesn't match an empty selection.
    case selectedRole: return c && c->id && c->id == selectedId_;
    case studentRole: return c && c->id && studentIds_.contains(*c->id);
    default: return {};
    }
}

bool ContactListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && int(filtered_.size()) > displayed_;
}

void ContactListModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent)) return;
    const int before = cardRows();
    displayed_ += kPageStep;
    const int after = cardRows();
    const bool progressGone = int(filtered_.size()) <= displayed_;
    // The progress row becomes a card; new cards follow it.
    if (after > before + 1 || progressGone) {
        if (progressGone) {
            // From 40 cards with 50 matches, row 40 turns from progress into a card and rows 41 to
            // 49 are inserted.
            emit dataChanged(index(before), index(before));
            if (after > before + 1) {
                beginInsertRows({}, before + 1, after - 1);
                endInsertRows();
            }
        } else {
            // With 100 matches, rows 40 to 59 go in and the progress row moves to 60.
            beginInsertRows({}, before, after - 1);
            endInsertRows();
        }
    }
}

}  // namespace orvo

#include "moc_contact_list_model.cpp"
