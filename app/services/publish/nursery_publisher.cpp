/*
 * Sends local rows to the backend through `NurseryRemote` and records in the local database what
 * went out. `publishRows` drives a step: it hands each row to a function, collects marks for the
 * rows that went up and moves the step's watermark at the end. Files go up before the row that
 * names them, and the folder is swept only afterwards, so a published row does not point at a
 * removed object. Marks wait in `pendingMarks_` and must be flushed before a step ends or throws.
 * `remote_` tells by its flags how the last call failed, which decides between skipping one row
 * and ending the run.
 */
#include "app/services/publish/nursery_publisher.h"

#include "app/core/app_logger.h"
#include "app/services/sync/parked_rows.h"
#include "app/data/app_database.h"
#include "app/services/publish/nursery_remote.h"
#include "app/services/sync/sync_run.h"
#include "app/services/sync/sync_values.h"
#include "app/services/sync/watermark_store.h"
#include "backend/client/storage_client.h"
#include "base/sqlite/transaction.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

namespace orvo {

// The database and the remote are held by reference and must outlive the publisher. `requestSync`
// may be left empty; a missing remote id is then only logged.
NurseryPublisher::NurseryPublisher(AppDatabase& db, NurseryRemote& remote, QString companyId, SyncRequest requestSync)
    : db_(db), remote_(remote), companyId_(std::move(companyId)), requestSync_(std::move(requestSync))
{
}

void NurseryPublisher::publishAll()
{
    publishTasks();
    publishNotes();
    publishEvents();
}

bool NurseryPublisher::publishScheduled()
{
    // At most one refusal is parked, under a fixed entity and row. `waiting` says that it exists,
    // `due` whether its next try has come: parked and not due skips the run, parked and due tries
    // again.
    ParkedRows parked(db_.connection());
    bool waiting = false;
    for (const ParkedRow& row : parked.all())
        if (row.entity == kRefusalEntity && row.rowId == kRefusalRow) waiting = true;
    if (waiting && !parked.due(kRefusalEntity).contains(kRefusalRow)) {
        AppLogger::d(QStringLiteral("Skipping Supabase nursery sync: the backend refused it; waiting for the next try"));
        return false;
    }
    // While this is set, `upsertRow` turns a refusal into an exception, so one refused row ends
    // the run instead of each row being refused and logged in turn.
    stopOnRefusal_ = true;
    try {
        publishAll();
        stopOnRefusal_ = false;
    } catch (const NurseryBackendRefused& error) {
        stopOnRefusal_ = false;
        // Parking under the same key again is what the next scheduled run reads to decide whether
        // it has to wait.
        parked.park(kRefusalEntity, kRefusalRow,
                    QStringLiteral("The backend refused the school publication: ") + QString::fromUtf8(error.what()));
        return false;
    }
    // Reached only when all three steps returned, so a run that ended early leaves the parked
    // refusal in place.
    if (waiting) parked.release(kRefusalEntity, kRefusalRow);
    return true;
}

// Each character outside the ASCII set becomes an underscore, so "é 1.pdf" gives "__1.pdf".
// Different names can meet in one result ("a b" and "a_b"); the index and digest in `objectTail`
// keep their objects apart.
QString NurseryPublisher::safeName(const QString& name)
{
    static const QRegularExpression unsafe(QStringLiteral("[^a-zA-Z0-9._-]"));
    return QString(name).replace(unsafe, QStringLiteral("_"));
}

QStringList NurseryPublisher::parseList(const QString& text)
{
    // Both forms must be valid as a whole to count as JSON: "[1,2]" parses, but its items are not
    // strings, so it falls through to the comma split and gives "[1" and "2]".
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error == QJsonParseError::NoError && document.isArray()) {
        QStringList items;
        bool allText = true;
        for (const QJsonValue& item : document.array()) {
            if (!item.isString()) allText = false;
            items.append(item.toString());
        }
        if (allText) return items;
    }
    QStringList pieces;
    // Empty pieces stay, so positions still match between parallel lists: "a,,b" gives three
    // entries. An empty text gives one empty entry, which is why callers test for emptiness first.
    for (const QString& piece : text.split(QLatin1Char(','))) pieces.append(piece.trimmed());
    return pieces;
}

