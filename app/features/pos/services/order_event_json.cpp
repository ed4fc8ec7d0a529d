/*
 * Writes JSON text by its own recursion so that the key order is fixed by a list. Both text()
 * overloads enter orderedText(), which walks arrays and objects and passes scalars, keys and the
 * till's line to plainText(). Equal data gives equal text only as long as the list in keyOrder()
 * stays the same.
 */
#include "app/features/pos/services/order_event_json.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>

#include <algorithm>

namespace orvo {

namespace {

// One list serves every object of the two texts: within each, its keys come
// in this order; a key not named here follows them, by name.
const QStringList& keyOrder()
{
    // The position in this list is the key's rank, so moving an entry changes the text written for
    // the same data.
    static const QStringList order = {
        // an item
        QStringLiteral("productName"), QStringLiteral("quantity"), QStringLiteral("unitPrice"),
        QStringLiteral("lineTotal"), QStringLiteral("discountPercent"), QStringLiteral("productBarcode"),
        QStringLiteral("notes"), QStringLiteral("productId"), QStringLiteral("overridePriceUsd"),
        QStringLiteral("cartLine"),
        // the details
        QStringLiteral("description"), QStringLiteral("customer"), QStringLiteral("postponementHistory"),
        QStringLiteral("orderType"), QStringLiteral("warehouseId"),
        // the customer snapshot
        QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("position"), QStringLiteral("phoneNumber"),
        QStringLiteral("address"),
        // a history entry
        QStringLiteral("fromDateTime"), QStringLiteral("toDateTime"), QStringLiteral("postponedAt"),
    };
    return order;
}

const QString kTillLineKey = QStringLiteral("cartLine");

// A scalar, or an object or array in QJsonDocument's own (sorted) form.
QByteArray plainText(const QJsonValue& value)
{
    // QJsonDocument takes only an array or object at the top, so the value is wrapped in a
    // one-element array and the two brackets are cut off again. Qt thus does the quoting and
    // escaping.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QByteArray orderedText(const QJsonValue& value)
{
    if (value.isArray()) {
        QByteArray out("[");
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i > 0) out += ',';
            out += orderedText(array.at(i));
        }
        return out + ']';
    }
    if (!value.isObject()) return plainText(value);
    const QJsonObject object = value.toObject();
    QStringList keys = object.keys();
    const QStringList& order = keyOrder();
    const auto rank = [&order](const QString& key) {
        const qsizetype at = order.indexOf(key);
        return at < 0 ? order.size() : at;
    };
    // object.keys() comes sorted by name, and unlisted keys all share the last rank, so the sort
    // must be stable to keep them by name: alpha, productName, quantity, zeta become productName,
    // quantity, alpha, zeta.
    std::stable_sort(keys.begin(), keys.end(), [&](const QString& a, const QString& b) { return rank(a) < rank(b); });
    QByteArray out("{");
    for (const QString& key : keys) {
        if (out.size() > 1) out += ',';
        out += plainText(key) + ':';
        out += key == kTillLineKey ? plainText(object.value(key)) : orderedText(object.value(key));
    }
    return out + '}';
}

}  // namespace

QString OrderEventJson::text(const QJsonArray& items)
{
    return QString::fromUtf8(orderedText(items));
}

QString OrderEventJson::text(const QJsonObject& details)
{
    return QString::fromUtf8(orderedText(details));
}

}  // namespace orvo
