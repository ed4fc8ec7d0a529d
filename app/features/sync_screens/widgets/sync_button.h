// The control that syncs everything by hand: a progress panel over a button
// that reads "Sync now", "Syncing…" while a full sync runs and "Auto-sync
// running…" while the automatic queue is busy (then it is disabled); under
// it, at all times, how many rows are not on the server yet (or that the
// server cannot be reached) and the last run's result. It follows
// SyncProgressService and SyncStatusService, polls AutoSyncService::getStatus
// every 500 ms, and tells the user of every failed sync through the
// completion events. English or Arabic by the active language. UI thread.
#pragma once

#include "app/features/sync_screens/services/sync_screen_services.h"
#include "app/services/sync/sync_progress_service.h"

#include <QTimer>
#include <QWidget>

#include <optional>

class QLabel;

namespace orvo {

class AutoSyncService;
class BusyButton;
class SyncCompletionService;
class SyncProgressIndicator;
class SyncStatusService;
struct SyncCompletionEvent;

class SyncButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPollMs = 500;

    explicit SyncButton(const SyncScreenServices& services, QWidget* parent = nullptr);

    [[nodiscard]] bool isSyncing() const { return isSyncing_; }
    [[nodiscard]] bool autoSyncRunning() const { return autoSyncRunning_; }
    [[nodiscard]] BusyButton* button() const { return button_; }
    [[nodiscard]] SyncProgressIndicator* indicator() const { return indicator_; }
    // The unsent rows or the offline state; the last run's result.
    [[nodiscard]] QLabel* statusLine() const { return status_; }
    [[nodiscard]] QLabel* resultLine() const { return result_; }
    // What the button reads now.
    [[nodiscard]] QString buttonLabel() const;

    // Pressing the button.
    void startSync();
    void updateAutoSyncStatus();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setSyncing(bool syncing);
    void onCompleted(const SyncCompletionEvent& event);
    void refresh();
    void renderStatus();

    SyncProgressService& progress_;
    AutoSyncService& autoSync_;
    SyncCompletionService& completion_;
    SyncStatusService& statusService_;
    bool isSyncing_ = false;
    bool autoSyncRunning_ = false;
    std::optional<SyncProgress> latest_;
    QTimer poll_;
    SyncProgressIndicator* indicator_ = nullptr;
    BusyButton* button_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* result_ = nullptr;
};

}  // namespace orvo