NurseryPublisher::Uploads NurseryPublisher::uploadAttachments(const QString& bucket, const QString& folder,
                                                              const QString& namesText, const QString& dataText,
                                                              const QString& typesText)
{
    Uploads result;
    // No attachment left: whatever the folder still holds is stale.
    if (namesText.isEmpty() || dataText.isEmpty()) {
        // With `kept` and `tails` empty, `removeStale` treats every object listed in the folder as
        // stale.
        result.sweep = true;
        return result;
    }
    const QStringList names = parseList(namesText);
    const QStringList contents = parseList(dataText);
    const QStringList types = typesText.isEmpty() ? QStringList() : parseList(typesText);
    // Names and contents are paired by position alone, so lists of different length cannot be
    // matched. `sweep` stays false here and the folder's objects are left alone.
    if (names.size() != contents.size()) {
        AppLogger::w(QStringLiteral("Attachment count mismatch: %1 names vs %2 data entries").arg(names.size()).arg(contents.size()));
        return result;
    }
    // A file the folder holds already (published by the device that made the
    // row, before this one pulled it) is named again, not uploaded again.
    const QString prefix = companyId_ + QLatin1Char('/') + folder;
    QStringList stored;
    // The listing only saves uploads, so its failure is not fatal. `listAll` may have added some
    // pages before it failed; clearing them makes every file go up afresh.
    if (const auto error = listAll(bucket, prefix, &stored)) stored.clear();
    QStringList kept;
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        const QString type = i < types.size() && !types[i].isEmpty() ? types[i] : QStringLiteral("application/octet-stream");
        // Without the abort option Qt skips invalid characters and would return damaged bytes as
        // if they were the file.
        const auto decoded = QByteArray::fromBase64Encoding(contents[i].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            AppLogger::e(QStringLiteral("Failed to upload attachment \"%1\" to Supabase Storage: contents are not Base64").arg(name));
            continue;  // unreadable stored contents never go up: retrying cannot help
        }
        const QByteArray& bytes = *decoded;
        // A file of exactly 10'485'760 bytes still passes. A skipped file leaves `complete`
        // untouched, so it does not hold back the row.
        if (bytes.size() > kMaxAttachmentBytes) {
            AppLogger::w(QStringLiteral("Attachment \"%1\" exceeds 10MB limit (%2 bytes), skipping").arg(name).arg(bytes.size()));
            continue;
        }
        // The index is the position in `names`, counting skipped files: if the second of three is
        // unreadable, the third still gets "_2_". A file therefore keeps its tail from run to run
        // while its place, type, name and bytes stay the same.
        const QString tail = objectTail(i, bytes, name, type);
        result.tails.append(tail);
        // Only the end is compared, because the part before the tail is new at each upload and
        // cannot be worked out again.
        const auto same = std::find_if(stored.cbegin(), stored.cend(), [&](const QString& o) { return o.endsWith(tail); });
        QString path;
        if (same != stored.cend()) {
            path = prefix + QLatin1Char('/') + *same;
            AppLogger::d(QStringLiteral("Attachment \"%1\" is stored already: %2").arg(name, path));
        } else {
            // A fresh unguessable name at every upload: a member who knows the
            // company, the row's id and the file's name still cannot name the object.
            path = prefix + QLatin1Char('/') + backend::StorageClient::unguessablePart() + tail;
            // A failed upload does not stop the loop. The files that do go up are found by their
            // tails on the next run and need no second upload.
            if (const auto error = remote_.upload(bucket, path, bytes, type.toUtf8())) {
                AppLogger::e(QStringLiteral("Failed to upload attachment \"%1\" to Supabase Storage: %2").arg(name, *error));
                result.complete = false;
                continue;
            }
            AppLogger::d(QStringLiteral("Uploaded attachment \"%1\" to Supabase Storage: %2").arg(name, path));
        }
        // Only the last path segment is kept, since `removeUnlisted` compares with the bare names
        // that a listing returns.
        kept.append(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
        result.records.append(QJsonObject{{QStringLiteral("name"), name},
                                          {QStringLiteral("url"), remote_.objectUrl(bucket, path)},
                                          {QStringLiteral("type"), type},
                                          {QStringLiteral("size"), qint64(bytes.size())},
                                          {QStringLiteral("uploaded_at"),
                                           sync_values::watermarkText(QDateTime::currentDateTimeUtc())}});
    }
    result.kept = kept;
    // Only after every file went up: a failed run keeps what the published row may still point at.
    result.sweep = result.complete;
    return result;
}

