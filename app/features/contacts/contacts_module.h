// Contacts: the list, the details and the form.
#pragma once

#include "app/features/contacts/contacts_registration.h"
#include "app/features/core/feature_module.h"

namespace orvo {

class ContactsModule final : public FeatureModule {
public:
    using Needs = ContactPorts;

    explicit ContactsModule(Needs needs) : needs_(std::move(needs)) {}

    [[nodiscard]] QString id() const override { return QStringLiteral("contacts"); }
    [[nodiscard]] std::vector<Route> routes() const override
    {
        return {routes::contactDetails, routes::addContact};
    }
    // The contacts list is a logical page, so it is named here; the details and the form are
    // routes.
    [[nodiscard]] std::vector<PageKey> pageKeys() const override
    {
        return {pageKeys::contacts};
    }
    void registerPages() const override
    {
        // The page factories registered by this call copy the ports they use, so they do not refer
        // back to needs_.
        registerContactPages(needs_);
    }

private:
    Needs needs_;
};

}  // namespace orvo
