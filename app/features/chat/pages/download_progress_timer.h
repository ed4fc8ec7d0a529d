// The conversation screen's download progress refresh: every 500 ms while
// the screen is shown, the rows of its window whose media download runs
// ("downloading" or "pending") are read again by id and offered to the
// window, so their progress moves; nothing else is re-read. From the 20th
// tick on (10 s) a tick that finds no download running stops it. UI thread;
// owned by the screen.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace orvo::chat {
class PaginatedMessagesNotifier;
class StatusClock;
class StatusTimer;
struct Message;
}  // namespace orvo::chat

namespace orvo {

class ChatScreenServices;

class DownloadProgressTimer : public QObject {
    Q_OBJECT
public:
    static constexpr int intervalMs = 500;
    static constexpr int quietTicks = 20;

    DownloadProgressTimer(ChatScreenServices& services, chat::StatusClock& clock, std::function<bool()> shown,
                          QObject* parent = nullptr);
    ~DownloadProgressTimer() override;

    // No chat or no window: nothing. Otherwise (re)starts from tick 0.
    void start(const std::optional<QString>& chatId, chat::PaginatedMessagesNotifier* window);
    void stop();
    [[nodiscard]] bool isRunning() const { return timer_ != nullptr; }
    [[nodiscard]] int ticks() const { return ticks_; }

    [[nodiscard]] static bool isDownloading(const chat::Message& message);
    // The window's rows with a download running.
    [[nodiscard]] static QStringList downloadingIds(const chat::PaginatedMessagesNotifier& window);

signals:
    void ticked(int tick, int refreshed);
    void stopped(int ticks);

private:
    void arm();
    void tick();
    void refresh(const QStringList& ids);

    ChatScreenServices& services_;
    chat::StatusClock& clock_;
    std::function<bool()> shown_;
    QString chatId_;
    QPointer<chat::PaginatedMessagesNotifier> window_;
    std::unique_ptr<chat::StatusTimer> timer_;
    int ticks_ = 0;
    int generation_ = 0;  // a refresh answering after a restart is dropped
};

}  // namespace orvo