QString NurseryPublisher::objectTail(int index, const QByteArray& bytes, const QString& name, const QString& type)
{
    // The type too: an object keeps the type it went up with.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The newline separates type from contents, so that moving characters from one to the other
    // changes the hashed input.
    hash.addData(type.toUtf8());
    hash.addData(QByteArrayView("\n", 1));
    hash.addData(bytes);
    // Sixteen hex digits are the first 8 bytes of the digest. For index 0 and "a (1).pdf" the tail
    // becomes "_<16 digits>_0_a__1_.pdf".
    const QByteArray digest = hash.result().toHex().left(16);
    return QStringLiteral("_%1_%2_%3").arg(QString::fromLatin1(digest)).arg(index).arg(safeName(name));
}

bool NurseryPublisher::removeStale(const QString& bucket, const QString& folder, const Uploads& uploads)
{
    // Nothing is removed without `sweep`. After a failed upload this returns false, so the caller
    // learns that the row is not finished.
    if (!uploads.sweep) return uploads.complete;
    return removeUnlisted(bucket, folder, uploads.kept, uploads.tails);
}

std::optional<QString> NurseryPublisher::listAll(const QString& bucket, const QString& prefix, QStringList* names)
{
    for (int offset = 0;;) {
        QStringList page;
        // A page shorter than `kListPage` is taken as the last. With 250 names the offsets are 0,
        // 100 and 200; with exactly 200 a third, empty page ends the loop. On an error, `names`
        // keeps the pages read so far.
        if (const auto error = remote_.list(bucket, prefix, offset, kListPage, &page)) {
            AppLogger::e(QStringLiteral("Failed to list attachments of %1: %2").arg(prefix, *error));
            return error;
        }
        names->append(page);
        if (page.size() < kListPage) return std::nullopt;
        offset += int(page.size());
    }
}

bool NurseryPublisher::removeUnlisted(const QString& bucket, const QString& folder, const QStringList& keep,
                                      const QStringList& keepTails)
{
    const QString prefix = companyId_ + QLatin1Char('/') + folder;
    QStringList names;
    // A partial list is not acted upon: if any page fails, nothing is removed.
    if (listAll(bucket, prefix, &names)) return false;
    QStringList stale;
    for (const QString& name : names) {
        // The same file in the same place, uploaded by another device publishing
        // the row at the same moment: its row may name that object, so it stays.
        const bool sameFile = std::any_of(keepTails.cbegin(), keepTails.cend(),
                                          [&](const QString& tail) { return name.endsWith(tail); });
        if (!keep.contains(name) && !sameFile) stale.append(prefix + QLatin1Char('/') + name);
    }
    if (stale.isEmpty()) return true;
    if (const auto error = remote_.remove(bucket, stale)) {
        AppLogger::e(QStringLiteral("Failed to remove stale attachments of %1: %2").arg(prefix, *error));
        return false;
    }
    AppLogger::d(QStringLiteral("Removed %1 stale attachment(s) of %2").arg(stale.size()).arg(prefix));
    return true;
}

