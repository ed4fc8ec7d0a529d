/*
 * Brings the till to the front of the main window and runs one piece of work on it, at once or
 * after its loaded signal. When there is no frame or till, the work is dropped with a log line.
 */
#include "app/startup/shown_till.h"

#include "app/core/app_logger.h"
#include "app/features/pos/pos_registration.h"
#include "app/features/pos/widgets/till_page.h"
#include "app/pages/home_controller.h"
#include "app/pages/pos_home_page.h"

#include <QApplication>
#include <QPointer>

#include <memory>

namespace orvo {

namespace {

// The main window's frame, or none.
POSHomePage* mainFrame()
{
    // The frame may be a top-level window itself or sit inside one. One without a controller is
    // passed over, since the caller navigates through it unchecked.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* frame = qobject_cast<POSHomePage*>(top);
        if (!frame) frame = top->findChild<POSHomePage*>();
        if (frame && frame->controller()) return frame;
    }
    return nullptr;
}

}  // namespace

void onShownTill(const char* purpose, std::function<void(TillPage&)> work)
{
    POSHomePage* frame = mainFrame();
    if (!frame) {
        AppLogger::w(QStringLiteral("%1: there is no main window").arg(QLatin1String(purpose)));
        return;
    }
    frame->controller()->navigate(QStringLiteral("pos"), HomeController::Source::rail);
    TillPage* till = currentTill();
    // Asked only after the navigation, which is what brings the till up.
    if (!till) {
        AppLogger::w(QStringLiteral("%1: the till is not shown").arg(QLatin1String(purpose)));
        return;
    }
    if (till->isLoaded()) return work(*till);
    QPointer<TillPage> page(till);
    // The handler must disconnect itself, but its connection is known only once connect returns,
    // so both share this holder. A till that loads again does not repeat the work, and one
    // destroyed before loading never runs it.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(till, &TillPage::loaded, till, [once, page, work = std::move(work)] {
        QObject::disconnect(*once);
        if (page) work(*page);
    });
}

}  // namespace orvo
