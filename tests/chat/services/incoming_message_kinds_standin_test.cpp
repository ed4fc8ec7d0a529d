// B receives media, replies and reactions from A on the backend stand-in, and
// messages of the open and of a muted chat: what is stored, what downloads
// (only this backend's public media objects), how a reply preview is kept,
// when a reaction applies and notifies, and when a notification is raised.
#include "chat/services/database_service.h"
#include "tests/chat/services/receive_standin_fixture.h"

namespace orvo::test {
namespace {

class ReceiveKindsStandin : public ReceiveStandin {
protected:
    // The path carries A's id between folder and row id, as in
    // .../media_files/encrypted_image_messages/<A>/<row>.enc. The three-argument arg() fills the
    // placeholders in one pass and applies to the literal alone, so a percent sign in the proxy's
    // address or in an id is not taken for a placeholder.
    QString mediaUrl(const QString& folder, const QString& id) const
    {
        return proxy->url() + QStringLiteral("/storage/v1/object/public/media_files/%1/%2/%3.enc").arg(folder, a->id(), id);
    }
    // The size is a double because JSON numbers are doubles in QJsonObject; whole byte counts of
    // this magnitude survive that exactly.
    QJsonObject mediaRow(const QString& conversationId, const QString& kind, const QString& url, double size)
    {
        QJsonObject row = plainRow(a->id(), conversationId,
                                   {{"message_type", kind}, {"type", kind}, {"content", ""}, {"is_encrypted", true},
                                    {"encryption_metadata", QJsonObject{{"iv", "aXZpdml2aXZpdml2"}}}, {"media_size", size}});
        // An empty address leaves the key out instead of sending an empty string, so the row looks
        // like one whose upload address is not known yet.
        if (!url.isEmpty()) row.insert(QStringLiteral("media_url"), url);
        return row;
    }
    // Changes B's local row only and waits for the write, so a message sent afterwards meets the
    // muted state. The id is captured by value because the job may run after this call's arguments
    // are out of use. A failing ASSERT here leaves only this helper; the calling test carries on
    // with the failure recorded.
    void setMuted(const QString& chatId)
    {
        auto done = database->run([chatId](chat::ChatDatabaseBase& db) {
            (void)db.connection().execute("UPDATE chats SET is_muted = 1 WHERE id = ?", {chatId});
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 10000));
    }
};

TEST_F(ReceiveKindsStandin, MediaKindsAndWhichOfThemDownload)
{
    const QString talk = direct();
    // Built without an address first, because the address contains the row's own id, which exists
    // only once the row has been made.
    QJsonObject voice = mediaRow(talk, QStringLiteral("audio"), {}, 50.0 * 1024 * 1024);
    voice.insert(QStringLiteral("media_url"), mediaUrl(QStringLiteral("encrypted_voice_messages"), voice["id"].toString()));
    voice.insert(QStringLiteral("media_duration"), 12);
    const QString voiceId = send(voice);
    // An address on another host: the message must still be stored with that address as its path,
    // but without a download status and without a download.
    const QString foreignId = send(mediaRow(talk, QStringLiteral("image"), QStringLiteral("http://media.example/x.enc"), 10));
    const QString gifId = send(mediaRow(talk, QStringLiteral("gif"), QStringLiteral("http://media.example/x.gif"), 10));
    const QString locationId = send(plainRow(a->id(), talk, {{"message_type", "location"}, {"content", "here"}}));
    // Each of the four rows is awaited by itself, so their order of arrival does not matter. The
    // ASSERTs must precede the checks below, which dereference the optional that stored() returns.
    ASSERT_TRUE(waitStored(locationId));
    ASSERT_TRUE(waitStored(voiceId));
    ASSERT_TRUE(waitStored(foreignId));
    ASSERT_TRUE(waitStored(gifId));

    // The wire kind "audio" is stored as "voice", and the download request further down carries
    // the stored name as well.
    EXPECT_EQ(stored(voiceId)->type, QStringLiteral("voice"));
    EXPECT_EQ(stored(voiceId)->mediaDuration, std::optional<qint64>(12));
    EXPECT_EQ(stored(voiceId)->downloadStatus, std::optional(QStringLiteral("downloading")));
    // A location has no kind of its own in the store: it becomes a text message and keeps its
    // content.
    EXPECT_EQ(stored(locationId)->type, QStringLiteral("text"));
    EXPECT_EQ(stored(locationId)->content, std::optional(QStringLiteral("here")));
    // Unlike the foreign image, a foreign gif does not even keep its address.
    EXPECT_EQ(stored(gifId)->mediaPath, std::nullopt);
    EXPECT_EQ(stored(foreignId)->mediaPath, std::optional(QStringLiteral("http://media.example/x.enc")));
    EXPECT_EQ(stored(foreignId)->downloadStatus, std::nullopt);
    const auto downloads = record.downloads();
    // Exactly one of the four rows may ask for a download. The ASSERT also guards first(), which
    // must not be called on an empty list.
    ASSERT_EQ(downloads.size(), 1);
    EXPECT_EQ(downloads.first().messageId, voiceId);
    EXPECT_EQ(downloads.first().typeName, QStringLiteral("voice"));
    // 50 * 1024 * 1024 = 52428800 bytes, the media_size of the row, must arrive unchanged as an
    // integer.
    EXPECT_EQ(downloads.first().sizeBytes, std::optional<qint64>(50LL * 1024 * 1024));

    // A photo whose row reached B before its media address: completed from the server's row, then fetched.
    proxy->setServerFrameMode(LoopbackProxy::FrameMode::hold);
    QJsonObject captioned = mediaRow(talk, QStringLiteral("image"), {}, 2048);
    captioned.insert(QStringLiteral("content"), QStringLiteral("a photo"));  // a row with nothing at all is not ingested
    // The order insert, patch, release matters: the frame held back describes the row as inserted,
    // without an address, while the server's row already has one by the time B sees the frame.
    // Releasing before the patch would leave B nothing to complete the row from.
    const QString late = send(captioned);
    const QString url = mediaUrl(QStringLiteral("encrypted_image_messages"), late);
    patch(QStringLiteral("messages?id=eq.") + late, {{"media_url", url}});
    proxy->setServerFrameMode(LoopbackProxy::FrameMode::pass);
    ASSERT_TRUE(waitStored(late));
    // Polled separately from waitStored, because the row may be stored first and gain its address
    // later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored(late)->mediaPath == url; }, 20000));
    // Two in total: the voice message from above and this photo. Were the second missing, last()
    // would still be the voice entry and the next check would fail on its id.
    EXPECT_TRUE(QTest::qWaitFor([&] { return record.downloads().size() == 2; }, 20000));
    EXPECT_EQ(record.downloads().last().messageId, late);
    EXPECT_EQ(record.downloads().last().typeName, QStringLiteral("image"));
}

TEST_F(ReceiveKindsStandin, ReplyPreviewsAreCutOrMarkedUnavailable)
{
    const QString talk = direct();
    const QString parent = send(sealedText(*a, talk, QStringLiteral("parent")));
    // 150 characters are well over the limit: the stored preview is the first 97 plus three dots,
    // 100 in all.
    const QString longPreview(150, QLatin1Char('p'));
    const chat::EncryptedData preview = a->seal(longPreview, b.id, talk);
    QJsonObject reply = sealedText(*a, talk, QStringLiteral("a reply"));
    reply.insert(QStringLiteral("reply_to_message_id"), parent);
    reply.insert(QStringLiteral("encrypted_reply_preview"), preview.encrypted);
    reply.insert(QStringLiteral("reply_encryption_metadata"), QJsonObject{{"iv", preview.iv}, {"authTag", preview.authTag.value_or("")}});
    // Copied before anything is sent, so both replies share parent, text and metadata and differ
    // only in id and preview. A different outcome can therefore only come from the preview.
    QJsonObject unreadable = reply;
    unreadable.insert(QStringLiteral("id"), receiveId());
    // Text that A never sealed, paired with the iv and tag of the real preview, so it cannot be
    // opened.
    unreadable.insert(QStringLiteral("encrypted_reply_preview"), QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"));
    const QString replyId = send(reply);
    const QString unreadableId = send(unreadable);
    ASSERT_TRUE(waitStored(replyId));
    ASSERT_TRUE(waitStored(unreadableId));
    EXPECT_EQ(stored(replyId)->replyPreview, std::optional(longPreview.left(97) + QStringLiteral("...")));
    EXPECT_EQ(stored(replyId)->content, std::optional(QStringLiteral("a reply")));
    // A preview that cannot be opened costs only the preview: a fixed notice takes its place, the
    // reply's own text is still decrypted, and the server is still told of the delivery.
    EXPECT_EQ(stored(unreadableId)->replyPreview, std::optional(chat::IncomingMessageHandler::kReplyUnavailable));
    EXPECT_EQ(stored(unreadableId)->content, std::optional(QStringLiteral("a reply")));
    EXPECT_TRUE(waitServerStatus(unreadableId, QStringLiteral("delivered")));
}

TEST_F(ReceiveKindsStandin, TheOpenChatIsReadAtOnceAndAMutedOneNotifiesOnlyForMentions)
{
    const QString open = direct();
    // Must come before the send, since whether the chat is open is judged when the message
    // arrives. The effect is the status "read" on the server and no notification.
    chat::ActiveChatManager::instance().pushActive(open);
    const QString seen = send(sealedText(*a, open, QStringLiteral("you see this")));
    ASSERT_TRUE(waitStored(seen));
    EXPECT_TRUE(waitServerStatus(seen, QStringLiteral("read")));
    EXPECT_EQ(notificationsFor(seen), 0);
    // The manager is a shared instance, so the entry is taken out again before the part on
    // notifications, where an open chat would keep them away.
    chat::ActiveChatManager::instance().popActive(open);

    const QString quiet = direct();
    // The control case: this chat does notify before it is muted, so the silence checked later can
    // be put down to the muting.
    const QString first = send(sealedText(*a, quiet, QStringLiteral("first")));
    ASSERT_TRUE(waitStored(first));
    // The notification is posted after the row is stored.
    EXPECT_TRUE(QTest::qWaitFor([&] { return notificationsFor(first) == 1; }, 10000)) << notificationsFor(first);
    setMuted(quiet);
    const QString hushed = send(sealedText(*a, quiet, QStringLiteral("no one")));
    // A mention is written into the text as @[user id]; here it names B, and being sealed it can
    // be recognised only after decryption.
    const QString mention = send(sealedText(*a, quiet, QStringLiteral("hey @[%1]").arg(b.id)));
    const QString announcement = send(plainRow(a->id(), quiet, {{"is_announcement", true}, {"content", "all hands"}}));
    ASSERT_TRUE(waitStored(announcement));
    ASSERT_TRUE(waitStored(mention));
    ASSERT_TRUE(waitStored(hushed));
    // Waiting for both later notifications gives the hushed message, sent before them, its time to
    // notify wrongly before the zero is checked.
    EXPECT_TRUE(QTest::qWaitFor([&] { return notificationsFor(announcement) == 1 && notificationsFor(mention) == 1; }, 10000));
    EXPECT_EQ(notificationsFor(hushed), 0);
    for (const auto& shown : record.notifications())
        if (shown.messageId == mention) { EXPECT_TRUE(shown.isMention); }
}

// A member B has never met (no local row) is named from the server's
// profiles; once named, the group's later sentences name her also while the
// profiles cannot be read, in the chat list and in the notification.
TEST_F(ReceiveKindsStandin, AGroupSentenceNamesAMemberNeverMetHereAlsoOnceTheProfilesAreOutOfReach)
{
    patch(QStringLiteral("profiles?id=eq.") + a->id(), {{"display_name", "Anna A"}});
    const StandinProcess::User dora = server->createUser(QStringLiteral("dora"));
    const StandinProcess::User emil = server->createUser(QStringLiteral("emil"));
    patch(QStringLiteral("profiles?id=eq.") + dora.id, {{"display_name", "Dora Day"}});
    patch(QStringLiteral("profiles?id=eq.") + emil.id, {{"display_name", "Emil E"}});
    const QString team = group();
    // The body travels as compact JSON text in the content of a system row. The sender is A
    // whatever "by" says, which is what lets the last case name a different actor.
    const auto event = [&](const QJsonObject& body) {
        const QString content = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
        return send(plainRow(a->id(), team, {{"message_type", "system"}, {"type", "system"}, {"content", content}}));
    };
    // Falls back to an empty string while the chat row or its text does not exist yet, so it can
    // be polled from the start.
    const auto preview = [&] { return chatRow(team).value_or(chat::Chat{}).lastMessageText.value_or(QString()); };
    // Gives an empty string until a notification for this id has been recorded, so polling it
    // covers both the arrival and the wording.
    const auto body = [&](const QString& id) {
        for (const auto& shown : record.notifications())
            if (shown.messageId == id) return shown.body;
        return QString();
    };

    const QString added = event({{"k", "group_member_added"}, {"by", a->id()}, {"added", QJsonArray{dora.id}}});
    ASSERT_TRUE(waitStored(added));
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview() == QStringLiteral("Anna A added Dora Day"); }, 10000)) << preview().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return body(added) == QStringLiteral("Anna A added Dora Day"); }, 10000))
        << body(added).toStdString();

    // The profiles out of reach: Dora is named as the group last named her; Emil, never named, is "Member".
    network.cut = [](const QNetworkRequest& request, QNetworkAccessManager::Operation) {
        // path() leaves the query out, so this matches a profile request whatever its filter,
        // reads and writes alike, while messages and conversations still get through.
        return request.url().path().endsWith(QLatin1String("/rest/v1/profiles"));
    };
    const QString removed = event({{"k", "group_member_removed"}, {"by", a->id()}, {"removed", QJsonArray{dora.id}}});
    ASSERT_TRUE(waitStored(removed));
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview() == QStringLiteral("Anna A removed Dora Day"); }, 10000)) << preview().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return body(removed) == QStringLiteral("Anna A removed Dora Day"); }, 10000))
        << body(removed).toStdString();
    const QString stranger = event({{"k", "group_member_added"}, {"by", a->id()}, {"added", QJsonArray{emil.id}}});
    ASSERT_TRUE(waitStored(stranger));
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview() == QStringLiteral("Anna A added Member"); }, 10000)) << preview().toStdString();
    // One failed read for each of the two sentences sent during the cut is the least to expect;
    // repeated attempts may log more. This also shows that the names above did not come from a
    // fresh read.
    EXPECT_GE(logged(QStringLiteral("Group sentence: profiles not read")), 2);
    network.cut = {};

    // A sentence naming another member as its actor (written past the server's
    // check, with the service key) is told as its sender's.
    const QString forged = event({{"k", "group_member_left"}, {"by", dora.id}});
    ASSERT_TRUE(waitStored(forged));
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview() == QStringLiteral("Anna A left the group"); }, 10000)) << preview().toStdString();
    // The correction is made in the stored content, not just in the wording shown: "by" now holds
    // A's id, so a sentence built again from the row also names A.
    const QJsonObject kept = QJsonDocument::fromJson(stored(forged)->content.value_or(QString()).toUtf8()).object();
    EXPECT_EQ(kept.value(QStringLiteral("by")).toString(), a->id());
}

