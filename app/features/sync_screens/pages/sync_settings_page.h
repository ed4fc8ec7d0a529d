// "Sync & Data": the button that syncs everything with its progress, the
// unsent rows and the last result; the auto-sync switches with the rows
// waiting and the status (syncing, offline, idle); the unsent rows per table
// with the last run's reason; the conflict records; export and import of the
// tables; and the users sharing the account database. English or Arabic by
// the current language, right to left in Arabic. Follows SyncStatusService;
// the switches are polled every 2 seconds; the users load once, on a worker;
// export and import run through TableTransfer. UI thread.
#pragma once

#include "app/features/sync_screens/services/sync_screen_services.h"
#include "app/features/sync_screens/services/table_transfer.h"
#include "app/services/sync/parked_rows.h"
#include "app/services/sync/sync_conflict_store.h"

#include <QList>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QVBoxLayout;

namespace orvo {

class BusyButton;
class SyncButton;

struct DatabaseUsers {
    QList<QVariantMap> users;  // id, username, created_at; oldest first
    bool isMainUser = false;
};

struct SyncSettingsPageOptions {
    // None: export and import say they are not available.
    std::shared_ptr<TableTransfer> transfer;
    // The signed-in account database; empty function: the account server's.
    std::function<std::optional<QString>()> dbname;
    // Runs on a worker and may throw; empty function: the account server's queries.
    std::function<DatabaseUsers()> loadUsers;
    // The pulled rows the sync parked (a short local read); empty function: none.
    std::function<std::vector<ParkedRow>()> loadParked;
    // The signed-in file's conflict records, newest first, and the mark that
    // one was seen (short local work that logs its own failure); empty: none.
    std::function<std::vector<SyncConflict>()> loadConflicts;
    std::function<void(const QString& id)> markConflictSeen;
};

class SyncSettingsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 2000;

    explicit SyncSettingsPage(SyncScreenServices services, SyncSettingsPageOptions options = {},
                              QWidget* parent = nullptr);

    // "5/3/2024"; "" for a value that is not a date.
    [[nodiscard]] static QString formatDate(const QVariant& value);

    [[nodiscard]] bool isEnglish() const { return english_; }
    [[nodiscard]] bool isExporting() const { return exporting_; }
    [[nodiscard]] bool isImporting() const { return importing_; }
    [[nodiscard]] bool isLoadingUsers() const { return loadingUsers_; }
    [[nodiscard]] const QVariantMap& status() const { return status_; }
    [[nodiscard]] QCheckBox* autoSyncSwitch() const { return autoSwitch_; }
    [[nodiscard]] QCheckBox* periodicSyncSwitch() const { return periodicSwitch_; }
    [[nodiscard]] QLabel* queueLabel() const { return queueValue_; }
    [[nodiscard]] QLabel* statusLabel() const { return statusValue_; }
    [[nodiscard]] QWidget* statusMark() const { return statusMark_; }
    [[nodiscard]] BusyButton* exportButton() const { return exportButton_; }
    [[nodiscard]] BusyButton* importButton() const { return importButton_; }
    [[nodiscard]] SyncButton* syncButton() const { return syncButton_; }
    [[nodiscard]] QWidget* usersBox() const { return usersBox_; }
    // One label a parked row ("contacts 1f2e…: a row it refers to is not here"), or one saying none.
    [[nodiscard]] QWidget* parkedBox() const { return parkedBox_; }
    void renderParked();
    // One "queueRow" label a table with unsent rows, or one saying none waits.
    [[nodiscard]] QWidget* queueBox() const { return queueBox_; }
    // One "conflictRow" a conflict record, or one label saying there is none.
    [[nodiscard]] QWidget* conflictsBox() const { return conflictsBox_; }
    void renderQueue();
    void renderConflicts();
    // The card whose title is `id` (the settings search's highlight id), or null.
    [[nodiscard]] QFrame* card(const QString& id) const;

    void updateAutoSyncStatus();
    void onExportDatabase();
    void onImportDatabase();

private:
    [[nodiscard]] QString tr2(const char* english, const char* arabic) const;
    [[nodiscard]] QFrame* buildSettingsCard(const QString& title, char16_t icon, QVBoxLayout*& body);
    [[nodiscard]] QLabel* line(const QString& text, QWidget* parent) const;
    QFrame* buildManualSyncCard();
    QFrame* buildAutoSyncCard();
    QFrame* buildTransferCard();
    QFrame* buildUsersCard();
    QFrame* buildParkedCard();
    QFrame* buildQueueCard();
    QFrame* buildConflictsCard();
    void addStatusRow(QVBoxLayout* body, const QString& label, QLabel*& value, bool withMark);
    [[nodiscard]] QWidget* buildUserTile(const QVariantMap& user, QWidget* parent) const;
    void loadDatabaseUsers();
    void renderStatus();
    void renderUsers();
    void renderTransferButtons();
    // "Exporting 3/10" on the export button while the tables are written.
    void showExportProgress(int done, int total);
    void exportFinished(TransferFormat format, const TransferOutcome<ExportedTables>& outcome);
    void importFinished(TransferFormat format, const TransferOutcome<ImportCounts>& outcome);
    void confirmImport(TransferFormat format, std::function<void()> accepted);
    void showExportSuccess(int count, TransferFormat format, const QString& directory);
    [[nodiscard]] bool transferAvailable();

    SyncScreenServices services_;
    SyncSettingsPageOptions options_;
    bool english_ = true;
    bool autoSyncEnabled_ = true;
    bool periodicSyncEnabled_ = true;
    QVariantMap status_;
    bool exporting_ = false;
    bool importing_ = false;
    QList<QVariantMap> users_;
    bool loadingUsers_ = false;
    bool mainUser_ = false;
    bool signedIn_ = false;
    QTimer refresh_;

    QList<QFrame*> cards_;
    SyncButton* syncButton_ = nullptr;
    QCheckBox* autoSwitch_ = nullptr;
    QCheckBox* periodicSwitch_ = nullptr;
    QLabel* queueValue_ = nullptr;
    QLabel* statusValue_ = nullptr;
    QWidget* statusMark_ = nullptr;
    BusyButton* exportButton_ = nullptr;
    BusyButton* importButton_ = nullptr;
    QWidget* usersBox_ = nullptr;
    QVBoxLayout* usersLayout_ = nullptr;
    QWidget* parkedBox_ = nullptr;
    QVBoxLayout* parkedLayout_ = nullptr;
    QWidget* queueBox_ = nullptr;
    QVBoxLayout* queueLayout_ = nullptr;
    QWidget* conflictsBox_ = nullptr;
    QVBoxLayout* conflictsLayout_ = nullptr;
};

}  // namespace orvo