bool NurseryPublisher::removeAttachments(const QString& bucket, const QString& folder)
{
    const QString prefix = companyId_ + QLatin1Char('/') + folder;
    // Storage that cannot find the folder (or its bucket) holds nothing of the
    // row: its deletion may go out, where a retry would wait for ever.
    const auto goneAlready = [&](const QString& error) {
        // The error's text counts only when the backend did answer. The flag describes the last
        // remote call, so this has to run directly after the call that failed.
        if (!remote_.unreachable() && (error.contains(QLatin1String("not found"), Qt::CaseInsensitive) ||
                                       error.contains(QLatin1String("does not exist"), Qt::CaseInsensitive))) {
            AppLogger::d(QStringLiteral("No attachments folder found for %1 (already deleted or never existed)").arg(prefix));
            return true;
        }
        AppLogger::e(QStringLiteral("Failed to delete attachments for %1: %2").arg(prefix, error));
        return false;
    };
    int removed = 0;
    QStringList previous;
    for (;;) {
        QStringList names;
        // The offset stays 0 because each removal moves the remaining objects to the front. With
        // 150 objects the pages hold 100, then 50, then none; a growing offset would step over the
        // second page.
        if (const auto error = remote_.list(bucket, prefix, 0, kListPage, &names)) return goneAlready(*error);
        if (names.isEmpty() && removed == 0) {
            AppLogger::d(QStringLiteral("No attachments found to delete for %1").arg(prefix));
            return true;
        }
        if (names.isEmpty()) break;
        // A page that comes back unchanged after its removal would loop for ever.
        if (names == previous) {
            AppLogger::e(QStringLiteral("Failed to delete attachments for %1: objects remain").arg(prefix));
            return false;
        }
        QStringList paths;
        for (const QString& name : names) paths.append(prefix + QLatin1Char('/') + name);
        // Gone already counts as removed; the next listing shows what is left.
        if (const auto error = remote_.remove(bucket, paths); error && !goneAlready(*error)) return false;
        removed += int(paths.size());
        previous = names;
    }
    AppLogger::d(QStringLiteral("Deleted %1 attachment(s) for %2").arg(removed).arg(prefix));
    return true;
}

std::optional<qint64> NurseryPublisher::remoteIdOf(const char* table, qint64 localId, const QString& entityType)
{
    // A table name cannot be bound as an SQL parameter, so it is put into the text; `table` must
    // be a fixed name from the code. The id is bound.
    const QString sql = QStringLiteral("SELECT remote_id FROM %1 WHERE id = ?").arg(QLatin1String(table));
    const auto value = db_.connection().queryValue(sql.toStdString(), {sql::SqlValue(localId)});
    // A missing row and a row whose remote id is NULL are treated alike.
    if (value && !value->isNull()) return sync_values::fromLocal(*value).toLongLong();
    // No waiting here: the requested sync gives the id to a later run.
    AppLogger::i(QStringLiteral("Missing remote_id for %1 %2, requesting its sync").arg(entityType).arg(localId));
    if (requestSync_) requestSync_(entityType, localId);
    return std::nullopt;
}

void NurseryPublisher::markPublished(const char* table, qint64 id, const QVariant& updatedAt)
{
    // `table` is kept as a pointer until the flush, so it must outlive the call, as a string
    // literal does. Fifty marks fill a chunk; a smaller rest waits for `storeWatermark` or for a
    // throw in `upsertRow`.
    pendingMarks_.push_back({table, id, updatedAt});
    if (pendingMarks_.size() >= 50) flushMarks();
}

void NurseryPublisher::flushMarks()
{
    if (pendingMarks_.empty()) return;
    auto& c = db_.connection();
    sql::Transaction transaction(c);
    for (const PendingMark& mark : pendingMarks_) {
        // Guarded: a row changed while it was on its way stays unpublished.
        const QString sql = QStringLiteral("UPDATE %1 SET is_pushed_to_supabase = 1 WHERE id = ? AND updated_at IS ?")
                                .arg(QLatin1String(mark.table));
        // `IS` also matches NULL with NULL, where `=` would never be true and a row without an
        // edit time could not be marked.
        c.execute(sql.toStdString(), {sql::SqlValue(mark.id), sync_values::toLocal(mark.updatedAt)});
    }
    transaction.commit();
    // Cleared only after the commit, so marks survive a failed write and go into the next flush.
    pendingMarks_.clear();
}

