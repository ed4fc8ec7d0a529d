// A sale document's page.
#pragma once

#include "app/features/core/feature_module.h"
#include "app/features/documents/documents_registration.h"

namespace orvo {

// The needs stay in the module until registerPages() runs. The page factory registered there
// captures its own copy of the ports, so it does not refer back to needs_.
class DocumentsModule final : public FeatureModule {
public:
    using Needs = DocumentPorts;

    explicit DocumentsModule(Needs needs) : needs_(std::move(needs)) {}

    [[nodiscard]] QString id() const override { return QStringLiteral("documents"); }
    [[nodiscard]] std::vector<Route> routes() const override
    {
        return {routes::invoiceDetails};
    }
    void registerPages() const override
    {
        registerDocumentPages(needs_);
    }

private:
    Needs needs_;
};

}  // namespace orvo
