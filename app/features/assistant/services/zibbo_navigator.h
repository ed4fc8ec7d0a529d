// Where a picked answer leads: a main-window page by its logical key, a page
// route with its arguments, or only a message. The service decides; the
// screens' navigator carries it out through the page registry. Writes nothing.
#pragma once

#include "app/core/routes.h"

#include <QString>
#include <QVariantMap>

namespace orvo {

struct ZibboDestination {
    enum class Kind { logicalPage, route, message };
    Kind kind = Kind::message;
    QString key;  // the logical key, the route's name, or the message text
    QVariantMap arguments;
    Route route{""};  // the page route, for Kind::route

    bool operator==(const ZibboDestination&) const = default;
};

// Implemented by the screens (UI thread).
class ZibboNavigator {
public:
    virtual ~ZibboNavigator() = default;
    virtual void open(const ZibboDestination& destination) = 0;
};

}  // namespace orvo