// A rename told in the group renames B's chat at once, to the name the
// server's row holds rather than the one the message carries.
TEST_F(ReceiveKindsStandin, ARenameToldInTheGroupTakesTheServersName)
{
    const QString team = group();
    // An ordinary message first gives B a chat row under the old name, so that the rename has
    // something to change.
    ASSERT_TRUE(waitStored(send(plainRow(a->id(), team))));
    ASSERT_EQ(chatRow(team).value_or(chat::Chat{}).name, QStringLiteral("team"));
    // The server's row is renamed before the message goes out, and to a different name than the
    // message carries. The three names "team", "Till crew" and "Something else" tell apart no
    // change, the server's name and the message's name.
    patch(QStringLiteral("conversations?id=eq.") + team, {{"name", "Till crew"}});
    const QString content = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"k", "group_name_changed"}, {"by", a->id()}, {"to", "Something else"}}).toJson(QJsonDocument::Compact));
    const QString renamed = send(plainRow(a->id(), team, {{"message_type", "system"}, {"type", "system"}, {"content", content}}));
    ASSERT_TRUE(waitStored(renamed));
    const auto name = [&] { return chatRow(team).value_or(chat::Chat{}).name.value_or(QString()); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return name() == QStringLiteral("Till crew"); }, 10000)) << name().toStdString();
}

