/*
 * Words the dialogs and summaries for deleting and forwarding messages in Arabic or English, and
 * runs both operations as chains of asynchronous steps. Each chain is a shared routine that starts
 * one operation through an injected function and, when the reply arrives, calls itself with the
 * next index and the updated tally. An index past the end publishes the tally and finishes the
 * promise behind the returned future. The routines capture this object by raw pointer, so it has
 * to outlive a running chain.
 */
#include "app/features/chat/models/message_actions.h"
#include "app/features/chat/models/chat_texts.h"
#include "app/l10n/plural_rules.h"

#include "chat/state/future_reply.h"
#include "chat/state/pending_messages.h"
#include "chat/utils/logger.h"

#include <QPromise>
#include <QSet>

#include <memory>

namespace orvo {

namespace {

const QColor kGreen(0x43, 0xA0, 0x47);
const QColor kOrange(0xFB, 0x8C, 0x00);
// Begins with a space because it is appended directly to the subject of the sentence, as in "This
// message" or "These messages"; the Arabic text below does the same.
const QString kCannotUndo = QStringLiteral(" will be permanently deleted from your device. This action cannot be undone.");
const QString kCannotUndoAr = QStringLiteral(" نهائيًا من جهازك. لا يمكن التراجع عن هذا الإجراء.");

// A count of messages or chats as Arabic says it: one and two by the word's
// own forms, 3 to 10 in the plural, 11 and up in the singular.
QString arabicCount(int n, const char* one, const char* two, const char* plural, const char* singular)
{
    // Only the later forms carry the digits; the forms for one and two already say the number in
    // the word itself.
    const QString number = QString::number(n) + QLatin1Char(' ');
    return PluralRules::select(QStringLiteral("ar"), n,
                               PluralForms{QString::fromUtf8(one), QString::fromUtf8(two), number + QString::fromUtf8(plural),
                                           number + QString::fromUtf8(singular), number + QString::fromUtf8(singular)});
}

QString arabicMessages(int n) { return arabicCount(n, "رسالة واحدة", "رسالتين", "رسائل", "رسالة"); }
QString arabicChats(int n) { return arabicCount(n, "محادثة واحدة", "محادثتين", "محادثات", "محادثة"); }

// Turns a finished future into text, where an empty string means success.
QString errorText(QFuture<void> done)
{
    try {
        // Rethrows an exception stored in the future. The callers pass a future whose reply has
        // arrived, so this isn't meant to block the UI thread.
        done.waitForFinished();
        return {};
    } catch (const std::exception& e) {
        const QString what = QString::fromUtf8(e.what());
        // An exception without a message still has to give some text, or it would be counted as a
        // success.
        return what.isEmpty() ? QStringLiteral("error") : what;
    } catch (...) {
        return QStringLiteral("error");
    }
}

}  // namespace

ConfirmText MessageActions::deleteForMe()
{
    if (chat_text::arabic()) return {QStringLiteral("حذف الرسالة"), QStringLiteral("سيتم حذف هذه الرسالة") + kCannotUndoAr};
    return {QStringLiteral("Delete Message"), QStringLiteral("This message") + kCannotUndo};
}

// English names only, matched without regard to case; an unknown type falls back to "Message".
QString MessageActions::typeName(const QString& type)
{
    const QString t = type.toLower();
    if (t == QLatin1String("video")) return QStringLiteral("Video");
    if (t == QLatin1String("document")) return QStringLiteral("Document");
    if (t == QLatin1String("voice") || t == QLatin1String("audio")) return QStringLiteral("Voice Message");
    if (t == QLatin1String("image")) return QStringLiteral("Image");
    return QStringLiteral("Message");
}

ConfirmText MessageActions::deleteTyped(const QString& type)
{
    if (chat_text::arabic()) {
        // Repeats the cases of typeName with Arabic names, so a kind added in one place is needed
        // in the other too.
        const QString t = type.toLower();
        const QString name = t == QLatin1String("video")      ? QStringLiteral("الفيديو")
                             : t == QLatin1String("document") ? QStringLiteral("المستند")
                             : t == QLatin1String("voice") || t == QLatin1String("audio") ? QStringLiteral("الرسالة الصوتية")
                             : t == QLatin1String("image")    ? QStringLiteral("الصورة")
                                                              : QStringLiteral("الرسالة");
        return {QStringLiteral("حذف ") + name, QStringLiteral("سيتم حذف ") + name + kCannotUndoAr};
    }
    const QString name = typeName(type);
    // Lowered for the middle of the sentence: "audio" gives the title "Delete Voice Message" and a
    // text starting "This voice message".
    return {QStringLiteral("Delete ") + name, QStringLiteral("This ") + name.toLower() + kCannotUndo};
}

ConfirmText MessageActions::deleteSeveral(int count)
{
    if (chat_text::arabic())
        return {QStringLiteral("حذف %1؟").arg(arabicMessages(count)), QStringLiteral("سيتم حذف هذه الرسائل") + kCannotUndoAr};
    return {QStringLiteral("Delete %1 messages?").arg(count),
            QStringLiteral("These messages") + kCannotUndo};
}

QString MessageActions::forwardingSeveral(int count)
{
    if (chat_text::arabic()) return QStringLiteral("جارٍ إعادة توجيه %1...").arg(arabicMessages(count));
    return QStringLiteral("Forwarding %1 messages...").arg(count);
}

QString MessageActions::selectedTitle(int count)
{
    if (chat_text::arabic()) return QStringLiteral("تم تحديد %1").arg(count);
    return QStringLiteral("%1 selected").arg(count);
}

QStringList MessageActions::distinct(const QStringList& chatIds)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString& id : chatIds) {
        // The set answers whether an id was seen and the list keeps the order: b, a, b gives b, a.
        if (!seen.contains(id)) {
            seen.insert(id);
            out << id;
        }
    }
    return out;
}

