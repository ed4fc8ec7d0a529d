// Writes a cart tab's draft document as compact JSON text with every object's
// keys in the fixed order of the draft format (the tab, its lines, their
// products and custom fields, options, the customer, the original lines) and
// amounts that are real numbers always written as such (2.0, not 2). Keys the
// format does not know follow the known ones. Plain functions, any thread.
#pragma once

#include <QByteArray>
#include <QJsonObject>

namespace orvo {

class DraftJsonWriter {
public:
    [[nodiscard]] static QByteArray encode(const QJsonObject& draft);
};

}  // namespace orvo
