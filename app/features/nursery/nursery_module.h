// The school: students, their forms, attendance and events; switched by
// "nursery".
#pragma once

#include "app/features/core/feature_module.h"
#include "app/features/nursery/nursery_feature.h"
#include "app/features/nursery/nursery_registration.h"

namespace orvo {

class NurseryModule final : public FeatureModule {
public:
    using Needs = NurseryPorts;

    explicit NurseryModule(Needs needs) : needs_(std::move(needs)) {}

    [[nodiscard]] QString id() const override { return QStringLiteral("nursery"); }
    [[nodiscard]] FeatureSwitches makeSwitches() const override
    {
        FeatureSwitches switches;
        switches.push_back(std::make_unique<NurseryFeature>());
        return switches;
    }
    [[nodiscard]] std::vector<Route> routes() const override
    {
        return {routes::studentDetails, routes::studentForm, routes::studentAttendance, routes::eventAttendance, routes::createEvent};
    }
    [[nodiscard]] std::vector<PageKey> pageKeys() const override
    {
        return {pageKeys::students, pageKeys::attendance};
    }
    void registerPages() const override
    {
        registerNurseryPages(needs_);
    }

private:
    Needs needs_;
};

}  // namespace orvo
