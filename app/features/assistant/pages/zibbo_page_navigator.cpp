/*
 * Switches on a destination's kind; its key serves as the page to navigate to, the name a route is
 * logged under, or the message text itself, and only pages handed on are logged.
 */
#include "app/features/assistant/pages/zibbo_page_navigator.h"

#include "app/core/app_logger.h"
#include "app/l10n/program_language.h"
#include "app/pages/home_controller.h"
#include "app/pages/page_registry.h"

#include <QStringList>

namespace orvo {

namespace {

// "/product_details (productId=p1)": what the log says the assistant opened.
QString described(const ZibboDestination& destination)
{
    QStringList arguments;
    for (auto it = destination.arguments.cbegin(); it != destination.arguments.cend(); ++it)
        arguments << it.key() + QLatin1Char('=') + it.value().toString();
    if (arguments.isEmpty()) return destination.key;
    return destination.key + QStringLiteral(" (") + arguments.join(QStringLiteral(", ")) + QLatin1Char(')');
}

}  // namespace

ZibboPageNavigator::ZibboPageNavigator(HomeController* home, Push push, Say say)
    : home_(home), push_(std::move(push)), say_(std::move(say))
{
}

void ZibboPageNavigator::open(const ZibboDestination& destination)
{
    // Calling an empty std::function throws, so a navigator made without a say drops its messages
    // here.
    const auto say = [this](const QString& text) {
        if (say_) say_(text);
    };
    switch (destination.kind) {
    case ZibboDestination::Kind::logicalPage:
        // The QPointer turns null once the controller is destroyed; the request then ends with no
        // message and no log line.
        if (!home_) return;
        home_->navigate(destination.key, HomeController::Source::drawer);
        AppLogger::i(QStringLiteral("Assistant opened page ") + destination.key);
        return;
    case ZibboDestination::Kind::route: {
        QWidget* page = PageRegistry::create(destination.route, destination.arguments);
        if (!page) {
            // A registered route that still gave no page reads as a record not found; an
            // unregistered one cannot be opened at all.
            say(PageRegistry::has(destination.route)
                    ? inProgramLanguage("Not found", "غير موجود")
                    : inProgramLanguage("This page cannot be opened here", "لا يمكن فتح هذه الصفحة هنا"));
            return;
        }
        if (push_) {
            push_(page);
            AppLogger::i(QStringLiteral("Assistant opened ") + described(destination));
        } else {
            // With no push to take the page, it is still owned here and would leak.
            delete page;
        }
        return;
    }
    case ZibboDestination::Kind::message: say(destination.key); return;
    }
}

}  // namespace orvo
