#include "app/features/assistant/pages/assistant_screens.h"

#include "app/features/assistant/pages/zibbo_home_page.h"
#include "app/features/assistant/pages/zibbo_page_navigator.h"
#include "app/features/assistant/services/zibbo_service.h"
#include "app/features/assistant/widgets/zibbo_places.h"
#include "app/features/assistant/widgets/zibbo_overlay.h"
#include "app/features/core/feature_manager.h"
#include "app/pages/home_content_area.h"
#include "app/pages/main_app_home.h"
#include "app/pages/page_registry.h"
#include "app/pages/pos_home_page.h"
#include "app/services/layout/split_view_service.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/navigator.h"

#include <QApplication>
#include <QPointer>

namespace orvo {

namespace {

// The split view the ways in follow, as the composition bound it.
SplitViewService*& splitViewPort()
{
    static SplitViewService* splitView = nullptr;
    return splitView;
}

// The main window the assistant acts on: the newest one still open.
QPointer<POSHomePage>& currentFrame()
{
    static QPointer<POSHomePage> frame;
    return frame;
}

// A full page over the signed-in screens, with its back arrow; the active
// window's own when no navigator holds the screens (never in the program).
void pushPage(QWidget* page)
{
    if (Navigator* root = Navigator::root()) {
        root->push(page);
        return;
    }
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->show();
}

void say(const QString& message)
{
    QWidget* where = currentFrame() ? static_cast<QWidget*>(currentFrame()) : QApplication::activeWindow();
    if (where) EnhancedSnackBar::showInfo(where, message);
}

// The program's navigator for the assistant's answers: main-window pages go
// through the current frame's controller, routes are pushed as full pages.
class AppAssistantNavigator : public ZibboNavigator {
public:
    void open(const ZibboDestination& destination) override
    {
        POSHomePage* frame = currentFrame();
        ZibboPageNavigator(frame ? frame->controller() : nullptr, &pushPage, &say).open(destination);
    }
};

}  // namespace

ZibboNavigator& assistantNavigator()
{
    static AppAssistantNavigator navigator;
    return navigator;
}

void attachAssistant(ZibboService& service, POSHomePage* frame, QWidget* header, QWidget* pageArea)
{
    currentFrame() = frame;
    SplitViewService* splitView = splitViewPort();
    const auto open = [&service](QWidget* context) { ZibboOverlay::show(context, service); };
    auto* room = header->findChild<QWidget*>(QLatin1String(HomeContentArea::kHeaderRoomName),
                                             Qt::FindDirectChildrenOnly);
    auto* places = new ZibboPlaces(frame, header, pageArea,
                                   [splitView] { return splitView && splitView->isSplitEnabled(); }, open, room);
    // Turning split view on or off resizes no window: the search button follows it itself.
    if (splitView) QObject::connect(splitView, &SplitViewService::changed, places, &ZibboPlaces::refresh);
    QObject::connect(frame, &POSHomePage::assistantRequested, frame, [frame, open] { open(frame); });
}

void registerAssistantScreens(const AssistantPorts& ports)
{
    splitViewPort() = &ports.splitView;
    PageRegistry::registerPage(routes::assistantHome, [ports](const routes::AssistantHomeArgs& arguments) {
        ZibboHomePage::Hooks hooks;
        FeatureManager& features = ports.features;
        hooks.isEnabled = [&features](const QString& id) { return features.isFeatureEnabled(id); };
        return new ZibboHomePage(ports.service,
                                 arguments.onNavigateToApp,
                                 std::move(hooks));
    });
}

}  // namespace orvo
