// One group conversation: its picture or initial, name and member count,
// description, active members (from the backend, names from the chat file)
// with their roles, the group's starred messages and leaving it. An admin
// (by the local admin list; the backend's role decides) removes others and
// renames the group here.
// The chat row is read at once and every 5 s while shown; the members when
// the screen opens and after each removal. Pushed over the conversation; UI
// thread.
#pragma once

#include "app/features/chat/pages/info_page_frame.h"

#include "chat/database/tables/chats_tables.h"

#include <QFuture>
#include <QHash>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvo {

class ChatInfoServices;

class GroupInfoScreen : public InfoPageFrame {
    Q_OBJECT
public:
    static constexpr int refreshMs = 5000;

    GroupInfoScreen(ChatInfoServices& services, QString chatId, QString fallbackName, QWidget* parent = nullptr);

    // Read the chat again now (tests; the timer does it every 5 s).
    void refresh();
    void reloadMembers();
    void removeMember(const QString& memberId);
    void leave();
    // Asks the new name (prefilled with the shown one) and renames the group.
    void rename();
    // Tests answer the name question; none is a cancel.
    using AskName = std::function<std::optional<QString>(const QString& current)>;
    void setAskName(AskName ask) { askName_ = std::move(ask); }

signals:
    void starredRequested(const QString& chatId, const QString& title);
    // A chat read or a member read was shown (tests).
    void shown();
    void membersShown();
    // Left: the screen below should close this one (it also asks closeRequested).
    void left();

private:
    enum class Members { loading, failed, ready };
    void render();
    [[nodiscard]] QWidget* buildHeader(QWidget* parent);
    [[nodiscard]] QWidget* buildMembers(QWidget* parent);
    [[nodiscard]] QWidget* memberTile(const QString& id, bool iAmAdmin, const QSet<QString>& admins, QWidget* parent);
    void lookUpName(const QString& id);
    // Runs a change of the group: a failure is logged and shown, else `done`
    // runs while the page stands.
    void afterChange(QFuture<void> change, const QString& logText, const QString& noticeText,
                     const std::function<void(GroupInfoScreen&)>& done);

    ChatInfoServices& services_;
    QString chatId_;
    QString fallbackName_;
    quint64 reads_ = 0;
    quint64 memberReads_ = 0;
    bool haveChat_ = false;
    std::optional<chat::Chat> chat_;
    Members members_ = Members::loading;
    QString membersError_;
    QStringList memberIds_;
    QHash<QString, QString> names_;  // empty: asked, none known
    AskName askName_;
};

}  // namespace orvo
