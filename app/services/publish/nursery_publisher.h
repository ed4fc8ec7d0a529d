// Publishes the school module's tasks, student notes and attendance events
// one way to the hosted backend's `nursery` tables, with the files of tasks
// and notes in the two attachment buckets under "<company>/<folder>/". Runs on
// the sync worker over the run's local database; every remote call goes
// through a `NurseryRemote` (the signed-in user's session in the program).
// A row is marked published only when its upsert and all its uploads went up.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace orvo {

// Nothing answered: the rest of the run waits for the backend to come back.
class NurseryBackendUnreachable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The backend answered with a refusal of the user's rights (401/403: its
// policies do not admit the rows): every further row would be refused too.
class NurseryBackendRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AppDatabase;
class NurseryRemote;

class NurseryPublisher {
public:
    static constexpr int kStepLimit = 1000;
    static constexpr qint64 kMaxAttachmentBytes = 10'485'760;
    static constexpr int kListPage = 100;

    struct StepCount {
        int published = 0;
        int skipped = 0;
    };
    // Asks the sync of a missing remote id ("task", "student", "student_group");
    // the row waits for a later run.
    using SyncRequest = std::function<void(const QString& entityType, qint64 localId)>;

    NurseryPublisher(AppDatabase& db, NurseryRemote& remote, QString companyId, SyncRequest requestSync = {});

    // The three steps in order; throws the first step's failure.
    void publishAll();
    // The scheduled run: publishAll unless the backend refused an earlier run
    // and its next try is not due. A refusal is kept as the parked row
    // kRefusalEntity / kRefusalRow with its reason (the sync settings list it,
    // the log says it once) and tried again on the parked rows' schedule; a
    // run that gets through clears it. False when refused or waiting.
    static inline const QString kRefusalEntity = QStringLiteral("school_publication");
    static inline const QString kRefusalRow = QStringLiteral("backend");
    bool publishScheduled();
    StepCount publishTasks();
    StepCount publishNotes();
    StepCount publishEvents();

    // The records of the files that went up, in the order of the names; `complete`
    // is false when any file could not be uploaded (the row then stays unpublished).
    // `kept` names the objects the row names; `sweep` says the folder's other
    // objects are stale once the row names these, but for those whose names end
    // in one of `tails` (the same file at the same place).
    struct Uploads {
        QJsonArray records;
        bool complete = true;
        QStringList kept;
        QStringList tails;
        bool sweep = false;
    };
    // A file the folder already holds (the same bytes at the same place under
    // the same name) is named again; every other file goes up under a new name
    // with an unguessable part. The objects the row named before stay until
    // removeStale, after the row names the new ones.
    Uploads uploadAttachments(const QString& bucket, const QString& folder, const QString& namesText,
                              const QString& dataText, const QString& typesText);
    // After the row was published: removes what `uploads` made stale; false
    // when storage failed (the row is published again later) or an upload failed.
    bool removeStale(const QString& bucket, const QString& folder, const Uploads& uploads);
    // Empties "<company>/<folder>" page by page; false when the folder could not be emptied.
    bool removeAttachments(const QString& bucket, const QString& folder);
    // Removes the folder's objects other than `keep` (object names): what a
    // removed or renamed attachment left behind; false when storage failed.
    bool removeUnlisted(const QString& bucket, const QString& folder, const QStringList& keep,
                        const QStringList& keepTails = {});
    // The end of an attachment's object name after its unguessable part:
    // "_<16 hex digits of the SHA-256 of its type and bytes>_<index>_<safe name>".
    [[nodiscard]] static QString objectTail(int index, const QByteArray& bytes, const QString& name, const QString& type);

    // "a (1).pdf" -> "a__1_.pdf".
    [[nodiscard]] static QString safeName(const QString& name);
    // A JSON list of strings, else the trimmed comma-separated pieces.
    [[nodiscard]] static QStringList parseList(const QString& text);

private:
    struct GroupOrStudent {
        std::optional<QString> groupId;
        std::optional<QString> studentExternalId;
    };
    [[nodiscard]] GroupOrStudent taskTarget(const QVariantMap& task);
    // Every object name under `prefix`, page by page; the error text when storage failed.
    std::optional<QString> listAll(const QString& bucket, const QString& prefix, QStringList* names);
    bool publishTask(const QVariantMap& task, qint64 id);
    bool publishNote(const QVariantMap& note, qint64 id);
    bool publishEvent(const QVariantMap& event, qint64 id);
    // One row's publication: true when the row and all its files went up.
    using PublishOne = std::function<bool(const QVariantMap& row, qint64 id)>;
    // Runs `publishOne` over the rows of `table`: counts them, marks those that
    // went up and moves the watermark `key`. A row's error is logged with
    // `failure` ("... %1", the row's id) and the row waits for a later run.
    StepCount publishRows(const char* table, const QString& key, const std::vector<QVariantMap>& rows,
                          const QString& failure, const PublishOne& publishOne);
    // A row offered again for its edit time that did not go out keeps waiting by its mark.
    void waitByMark(const char* table, const QVariantMap& row, qint64 id);
    // False (logged with `failure`) when the backend refused the row; throws
    // NurseryBackendUnreachable when nothing answered.
    bool upsertRow(const QString& table, const QJsonObject& row, const QString& conflict, const QString& failure);
    [[nodiscard]] std::optional<qint64> remoteIdOf(const char* table, qint64 localId, const QString& entityType);
    // Marks are kept and written in one local transaction per chunk of rows.
    void markPublished(const char* table, qint64 id, const QVariant& updatedAt);
    void flushMarks();
    void storeWatermark(const QString& key, const std::optional<QDateTime>& newest);
    [[nodiscard]] std::optional<QDateTime> watermark(const QString& key) const;

    AppDatabase& db_;
    NurseryRemote& remote_;
    QString companyId_;
    SyncRequest requestSync_;
    // Set by publishScheduled: a refusal ends the run instead of skipping the row.
    bool stopOnRefusal_ = false;
    struct PendingMark {
        const char* table;
        qint64 id;
        QVariant updatedAt;
    };
    std::vector<PendingMark> pendingMarks_;
};

}  // namespace orvo
