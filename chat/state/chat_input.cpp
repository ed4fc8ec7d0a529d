/*
 * Mirrors the document's plain text into `state_` and signals changes of that text alone;
 * `state_.controller` is a borrowed pointer to the document that `controller_` owns.
 */
#include "chat/state/chat_input.h"

#include <QTextDocument>

namespace orvo::chat {

ChatInput::ChatInput(const ControllerFactory& makeController, QObject* parent) : QObject(parent)
{
    controller_ = makeController ? makeController() : nullptr;
    if (!controller_) controller_ = std::make_unique<QTextDocument>();
    state_ = {controller_->toPlainText(), controller_.get()};
    connect(controller_.get(), &QTextDocument::contentsChanged, this, [this] {
        const QString text = controller_->toPlainText();
        if (text == state_.text) return;  // a format change only
        state_.text = text;
        emit stateChanged();
    });
}

ChatInput::~ChatInput()
{
    // Stop listening before the document goes.
    if (controller_) controller_->disconnect(this);
}

void ChatInput::clearText()
{
    if (!controller_) return;
    // The document reports its clearing at once, so the constructor's handler normally empties
    // `state_.text` and emits; the lines below act only if text is still left there.
    controller_->clear();
    if (state_.text.isEmpty()) return;
    state_.text.clear();
    emit stateChanged();
}

}  // namespace orvo::chat
