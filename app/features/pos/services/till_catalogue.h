// What the till shows of the catalogue: the category chips, the product list
// of the grid (category or subcategory, search text, recurring products left
// out, stock of the till's warehouse laid over), the barcode look-up of the
// scanner, and the stock of the till's warehouse with package products
// computed from their base product. The filtered list is kept until one of
// its inputs changes, so a redraw of the till costs nothing over a large
// catalogue. UI thread; owned by the till page.
#pragma once

#include "app/models/contact.h"
#include "app/models/product.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace orvo {

class AppDatabase;

// The grid's list, in order: rows of a list it keeps alive, so a search over
// 20,000 products picks its matches without copying one.
class ProductRows {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Product;
        using difference_type = std::ptrdiff_t;
        using pointer = const Product*;
        using reference = const Product&;
        explicit const_iterator(std::vector<const Product*>::const_iterator at) : at_(at) {}
        reference operator*() const { return **at_; }
        pointer operator->() const { return *at_; }
        const_iterator& operator++()
        {
            ++at_;
            return *this;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        std::vector<const Product*>::const_iterator at_;
    };

    ProductRows() = default;
    // A list of its own.
    explicit ProductRows(std::vector<Product> products);
    // `rows` point into what `owner` holds.
    ProductRows(std::shared_ptr<const void> owner, std::vector<const Product*> rows)
        : owner_(std::move(owner)), rows_(std::move(rows))
    {
    }

    [[nodiscard]] size_t size() const { return rows_.size(); }
    [[nodiscard]] bool empty() const { return rows_.empty(); }
    [[nodiscard]] const Product& operator[](size_t row) const { return *rows_[row]; }
    [[nodiscard]] const Product& at(size_t row) const { return *rows_.at(row); }
    [[nodiscard]] const_iterator begin() const { return const_iterator(rows_.begin()); }
    [[nodiscard]] const_iterator end() const { return const_iterator(rows_.end()); }

private:
    std::shared_ptr<const void> owner_;
    std::vector<const Product*> rows_;
};

using ProductList = std::shared_ptr<const ProductRows>;

// Drops the last hold on a list on the program's worker pool: a catalogue of
// 20,000 products takes milliseconds to free, which the UI thread need not spend.
void releaseOnWorker(std::shared_ptr<const void> held);

class TillCatalogue {
public:
    static constexpr const char* kAll = "All";

    // The stock of one warehouse: product id to display stock, as counted
    // (StockQueries: the default warehouse counts products' own figures).
    struct WarehouseStock {
        QString warehouseId;
        QHash<QString, qint64> stock;
    };

    // What the grid can show of the catalogue: the products that are not
    // recurring, with the stock laid over, and each one's lower-cased name
    // and barcode for the search.
    struct Sellable {
        std::vector<Product> products;
        std::vector<QString> names;
        std::vector<QString> barcodes;
    };
    using Snapshot = std::shared_ptr<const std::vector<Product>>;

    // One read of the catalogue made ready on a worker: the products, their
    // look-ups, the top level's chips and, when the stock was read with them,
    // the grid's whole list; adopt() only swaps them in.
    struct Prepared {
        Snapshot products;
        QHash<QString, int> barcodeIndex;
        QHash<QString, int> idIndex;
        QStringList topCategories;
        std::optional<QHash<QString, qint64>> stock;
        std::shared_ptr<const Sellable> sellable;
    };
    // Any thread. Without a stock the overlay in place stays and is laid over on use.
    [[nodiscard]] static Prepared prepare(std::vector<Product> products, std::optional<QHash<QString, qint64>> stock);
    void adopt(Prepared prepared);

    // A stock read laid over the products it was read for, on a worker.
    struct PreparedStock {
        Snapshot products;
        QHash<QString, qint64> stock;
        std::shared_ptr<const Sellable> sellable;
    };
    [[nodiscard]] static PreparedStock prepareStock(Snapshot products, QHash<QString, qint64> stock);
    // The list is taken only when the catalogue is still the one it was laid over.
    void adoptStock(PreparedStock prepared);
    [[nodiscard]] const Snapshot& snapshot() const { return products_; }

    void setProducts(std::vector<Product> products);
    [[nodiscard]] const std::vector<Product>& products() const { return *products_; }
    // The catalogue product of this id, as stored (no stock overlay).
    [[nodiscard]] std::optional<Product> productById(const QString& id) const;

    // A chip or menu entry was chosen: "All" returns to the top level; another
    // entry at the top level drills into that category; while drilled in it
    // selects the category itself or one of its subcategories.
    void selectCategory(const QString& entry);
    [[nodiscard]] const QString& selectedCategory() const { return selectedCategory_; }
    [[nodiscard]] const std::optional<QString>& selectedParentCategory() const { return parentCategory_; }

    void setSearchQuery(const QString& query);
    [[nodiscard]] const QString& searchQuery() const { return searchQuery_; }

    // Replaces the overlay whole; an empty map leaves each product its own
    // figures, otherwise a product absent from the map has none.
    void setWarehouseStock(QHash<QString, qint64> stock);
    [[nodiscard]] const QHash<QString, qint64>& warehouseStock() const { return stock_; }

    // The grid's list. The same object is handed out until an input changes,
    // so the grid can tell a new list from a redraw.
    [[nodiscard]] ProductList filteredProducts() const;
    // "All" then the sorted categories; drilled in, "All", the category and
    // its sorted subcategories. Recurring products count for neither.
    [[nodiscard]] QStringList categories() const;

    // The first product in catalogue order whose barcode is exactly `code`,
    // whatever category or search text is chosen (a cashier scans what is in
    // the basket, not what the screen shows); recurring products are sold by
    // subscription and never found. The stock overlay is applied.
    [[nodiscard]] std::optional<Product> findByBarcode(const QString& code) const;
    // Builds the look-ups a scan uses ahead of the first scan (the till asks
    // in an idle turn after a load, so no scan waits for them).
    void prepareLookups() const;

    // The walk-in system contact: name trimmed, lower-cased, "walk-in customer"
    // or "walk in customer".
    [[nodiscard]] static bool isSystemWalkIn(const Contact& contact);

    // The stock of the till's warehouse: the device's own warehouse when the
    // settings name a live one, else the default warehouse (created when
    // there is none), completed with the package products. Throws on a read failure.
    [[nodiscard]] static WarehouseStock loadPosWarehouseStock(AppDatabase& db);
    // Each package product's entry becomes floor(base stock / units per pack)
    // (0 for a relation without units). A failure is logged and ends the
    // pass; the entries written before it stay.
    static void calculatePackageQuantities(AppDatabase& db, QHash<QString, qint64>& stock);

private:
    [[nodiscard]] bool inSelectedCategory(const Product& product) const;
    [[nodiscard]] Product withStock(const Product& product) const;
    void invalidate();
    [[nodiscard]] const std::shared_ptr<const Sellable>& sellable() const;
    // Hands the lists held so far to a worker to free.
    void releaseHeld();

    Snapshot products_ = std::make_shared<const std::vector<Product>>();
    QString selectedCategory_ = QString::fromLatin1(kAll);
    std::optional<QString> parentCategory_;
    QString searchQuery_;
    QHash<QString, qint64> stock_;
    mutable std::shared_ptr<const Sellable> sellable_;
    mutable ProductList filtered_;
    // The chips of the current list and drill-down; a cart change asks again.
    mutable std::optional<QStringList> categories_;
    mutable std::optional<QHash<QString, int>> barcodeIndex_;
    mutable std::optional<QHash<QString, int>> idIndex_;
};

}  // namespace orvo
