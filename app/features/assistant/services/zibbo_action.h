// One action of the assistant (a page to open, a record to create) and how
// well it fits a typed line. Plain data.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace orvo {

enum class ActionParameterType { contact };

struct ZibboAction {
    QString id;
    QString title;
    QString description;
    QString icon;
    QStringList keywords;  // lower case
    QString category;      // "Navigate" or "Create"
    std::optional<ActionParameterType> parameterType;
    int order = 0;
};

struct ZibboActionMatch {
    ZibboAction action;
    QVariantMap parameters;  // always empty here
    double score = 0;
    // The line is the page's own name: a whole word of the title or a whole
    // keyword ("pos", "sales"). Such a match leads the records it also finds.
    bool namesAction = false;
};

}  // namespace orvo
