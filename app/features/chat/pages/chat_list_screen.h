// The list of the user's conversations: the live chats of the chat database,
// the search field (names filtered at once, stored messages searched 400 ms
// after the last change, on the database's worker), the compose button, and
// the loading, error and empty states. Standalone it has a "Messages" title;
// as the left pane of two it has a slim header and marks the open chat. It
// reports a picked row; the messages page decides how it opens. The users of
// direct chats are read in one batch for the rows in sight. UI thread.
#pragma once

#include "app/features/chat/models/chat_list_model.h"

#include <QCache>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace orvo::chat {
class AvatarRefreshNotifier;
class ChatDatabase;
template <class Row>
class LiveList;
}  // namespace orvo::chat

namespace orvo {

class ChatListScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int searchDelayMs = 400;
    static constexpr int desktopHeaderHeight = 56;
    enum class Mode { standalone, desktop };
    enum class State { loading, failed, empty, list };

    // Queues the process-wide first-use work of a first open (the rows' fonts,
    // the search field's icon) into idle turns; the program calls it at start.
    static void warmUp();

    ChatListScreen(Mode mode, chat::ChatDatabase& database, chat::LiveList<chat::Chat>& chats,
                   std::optional<QString> currentUserId, QWidget* parent = nullptr);

    void setSelectedKey(const QString& key) { model_.setSelectedKey(key); }
    // Where the rows' pictures come from (the avatar cache), and the stamps
    // that make a changed one load again; without a source rows show initials.
    using AvatarSource = std::function<QFuture<std::optional<QString>>(const QString& userId)>;
    void setAvatarSource(AvatarSource source, chat::AvatarRefreshNotifier* stamps);
    [[nodiscard]] bool hasPicture(const QString& avatarId) const { return pictures_.contains(avatarId); }
    void setNow(std::function<QDateTime()> now) { model_.setNow(std::move(now)); }
    [[nodiscard]] ChatListModel& model() { return model_; }
    [[nodiscard]] QListView& view() { return *view_; }
    [[nodiscard]] QLineEdit& searchField() { return *search_; }
    [[nodiscard]] State state() const { return state_; }
    [[nodiscard]] QToolButton& composeButton() { return *compose_; }
    [[nodiscard]] int userReads() const { return userReads_; }
    [[nodiscard]] int messageSearches() const { return searches_; }
    // The row's pick, as a click on it would report it.
    void pickRow(int row);

signals:
    void picked(const orvo::ChatPick& pick);
    void newChatRequested();
    void newGroupRequested();
    // A message search's hits (or its failure) reached the list (tests).
    void searchSettled();
    void usersRead();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildStates();
    // A page instead of the list: a glyph, a title, a detail line and a
    // button that reads the list again; gives the detail line.
    struct ReloadState {
        const char* iconName;  // the drawn icon's object name
        char16_t glyph;
        bool error = false;    // drawn in the error colour, else muted
        int glyphPixels = 0;
        QString title;
        int titlePixels = 0;
        QString detail;
        QString action;
    };
    QLabel* buildReloadState(const ReloadState& state);
    QWidget* buildFailedState();
    QWidget* buildEmptyState();
    void followList();
    void showState(State state, const QString& error = {});
    void scheduleUserRead();
    void readUsersInSight();
    void onQueryEdited(const QString& text);
    void runMessageSearch(const QString& text);
    void openComposeMenu();
    [[nodiscard]] QImage pictureOf(const QString& avatarId);

    Mode mode_;
    chat::ChatDatabase& database_;
    chat::LiveList<chat::Chat>& chats_;
    ChatListModel model_;
    State state_ = State::loading;
    int userReads_ = 0;
    qsizetype listedChats_ = -1;  // the count last logged
    int searches_ = 0;
    int searchGeneration_ = 0;
    bool userReadQueued_ = false;
    Qt::ApplicationState resumedFrom_ = Qt::ApplicationActive;
    QString pendingSearch_;
    QHash<QString, QString> senderNames_;
    struct ChatName {
        QString name;
        std::optional<QString> peer;
        bool group = false;
    };
    QHash<QString, ChatName> chatNames_;

    AvatarSource avatars_;
    QCache<QString, QImage> pictures_{24 * 1024 * 1024};  // cost: bytes
    QSet<QString> pictureAsked_;  // loading, or known to have none

    QLineEdit* search_ = nullptr;
    QStackedWidget* states_ = nullptr;
    QListView* view_ = nullptr;
    QLabel* errorText_ = nullptr;
    std::array<QWidget*, 4> statePages_{};  // by State, built when first shown
    QTimer* searchTimer_ = nullptr;
    QToolButton* compose_ = nullptr;
};

}  // namespace orvo
