// The JSON form of a contact, stored as the customer of a cart tab's draft.
// Plain functions, any thread.
#pragma once

#include "app/models/contact.h"

#include <QJsonObject>

namespace orvo {

class ContactJson {
public:
    // All 19 keys in their fixed order, null for absent values; the photo as
    // an array of byte values.
    [[nodiscard]] static QJsonObject toJson(const Contact& contact);
    // "id" of any kind as text, "name" required, "type" defaults to
    // "individual", the flags to false. Throws JsonTypeError.
    [[nodiscard]] static Contact fromJson(const QJsonObject& object);
};

}  // namespace orvo
