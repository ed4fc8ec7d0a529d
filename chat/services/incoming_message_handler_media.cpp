// The receive path's media steps: the automatic download of a received file
// and the completion of a message that arrived without its storage address.
#include "chat/database/chat_database.h"
#include "chat/services/incoming_message_handler.h"
#include "chat/services/media_auto_download_prefs.h"
#include "chat/transfer/message_transfer_state.h"
#include "chat/utils/logger.h"

namespace orvo::chat {

// The two steps are independent. A media row without a usable address gets its enrichment started,
// which answers later, and the download is started only when the job asks for it, with the address
// and metadata the row arrived with.
void IncomingMessageHandler::startDownload(const JobPtr& job)
{
    const IncomingMessageRow& row = job->row;
    // storagePath() is also empty when the row names something that is no http(s) address, so
    // "/tmp/a.jpg" counts as missing here too.
    if (IncomingMessageRow::isMediaKind(row.kind) && row.storagePath().isEmpty()) {
        Logger::info(QStringLiteral("🔧 ENRICH: media_url is null for %1 message, fetching from Supabase").arg(row.kind));
        _enrichMediaMessage(job->id);
    }
    if (!job->download) return;
    const QString type = job->type.name();
    Logger::info(QStringLiteral("🚀 Starting background download for %1: %2").arg(type, job->id));
    // Left empty so that startMediaDownload fills in its general text. The returned id and this
    // text are dropped, because a failure is already written to the message's download status
    // there.
    QString error;
    (void)startMediaDownload({row.metadata.value_or(QVariantMap()), row.storagePath(), job->id, type,
                              IncomingMessageRow::integerOf(row.raw.value(QStringLiteral("media_size")))},
                             &error);
}

// Returns the task's id, or none after having the message marked as failed. `error` is read as
// well as written and must not be null: a text the caller put there is stored as the reason,
// unless the port throws, whose text then replaces it.
std::optional<QString> IncomingMessageHandler::startMediaDownload(const IncomingDownload& download, QString* error)
{
    std::optional<QString> task;
    if (error->isEmpty()) *error = QStringLiteral("Failed to start download");
    try {
        // A port that is not set ends like one that gave no task: the message is marked failed.
        task = ports_.startDownload ? ports_.startDownload(download) : std::nullopt;
        if (!task) Logger::error(QString::fromUtf8("❌ Failed to start background download"));
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        Logger::error(QString::fromUtf8("❌ Error starting background download: ") + *error);
    }
    if (task) return task;
    // The write runs on its own, and the caller gets its empty answer without waiting for it.
    whenDone(MessageTransferState(database_)
                 .updateMessageDownloadStatus(download.messageId, DownloadStatus::failed, {std::nullopt, std::nullopt, *error}),
             this, [](QFuture<void> done) {
            try {
                // Rethrows what the write ended with. It is caught here because a status that
                // could not be stored is only worth a warning.
                done.waitForFinished();
            } catch (const std::exception& e) {
                Logger::warning(QString::fromUtf8("Download status not stored: ") + QString::fromUtf8(e.what()));
            }
        });
    return std::nullopt;
}

// Fetches the full row, checks it, stores its media fields and only then thinks of downloading.
// The download waits for the write to finish, so the address is in the database before a task for
// it starts. A check that fails before the write leaves the stored message as it was.
void IncomingMessageHandler::_enrichMediaMessage(const QString& messageId)
{
    if (!ports_.query) return;
    const auto query = backend::RestQuery::from(QStringLiteral("messages")).select().eq(QStringLiteral("id"), messageId).single();
    ports_.query(QStringLiteral("enrich_media_message"), query, 3, 10000, this, [this, messageId](const backend::QueryResult& result) {
        if (!result.success) return Logger::error(QString::fromUtf8("❌ ENRICH: Failed to fetch complete message: ") + result.error);
        const QJsonObject row = result.data.toObject();
        const QString url = row.value(QStringLiteral("media_url")).toString();
        // A null, absent or non-text media_url reads as an empty string, so all of them end here.
        if (url.isEmpty()) return Logger::error(QString::fromUtf8("❌ ENRICH: media_url still null after fetch"));
        const std::optional<QVariantMap> metadata = IncomingMessageRow::metadataOf(row.value(QStringLiteral("encryption_metadata")));
        const QJsonValue rawMetadata = row.value(QStringLiteral("encryption_metadata"));
        // metadataOf would also decode an object written as text, but here such a text ends the
        // enrichment before anything is stored. Null or absent metadata passes: the address is
        // still stored, and the callback then stops before the download.
        if (!rawMetadata.isNull() && !rawMetadata.isUndefined() && !rawMetadata.isObject())
            return Logger::error(QString::fromUtf8("❌ ENRICH: Failed: encryption_metadata is not an object"));
        MessageTransferState::MediaFields fields;
        fields.originalFilename = IncomingMessageRow::textOrNone(row, "original_filename");
        fields.mediaSize = IncomingMessageRow::integerOf(row.value(QStringLiteral("media_size")));
        fields.mediaDuration = IncomingMessageRow::integerOf(row.value(QStringLiteral("media_duration")));
        fields.waveformData = IncomingMessageRow::textOrNone(row, "waveform_data");
        whenDone(MessageTransferState(database_).updateMessageMediaFields(messageId, url, fields),
                 this, [this, messageId, url, metadata, row, size = fields.mediaSize](QFuture<void> done) {
                try {
                    done.waitForFinished();
                } catch (const std::exception& e) {
                    return Logger::error(QString::fromUtf8("❌ ENRICH: Failed: ") + QString::fromUtf8(e.what()));
                }
                if (!metadata) return;
                const QString kind = row.value(QStringLiteral("message_type")).toString(QStringLiteral("text"));
                // The same rule as on arrival: only this backend's media objects are fetched.
                if (!MessageServiceHelpers::isOwnMediaObject(url, ports_.backendUrl)) return;
                // A missing port is tested here so that the message becomes pending. In
                // startMediaDownload the same lack would mark it failed.
                if (!ports_.startDownload || MediaAutoDownloadPrefs::shouldDeferIncomingAutoMediaDownloadForType(kind, size)) {
                    (void)MessageTransferState(database_).updateMessageDownloadStatus(messageId, DownloadStatus::pending);
                    return;
                }
                // Set beforehand, so this text and not the general one is stored when the port
                // gives no task.
                QString error = QStringLiteral("Failed to start download after enrich");
                (void)startMediaDownload({*metadata, url, messageId, IncomingMessageRow::messageTypeOf(kind).name(), size}, &error);
            });
    });
}

}  // namespace orvo::chat
