/*
 * Shows a status label until the chat runs, then swaps in the page made by the builder. Every
 * start state change leads to follow, which rewrites the label or makes the swap. The swap happens
 * once; later state changes leave the page alone.
 */
#include "app/features/chat/pages/messages_page_host.h"

#include "app/features/chat/models/chat_texts.h"
#include "app/services/backend/chat_startup.h"
#include "chat/utils/logger.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace orvo {

MessagesPageHost::MessagesPageHost(ChatStartup& startup, std::function<QWidget*()> build, QWidget* parent)
    : QWidget(parent), startup_(startup), build_(std::move(build))
{
    setObjectName(QStringLiteral("messagesPageHost"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("messagesPageStatus"));
    status_->setAlignment(Qt::AlignCenter);
    status_->setWordWrap(true);
    status_->installEventFilter(this);
    layout_->addWidget(status_);
    connect(&startup_, &ChatStartup::startStateChanged, this, &MessagesPageHost::follow);
    // The chat may be running already, and then the page is built and pageReady emitted inside
    // this constructor, before a caller can connect. Callers should look at page() as well.
    follow();
}

QString MessagesPageHost::statusText() const { return status_ ? status_->text() : QString(); }

void MessagesPageHost::follow()
{
    // Also guards the label, which is null once the page is in place.
    if (page_) return;
    const ChatStartup& startup = startup_;
    // A null page from the builder keeps the label, and the next state change tries again.
    if (startup.startState() == ChatStartup::StartState::running && (page_ = build_())) {
        // status_ is nulled before the label is deleted, so the event filter no longer matches it.
        delete std::exchange(status_, nullptr);
        layout_->addWidget(page_);
        emit pageReady(page_);
        return;
    }
    status_->setText(statusFor(startup));
}

// What the page shows the user goes to the log as it is painted: why the chat was off.
bool MessagesPageHost::eventFilter(QObject* watched, QEvent* event)
{
    // Repaints of the same text are not logged again.
    if (watched == status_ && event->type() == QEvent::Paint && status_->text() != paintedText_) {
        paintedText_ = status_->text();
        chat::Logger::info(QStringLiteral("Messages page says: ") + QString(paintedText_).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }
    return QWidget::eventFilter(watched, event);
}

QString MessagesPageHost::statusFor(const ChatStartup& startup)
{
    switch (startup.startState()) {
    // Running appears here for the case where the builder gave no page yet.
    case ChatStartup::StartState::running:
    case ChatStartup::StartState::starting:
        return chat_text::pick(kStartingText, "جارٍ تشغيل المحادثة\u2026");
    case ChatStartup::StartState::failed:
        return chat_text::pick("The chat is off: %1\nTrying again in %2 s.", "المحادثة متوقفة: %1\nإعادة المحاولة بعد %2 ث.").arg(startup.startError()).arg(startup.retryInSeconds());
    case ChatStartup::StartState::off:
        return chat_text::pick("The chat is off: %1\nSign out and sign in again to start it.", "المحادثة متوقفة: %1\nسجّل الخروج ثم سجّل الدخول مجددًا لتشغيلها.").arg(startup.startError());
    case ChatStartup::StartState::idle:
        break;
    }
    return chat_text::pick(kSignedOutText, "تتوفر الرسائل بعد تسجيل دخولك إلى المحادثة.");
}

}  // namespace orvo
