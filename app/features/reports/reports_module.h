// The sales reports page.
#pragma once

#include "app/features/core/feature_module.h"
#include "app/features/reports/reports_registration.h"

namespace orvo {

// Ties the reports page to its registration: pageKeys() names the single key, and registerPages()
// passes on to registerReportPages(), which registers the function that makes the page under that
// key.
class ReportsModule final : public FeatureModule {
public:
    // Nothing from another feature.
    struct Needs {};

    explicit ReportsModule(Needs = {}) {}

    [[nodiscard]] QString id() const override { return QStringLiteral("reports"); }
    [[nodiscard]] std::vector<PageKey> pageKeys() const override
    {
        return {pageKeys::reports};
    }
    void registerPages() const override
    {
        registerReportPages();
    }
};

}  // namespace orvo
