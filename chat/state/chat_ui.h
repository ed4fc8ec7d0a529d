// The conversation screen's floating date header. Lives on the UI thread while
// the screen shows; registered with the provider bookkeeping for that time.
#pragma once

#include <QObject>
#include <QString>

namespace orvo::chat {

class ProviderMemoryManager;

struct ChatUIState {
    bool headerVisible = false;
    QString headerText;
};

class ChatUI : public QObject {
    Q_OBJECT
public:
    explicit ChatUI(ProviderMemoryManager& bookkeeping, QObject* parent = nullptr);
    ~ChatUI() override;

    [[nodiscard]] const ChatUIState& state() const { return state_; }
    // Publishes only when either value differs.
    void updateFloatingHeaderDirect(bool visible, const QString& text);

signals:
    void stateChanged();

private:
    ProviderMemoryManager& bookkeeping_;
    ChatUIState state_;
};

}  // namespace orvo::chat
