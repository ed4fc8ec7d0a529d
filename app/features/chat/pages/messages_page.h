// The main window's "messages" page. Its own width picks the arrangement:
// from 700 logical pixels the chat list (450 wide) beside the open
// conversation, below that the list alone, where a conversation opens as a
// full page on top. The page, not the window, decides: it may sit beside the
// rail or in one half of a split. In two panes each chat has a key (its id,
// else "contact_" and the other user's id); the selected key's conversation
// screen is made when shown and closed when left, always with the inputs of
// that key's first selection. A selection waiting in the view state's pending
// holder (a picked user, a clicked notification) opens when the page shows.
// The compose button's new chat and new group sheets open through
// ResponsiveNavigation; their picks follow the arrangement actually shown.
// UI thread; its services outlive it.
#pragma once

#include "app/features/chat/models/chat_list_model.h"
#include "app/features/chat/models/conversation_rules.h"

#include <QWidget>

#include <functional>
#include <map>

class QLabel;
class QStackedWidget;

namespace orvo {

class ChatListScreen;
class ChatScreen;
class MessagesPageServices;
struct DirectoryUser;

class MessagesPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int twoPaneWidth = 700;
    static constexpr int listPaneWidth = 450;

    explicit MessagesPage(MessagesPageServices& services, QWidget* parent = nullptr);
    ~MessagesPage() override;

    // Where a conversation of the single list and the sheets go; by default
    // the root navigator and ResponsiveNavigation.
    using Opener = std::function<void(QWidget* page)>;
    void setFullPageOpener(Opener open) { openFullPage_ = std::move(open); }
    void setSheetOpener(Opener open) { openSheet_ = std::move(open); }

    [[nodiscard]] bool showsTwoPanes() const { return twoPanes_; }
    [[nodiscard]] ChatListScreen* list() const { return list_; }
    // The right pane's conversation, none while the empty state shows.
    [[nodiscard]] ChatScreen* openConversation() const { return shown_; }
    [[nodiscard]] const QString& selectedKey() const { return selectedKey_; }
    // The keys selected since the two panes last appeared.
    [[nodiscard]] int knownKeys() const { return int(firstArgs_.size()); }

    // A chat picked in the list, a sheet or the pending holder.
    void select(const ChatPick& pick);
    void openNewChat();
    void openNewGroup();

signals:
    void arrangementChanged(bool twoPanes);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void arrange();
    [[nodiscard]] QWidget* buildEmptyPane();
    void showInRightPane(const QString& key);
    void takePendingSelection();
    void userPicked(const DirectoryUser& user);
    [[nodiscard]] ChatScreen* makeScreen(const ChatScreenArgs& args);
    static ChatScreenArgs argsOf(const ChatPick& pick, bool twoPanes);

    MessagesPageServices& services_;
    Opener openFullPage_;
    Opener openSheet_;
    bool arranged_ = false;
    bool twoPanes_ = false;
    QWidget* content_ = nullptr;
    ChatListScreen* list_ = nullptr;
    QStackedWidget* right_ = nullptr;
    ChatScreen* shown_ = nullptr;
    QString selectedKey_;
    std::map<QString, ChatScreenArgs> firstArgs_;
};

}  // namespace orvo