TEST_F(ReceiveKindsStandin, ReactionsApplyToTheirParentAndNotifyOnlyOutsideABackfill)
{
    const QString talk = direct();
    // The parent's id is chosen before the parent exists, so the reaction can name it and arrive
    // first.
    const QString parent = receiveId();
    QJsonObject early = plainRow(a->id(), talk, {{"message_type", "reaction"}, {"type", "reaction"}, {"content", "👍"},
                                                 {"reply_to_message_id", parent}});
    const QString earlyId = send(early);
    // The log line proves the reaction was handled while its parent was missing. Without this wait
    // the parent might overtake it and the queue would go untested.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged(QStringLiteral("⏳ REACTION: Parent not found, queued")) == 1; }, 20000));
    QJsonObject parentRow = sealedText(*a, talk, QStringLiteral("the parent"));
    parentRow.insert(QStringLiteral("id"), parent);
    send(parentRow);
    ASSERT_TRUE(waitStored(parent));
    // Storing the parent is what releases the queued reaction, which may land a moment later,
    // hence the poll. The reaction lives on in the parent's reactions only; its own row is not
    // stored as a message.
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored(parent)->reactions.contains(QString::fromUtf8("👍")); }, 10000));
    EXPECT_FALSE(stored(earlyId).has_value());

    // B's own message, reacted to during a backfill and then outside one.
    chat::DatabaseService local(*database, {});
    // Chosen up front and passed to sendTextMessage, so that A's reactions can point at this
    // message.
    const QString mine = receiveId();
    auto written = local.sendTextMessage(talk, QStringLiteral("mine"), b.id, QStringLiteral("text"), mine);
    ASSERT_TRUE(QTest::qWaitFor([&] { return written.isFinished(); }, 10000));
    {
        // The flag is changed under the record's mutex, and the scope ends before the send so that
        // the lock is not held during the waits.
        QMutexLocker lock(&record.mutex);
        record.syncing = true;
    }
    const QString during = send(plainRow(a->id(), talk, {{"message_type", "reaction"}, {"content", "🎉"},
                                                         {"reply_to_message_id", mine}}));
    // The reaction must have been applied before syncing is cleared. Otherwise it could be handled
    // outside the backfill and notify, and the zero expected for it would depend on timing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(mine)->reactions.contains(QString::fromUtf8("🎉")); }, 20000));
    {
        QMutexLocker lock(&record.mutex);
        record.syncing = false;
    }
    const QString outside = send(plainRow(a->id(), talk, {{"message_type", "reaction"}, {"content", "❤️"},
                                                          {"reply_to_message_id", mine}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return notificationsFor(outside) == 1; }, 20000));
    // Read only after the later reaction has notified. The early one is silent too: it was put on
    // A's own message, not on one of B's.
    EXPECT_EQ(notificationsFor(during), 0);
    EXPECT_EQ(notificationsFor(earlyId), 0);
    for (const auto& shown : record.notifications())
        if (shown.messageId == outside) { EXPECT_EQ(shown.body, QString::fromUtf8("Reacted with ❤️")); }
    EXPECT_TRUE(QTest::qWaitFor([&] { return chatRow(talk)->lastMessageText == QString::fromUtf8("Reacted ❤️ to your message"); }, 10000));
    EXPECT_TRUE(waitServerStatus(outside, QStringLiteral("delivered")));

    // Withdrawn (an empty sealed emoji): the preview goes back to the newest real message.
    QJsonObject removal = sealedText(*a, talk, QString());
    removal.insert(QStringLiteral("message_type"), QStringLiteral("reaction"));
    removal.insert(QStringLiteral("reply_to_message_id"), mine);
    send(removal);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !stored(mine)->reactions.contains(QString::fromUtf8("❤️")); }, 20000));
    // The chat's preview is polled apart from the message's reactions, since the two need not
    // change at the same instant. The check asks only that the reaction's sentence is gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return chatRow(talk)->lastMessageText != QString::fromUtf8("Reacted ❤️ to your message"); }, 10000));

    // Reacted again, every message then deleted here, and the reaction withdrawn: nothing is left to show.
    send(plainRow(a->id(), talk, {{"message_type", "reaction"}, {"content", "👀"}, {"reply_to_message_id", mine}}));
    // The preview must show the new reaction before the messages are deleted, or the withdrawal
    // below would have nothing to clear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chatRow(talk)->lastMessageText == QString::fromUtf8("Reacted 👀 to your message"); }, 20000));
    // Only marks the rows as deleted: they stay in the table, but none of them may serve as the
    // chat's preview any more.
    auto deleted = database->run([talk](chat::ChatDatabaseBase& db) {
        (void)db.connection().execute("UPDATE messages SET is_deleted = 1 WHERE conversation_id = ?", {talk});
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return deleted.isFinished(); }, 10000));
    QJsonObject last = sealedText(*a, talk, QString());
    last.insert(QStringLiteral("message_type"), QStringLiteral("reaction"));
    last.insert(QStringLiteral("reply_to_message_id"), mine);
    send(last);
    EXPECT_TRUE(QTest::qWaitFor([&] { return chatRow(talk)->lastMessageText == QStringLiteral("No messages yet"); }, 20000));
    EXPECT_EQ(chatRow(talk)->lastMessageId, std::nullopt);
}

