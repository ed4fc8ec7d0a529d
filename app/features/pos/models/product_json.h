// The JSON form of a catalogue product, embedded in every stored cart line so
// that a line whose product was deleted can still be rebuilt. Never carries
// the image. Plain functions, any thread.
#pragma once

#include "app/models/product.h"

#include <QJsonObject>

namespace orvo {

class ProductJson {
public:
    // All 19 keys in their fixed order, null for absent values.
    [[nodiscard]] static QJsonObject toJson(const Product& product);
    // Throws JsonTypeError on a member of the wrong type, a missing id, name
    // or price, or a fractional stock figure. The result has no image.
    [[nodiscard]] static Product fromJson(const QJsonObject& object);
};

}  // namespace orvo
