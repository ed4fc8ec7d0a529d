/*
 * Ties the kitchen board's route to a factory that builds the page and wires its back signal to
 * the navigator.
 */
#include "app/features/kitchen_display/kitchen_display_registration.h"

#include "app/data/app_database.h"
#include "app/features/kitchen_display/pages/kitchen_display_page.h"
#include "app/pages/page_registry.h"
#include "app/widgets/navigator.h"

#include <QPointer>

namespace orvo {

void registerKitchenDisplayPage(const KitchenDisplayPorts& ports)
{
    // The factory copies the port, so `ports` may go away after registration. The database is
    // looked up per connection request, not here.
    PageRegistry::registerPage(routes::kitchenDisplay, [database = ports.database](const QVariantMap&) -> QWidget* {
        auto* page = new KitchenDisplayPage([database]() -> sql::Connection& { return database().connection(); },
                                            KitchenDisplayPage::Options{.inMainWindow = true});
        QObject::connect(page, &KitchenDisplayPage::backRequested, page, [] {
            if (Navigator* navigator = Navigator::root()) navigator->pop();
        });
        return page;
    });
}

}  // namespace orvo
