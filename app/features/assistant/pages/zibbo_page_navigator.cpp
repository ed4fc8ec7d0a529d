#include "app/features/assistant/pages/zibbo_page_navigator.h"

#include "app/pages/home_controller.h"
#include "app/pages/page_registry.h"

namespace orvo {

ZibboPageNavigator::ZibboPageNavigator(HomeController* home, Push push, Say say)
    : home_(home), push_(std::move(push)), say_(std::move(say))
{
}

void ZibboPageNavigator::open(const ZibboDestination& destination)
{
    const auto say = [this](const QString& text) {
        if (say_) say_(text);
    };
    switch (destination.kind) {
    case ZibboDestination::Kind::logicalPage:
        if (home_) home_->navigate(destination.key, HomeController::Source::drawer);
        return;
    case ZibboDestination::Kind::route: {
        QWidget* page = PageRegistry::create(destination.key, destination.arguments);
        if (!page) {
            say(PageRegistry::has(destination.key) ? QStringLiteral("Not found")
                                                    : QStringLiteral("This page is not available yet"));
            return;
        }
        if (push_) {
            push_(page);
        } else {
            delete page;
        }
        return;
    }
    case ZibboDestination::Kind::message: say(destination.key); return;
    }
}

}  // namespace orvo