TEST_F(ReceiveKindsStandin, AReactionNamingAMessageOfAnotherConversationIsDropped)
{
    // B's own message in a conversation A has no part in; A reacts to its id from their direct chat.
    const QString talk = direct();
    // A random id for a conversation known only from the message B writes next, so it cannot
    // coincide with the direct chat.
    const QString elsewhere = QUuid::createUuid().toString(QUuid::WithoutBraces);
    chat::DatabaseService local(*database, {});
    const QString target = receiveId();
    auto written = local.sendTextMessage(elsewhere, QStringLiteral("not yours"), b.id, QStringLiteral("text"), target);
    ASSERT_TRUE(QTest::qWaitFor([&] { return written.isFinished(); }, 10000));
    const QString reaction = send(plainRow(a->id(), talk, {{"message_type", "reaction"}, {"type", "reaction"},
                                                           {"content", "😈"}, {"reply_to_message_id", target}}));
    // Ends on either outcome, the drop being logged or the emoji landing. A wrongly applied
    // reaction thus fails at once on the check below that names it, not after 20 seconds on a
    // timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return logged(QStringLiteral("of another conversation; dropped")) == 1 ||
               stored(target)->reactions.contains(QString::fromUtf8("😈"));
    }, 20000));
    EXPECT_FALSE(stored(target)->reactions.contains(QString::fromUtf8("😈")));
    EXPECT_EQ(notificationsFor(reaction), 0);
    // The chat may have no row at all, as nothing that would be stored was sent in it; that counts
    // as a pass too.
    const std::optional<chat::Chat> chat = chatRow(talk);
    EXPECT_FALSE(chat && chat->lastMessageText.value_or(QString()).contains(QString::fromUtf8("😈")));
}

