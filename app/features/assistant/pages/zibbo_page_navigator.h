// Carries out where a picked assistant answer leads, through the page
// registry: a main-window page through the home controller, a page route made
// by its registered factory and handed to the screen's push, a message to its
// snack bar. A route nobody registered, or a record the factory cannot load,
// becomes a message. UI thread; owned by the screen that shows the answers.
#pragma once

#include "app/features/assistant/services/zibbo_navigator.h"

#include <QPointer>

#include <functional>

class QWidget;

namespace orvo {

class HomeController;

class ZibboPageNavigator : public ZibboNavigator {
public:
    using Push = std::function<void(QWidget* page)>;
    using Say = std::function<void(const QString& message)>;

    ZibboPageNavigator(HomeController* home, Push push, Say say);

    void open(const ZibboDestination& destination) override;

private:
    QPointer<HomeController> home_;
    Push push_;
    Say say_;
};

}  // namespace orvo
