// The control that starts a full sync by hand: a progress panel over a
// button that reads "Syncing..." while a full sync runs, "Auto-sync
// running..." while the automatic queue is busy (then it is disabled), else
// "Sync Products". It follows the running flag and progress reports of
// SyncProgressService, polls AutoSyncService::getStatus every 500 ms, and
// tells the user of every failed sync through the completion events.
// English only. UI thread.
#pragma once

#include "app/services/sync/sync_progress_service.h"

#include <QTimer>
#include <QWidget>

#include <optional>

namespace orvo {

class AutoSyncService;
class BusyButton;
class SyncCompletionService;
class SyncProgressIndicator;
struct SyncCompletionEvent;

class SyncButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPollMs = 500;

    explicit SyncButton(QWidget* parent = nullptr);

    [[nodiscard]] bool isSyncing() const { return isSyncing_; }
    [[nodiscard]] bool autoSyncRunning() const { return autoSyncRunning_; }
    [[nodiscard]] BusyButton* button() const { return button_; }
    [[nodiscard]] SyncProgressIndicator* indicator() const { return indicator_; }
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

    SyncProgressService& progress_;
    AutoSyncService& autoSync_;
    SyncCompletionService& completion_;
    bool isSyncing_ = false;
    bool autoSyncRunning_ = false;
    std::optional<SyncProgress> latest_;
    QTimer poll_;
    SyncProgressIndicator* indicator_ = nullptr;
    BusyButton* button_ = nullptr;
};

}  // namespace orvo