ActionSummary MessageActions::forwardedOne(int successes, int chats)
{
    if (chat_text::arabic()) {
        if (successes == chats) return {QStringLiteral("تمت إعادة التوجيه إلى %1").arg(arabicChats(chats)), kGreen};
        return {QStringLiteral("تمت إعادة توجيه %1 من %2 بنجاح").arg(successes).arg(chats), kOrange};
    }
    // One message to several chats, so the counts are chats: 3 of 3 gives "Forwarded to 3 chats"
    // in green, 2 of 3 gives "2/3 forwarded successfully" in orange.
    if (successes == chats)
        return {QStringLiteral("Forwarded to %1 chat%2").arg(chats).arg(chats == 1 ? "" : "s"), kGreen};
    return {QStringLiteral("%1/%2 forwarded successfully").arg(successes).arg(chats), kOrange};
}

ActionSummary MessageActions::forwardedSeveral(int messages, int successes, int sends)
{
    if (chat_text::arabic()) {
        if (successes == sends) return {QStringLiteral("تمت إعادة توجيه %1").arg(arabicMessages(messages)), kGreen};
        return {QStringLiteral("تمت إعادة توجيه %1 من %2 عمليات إرسال").arg(successes).arg(sends), kOrange};
    }
    // A send is one message to one chat. Three messages to two chats make 6 sends: all 6 done
    // reads "Forwarded 3 messages", 5 done reads "Forwarded 5 of 6 sends".
    if (successes == sends) return {QStringLiteral("Forwarded %1 messages").arg(messages), kGreen};
    return {QStringLiteral("Forwarded %1 of %2 sends").arg(successes).arg(sends), kOrange};
}

// Both pointers are borrowed, not owned. Without a pending list, deletions skip the optimistic
// entries.
MessageActions::MessageActions(HardDelete hardDelete, Forward forward, chat::PendingMessages* pending, QObject* context)
    : hardDelete_(std::move(hardDelete)), forward_(std::move(forward)), pending_(pending), context_(context)
{
}

