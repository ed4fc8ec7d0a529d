#include "app/features/assistant/pages/assistant_screens.h"

#include "app/features/assistant/widgets/zibbo_places.h"
#include "app/features/assistant/widgets/zibbo_overlay.h"
#include "app/pages/pos_home_page.h"
#include "app/services/layout/split_view_service.h"

namespace orvo {

void registerAssistantScreens()
{
    POSHomePage::setFrameHook([](POSHomePage* frame, QWidget* header, QWidget* pageArea) {
        new ZibboPlaces(frame, header, pageArea, [] { return SplitViewService::instance().isSplitEnabled(); });
        QObject::connect(frame, &POSHomePage::assistantRequested, frame, [frame] { ZibboOverlay::show(frame); });
    });
}

}  // namespace orvo
