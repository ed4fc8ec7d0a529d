/*
 * Writes a draft object as compact JSON text with its keys in a set order and its amounts as real
 * numbers. QJsonObject keeps its keys sorted, so the order in which toJson inserts them is lost
 * and has to be restored from the table in info. encode starts with the tab shape; writeObject
 * orders the keys and picks a shape for each member, and writeValue goes back into writeObject for
 * nested objects. All of them append to one buffer.
 */
#include "app/features/pos/models/draft_json_writer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <cmath>
#include <map>

namespace orvo {

namespace {

enum class Shape { none, tab, line, product, customField, option, contact, original };

// Tells how a member nests: object is a single value of the shape, list an array of them, and map
// an object whose keys are data, such as product ids, and whose values have the shape.
struct Child {
    Shape shape;
    enum Kind { object, list, map } kind;
};

struct ShapeInfo {
    QStringList keys;
    QStringList reals;  // amounts written as real numbers
    std::map<QString, Child> children;
};

const ShapeInfo& info(Shape shape)
{
    // Built once, on the first call, and then shared. The names must match what the toJson methods
    // insert: a key left out here is still written, but after the listed ones, and an amount left
    // out of reals would appear as 5 instead of 5.0.
    static const std::map<Shape, ShapeInfo> shapes = {
        {Shape::tab,
         {{"id", "createdAt", "cart", "customer", "orderType", "orderDiscountPercent", "orderNote", "scheduledTime",
           "editingInvoiceId", "originalItems", "warehouseId", "selectedTableId", "sendToKitchenDisplay"},
          {"orderDiscountPercent"},
          {{"cart", {Shape::line, Child::list}},
           {"customer", {Shape::contact, Child::object}},
           {"originalItems", {Shape::original, Child::map}}}}},
        {Shape::line,
         {{"productId", "product", "quantity", "overridePrice", "discountPercent", "packCount", "packageProductId",
           "packageProductName", "quantityPerPack", "notes", "selectedAttributes"},
          {"overridePrice", "discountPercent"},
          {{"product", {Shape::product, Child::object}}, {"selectedAttributes", {Shape::option, Child::list}}}}},
        {Shape::product,
         {{"id", "remoteId", "name", "price", "cost", "barcode", "qrCode", "categoryName", "subcategoryName",
           "stockQuantity", "displayStockQuantity", "isActive", "customFields", "vendorIds", "vendorIdTypes",
           "isPushed", "type", "isRecurring", "deletedAt"},
          {"price", "cost"},
          {{"customFields", {Shape::customField, Child::list}}}}},
        {Shape::customField, {{"id", "name", "value", "type", "isRequired", "sortOrder"}, {}, {}}},
        {Shape::option, {{"optionId", "name", "priceAdjustment"}, {"priceAdjustment"}, {}}},
        {Shape::contact,
         {{"id", "remoteId", "name", "username", "phoneNumber", "address", "type", "businessType", "email", "company",
           "position", "image", "groupId", "createdAt", "updatedAt", "deletedAt", "isPushed", "isCustomer",
           "isVendor"},
          {},
          {}}},
        {Shape::original, {{"productId", "productName", "quantity", "price", "discountPercent"}, {"price", "discountPercent"}, {}}},
    };
    // Static because the function returns a reference, which must outlive the call.
    static const ShapeInfo plain;
    const auto it = shapes.find(shape);
    return it == shapes.end() ? plain : it->second;
}

// Declared ahead because writeObject and writeValue call each other. The nesting ends by itself,
// as no shape in the table leads back to one above it; the deepest path is tab, line, product,
// customField.
void writeValue(QByteArray& out, const QJsonValue& value, Shape shape, bool real);

// Qt's own compact text of a value that needs no ordering.
QByteArray plainText(const QJsonValue& value)
{
    // QJsonDocument takes only an array or an object at the top, so the value is wrapped in an
    // array and the two brackets are cut off again. Quoting and escaping of text come from Qt this
    // way.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

void writeReal(QByteArray& out, double value)
{
    // JSON has no form for infinity or NaN.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    QByteArray text = QString::number(value, 'g', QLocale::FloatingPointShortest).toLatin1();
    // Keeps a whole amount recognisable as a real number: 5 becomes "5.0", while "2.5" and a text
    // with an exponent already are.
    if (!text.contains('.') && !text.contains('e')) text += ".0";
    out += text;
}

void writeObject(QByteArray& out, const QJsonObject& object, Shape shape)
{
    const ShapeInfo& s = info(shape);
    QStringList order;
    for (const QString& key : s.keys)
        if (object.contains(key)) order << key;
    // Keys the table does not know follow the listed ones in the object's own order, so a member
    // added to toJson alone is not lost.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!s.keys.contains(it.key())) order << it.key();

    out += '{';
    bool first = true;
    for (const QString& key : order) {
        if (!first) out += ',';
        first = false;
        out += plainText(key);
        out += ':';
        const QJsonValue value = object.value(key);
        const auto child = s.children.find(key);
        // Only members without a child shape can be amounts, so this is the one call that looks at
        // reals.
        if (child == s.children.end()) {
            writeValue(out, value, Shape::none, s.reals.contains(key));
        } else if (child->second.kind == Child::object) {
            writeValue(out, value, child->second.shape, false);
        } else if (child->second.kind == Child::list && value.isArray()) {
            // Written by hand, item by item, since plainText would put the keys of the nested
            // objects back in sorted order.
            out += '[';
            const QJsonArray items = value.toArray();
            for (qsizetype i = 0; i < items.size(); ++i) {
                if (i > 0) out += ',';
                writeValue(out, items.at(i), child->second.shape, false);
            }
            out += ']';
        } else if (child->second.kind == Child::map && value.isObject()) {
            // The keys of a map are data and keep the object's order; only the objects under them
            // are arranged by shape.
            const QJsonObject map = value.toObject();
            out += '{';
            bool firstEntry = true;
            for (auto it = map.begin(); it != map.end(); ++it) {
                if (!firstEntry) out += ',';
                firstEntry = false;
                out += plainText(it.key());
                out += ':';
                writeValue(out, it.value(), child->second.shape, false);
            }
            out += '}';
        } else {
            // Reached when a list or map member holds something else, such as null. It is written
            // as it stands, not refused.
            writeValue(out, value, Shape::none, false);
        }
    }
    out += '}';
}

void writeValue(QByteArray& out, const QJsonValue& value, Shape shape, bool real)
{
    // A null customer or product has a shape but is no object, so it falls through to plainText
    // and comes out as null.
    if (value.isObject() && shape != Shape::none) {
        writeObject(out, value.toObject(), shape);
    } else if (value.isDouble() && real) {
        // The real flag alone is not enough: an overridePrice that is null has to stay null.
        writeReal(out, value.toDouble());
    } else {
        out += plainText(value);
    }
}

}  // namespace

QByteArray DraftJsonWriter::encode(const QJsonObject& draft)
{
    QByteArray out;
    writeObject(out, draft, Shape::tab);
    return out;
}

}  // namespace orvo
