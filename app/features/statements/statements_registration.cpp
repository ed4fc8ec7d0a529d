#include "app/features/statements/statements_registration.h"

#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/features/statements/pages/contact_statement_page.h"
#include "app/pages/page_registry.h"

#include <QVariant>

namespace orvo {

namespace {

QWidget* makeContactStatementPage(AppDatabase& db, const QVariantMap& arguments)
{
    const QString id = arguments.value(QStringLiteral("contactId")).toString();
    if (id.isEmpty()) return nullptr;
    std::optional<Contact> contact = ContactDataService(db).loadContact(id);
    if (!contact) return nullptr;
    auto onBack = arguments.value(QStringLiteral("onBack")).value<ContactStatementPage::BackCallback>();
    auto onTap = arguments.value(QStringLiteral("onInvoiceTap")).value<ContactStatementPage::InvoiceTapCallback>();
    return new ContactStatementPage(std::move(*contact), std::move(onTap), std::move(onBack),
                                    ContactStatementSources::forContact(id));
}

}  // namespace

void registerStatementsPages(const StatementsPorts& ports)
{
    PageRegistry::registerPage(routes::contactStatement, [database = ports.database](const QVariantMap& arguments) {
        return makeContactStatementPage(database(), arguments);
    });
}

}  // namespace orvo
