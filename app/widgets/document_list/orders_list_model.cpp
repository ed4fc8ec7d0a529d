/*
 * Keeps the documents in one vector that is replaced whole inside a model reset, so indexes taken
 * before a refill are no longer valid after it.
 */
#include "app/widgets/document_list/orders_list_model.h"

namespace orvo {

void OrdersListModel::setInvoices(std::vector<Invoice> invoices)
{
    beginResetModel();
    invoices_ = std::move(invoices);
    endResetModel();
}

int OrdersListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list has no children, so a valid parent has none.
    return parent.isValid() ? 0 : int(invoices_.size());
}

QVariant OrdersListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(invoices_.size())) return {};
    const Invoice& invoice = invoices_[std::size_t(index.row())];
    if (role == Qt::DisplayRole) return QStringLiteral("#") + invoice.number();
    return {};
}

}  // namespace orvo

#include "moc_orders_list_model.cpp"
