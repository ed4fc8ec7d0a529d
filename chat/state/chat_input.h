// The composer's text: the text document the composer field edits (made by
// the given factory when the state is first asked for) and its current text,
// published on every edit. Lives on the UI thread; auto-released with its
// last user, which disposes the document.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QTextDocument;

namespace orvo::chat {

struct ChatInputState {
    QString text;  // untrimmed
    QTextDocument* controller = nullptr;
};

class ChatInput : public QObject {
    Q_OBJECT
public:
    using ControllerFactory = std::function<std::unique_ptr<QTextDocument>()>;
    // An empty factory makes a new empty document.
    explicit ChatInput(const ControllerFactory& makeController = {}, QObject* parent = nullptr);
    ~ChatInput() override;

    [[nodiscard]] const ChatInputState& state() const { return state_; }
    void clearText();

signals:
    void stateChanged();

private:
    std::unique_ptr<QTextDocument> controller_;
    ChatInputState state_;
};

}  // namespace orvo::chat
