// Fakes of what acting on messages asks of the chat session: the real local
// deletion and search over the test's chat database, reactions, stars and
// forwards recorded (forwards to `failing` chats answer false), the
// directory's names from a table, and the forward sheet's sources with
// people-search answers given by hand.
#pragma once

#include "app/features/chat/pages/message_action_services.h"

#include "chat/database/message_queries.h"
#include "chat/services/message_deletion.h"

#include <QPromise>

#include <stdexcept>

#include <memory>

namespace orvo::test {

// Lets tests act on messages and open the forward sheet without a backend. FakeActionServices
// hands out its own `sheet` through forwardSheet(), so one object scripts both the message actions
// and the sheet. Deletion and search go through to the database passed in, while reactions, stars
// and forwards only leave an entry in a public list and answer at once. A people search stays
// pending until the test calls answer() with its index.
class FakeForwardServices : public ForwardSheetServices {
public:
    QFuture<std::vector<ForwardChat>> chats() override
    {
        if (!chatsError.isEmpty()) return QtFuture::makeExceptionalFuture<std::vector<ForwardChat>>(
            std::make_exception_ptr(std::runtime_error(chatsError.toStdString())));
        return QtFuture::makeReadyFuture(list);
    }
    QFuture<std::vector<ForwardPerson>> searchPeople(const QString& text) override
    {
        searched << text;
        // The promise is kept in `answers` to hold the search open: a QPromise destroyed
        // unfinished cancels its future, and the caller would see a cancelled search instead of a
        // slow one.
        auto promise = std::make_shared<QPromise<std::vector<ForwardPerson>>>();
        promise->start();
        answers.push_back(promise);
        return promise->future();
    }
    QFuture<QString> directChatWith(const ForwardPerson& person) override
    {
        if (!directChatError.isEmpty()) return QtFuture::makeExceptionalFuture<QString>(
            std::make_exception_ptr(std::runtime_error(directChatError.toStdString())));
        return QtFuture::makeReadyFuture(QStringLiteral("chat-") + person.id);
    }
    // `which` counts searches from 0 in the order of `searched`, so answer(1, ...) before
    // answer(0, ...) plays results that arrive out of order. The search must already have been
    // made, and each index is answered once, because finish() closes its future.
    void answer(std::size_t which, std::vector<ForwardPerson> people)
    {
        answers[which]->addResult(std::move(people));
        answers[which]->finish();
    }
    std::vector<ForwardChat> list;
    QString chatsError;
    QString directChatError;  // set: every person's chat fails with it
    QStringList searched;
    std::vector<std::shared_ptr<QPromise<std::vector<ForwardPerson>>>> answers;
};

class FakeActionServices : public MessageActionServices {
public:
    explicit FakeActionServices(chat::ChatDatabase& db) : deletion_(db), queries_(db) {}

    QFuture<bool> toggleReaction(const QString& messageId, const QString& emoji) override
    {
        reactions << messageId + QLatin1Char(' ') + emoji;
        return QtFuture::makeReadyFuture(true);
    }
    QFuture<void> setMessageStarred(const QString& messageId, bool starred) override
    {
        stars << messageId + (starred ? QStringLiteral(" on") : QStringLiteral(" off"));
        return QtFuture::makeReadyFuture();
    }
    QFuture<void> hardDeleteMessage(const QString& messageId) override
    {
        // A listed id fails before the real deletion starts, so its row stays in the database as
        // it was.
        if (failingDeletes.contains(messageId)) return QtFuture::makeExceptionalFuture(
            std::make_exception_ptr(std::runtime_error("database or disk is full")));
        return deletion_.hardDeleteMessage(messageId);
    }
    QFuture<QList<QPair<QString, bool>>> forwardMessage(const chat::Message& message, const QStringList& chatIds,
                                                       const std::optional<QString>& caption) override
    {
        forwards.push_back({message.id, chatIds, caption});
        QList<QPair<QString, bool>> out;
        // A forward fails only when the chat is in `failing` and the message is `failingMessage`.
        // With failing = {c2} and failingMessage = m1, sending m1 to c1 and c2 gives (c1, true),
        // (c2, false), while m2 succeeds in both. The future itself never fails; the refusal is in
        // the pair.
        for (const QString& c : chatIds) out << qMakePair(c, !(failing.contains(c) && message.id == failingMessage));
        return QtFuture::makeReadyFuture(out);
    }
    QFuture<std::vector<chat::Message>> searchMessages(const QString& query, const QString& chatId) override
    {
        ++searches;
        return queries_.searchMessages(query, chatId);
    }
    QFuture<QHash<QString, QString>> displayNames(const QStringList& userIds) override
    {
        nameRequests << userIds.join(QLatin1Char(','));
        // The whole table comes back whatever ids were asked for, so an unknown user is an absent
        // key and not an error.
        return QtFuture::makeReadyFuture(names);
    }
    ForwardSheetServices& forwardSheet() override { return sheet; }

    struct Forward {
        QString messageId;
        QStringList chats;
        std::optional<QString> caption;
    };
    QStringList reactions, stars, nameRequests;
    std::vector<Forward> forwards;
    QStringList failing;
    QString failingMessage;
    QStringList failingDeletes;  // their deletion throws
    int searches = 0;
    QHash<QString, QString> names;
    FakeForwardServices sheet;

private:
    chat::MessageDeletion deletion_;
    chat::MessageQueries queries_;
};

}  // namespace orvo::test