QFuture<MessageActions::Tally> MessageActions::deleteMessages(const QStringList& ids, const QString& logPrefix)
{
    // One after the other, each awaited: the next starts from the last's continuation.
    auto promise = std::make_shared<QPromise<Tally>>();
    promise->start();
    QFuture<Tally> result = promise->future();
    // The routine refers to itself through a weak pointer; a strong one would form a cycle that
    // keeps it and the promise alive for good.
    auto step = std::make_shared<std::function<void(int, Tally)>>();
    // The pending reply holds the routine; nothing else does, so it ends with the last.
    *step = [this, ids, logPrefix, promise, weak = std::weak_ptr(step)](int i, Tally tally) {
        // The normal end of the chain, reached at once with a zero tally when there are no ids.
        if (i >= ids.size()) {
            promise->addResult(tally);
            promise->finish();
            return;
        }
        const QString id = ids[i];
        // Without a delete function the step gets a ready future and counts as a success.
        QFuture<void> done = hardDelete_ ? hardDelete_(id) : QtFuture::makeReadyFuture();
        // The lock succeeds because a strong pointer exists during every call: the local one for
        // the first step, the running callback's for the later ones.
        chat::onFutureReply(done, context_, [this, id, logPrefix, step = weak.lock(), i, tally](QFuture<void> finished) mutable {
            const QString error = errorText(finished);
            ++tally.sends;
            if (error.isEmpty()) {
                // The optimistic entry goes only after the deletion succeeded, so a failed message
                // stays in the list.
                ++tally.successes;
                // An optimistic entry has no row (or one its send made): either way it goes.
                if (pending_) pending_->removePendingMessages({id});
            } else {
                ++tally.failures;
                // Keeps the latest error only; earlier ones are found in the log.
                tally.lastError = error;
                chat::Logger::error(logPrefix + id + QStringLiteral(": ") + error);
            }
            (*step)(i + 1, tally);
        });
    };
    (*step)(0, {});
    return result;
}

QFuture<MessageActions::Tally> MessageActions::forwardMessages(const std::vector<chat::Message>& messages,
                                                              const QStringList& chatIds,
                                                              const std::optional<QString>& caption)
{
    auto promise = std::make_shared<QPromise<Tally>>();
    promise->start();
    QFuture<Tally> result = promise->future();
    // Repeated chats are dropped before anything is counted, so a chat gets each message once and
    // the tally counts distinct chats.
    const QStringList targets = distinct(chatIds);
    auto step = std::make_shared<std::function<void(std::size_t, Tally)>>();
    *step = [this, messages, targets, caption, promise, weak = std::weak_ptr(step)](std::size_t i, Tally tally) {
        // With no chats the chain ends here before the forward function is ever called.
        if (i >= messages.size() || targets.isEmpty()) {
            promise->addResult(tally);
            promise->finish();
            return;
        }
        // Chosen by position, not by time, so the caller's order decides which message carries the
        // caption.
        const std::optional<QString> withCaption = i + 1 == messages.size() ? caption : std::nullopt;
        // Without a forward function the reply is an empty list, so every target counts as failed,
        // unlike a missing delete function.
        QFuture<QList<QPair<QString, bool>>> sent =
            forward_ ? forward_(messages[i], targets, withCaption) : QtFuture::makeReadyFuture(QList<QPair<QString, bool>>());
        chat::onFutureReply(sent, context_, [step = weak.lock(), i, tally, n = targets.size()](QFuture<QList<QPair<QString, bool>>> done) mutable {
            // Counted from the targets and before the result is read, so a reply that throws or
            // lists fewer chats still counts all of them as sends.
            tally.sends += int(n);
            try {
                // Reading the result rethrows a failed future's exception, which is logged below
                // while the chain goes on to the next message.
                for (const auto& [chat, ok] : done.result()) tally.successes += ok ? 1 : 0;
            } catch (const std::exception& e) {
                chat::Logger::error(QStringLiteral("Forward failed: %1").arg(QString::fromUtf8(e.what())));
            }
            // Derived from the running totals: two messages to three chats, the second one
            // throwing, give 6 sends, 3 successes and 3 failures.
            tally.failures = tally.sends - tally.successes;
            (*step)(i + 1, tally);
        });
    };
    (*step)(0, {});
    return result;
}

}  // namespace orvo
