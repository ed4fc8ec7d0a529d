// Picks one product for a new transfer order: a search over name and barcode
// (any case, any part; blanks typed count) of the products not on the order
// yet. Accepted with the chosen product (a click, or Enter on an entry or in
// the search). UI thread; owned by its opener.
#pragma once

#include "app/data/tables/catalogue_tables.h"

#include <QDialog>
#include <QSet>

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;

namespace orvo {

class TransferProductPicker : public QDialog {
    Q_OBJECT
public:
    TransferProductPicker(std::vector<db::Product> products, QSet<QString> excludedProductIds, QWidget* parent = nullptr);

    [[nodiscard]] std::vector<db::Product> filteredProducts() const;
    [[nodiscard]] std::optional<db::Product> chosen() const { return chosen_; }
    [[nodiscard]] QLineEdit* searchField() const { return search_; }
    [[nodiscard]] QListWidget* list() const { return list_; }
    [[nodiscard]] QString emptyText() const;
    void choose(int row);

private:
    void refresh();

    std::vector<db::Product> products_;
    QSet<QString> excluded_;
    std::vector<db::Product> shown_;
    std::optional<db::Product> chosen_;
    QLineEdit* search_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* empty_ = nullptr;
};

}  // namespace orvo
