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
    QVariantMap arguments;
    QWidget* page = nullptr;
    if (assistantHome_) {
        QPointer<MainAppHome> self(this);
        const NavigateToApp back = [self](const QString& key) {
            if (self) self->navigateToApp(key);
        };
        arguments.insert(QStringLiteral("onNavigateToApp"), QVariant::fromValue(back));
        page = PageRegistry::create(routes::assistantHome, arguments);
        if (page) AppLogger::i(QStringLiteral("Assistant home shown"));
    } else {
        if (initialPageKey_) arguments.insert(QStringLiteral("initialPageKey"), *initialPageKey_);
        page = PageRegistry::create(routes::home, arguments);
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
