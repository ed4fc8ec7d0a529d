#include "app/features/statements/statements_registration.h"

#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/features/statements/pages/contact_statement_page.h"
#include "app/pages/page_registry.h"

#include <QVariant>

namespace orvo {

namespace {

QWidget* makeContactStatementPage(const QVariantMap& arguments)
{
    const QString id = arguments.value(QStringLiteral("contactId")).toString();
    if (id.isEmpty()) return nullptr;
    std::optional<Contact> contact = ContactDataService(AppDatabase::getInstance()).loadContact(id);
    if (!contact) return nullptr;
    auto onBack = arguments.value(QStringLiteral("onBack")).value<ContactStatementPage::BackCallback>();
    auto onTap = arguments.value(QStringLiteral("onInvoiceTap")).value<ContactStatementPage::InvoiceTapCallback>();
    return new ContactStatementPage(std::move(*contact), std::move(onTap), std::move(onBack),
                                    ContactStatementSources::forContact(id));
}

}  // namespace

void registerStatementsPages()
{
    PageRegistry::registerPage(routes::contactStatement, &makeContactStatementPage);
}

}  // namespace orvo
