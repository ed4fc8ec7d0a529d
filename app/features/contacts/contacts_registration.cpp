#include "app/features/contacts/contacts_registration.h"

#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/features/contacts/widgets/add_contact_page.h"
#include "app/features/contacts/widgets/contact_details_page.h"
#include "app/pages/page_registry.h"

namespace orvo {

namespace {

std::optional<Contact> contactOf(const QVariantMap& arguments)
{
    const QString id = arguments.value(QStringLiteral("contactId")).toString();
    if (id.isEmpty()) return std::nullopt;
    return ContactDataService(AppDatabase::getInstance()).loadContact(id);
}

}  // namespace

void registerContactPages()
{
    PageRegistry::registerPage(QStringLiteral("/contact_details"), [](const QVariantMap& arguments) -> QWidget* {
        const auto contact = contactOf(arguments);
        if (!contact) return nullptr;
        ContactDetailsOptions options;
        options.contact = *contact;
        options.initialTabIndex = arguments.value(QStringLiteral("initialTabIndex")).toInt();
        return new ContactDetailsPage(AppDatabase::getInstance(), std::move(options));
    });
    PageRegistry::registerPage(QStringLiteral("/add_contact"), [](const QVariantMap& arguments) -> QWidget* {
        return new AddContactPage(AppDatabase::getInstance(), contactOf(arguments), {});
    });
}

}  // namespace orvo
