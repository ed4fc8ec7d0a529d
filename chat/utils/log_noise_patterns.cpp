/*
 * Decides which chat log entries are too routine for the log file. noisePatterns() holds one fixed
 * list of text fragments; isNoise() looks at an entry's level first and then searches its message
 * for one of them. LogWriter::writeBatch() in log_store.cpp asks isNoise() about each queued entry
 * on the writer thread and leaves out a match before its line is formatted, so that path puts none
 * of the search on the thread that logs. The list is only read once it is built, so it needs no
 * lock.
 */
#include "chat/utils/log_store.h"

namespace orvo::chat {

// Fragments match as plain substrings, so a short one also covers longer ones that contain it:
// "BackgroundDownloadManager" already catches "Initializing BackgroundDownloadManager", and
// "reconcile" catches "reconcile_received_status". Removing just the longer one changes nothing;
// to let such a message through, the short one has to go as well. An empty string must not be
// added: each message contains it, so the file would lose its INFO and DEBUG entries altogether.
// The static is built on the first call, and the language makes other threads arriving meanwhile
// wait for it.
const QStringList& LogStore::noisePatterns() {
    // One ordered list; the groups only break it for reading. "Found " ends with a blank.
    static const QStringList patterns = {
        QStringLiteral("CHAT TILE DEBUG"), QStringLiteral("CHAT LIST: Building chat list"),
        QStringLiteral("CHAT LIST: Received"), QStringLiteral("CHAT SCREEN: Building"),
        QStringLiteral("Chat list resumed"), QStringLiteral("Checking parent status"),
        QStringLiteral("Checking if user"), QStringLiteral("is a parent"),
        QStringLiteral("Using cached parent status"), QStringLiteral("Parent status check complete"),
        QStringLiteral("skipping calendar sync"), QStringLiteral("skipping student notes sync"),
        QStringLiteral("skipping attendance events sync"), QStringLiteral("skipping parent enrollments sync"),
        QStringLiteral("Error checking parent status from Supabase"),
        QStringLiteral("REFRESH:"), QStringLiteral("RECONCILIATION:"), QStringLiteral("SYNC COORDINATOR"),
        QStringLiteral("Starting professional message sync"), QStringLiteral("Cursor sync"),
        QStringLiteral("Syncing from cursor"), QStringLiteral("PART 1:"), QStringLiteral("PART 2:"),
        QStringLiteral("PART 1 Complete"), QStringLiteral("PART 2 Complete"), QStringLiteral("Initial backfill sync"),
        QStringLiteral("Sync complete:"),
        QStringLiteral("sent messages needing status update"),
        QStringLiteral("local sent messages needing status check"), QStringLiteral("Checking status for message IDs"),
        QStringLiteral("Received status for"), QStringLiteral("Status retry queue"),
        QStringLiteral("Token expires in"), QStringLiteral("Token version unchanged"), QStringLiteral("App resumed"),
        QStringLiteral("App backgrounded"),
        QStringLiteral("REALTIME STATUS"), QStringLiteral("REALTIME: Subscribed"),
        QStringLiteral("REALTIME: Channel closed"), QStringLiteral("Local chats synced from participant membership"),
        QStringLiteral("AUTH STATE CHANGE"), QStringLiteral("AUTH_EVENT"), QStringLiteral("TOKEN_READ"),
        QStringLiteral("TOKEN_WRITE"), QStringLiteral("SESSION_RECOVERY"), QStringLiteral("RESUME_REFRESH"),
        QStringLiteral("MessageService.initialize()"), QStringLiteral("Initializing message service"),
        QStringLiteral("BG_RECOVERY"), QStringLiteral("ANDROID FIX"),
        QStringLiteral("Triggering notification refresh"), QStringLiteral("Notification state refreshed"),
        QStringLiteral("RESUME_FOLLOWUP"), QStringLiteral("APP FOREGROUND: Processing retry queue"),
        QStringLiteral("NETWORK RECONNECT: Processing"), QStringLiteral("Status retry queue processed"),
        QStringLiteral("RECONNECT: Already reconnecting"),
        QStringLiteral("HEARTBEAT: Subscription healthy"), QStringLiteral("HEARTBEAT: No subscription activity"),
        QStringLiteral("HEARTBEAT: Connection test"), QStringLiteral("AvatarSync"), QStringLiteral("AVATAR DEBUG"),
        QStringLiteral("Cached path for"), QStringLiteral("Cached file exists"), QStringLiteral("No avatar URL for"),
        QStringLiteral("Avatar URL from server"), QStringLiteral("Avatar up-to-date"),
        QStringLiteral("Smart startup sync"), QStringLiteral("Avatar sync"),
        QStringLiteral("Foreground notification received"), QStringLiteral("Unknown foreground message type"),
        QStringLiteral("FOREGROUND HANDLER: Wake signal received"), QStringLiteral("HANDLER TYPE: Foreground"),
        QStringLiteral("QUERY START:"), QStringLiteral("QUERY SUCCESS:"), QStringLiteral("fetch_latest_group_epoch"),
        QStringLiteral("reconcile_received_status"), QStringLiteral("delivery_diag"),
        QStringLiteral("DELIVERY_AUDIT"), QStringLiteral("BG_WRITE_PORT"), QStringLiteral("NETWORK_HEALTH"),
        QStringLiteral("MSG_RECOVERY"), QStringLiteral("QUICK REFRESH"), QStringLiteral("Subscription refreshed"),
        QStringLiteral("notifyTablesChanged"),
        QStringLiteral("Syncing messages after app resume"), QStringLiteral("Message Service Debug"),
        QStringLiteral("Pending message recovery complete"), QStringLiteral("Real-time channel active"),
        QStringLiteral("starting subscription heartbeat"), QStringLiteral("Starting status reconciliation"),
        QStringLiteral("Starting periodic sync safety net"), QStringLiteral("Kicking off initial backfill sync"),
        QStringLiteral("Resume sync completed"), QStringLiteral("APP RESUME: Triggering"),
        QStringLiteral("APP RESUME: Status reconciliation"), QStringLiteral("Started periodic avatar sync"),
        QStringLiteral("Starting avatar sync"),
        QStringLiteral("Found "), QStringLiteral("No downloads to restore"), QStringLiteral("No uploads to restore"),
        QStringLiteral("pending downloads in database"), QStringLiteral("pending uploads in database"),
        QStringLiteral("BackgroundDownloadManager"), QStringLiteral("BackgroundUploadManager"),
        QStringLiteral("Background download manager"), QStringLiteral("Background upload manager"),
        QStringLiteral("OrvoChat initialization"), QStringLiteral("OrvoMessagingService"),
        QStringLiteral("StatusRetryQueueService"),
        QStringLiteral("Encryption service initialized"), QStringLiteral("Encryption keys already exist"),
        QStringLiteral("GifService configured"), QStringLiteral("Standard SQLite database"),
        QStringLiteral("Notification channels created"), QStringLiteral("DIAG_TOKEN"),
        QStringLiteral("Device FCM Token"), QStringLiteral("FCM token unchanged"),
        QStringLiteral("Notification service initialized"), QStringLiteral("Avatar change service initialized"),
        QStringLiteral("avatar change listener"), QStringLiteral("avatar change service"),
        QStringLiteral("Initializing avatar"), QStringLiteral("avatar sync service"),
        QStringLiteral("avatar startup sync"),
        QStringLiteral("No background log found"), QStringLiteral("NO BACKGROUND LOG FOUND"),
        QStringLiteral("Initializing notification service"), QStringLiteral("Initializing share intent"),
        QStringLiteral("SHARE: Initializing"), QStringLiteral("SHARE: Share intent"), QStringLiteral("UNIFIED:"),
        QStringLiteral("LAUNCH DETAILS"), QStringLiteral("MIGRATION:"), QStringLiteral("Created avatar cache"),
        QStringLiteral("MediaPathResolver"), QStringLiteral("Supabase initialized"),
        QStringLiteral("Chat database initialized"), QStringLiteral("pending navigation"),
        QStringLiteral("Initializing BackgroundDownloadManager"),
        QStringLiteral("Initializing BackgroundUploadManager"), QStringLiteral("Restoring in-progress"),
        QStringLiteral("database performance indexes"), QStringLiteral("Performance indexes created"),
        QStringLiteral("Generating ECDH key pair"), QStringLiteral("SECURE: Tokens loaded"),
        QStringLiteral("SECURE: Token expires"), QStringLiteral("SECURE: Writing tokens"),
        QStringLiteral("Refresh token:"), QStringLiteral("Saved token version"), QStringLiteral("Tokens unchanged"),
        QStringLiteral("Initializing services for new user"), QStringLiteral("Initializing status retry queue"),
        QStringLiteral("Retry queue service started"), QStringLiteral("Initializing message retry"),
        QStringLiteral("message retry service initialized"), QStringLiteral("MessageRetryService"),
        QStringLiteral("APP STARTUP: Reconciling"), QStringLiteral("Status reconciliation complete"),
        QStringLiteral("CHAT_ENSURE"), QStringLiteral("AUTH LISTENER"),
        QStringLiteral("AuthWrapper._initializeDatabaseWithUser"),
        QStringLiteral("Background database initialization"), QStringLiteral("current-user marker"),
        QStringLiteral("Provider updated to:"), QStringLiteral("New user:"), QStringLiteral("existing user:"),
        QStringLiteral("CACHED:"),
        QStringLiteral("SYNC UNBLOCK"), QStringLiteral("SYNC BLOCK"), QStringLiteral("sync_in_progress"),
        QStringLiteral("parent_status"), QStringLiteral("Parent status saved"),
        QStringLiteral("Connectivity changed"), QStringLiteral("one-time repair"), QStringLiteral("OS Error:"),
        QStringLiteral("global service initialized"), QStringLiteral("service initialized for user"),
        QStringLiteral("CALL: global service"), QStringLiteral("CALL: service initialized"),
        QStringLiteral("database initialized for user"), QStringLiteral("database already initialized"),
        QStringLiteral("CALL: onIncomingCallEvent"),
        QStringLiteral("reconcile"), QStringLiteral("🚀 Starting"), QStringLiteral("✅ One-time repair"),
        QStringLiteral("🚀 APP STARTUP"), QStringLiteral("🌐 Connectivity"), QStringLiteral("🌐 NETWORK"),
    };
    // The reference stays good until static destruction, and handing it out spares a copy for each
    // tested entry.
    return patterns;
}

// Tells writeBatch() to leave an entry out. INFO with "Found 3 chats" contains "Found " and is
// dropped; INFO with "Found: 3 chats" has no blank after the word and stays; WARN with "Found 3
// chats" stays because of its level. The tag is not passed in, so text that stands only in the tag
// cannot cause a match. A dropped entry still counts as handled for flush(), but not towards the
// kTrimEvery entries that lead to the next size and age check.
bool LogStore::isNoise(const QString& level, const QString& message) {
    // Warnings and errors have to reach the file whatever they say, so the level is settled before
    // the text is looked at, which also saves them the search. The comparison is exact and
    // case-sensitive: a level spelled "info" is neither of the two and its entry is kept.
    if (level != QLatin1String("INFO") && level != QLatin1String("DEBUG")) {
        return false;
    }
    // The first hit decides, so the order of the list affects only how soon the loop ends, not the
    // answer. A message that is kept has been compared with the whole list, so each added pattern
    // makes every kept INFO or DEBUG entry a little dearer.
    for (const QString& pattern : noisePatterns()) {
        // Upper and lower case count, word boundaries do not: "found 3" does not contain "Found ",
        // while "NotFound here" does and is dropped. In the same way "reconcile" misses
        // "Reconciling" and "reconciliation", which need patterns of their own. A new pattern
        // should be specific enough not to swallow messages someone will look for.
        if (message.contains(pattern)) {
            return true;
        }
    }
    // An empty message ends up here too, since no pattern in the list is empty, and so it is
    // written.
    return false;
}

}  // namespace orvo::chat
