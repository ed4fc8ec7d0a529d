// The messages page while the chat is not running yet: says where its start
// is (under way, failed and when it is tried again, or off until a sign-in)
// and puts the real page in its place as soon as the chat runs. UI thread;
// owned by the pane that shows it.
#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace orvo {

class ChatStartup;

class MessagesPageHost : public QWidget {
    Q_OBJECT
public:
    // `build` makes the page of the running chat; none while it cannot yet.
    // `startup` is the chat's start it follows, which outlives the host.
    MessagesPageHost(ChatStartup& startup, std::function<QWidget*()> build, QWidget* parent = nullptr);

    // The page put in place, none while waiting.
    [[nodiscard]] QWidget* page() const { return page_; }
    [[nodiscard]] QString statusText() const;

    static constexpr const char* kSignedOutText = "Messages are available once you are signed in to the chat.";
    static constexpr const char* kStartingText = "Starting the chat\u2026";

signals:
    void pageReady(QWidget* page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    [[nodiscard]] static QString statusFor(const ChatStartup& startup);

    ChatStartup& startup_;
    std::function<QWidget*()> build_;
    QVBoxLayout* layout_ = nullptr;
    QLabel* status_ = nullptr;
    QWidget* page_ = nullptr;
    QString paintedText_;
};

}  // namespace orvo
