// The documents a list page was handed, as a flat item model: one row per
// document, in the owner's order. The owner refills it after each write.
// UI thread; owned by its page.
#pragma once

#include "app/models/invoice.h"

#include <QAbstractListModel>

#include <vector>

namespace orvo {

class OrdersListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Replaces the documents (a reset of the model).
    void setInvoices(std::vector<Invoice> invoices);
    [[nodiscard]] const std::vector<Invoice>& invoices() const { return invoices_; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<Invoice> invoices_;
};

}  // namespace orvo
