/*
 * Turns a contact into a JSON object and back, as the customer part of a stored cart tab. Unset
 * values are written as null, and the photo as one number per byte. Reading is lenient about the
 * kind of the id and about a missing type or flag, but a photo that is not a list of bytes throws.
 * Since fromJson fills a local contact, the caller gets a whole one or an exception.
 */
#include "app/features/pos/models/contact_json.h"

#include "app/features/pos/models/json_fields.h"

#include <QJsonArray>
#include <QLocale>

#include <limits>

namespace orvo {

QJsonObject ContactJson::toJson(const Contact& c)
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), JsonFields::orNull(c.id));
    o.insert(QStringLiteral("remoteId"), JsonFields::orNull(c.remoteId));
    o.insert(QStringLiteral("name"), c.name);
    o.insert(QStringLiteral("username"), JsonFields::orNull(c.username));
    o.insert(QStringLiteral("phoneNumber"), JsonFields::orNull(c.phoneNumber));
    o.insert(QStringLiteral("address"), JsonFields::orNull(c.address));
    o.insert(QStringLiteral("type"), c.type);
    o.insert(QStringLiteral("businessType"), JsonFields::orNull(c.businessType));
    o.insert(QStringLiteral("email"), JsonFields::orNull(c.email));
    o.insert(QStringLiteral("company"), JsonFields::orNull(c.company));
    o.insert(QStringLiteral("position"), JsonFields::orNull(c.position));
    // Null stands for no photo. An empty photo is written as an empty list and read back as empty
    // bytes, so the two stay distinct.
    if (c.image) {
        QJsonArray bytes;
        // char may be signed, in which case byte 0xFF would be written as -1 and refused by
        // fromJson. The step through unsigned char makes it 255.
        for (const char b : *c.image) bytes.append(static_cast<int>(static_cast<unsigned char>(b)));
        o.insert(QStringLiteral("image"), bytes);
    } else {
        o.insert(QStringLiteral("image"), QJsonValue::Null);
    }
    o.insert(QStringLiteral("groupId"), JsonFields::orNull(c.groupId));
    o.insert(QStringLiteral("createdAt"), JsonFields::orNull(c.createdAt));
    o.insert(QStringLiteral("updatedAt"), JsonFields::orNull(c.updatedAt));
    o.insert(QStringLiteral("deletedAt"), JsonFields::orNull(c.deletedAt));
    o.insert(QStringLiteral("isPushed"), c.isPushed);
    o.insert(QStringLiteral("isCustomer"), c.isCustomer);
    o.insert(QStringLiteral("isVendor"), c.isVendor);
    return o;
}

Contact ContactJson::fromJson(const QJsonObject& o)
{
    Contact c;
    // Any scalar id is taken in its text form (a number as its digits).
    const QJsonValue id = o.value(QStringLiteral("id"));
    // A missing or null id matches none of these branches and leaves c.id unset; a list or an
    // object reaches the last one and throws.
    if (id.isString()) {
        c.id = id.toString();
    } else if (id.isBool()) {
        c.id = id.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    } else if (id.isDouble()) {
        const double n = id.toDouble();
        // toInteger returns its default for a number that is not whole or does not fit, so the
        // smallest qint64 serves as the mark for that. 42 becomes "42" without a decimal point,
        // while 1.5 takes the other branch and becomes "1.5".
        c.id = id.toInteger(std::numeric_limits<qint64>::min()) != std::numeric_limits<qint64>::min()
                   ? QString::number(id.toInteger())
                   : QString::number(n, 'g', QLocale::FloatingPointShortest);
    } else if (!id.isUndefined() && !id.isNull()) {
        throw JsonTypeError(QStringLiteral("\"id\" of a contact must be text or a number"));
    }
    c.remoteId = JsonFields::optionalInteger(o, QStringLiteral("remoteId"));
    c.name = JsonFields::requiredString(o, QStringLiteral("name"));
    c.username = JsonFields::optionalString(o, QStringLiteral("username"));
    c.phoneNumber = JsonFields::optionalString(o, QStringLiteral("phoneNumber"));
    c.address = JsonFields::optionalString(o, QStringLiteral("address"));
    // toJson writes the type and the flags unconditionally, so the defaults here and below serve
    // objects that lack those keys.
    c.type = JsonFields::optionalString(o, QStringLiteral("type")).value_or(QStringLiteral("individual"));
    c.businessType = JsonFields::optionalString(o, QStringLiteral("businessType"));
    c.email = JsonFields::optionalString(o, QStringLiteral("email"));
    c.company = JsonFields::optionalString(o, QStringLiteral("company"));
    c.position = JsonFields::optionalString(o, QStringLiteral("position"));
    const QString imageKey = QStringLiteral("image");
    if (!JsonFields::isAbsent(o, imageKey)) {
        const QJsonValue image = o.value(imageKey);
        if (!image.isArray()) throw JsonTypeError(QStringLiteral("\"image\" must be a list of bytes"));
        QByteArray bytes;
        for (const QJsonValue& b : image.toArray()) {
            // The default of -1 lies outside the byte range, so 12.5 and the text "12" are refused
            // by the same test as a negative number.
            const qint64 v = b.toInteger(-1);
            if (!b.isDouble() || v < 0 || v > 255) throw JsonTypeError(QStringLiteral("\"image\" must hold bytes 0 to 255"));
            // Relies on the range check above: without it the cast would cut 256 down to 0 and
            // alter the photo silently.
            bytes.append(static_cast<char>(v));
        }
        c.image = bytes;
    }
    c.groupId = JsonFields::optionalInteger(o, QStringLiteral("groupId"));
    c.createdAt = JsonFields::optionalDateTime(o, QStringLiteral("createdAt"));
    c.updatedAt = JsonFields::optionalDateTime(o, QStringLiteral("updatedAt"));
    c.deletedAt = JsonFields::optionalDateTime(o, QStringLiteral("deletedAt"));
    c.isPushed = JsonFields::optionalBool(o, QStringLiteral("isPushed")).value_or(false);
    c.isCustomer = JsonFields::optionalBool(o, QStringLiteral("isCustomer")).value_or(false);
    c.isVendor = JsonFields::optionalBool(o, QStringLiteral("isVendor")).value_or(false);
    return c;
}

}  // namespace orvo
