// The names group sentences of the chat list are told with: read before the
// store that tells them, in one local read and one profile read per store.
#include "chat/services/database_service.h"

#include "backend/client/rest_query.h"
#include "chat/database/chat_queries.h"
#include "chat/services/group_sender_cache.h"
#include "chat/services/group_sentence_names.h"
#include "chat/services/membership_backend.h"
#include "chat/utils/logger.h"

#include <QJsonArray>

namespace orvo::chat {

namespace {

using Names = MessagePreviewTexts::Names;
using NamesById = QHash<QString, Names>;  // by message id

// Both are read in one database task and handed by value to the service's thread, where the
// profile request is decided.
struct SentenceLocalLabels {
    Names labels;  // an entry for every id with a local row
    std::optional<QString> currentUserId;
};

// The ids go in as one bound text that json_each unpacks, so the statement keeps a single
// parameter however many there are. An id without a local row simply gets no entry in the labels.
SentenceLocalLabels sentenceLabelsOn(ChatDatabaseBase& db, const QStringList& ids)
{
    SentenceLocalLabels local;
    if (const auto me = db.users().selectOne(QStringLiteral("WHERE \"is_current_user\" = 1 LIMIT 1"))) local.currentUserId = me->id;
    for (const User& user : db.users().select(QStringLiteral("WHERE \"id\" IN (SELECT value FROM json_each(?))"),
                                              {ChatQueries::idListText(ids)}))
        local.labels.insert(user.id, MessagePreviewTexts::localLabelFor(user));
    return local;
}

// The type is tested as well as the wording, so an ordinary text that reads like a group sentence
// is not treated as one.
bool tellsGroupSentenceOf(const ChatMessage& m)
{
    return m.messageType == MessageType::system && GroupSentenceNames::kindOf(m.content) != GroupSentenceNames::Kind::none;
}

// Each sentence's names, remembered for its conversation as they are told.
NamesById sentenceNamesOf(const QList<ChatMessage>& told, const Names& local, const Names& profiles)
{
    // Messages are taken in order, and the cache is read before it is written for each. What the
    // first sentence of a conversation leaves there can therefore help name the second one in the
    // same page.
    NamesById out;
    for (const ChatMessage& m : told) {
        const Names names =
            GroupSentenceNames::merge(m.content, local, profiles, GroupSenderCache::get(m.conversationId));
        GroupSenderCache::putAll(m.conversationId, GroupSentenceNames::toRemember(m.content, names));
        out.insert(m.id, names);
    }
    return out;
}

}  // namespace

MessagePreviewTexts::Names DatabaseService::localSentenceNamesOn(ChatDatabaseBase& db, const QString& content)
{
    const QStringList ids = GroupSentenceNames::idsNamed(content);
    if (ids.isEmpty()) return {};
    // This runs inside the store's database task, so it passes no remembered names and leaves
    // GroupSenderCache alone; sentenceNamesOf uses that cache on the service's thread.
    return GroupSentenceNames::merge(content, sentenceLabelsOn(db, ids).labels, {}, {});
}

// One such message is enough to make inTurn read names ahead for the whole list.
bool DatabaseService::tellsGroupSentence(const QList<ChatMessage>& messages)
{
    return std::any_of(messages.cbegin(), messages.cend(), tellsGroupSentenceOf);
}

QFuture<DatabaseService::SentenceNames> DatabaseService::readSentenceNames(const QList<ChatMessage>& messages)
{
    QList<ChatMessage> told;
    QStringList ids;
    for (const ChatMessage& m : messages) {
        if (!tellsGroupSentenceOf(m)) continue;
        told << m;
        // Ids are gathered once across the messages: sentences naming u1, u2 and u2, u3 give one
        // local read of u1, u2, u3.
        for (const QString& id : GroupSentenceNames::idsNamed(m.content))
            if (!ids.contains(id)) ids << id;
    }
    QObject* context = context_.get();
    return database_.run([ids](ChatDatabaseBase& db) { return sentenceLabelsOn(db, ids); })
        .then(context,
              [this, told, context](const SentenceLocalLabels& local) -> QFuture<SentenceNames> {
                  QStringList wanted;
                  for (const ChatMessage& m : told)
                      for (const QString& id : GroupSentenceNames::wantProfiles(m.content, local.labels, local.currentUserId))
                          if (!wanted.contains(id)) wanted << id;
                  // When the local rows suffice, no request is made and the names are ready at
                  // once.
                  if (wanted.isEmpty() || (!backend_ && !profilesRead_))
                      return QtFuture::makeReadyFuture(sentenceNamesOf(told, local.labels, {}));
                  const auto query = backend::RestQuery::from(QStringLiteral("profiles"))
                                         .select(QStringLiteral("id, username, display_name"))
                                         .in(QStringLiteral("id"), wanted);
                  // A reader set through setProfilesRead takes precedence over an attached
                  // backend.
                  return (profilesRead_ ? profilesRead_(query) : backend_->call(QStringLiteral("profiles"), query))
                      .then(context,
                            [](const QJsonValue& rows) {
                                // An answer that is not an array counts as no rows. A row without
                                // a usable name is left out, so no empty name reaches the merge.
                                Names profiles;
                                for (const QJsonValue& row : rows.toArray()) {
                                    const QString name = GroupSentenceNames::profileName(row.toObject());
                                    if (!name.isEmpty())
                                        profiles.insert(row.toObject().value(QStringLiteral("id")).toString(), name);
                                }
                                return profiles;
                            })
                      .onFailed(context,
                                [](const std::exception& error) {
                                    // Told with the names known here instead.
                                    Logger::warning(QStringLiteral("Group sentence: profiles not read: ") +
                                                    QString::fromUtf8(error.what()));
                                    // An empty result keeps the chain going: the next step still
                                    // merges the local labels and the remembered names.
                                    return Names();
                                })
                      .then(context, [told, labels = local.labels](const Names& profiles) {
                          return sentenceNamesOf(told, labels, profiles);
                      });
              })
        .unwrap()
        .onFailed(context,
                  [](const std::exception& error) {
                      Logger::warning(QStringLiteral("Group sentence: names not read: ") + QString::fromUtf8(error.what()));
                      // An exception let through here would skip the step in inTurn that queues
                      // the store, and the messages would not be stored. With an empty result they
                      // are, just without names read ahead.
                      return SentenceNames();
                  })
        // A read dropped unanswered still lets the stores behind it go on.
        .onCanceled(context, [] { return SentenceNames(); });
}

}  // namespace orvo::chat