// A reaction is one emoji: a row whose text is long or runs over lines (a
// broken or hostile client's) is dropped, never put under the message, in
// its chip, the chat's preview or a notice; a real one after it still lands.
TEST_F(ReceiveKindsStandin, AReactionThatIsNoEmojiIsDropped)
{
    const QString talk = direct();
    chat::DatabaseService local(*database, {});
    const QString mine = receiveId();
    auto written = local.sendTextMessage(talk, QStringLiteral("mine"), b.id, QStringLiteral("text"), mine);
    ASSERT_TRUE(QTest::qWaitFor([&] { return written.isFinished(); }, 10000));
    // One visible emoji joined from several code points, 15 UTF-16 units in QString's count. A
    // length limit has to let it through, so testing for a single character would be wrong.
    const QString longest = QString::fromUtf8("👩🏻‍❤️‍💋‍👨🏼");  // among the longest real emoji
    // The last two cases are only 7 and 2 characters long, so a limit on length alone would not
    // stop them.
    const struct {
        const char* what;
        QString content;
    } cases[] = {{"100,000 characters", QString(100000, u'x')},
                 {"two lines", QStringLiteral("ok\nmore")},
                 {"a control character", QStringLiteral("a\x07")}};
    // The log count runs on over the whole test, so the first case expects one line, the second
    // two and the third three.
    int dropped = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString reaction = send(plainRow(a->id(), talk, {{"message_type", "reaction"}, {"type", "reaction"},
                                                               {"content", c.content}, {"reply_to_message_id", mine}}));
        ++dropped;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return logged(QStringLiteral("is no emoji; dropped")) == dropped ||
                   chat::MessageReactions::_parseReactionsJson(stored(mine)->reactions) != chat::ReactionMap{};
        }, 20000));
        // Compared as a parsed map, so it does not matter how the column spells "no reactions".
        EXPECT_EQ(chat::MessageReactions::_parseReactionsJson(stored(mine)->reactions), chat::ReactionMap{});
        EXPECT_EQ(notificationsFor(reaction), 0);
        EXPECT_FALSE(stored(reaction).has_value());
    }
    // Sent last, to show that the three dropped rows do not block a proper reaction to the same
    // message.
    send(plainRow(a->id(), talk, {{"message_type", "reaction"}, {"type", "reaction"}, {"content", longest},
                                  {"reply_to_message_id", mine}}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored(mine)->reactions.contains(longest); }, 20000));
    const std::optional<chat::Chat> chat = chatRow(talk);
    EXPECT_FALSE(chat && chat->lastMessageText.value_or(QString()).contains(QStringLiteral("xxxx")));
}

