/*
 * Ties the recurring page's key to a factory, so the page is built when the registry calls it with
 * a home controller.
 */
#include "app/features/recurring/recurring_registration.h"

#include "app/data/app_database.h"
#include "app/features/recurring/pages/recurring_products_page.h"
#include "app/pages/home_controller.h"
#include "app/pages/page_registry.h"

#include <QPointer>

namespace orvo {

namespace {

QWidget* makeRecurringPage(const RecurringPorts& ports, HomeController& home)
{
    // After a subscription or renewal the main window reads its due dot again.
    QPointer<HomeController> owner(&home);
    // The page may call back after the home controller is gone; the QPointer is null by then and
    // the call does nothing.
    return new RecurringProductsPage(ports.database(), ports.featureOn.function(), ports.adjustStock.function(), [owner] {
        if (owner) owner->refreshFeatureStates();
    });
}

}  // namespace

void registerRecurringFeature(const RecurringPorts& ports)
{
    // The ports are captured by value because the factory runs after this function has returned.
    PageRegistry::registerLogicalPage(pageKeys::recurring,
                                      LogicalPage{[ports](HomeController& home) { return makeRecurringPage(ports, home); }});
}

}  // namespace orvo
