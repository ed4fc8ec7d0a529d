// A business file with two products, a vendor, a second warehouse "store"
// and purchase orders made the way the till makes them (goods counted on
// receipt).
#pragma once

#include "tests/data/data_service/data_service_fixture.h"

#include "app/data/queries/stock_queries.h"
#include "app/data/queries/warehouse_queries.h"
#include "app/features/warehouse/services/warehouse_service.h"

namespace orvo::test {

// Gives purchase tests a common starting state and short ways to read back what the code under
// test stored. SetUp fills the product, vendor and warehouse members, and the order builders use
// them, so a builder works once SetUp has run. Reading back takes several routes: load, loadAll
// and received go through the document reader, column queries the invoices table itself, and stock
// asks the warehouse query. A test can thus compare what a page or service reports with what the
// file holds.
class PurchaseFixture : public DataServiceFixture {
protected:
    void SetUp() override
    {
        DataServiceFixture::SetUp();
        flour = addProductRow(QStringLiteral("Flour"), 2.0);
        salt = addProductRow(QStringLiteral("Salt"), 1.0);
        vendor = customer(QStringLiteral("Acme"));
        db::WarehousesCompanion w;
        w.id = QStringLiteral("store");
        w.code = QStringLiteral("ST");
        w.name = QStringLiteral("Store");
        store = WarehouseService(*db).createWarehouse(w);
    }
    // Ordered 10 flour (3 received) and 5 salt (5 received), into `warehouse`.
    qint64 purchaseOrder(std::optional<QString> warehouse)
    {
        InvoiceOptions options;
        options.requireReceivingBeforeStocking = true;
        options.warehouseId = warehouse;
        const qint64 id = ds().documents().addInvoice(QDateTime::currentDateTime(), vendor,
                                                      {line(flour, 10, 2.0), line(salt, 5, 1.0)},
                                                      OrderType::purchaseOrder, PaymentStatus::unpaid, options);
        // Writes the receipts straight into the table, so no stock moves with them: the order
        // shows 3 flour received while the shelf holds none of it, and receiving the rest adds 10
        // - 3 = 7.
        db->connection().execute("UPDATE invoice_lines SET received_quantity = CASE WHEN product_id = ? THEN 3 "
                                 "ELSE 5 END WHERE invoice_id = ?",
                                 {flour, id});
        // Leaves the order without a warehouse whatever addInvoice stored, so that the default one
        // has to be chosen on receipt.
        if (!warehouse) db->connection().execute("UPDATE invoices SET warehouse_id = NULL WHERE id = ?", {id});
        return id;
    }
    qint64 cancelledOrder()
    {
        return ds().documents().addCancelledInvoice(QDateTime::currentDateTime(), vendor, {line(flour, 4, 2.0)},
                                                    OrderType::purchaseOrder);
    }
    [[nodiscard]] Invoice load(qint64 id) const { return *ds().documentReader().loadInvoiceWithPayments(id); }
    [[nodiscard]] std::vector<Invoice> loadAll() const
    {
        return ds().documentReader().loadInvoices(ds().products().loadProducts());
    }
    [[nodiscard]] std::vector<qint64> received(qint64 id) const
    {
        std::vector<qint64> out;
        for (const InvoiceLine& l : load(id).lines) out.push_back(l.receivedQuantity);
        return out;
    }
    qint64 stock(const QString& product, const QString& warehouse)
    {
        return StockQueries(*db).getWarehouseStock(product, warehouse);
    }
    [[nodiscard]] QString column(const char* name, qint64 id) const
    {
        // A column name cannot be bound as a parameter, so it is joined into the SQL text, while
        // the id is bound. A NULL value and a missing row both read as "<null>".
        const auto v = db->connection().queryValue(
            (std::string("SELECT ") + name + " FROM invoices WHERE id = ?").c_str(), {id});
        return v && !v->isNull() ? v->text() : QStringLiteral("<null>");
    }
    // Makes the default warehouse impossible to find or make.
    void breakDefaultWarehouse()
    {
        // Has to run before the triggers exist, since refuse_flag aborts updates on warehouses,
        // this one included.
        db->connection().execute("UPDATE warehouses SET is_default = 0");
        db->connection().execute("CREATE TEMP TRIGGER refuse_warehouse BEFORE INSERT ON warehouses "
                                 "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        db->connection().execute("CREATE TEMP TRIGGER refuse_flag BEFORE UPDATE ON warehouses "
                                 "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    }

    QString flour, salt, store;
    Contact vendor;
};

}  // namespace orvo::test
