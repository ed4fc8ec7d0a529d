// Documents and a small business file for the A4 and label tests.
#pragma once

#include "app/data/app_database.h"
#include "app/data/data_service/product_data_service.h"
#include "base/sqlite/connection.h"
#include "app/services/printing/sales_order_document.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

namespace orvo::test {

inline InvoiceLine saleLine(const QString& name, double price, qint64 quantity, double discount = 0,
                            const std::optional<QString>& barcode = std::nullopt)
{
    InvoiceLine l;
    l.product.name = name;
    l.product.barcode = barcode;
    l.product.categoryName = QStringLiteral("Drinks");
    l.price = price;
    l.quantity = quantity;
    l.discountPercent = discount;
    return l;
}

inline SalesOrderPrintRequest saleRequest(OrderType type, int lines)
{
    SalesOrderPrintRequest r;
    r.companyName = QStringLiteral("Cedar Market");
    r.serverName = QStringLiteral("Maya");
    r.invoice.id = 42;
    r.invoice.orderType = type;
    r.invoice.date = QDateTime(QDate(2025, 3, 3), QTime(21, 5));
    r.timeOrderTaken = r.invoice.date;
    r.invoice.customer.name = QStringLiteral("Rami Haddad");
    r.invoice.customer.phoneNumber = QStringLiteral("+961 3 123 456");
    r.invoice.historicalTaxPercentage = 0;
    for (int i = 0; i < lines; ++i) {
        r.invoice.lines.push_back(saleLine(QStringLiteral("Item %1").arg(i + 1), 10, 1, 0,
                                           QStringLiteral("B%1").arg(i + 1, 4, 10, QLatin1Char('0'))));
    }
    return r;
}

inline QByteArray pngOf(const QColor& colour, int side = 300)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A business file with products B0001.. (each with a picture) in a temporary folder.
class CatalogueFile {
public:
    explicit CatalogueFile(int products = 3)
    {
        path_ = dir_.filePath(QStringLiteral("app_print.db"));
        const auto db = AppDatabase::open(path_);
        ProductDataService service(*db);
        for (int i = 0; i < products; ++i) {
            Product p;
            p.name = QStringLiteral("Item %1").arg(i + 1);
            p.barcode = QStringLiteral("B%1").arg(i + 1, 4, 10, QLatin1Char('0'));
            p.price = 10;
            const QString id = service.addProduct(p);
            // The picture is written by a direct UPDATE on the id that addProduct returned. The
            // hue steps by 47 and wraps at 360, so products 1, 2 and 9 get hues 0, 47 and 16.
            db->connection().execute("UPDATE products SET image = ? WHERE id = ?",
                                     {pngOf(QColor::fromHsv((i * 47) % 360, 160, 220)), id});
        }
        // Closed before the constructor returns, so whoever opens path() next does not share the
        // file with this connection.
        db->connection().close();
    }
    [[nodiscard]] const QString& path() const { return path_; }

private:
    QTemporaryDir dir_;
    QString path_;
};

}  // namespace orvo::test