NurseryPublisher::StepCount NurseryPublisher::publishRows(const char* table, const QString& key,
                                                      const std::vector<QVariantMap>& rows, const QString& failure,
                                                      const PublishOne& publishOne)
{
    StepCount count;
    std::optional<QDateTime> newest;
    for (const QVariantMap& row : rows) {
        SyncRun::checkpoint();
        const qint64 id = row.value(QStringLiteral("id")).toLongLong();
        try {
            if (!publishOne(row, id)) {
                waitByMark(table, row, id);
                ++count.skipped;
                continue;
            }
            const QVariant updatedAt = row.value(QStringLiteral("updated_at"));
            markPublished(table, id, updatedAt);
            // A row may have changed through another table too (an event's pupils).
            const QVariant changedAt = row.contains(QStringLiteral("changed_at")) ? row.value(QStringLiteral("changed_at")) : updatedAt;
            // The mark is guarded by `updated_at`, the watermark follows `changed_at`. A row
            // updated at 10:00 whose other table changed at 12:00 is marked against 10:00 and
            // moves the watermark to 12:00. Skipped rows do not count.
            newest = sync_values::maxDate(newest, sync_values::localDate(changedAt));
            ++count.published;
        } catch (const SyncRunEnded&) {
            // These three concern the whole run, not one row. They must be caught ahead of
            // `std::exception`, which would otherwise take the backend errors for a bad row and go
            // on.
            throw;
        } catch (const NurseryBackendUnreachable&) {
            throw;
        } catch (const NurseryBackendRefused&) {
            throw;
        } catch (const std::exception& error) {
            AppLogger::e(failure.arg(id), error);
            waitByMark(table, row, id);
            ++count.skipped;
        }
    }
    // An exception that ends the loop passes this by, so the watermark stays where it was.
    storeWatermark(key, newest);
    return count;
}

void NurseryPublisher::waitByMark(const char* table, const QVariantMap& row, qint64 id)
{
    // Offered by its time alone (edited after it was published), a row that did
    // not go out would be passed by the watermark of a later one that did.
    if (!row.value(QStringLiteral("is_pushed_to_supabase")).toBool()) return;
    const QString sql =
        QStringLiteral("UPDATE %1 SET is_pushed_to_supabase = 0 WHERE id = ?").arg(QLatin1String(table));
    // Example: row A, edited at 10:00, fails and row B, edited at 11:00, goes out. The watermark
    // moves to 11:00, and only A's cleared mark still shows that it waits.
    db_.connection().execute(sql.toStdString(), {sql::SqlValue(id)});
}

bool NurseryPublisher::upsertRow(const QString& table, const QJsonObject& row, const QString& conflict,
                                 const QString& failure)
{
    const auto error = remote_.upsert(table, row, conflict);
    if (!error) return true;
    AppLogger::e(failure + QStringLiteral(": ") + *error);
    if (remote_.unreachable()) {
        // The throw skips the flush in `publishRows`, so rows that already went up are marked here
        // first.
        flushMarks();
        throw NurseryBackendUnreachable(error->toStdString());
    }
    // Outside a scheduled run a refusal costs only this row: the result is false and the next row
    // is tried.
    if (stopOnRefusal_ && remote_.refused()) {
        flushMarks();
        throw NurseryBackendRefused(error->toStdString());
    }
    return false;
}

std::optional<QDateTime> NurseryPublisher::watermark(const QString& key) const
{
    return WatermarkStore(db_, key).last(WatermarkStore::Kind::push);
}

void NurseryPublisher::storeWatermark(const QString& key, const std::optional<QDateTime>& newest)
{
    // Marks go first: if the run stops between the two writes, the rows are marked and the
    // watermark is merely old.
    flushMarks();
    if (!newest) return;
    WatermarkStore store(db_, key);
    const auto state = store.read();
    std::optional<QString> pulled;
    // The write takes both times, so the stored pull time is read and handed back unchanged.
    if (state) pulled = state->lastPulledAt;
    store.writeWithRetry(WatermarkStore::Kind::push, pulled, sync_values::watermarkText(*newest));
}

}  // namespace orvo
