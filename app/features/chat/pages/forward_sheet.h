// The picker of where messages are forwarded: the 20 newest conversations of
// the live list (filtered by the search field), people found in the
// directory from two typed characters (5 at most; an answer to an older
// search that arrives late is dropped), chips of what is chosen, and a
// message that travels with the forward. It sends nothing itself: on
// "forward" it makes the direct chats of chosen people, closes, and hands
// the distinct chat ids and the trimmed message (none when blank) to the
// caller. UI thread.
#pragma once

#include "backend/client/rest_filter.h"

#include <QDateTime>
#include <QDialog>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace orvo {

struct ForwardChat {
    QString id;
    QString title;  // the other person's name, the group's name, or "Group"
    QString subtitle;
    bool isGroup = false;
    QDateTime lastMessageAt;  // invalid: never
};

struct ForwardPerson {
    QString id;
    QString username;
    QString displayName;
    [[nodiscard]] QString shownName() const;
};

class ForwardSheetServices {
public:
    virtual ~ForwardSheetServices() = default;
    // The live list's chats that are not archived, in any order.
    [[nodiscard]] virtual QFuture<std::vector<ForwardChat>> chats() = 0;
    // The directory's people whose user or display name contains the text
    // (see ForwardSheet::peopleFilter), without the signed-in user, 5 at most.
    [[nodiscard]] virtual QFuture<std::vector<ForwardPerson>> searchPeople(const QString& text) = 0;
    // Stores the person locally and returns their direct chat's id, made when none exists.
    [[nodiscard]] virtual QFuture<QString> directChatWith(const ForwardPerson& person) = 0;
};

class ForwardSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int shownChats = 20;
    static constexpr int peopleLimit = 5;
    using Done = std::function<void(const QStringList& chatIds, const std::optional<QString>& message)>;

    ForwardSheet(ForwardSheetServices& services, Done done, QWidget* parent = nullptr);
    ~ForwardSheet() override;

    // The directory condition for a typed text: its pattern characters
    // match only themselves, and the group's syntax is quoted.
    [[nodiscard]] static backend::RestFilter peopleFilter(const QString& text);

    // The 20 newest, newest first; empty until the list is read.
    [[nodiscard]] const std::vector<ForwardChat>& listedChats() const { return chats_; }
    [[nodiscard]] bool chatsLoaded() const { return chatsLoaded_; }
    [[nodiscard]] QStringList shownChatTitles() const;
    [[nodiscard]] QStringList shownPeople() const;
    [[nodiscard]] QStringList chipTexts() const;
    [[nodiscard]] int targetCount() const { return int(selectedChats_.size() + people_.size()); }
    [[nodiscard]] int directoryReads() const { return reads_; }

    void setSearchText(const QString& text);
    void toggleChat(const QString& chatId);
    void choosePerson(const ForwardPerson& person);
    void setMessage(const QString& text);
    void forward();

protected:
    void changeEvent(QEvent* event) override;

private:
    void onSearchChanged(const QString& text);
    void refreshChats();
    void refreshPeople();
    void refreshChips();
    void failed(const QString& error);
    void chatsRead(std::vector<ForwardChat> chats);

    ForwardSheetServices& services_;
    Done done_;
    std::vector<ForwardChat> chats_;
    QStringList selectedChats_;
    std::vector<ForwardPerson> people_;
    std::vector<ForwardPerson> results_;
    QString query_;
    quint64 searchGeneration_ = 0;
    bool searching_ = false;
    bool forwarding_ = false;
    bool chatsLoaded_ = false;
    int reads_ = 0;

    QLineEdit* search_ = nullptr;
    QListWidget* chatList_ = nullptr;
    QLabel* chatsState_ = nullptr;
    QLabel* peopleHeading_ = nullptr;
    QListWidget* peopleList_ = nullptr;
    QWidget* selectionBar_ = nullptr;
    QHBoxLayout* chips_ = nullptr;
    QLineEdit* message_ = nullptr;
    QPushButton* send_ = nullptr;
};

}  // namespace orvo
