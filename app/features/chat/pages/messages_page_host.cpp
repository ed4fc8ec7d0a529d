#include "app/features/chat/pages/messages_page_host.h"

#include "app/services/backend/chat_startup.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orvo {

MessagesPageHost::MessagesPageHost(std::function<QWidget*()> build, QWidget* parent)
    : QWidget(parent), build_(std::move(build))
{
    setObjectName(QStringLiteral("messagesPageHost"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("messagesPageStatus"));
    status_->setAlignment(Qt::AlignCenter);
    status_->setWordWrap(true);
    layout_->addWidget(status_);
    connect(&ChatStartup::instance(), &ChatStartup::startStateChanged, this, &MessagesPageHost::follow);
    follow();
}

QString MessagesPageHost::statusText() const { return status_ ? status_->text() : QString(); }

void MessagesPageHost::follow()
{
    if (page_) return;
    const ChatStartup& startup = ChatStartup::instance();
    switch (startup.startState()) {
    case ChatStartup::StartState::running:
        if ((page_ = build_())) {
            delete std::exchange(status_, nullptr);
            layout_->addWidget(page_);
            emit pageReady(page_);
            return;
        }
        status_->setText(QString::fromUtf8(kStartingText));
        return;
    case ChatStartup::StartState::starting:
        status_->setText(QString::fromUtf8(kStartingText));
        return;
    case ChatStartup::StartState::failed:
        status_->setText(QStringLiteral("The chat could not start: %1\nTrying again in %2 s.")
                             .arg(startup.startError())
                             .arg(startup.retryInSeconds()));
        return;
    case ChatStartup::StartState::off:
        status_->setText(QStringLiteral("The chat is off: %1\nSign out and sign in again to start it.").arg(startup.startError()));
        return;
    case ChatStartup::StartState::idle:
        status_->setText(QString::fromUtf8(kSignedOutText));
        return;
    }
}

}  // namespace orvo
