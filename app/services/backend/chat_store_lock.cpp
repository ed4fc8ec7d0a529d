/*
 * Runs the opening and sealing of a chat store as chains of callbacks. Credential store entries
 * are read, saved and erased one after the other, each step started by the answer to the one
 * before; the seal's file work goes through onWorker() to a pool with one thread and answers on
 * the UI thread. open() waits while closing_ is above zero, then seals the folders of others,
 * opens hers and puts her keys back. close() reads the keys, seals, and erases them from the store
 * once the seal succeeded. Copies are dropped in that order so that a failed step leaves the keys
 * in one of the two places.
 */
#include "app/services/backend/chat_store_lock.h"

#include "app/core/app_logger.h"
#include "backend/client/token_store.h"
#include "chat/crypto/chat_key_names.h"
#include "chat/services/message_backfill.h"

#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent>

#include <memory>

namespace orvo {

namespace {

QString lockText(const char* text) { return QString::fromUtf8(text); }

// Runs `work` on `pool`; `done` hears on the UI thread whether it threw, and why.
template <typename Result, typename Work, typename Then>
void onWorker(QThreadPool& pool, QObject* context, Work work, Then then)
{
    // `Result` must be default-constructible: a throwing `work` answers with an empty one and the
    // error text, so `then` must look at the text first.
    QtConcurrent::run(&pool, [work]() -> std::pair<Result, QString> {
        try {
            return {work(), QString()};
        } catch (const std::exception& error) {
            return {Result{}, QString::fromUtf8(error.what())};
        }
    }).then(context, [then](const std::pair<Result, QString>& answer) { then(answer.first, answer.second); });
}

}  // namespace

ChatStoreLock::ChatStoreLock(const QString& dataFolder, backend::TokenStore& keys, QObject* parent)
    : QObject(parent), seal_(dataFolder), keys_(&keys)
{
    // A single thread makes the file steps run one at a time in the order they were queued.
    worker_.setMaxThreadCount(1);
}

// File work already handed to the pool finishes before the members go.
ChatStoreLock::~ChatStoreLock() { worker_.waitForDone(); }

bool ChatStoreLock::isSealed(const QString& userId) const
{
    // With the folder present the chat counts as open even when a sealed file lies beside it, as
    // after keys that did not all go back.
    return QFileInfo::exists(seal_.sealedFileOf(userId)) && !QFileInfo(seal_.folderOf(userId)).isDir();
}

void ChatStoreLock::expectClose() { ++closing_; }

void ChatStoreLock::closed()
{
    // Example: two sign-outs under way make closing_ 2. The first to finish leaves 1 and the
    // openings keep waiting; the second leaves 0 and they run.
    if (closing_ > 0) --closing_;
    if (closing_ > 0) return;
    // The list is emptied before it is walked, so an opening that has to queue again lands in the
    // new list and not in the one being iterated.
    for (auto& next : std::exchange(waiting_, {})) next();
}

void ChatStoreLock::open(const QString& userId, const QString& password, Done done)
{
    if (closing_ > 0) {
        // A sign-out's seal comes first: the keys in the store are still hers.
        QPointer<ChatStoreLock> self(this);
        waiting_.push_back([self, userId, password, done] {
            if (self) self->open(userId, password, done);
        });
        return;
    }
    QStringList others = seal_.openFolders();
    // The keys in the credential store are of whoever left her folder open;
    // when hers lies open too they stay hers, and the others' files go alone.
    const bool ownOpen = others.removeAll(userId) > 0;
    QPointer<ChatStoreLock> self(this);
    // Example: folders of A and B lie open and B signs in. `others` is then just A, ownOpen is
    // true, and A's files are sealed without the keys in the store.
    sealOthers(others, !ownOpen, [self, userId, password, done] {
        if (!self) return;
        // The worker gets a copy of the seal, so it does not reach into this object from its
        // thread.
        const ChatStoreSeal seal = self->seal_;
        onWorker<ChatStoreSeal::OpenResult>(
            self->worker_, self, [seal, userId, password] { return seal.open(userId, password); },
            [self, userId, done](ChatStoreSeal::OpenResult result, const QString& error) {
                if (!self) return;
                if (!error.isEmpty()) {
                    AppLogger::e(lockText("The sealed chat could not be opened"), error);
                    return done(false, error);
                }
                if (result.outcome == ChatStoreSeal::Opened::setAside) {
                    AppLogger::w(lockText("The sealed chat does not open with this password (set elsewhere): kept aside, "
                                          "the chat begins again from what the server holds"));
                    // Her new chat file holds nothing: the backfill reads again from her first sign-in here.
                    chat::MessageBackfill::forgetProgress(userId);
                }
                // Nothing was unsealed, so there are no keys to put back, and the sign-in goes on.
                if (result.outcome != ChatStoreSeal::Opened::opened) return done(true, {});
                AppLogger::i(lockText("Sealed chat opened"));
                self->putBackKeys(std::move(result.keys), [self, userId, done](bool ok, const QString& why) {
                    // Kept while any key did not go back: the next opening reads them again.
                    if (ok && self) self->seal_.dropSealed(userId);
                    done(ok, why);
                });
            });
    });
}

// Takes one folder off the list and calls itself with the rest; `next` runs when the list is
// empty. A folder that fails to seal is logged and skipped, so it does not block the sign-in.
void ChatStoreLock::sealOthers(QStringList open, bool withKeys, std::function<void()> next)
{
    if (open.isEmpty()) return next();
    const QString userId = open.takeFirst();
    QPointer<ChatStoreLock> self(this);
    readKeys([self, userId, open, withKeys, next](Keys keys, const QString& error) {
        if (!self) return;
        // An empty list also makes eraseKeys() below do nothing, so keys that were not sealed stay
        // in the credential store.
        if (!error.isEmpty() || !withKeys) keys.clear();  // the folder is sealed all the same
        const ChatStoreSeal seal = self->seal_;
        onWorker<bool>(
            self->worker_, self, [seal, userId, keys] { return seal.seal(userId, keys), true; },
            [self, userId, keys, open, withKeys, next](bool, const QString& failed) {
                if (!self) return;
                if (!failed.isEmpty()) {
                    AppLogger::e(lockText("A chat folder left open could not be sealed"), failed);
                    return self->sealOthers(open, withKeys, next);
                }
                AppLogger::i(lockText("A chat folder left open by an earlier sign-in was sealed"));
                self->eraseKeys(keys, [self, open, withKeys, next] {
                    if (self) self->sealOthers(open, withKeys, next);
                });
            });
    });
}

// Each path that reaches an answer calls closed(), success or not; an opening queued behind this
// sign-out would otherwise wait for good.
void ChatStoreLock::close(const QString& userId, Done done)
{
    QPointer<ChatStoreLock> self(this);
    readKeys([self, userId, done](Keys keys, const QString& error) {
        if (!self) return;
        if (!error.isEmpty()) {
            // Her keys stay where they are rather than be lost; her files are sealed.
            AppLogger::e(lockText("The chat's keys could not be read at sign-out"), error);
            keys.clear();
        }
        const ChatStoreSeal seal = self->seal_;
        onWorker<bool>(
            self->worker_, self, [seal, userId, keys] { return seal.seal(userId, keys), true; },
            [self, keys, done, error](bool, const QString& failed) {
                if (!self) return;
                if (!failed.isEmpty()) {
                    AppLogger::e(lockText("The chat could not be sealed at sign-out"), failed);
                    self->closed();
                    return done(false, failed);
                }
                // Erased after the seal was written, never before: until then the credential store
                // holds the sole copy.
                self->eraseKeys(keys, [self, done, error] {
                    AppLogger::i(lockText("Chat sealed at sign-out"));
                    if (self) self->closed();
                    // The files are sealed here even when the keys could not be read; `done` then
                    // hears false with the read error.
                    done(error.isEmpty(), error);
                });
            });
    });
}

void ChatStoreLock::changePassword(const QString& userId, const QString& oldPassword, const QString& newPassword,
                                   Done done)
{
    const ChatStoreSeal seal = seal_;
    onWorker<bool>(
        worker_, this,
        [seal, userId, oldPassword, newPassword] {
            // Without a key file there is nothing to re-wrap, so one is made under the new
            // password at once. Otherwise rewrap() answers false when the old password does not
            // open the seal.
            if (!seal.hasKey(userId)) {
                seal.ensureKey(userId, newPassword);
                return true;
            }
            return seal.rewrap(userId, oldPassword, newPassword);
        },
        [done](bool rewrapped, const QString& error) {
            if (!error.isEmpty()) AppLogger::e(lockText("The chat's seal could not follow the new password"), error);
            else if (!rewrapped) AppLogger::w(lockText("The chat's seal did not open with the old password"));
            else AppLogger::i(lockText("The chat's seal follows the new password"));
            // `done` may be empty here, unlike in open() and close(), which call theirs untested.
            if (done) done(error.isEmpty() && rewrapped, error);
        });
}

void ChatStoreLock::readKeys(std::function<void(Keys, QString)> done)
{
    readKeysFrom(chat::ChatKeyNames().all(), {}, std::move(done));
}

// Collects one record per call. A record without a value is skipped; the first error ends the walk
// and hands back no keys at all, so a caller does not take part of them for the whole.
void ChatStoreLock::readKeysFrom(QStringList records, Keys keys, std::function<void(Keys, QString)> done)
{
    if (records.isEmpty()) return done(std::move(keys), {});
    const QString record = records.takeFirst();
    QPointer<ChatStoreLock> self(this);
    keys_->load(chat::ChatKeyNames::storeKeyOf(record),
                [self, record, records, keys, done](std::optional<QString> value, const QString& error) mutable {
                    if (!self) return;
                    if (!error.isEmpty()) return done({}, error);
                    // The value ChatKeyNames holds for the record travels with the key, and
                    // putBackKeys() restores both.
                    if (value) keys.push_back({record, *value, chat::ChatKeyNames().valueOf(record)});
                    self->readKeysFrom(std::move(records), std::move(keys), std::move(done));
                });
}

// Works from the back of the list. An entry that cannot be removed is logged and the rest still
// go, so `done` carries no result.
void ChatStoreLock::eraseKeys(Keys keys, std::function<void()> done)
{
    if (keys.empty()) return done();
    const ChatStoreSeal::KeyEntry entry = keys.back();
    keys.pop_back();
    chat::ChatKeyNames().forget(entry.record);
    QPointer<ChatStoreLock> self(this);
    keys_->erase(chat::ChatKeyNames::storeKeyOf(entry.record),
                 [self, entry, keys, done](bool ok, const QString& error) mutable {
                     if (!ok) AppLogger::e(lockText("A chat key could not be removed at sign-out"), entry.record + lockText(": ") + error);
                     if (self) self->eraseKeys(std::move(keys), std::move(done));
                 });
}

// Tries each key even after one failed and joins the errors with "; ". `done` hears true when none
// failed, and on that open() drops the sealed file.
void ChatStoreLock::putBackKeys(Keys keys, Done done, QStringList failures)
{
    if (keys.empty()) return done(failures.isEmpty(), failures.join(lockText("; ")));
    const ChatStoreSeal::KeyEntry entry = keys.back();
    keys.pop_back();
    QPointer<ChatStoreLock> self(this);
    keys_->save(chat::ChatKeyNames::storeKeyOf(entry.record), entry.value,
                [self, entry, keys, done, failures](bool ok, const QString& error) mutable {
                    if (!self) return;
                    // Restored after the save succeeded, so the record's value does not speak of a
                    // key the store lacks.
                    if (ok) chat::ChatKeyNames().restore(entry.record, entry.recordValue);
                    else failures << error;
                    self->putBackKeys(std::move(keys), std::move(done), std::move(failures));
                });
}

}  // namespace orvo

#include "moc_chat_store_lock.cpp"
