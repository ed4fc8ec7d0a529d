// The fixed table of pages to open and records to create, and the one action
// that best fits a typed line. Pure; the table is built once and shared.
#pragma once

#include "app/features/assistant/services/zibbo_action.h"

#include <QString>

#include <optional>
#include <vector>

namespace orvo {

class ActionProvider {
public:
    virtual ~ActionProvider() = default;
    [[nodiscard]] virtual std::optional<ZibboActionMatch> matchQuery(const QString& query) const = 0;
    // The actions a "/route" is looked up in, in table order.
    [[nodiscard]] virtual const std::vector<ZibboAction>& actions() const = 0;
};

class NavigationActionProvider : public ActionProvider {
public:
    [[nodiscard]] std::optional<ZibboActionMatch> matchQuery(const QString& query) const override;
    [[nodiscard]] const std::vector<ZibboAction>& actions() const override { return table(); }

    [[nodiscard]] static const std::vector<ZibboAction>& table();
    // How well the action's title fits the lower-cased line: equal, prefix, contained.
    [[nodiscard]] static double titleScore(const ZibboAction& action, const QString& lowerQuery);
    // The walk over its keywords: an equal one ends it, a later one that only
    // contains the line lowers an earlier prefix match.
    [[nodiscard]] static double keywordScore(const ZibboAction& action, const QString& lowerQuery);
    // Whether the lower-cased, trimmed line is a whole word of the title (as
    // either language shows it) or one whole keyword.
    [[nodiscard]] static bool namesAction(const ZibboAction& action, const QString& lowerQuery);
};

}  // namespace orvo
