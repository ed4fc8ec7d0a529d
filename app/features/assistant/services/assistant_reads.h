// The assistant's fixed reads: only the columns its answers use, through
// cached prepared statements with nothing bound, so no typed text ever
// reaches SQL. Used on the query's worker connection.
#pragma once

#include "base/sqlite/date_time.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace orvo {

class AppDatabase;

// A document joined to its customer contact (documents without one are not listed).
struct AssistantDocument {
    qint64 id = 0;
    sql::DateTime date;
    double total = 0;
    double amountPaid = 0;
    QString orderType;
    QString paymentStatus;
    std::optional<QString> paymentMethod;
    QString currency;
    double rate = 1;
    bool deleted = false;
    QString customerId;
    QString customerName;
    QString orderNumber;  // the number it was sold under; empty for documents made elsewhere

    // The one number the document is shown under, as everywhere else: its number, else its id.
    [[nodiscard]] QString number() const { return orderNumber.trimmed().isEmpty() ? QString::number(id) : orderNumber; }
};

struct AssistantProduct {
    QString id;
    QString name;
    std::optional<QString> barcode;
    std::optional<QString> categoryName;
    std::optional<QString> subcategoryName;
    double price = 0;
    qint64 displayStockQty = 0;
    bool isActive = true;
    bool isRecurring = false;
};

struct AssistantContact {
    QString id;
    QString name;
    std::optional<QString> phoneNumber;
    std::optional<QString> email;
    std::optional<QString> address;
    bool isCustomer = false;
    bool isVendor = false;
};

struct AssistantStudent {
    qint64 id = 0;
    std::optional<QString> studentId;
    QString firstName;
    QString lastName;
    sql::DateTime dateOfBirth;
    QString parentName;
    QString parentPhone;
    sql::DateTime enrollmentDate;
    std::optional<qint64> classGroupId;
};

class AssistantReads {
public:
    explicit AssistantReads(AppDatabase& db) : db_(db) {}

    // Every document with its customer, deleted ones included, in the table's order.
    [[nodiscard]] std::vector<AssistantDocument> documents() const;
    // The same rows handed one by one to `visit`, without keeping them; the
    // row is only valid during the call.
    void eachDocument(const std::function<void(const AssistantDocument&)>& visit) const;
    // One of those documents by its number; none when it or its customer is missing.
    [[nodiscard]] std::optional<AssistantDocument> document(qint64 id) const;
    // Live POS and sales orders with a customer: their totals as stored, with
    // their own currency code and rate; dated within [fromSecs, toSecs] when given.
    struct SaleTotal {
        double total = 0;
        QString currency;
        double rate = 1;
        qint64 id = 0;
    };
    [[nodiscard]] std::vector<SaleTotal> saleTotals(std::optional<std::pair<qint64, qint64>> secondsRange) const;
    // Live products, in the table's order.
    [[nodiscard]] std::vector<AssistantProduct> products() const;
    // Live contacts.
    [[nodiscard]] std::vector<AssistantContact> contacts() const;
    // Live students whose status is exactly "active".
    [[nodiscard]] std::vector<AssistantStudent> activeStudents() const;

private:
    AppDatabase& db_;
};

}  // namespace orvo
