#include "app/pages/main_app_home.h"

#include "app/core/app_logger.h"
#include "app/pages/page_registry.h"
#include "app/pages/pos_home_page.h"

#include <QPointer>
#include <QVBoxLayout>

namespace orvo {

MainAppHome::MainAppHome(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mainAppHome"));
    setProperty("role", QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void MainAppHome::setAssistantHome(bool on)
{
    if (assistantHome_ == on) return;
    assistantHome_ = on;
    rebuild();
}

void MainAppHome::navigateToApp(const QString& pageKey)
{
    assistantHome_ = false;
    initialPageKey_ = pageKey;
    rebuild();
}

void MainAppHome::rebuild()
{
    if (shown_ != nullptr) {
        // The assistant page may be inside its own callback; it goes once that returns.
        shown_->hide();
        shown_->deleteLater();
        shown_ = nullptr;
    }
    QWidget* page = nullptr;
    if (assistantHome_) {
        QPointer<MainAppHome> self(this);
        const NavigateToApp back = [self](const QString& key) {
            if (self) self->navigateToApp(key);
        };
        page = PageRegistry::open(routes::assistantHome, routes::AssistantHomeArgs{back});
        if (page) AppLogger::i(QStringLiteral("Assistant home shown"));
    } else {
        page = PageRegistry::open(routes::home, routes::HomeArgs{initialPageKey_});
    }
    if (page != nullptr) {
        layout()->addWidget(page);
        shown_ = page;
    }
    // The main window's way to the assistant's start page; queued, as the
    // window goes while its own key handler runs.
    if (auto* frame = qobject_cast<POSHomePage*>(page)) {
        QPointer<MainAppHome> self(this);
        connect(frame, &POSHomePage::assistantHomeRequested, this, [self] {
            if (self) self->setAssistantHome(true);
        }, Qt::QueuedConnection);
    }
}

}  // namespace orvo

#include "moc_main_app_home.cpp"
