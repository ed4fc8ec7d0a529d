#include "app/features/assistant/pages/assistant_screens.h"

#include "app/features/assistant/pages/zibbo_home_page.h"
#include "app/features/assistant/widgets/zibbo_places.h"
#include "app/features/assistant/widgets/zibbo_overlay.h"
#include "app/pages/main_app_home.h"
#include "app/pages/page_registry.h"
#include "app/pages/pos_home_page.h"
#include "app/services/layout/split_view_service.h"

namespace orvo {

void registerAssistantScreens()
{
    POSHomePage::setFrameHook([](POSHomePage* frame, QWidget* header, QWidget* pageArea) {
        new ZibboPlaces(frame, header, pageArea, [] { return SplitViewService::instance().isSplitEnabled(); });
        QObject::connect(frame, &POSHomePage::assistantRequested, frame, [frame] { ZibboOverlay::show(frame); });
    });
    PageRegistry::registerPage(QLatin1String(MainAppHome::kAssistantHome), [](const QVariantMap& arguments) {
        return new ZibboHomePage(arguments.value(QStringLiteral("onNavigateToApp")).value<MainAppHome::NavigateToApp>());
    });
}

}  // namespace orvo
