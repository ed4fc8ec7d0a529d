// Signing out without stranding unsent work, once the user said yes to
// signing out. With nothing unsent and no sync running it signs out at once.
// Otherwise a dialog syncs first: it lets a running sync finish (or a queued one run), starts
// the full sync, shows its progress and can be cancelled (the run ends after
// its current transaction). When every row went up it signs out; else it
// says how many rows wait and that they go up at this user's next sign-in on
// this device, and the user stays or signs out anyway. UI thread; the dialog
// deletes itself when closed. The window's close sends the same way, for a
// bounded time only.
#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace orvo {

class AutoSyncService;
class SyncProgressService;
class SyncStatusService;

// What the dialog reads and drives: the sync queue (the signed-in user's,
// through the scheduler), the unsent rows and the running run's reports.
struct SignOutSyncServices {
    AutoSyncService& sync;
    SyncStatusService& status;
    SyncProgressService& progress;
};

class SignOutSyncDialog : public QDialog {
    Q_OBJECT
public:
    enum class Stage { syncing, leftUnsent };

    // `signOut`: signs out now.
    static void run(QWidget* parent, const SignOutSyncServices& services, std::function<void()> signOut);
    // The same before the window closes, but waiting at most `boundMs` for
    // the rows to go up: past it the sync is cancelled and the dialog says
    // how many wait for the next start; `close` closes the window now. The
    // dialog shown, none when nothing waited (`close` then ran already).
    static SignOutSyncDialog* runBeforeClose(QWidget* parent, const SignOutSyncServices& services, std::function<void()> close,
                               int boundMs = kCloseBoundMs);
    static constexpr int kCloseBoundMs = 8000;

    [[nodiscard]] Stage stage() const { return stage_; }
    [[nodiscard]] QLabel* message() const { return message_; }
    [[nodiscard]] QLabel* progress() const { return progress_; }
    [[nodiscard]] QPushButton* cancelButton() const { return cancel_; }
    [[nodiscard]] QPushButton* stayButton() const { return stay_; }
    [[nodiscard]] QPushButton* signOutButton() const { return signOutAnyway_; }

private:
    // Fits the dialog to its texts once they change: wrapped lines set after
    // the dialog was sized were cut at their first line's height, and a stage
    // with fewer lines kept the taller one's empty space.
    void fitToTexts();
    [[nodiscard]] QString logPrefix() const;
    enum class Purpose { signOut, close };
    SignOutSyncDialog(QWidget* parent, const SignOutSyncServices& services, std::function<void()> signOut,
                      Purpose purpose);
    static SignOutSyncDialog* start(QWidget* parent, const SignOutSyncServices& services, std::function<void()> done,
                                    Purpose purpose, int boundMs);
    void startSync();
    void onQueueIdle();
    void showLeftUnsent();
    void cancelSync();

    SignOutSyncServices services_;
    std::function<void()> signOut_;
    Purpose purpose_ = Purpose::signOut;
    Stage stage_ = Stage::syncing;
    bool manualStarted_ = false;
    bool cancelled_ = false;
    QLabel* message_ = nullptr;
    QLabel* progress_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* stay_ = nullptr;
    QPushButton* signOutAnyway_ = nullptr;
};

}  // namespace orvo
