/*
 * Ties the contact statement route to a maker that loads the contact named in the arguments and
 * builds its page, with the callbacks and the sources for the same id.
 */
#include "app/features/statements/statements_registration.h"

#include "app/data/app_database.h"
#include "app/data/data_service/contact_data_service.h"
#include "app/features/statements/pages/contact_statement_page.h"
#include "app/pages/page_registry.h"

#include <QVariant>

namespace orvo {

namespace {

QWidget* makeContactStatementPage(AppDatabase& db, const routes::ContactStatementArgs& arguments)
{
    const QString& id = arguments.contactId;
    // An empty id, like an id without a stored contact below, gives null instead of a page.
    if (id.isEmpty()) return nullptr;
    std::optional<Contact> contact = ContactDataService(db).loadContact(id);
    if (!contact) return nullptr;
    return new ContactStatementPage(std::move(*contact), arguments.onInvoiceTap, arguments.onBack,
                                    ContactStatementSources::forContact(id));
}

}  // namespace

void registerStatementsPages(const StatementsPorts& ports)
{
    // The port is copied into the maker and called at each opening, so registering needs no open
    // database.
    PageRegistry::registerPage(routes::contactStatement, [database = ports.database](const routes::ContactStatementArgs& arguments) {
        return makeContactStatementPage(database(), arguments);
    });
}

}  // namespace orvo