// Reactions come only as reaction rows, each under its own sender: a message
// row's own reactions column, which its author alone may write, names nobody.
TEST_F(ReceiveKindsStandin, AMessageRowCannotPutReactionsUnderOtherMembersNames)
{
    const QString team = group();
    // A claims a thumbs-up by both B and C in the column of A's own message.
    const QJsonObject claimed{{QString::fromUtf8("👍"), QJsonArray{b.id, c->id()}}};
    const QString text = send(plainRow(a->id(), team, {{"reactions", claimed}}));
    ASSERT_TRUE(waitStored(text));
    EXPECT_EQ(chat::MessageReactions::_parseReactionsJson(stored(text)->reactions), chat::ReactionMap{});

    // Written afterwards, and marked edited so that the edit catch-up reads the row again.
    patch(QStringLiteral("messages?id=eq.") + text, {{"reactions", claimed}, {"content", "plain, edited"}, {"is_edited", true}});
    // The edited text shows that B has taken in the changed row; only then does the sync read it
    // once more, so the claim is tried by both routes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(text)->content == std::optional(QStringLiteral("plain, edited")); }, 20000));
    ASSERT_TRUE(runSync());
    EXPECT_EQ(chat::MessageReactions::_parseReactionsJson(stored(text)->reactions), chat::ReactionMap{});

    // C's own reaction row still lands under C.
    send(plainRow(c->id(), team, {{"message_type", "reaction"}, {"type", "reaction"}, {"content", "🎉"},
                                  {"reply_to_message_id", text}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(text)->reactions.contains(QString::fromUtf8("🎉")); }, 20000));
    // Compares the whole map, so this passes only if C's emoji stands alone and nothing of the
    // claimed thumbs-up has come in with it.
    EXPECT_EQ(chat::MessageReactions::_parseReactionsJson(stored(text)->reactions),
              (chat::ReactionMap{{QString::fromUtf8("🎉"), {c->id()}}}));
}

}  // namespace
}  // namespace orvo::test
