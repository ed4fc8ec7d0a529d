// Shown instead of every other screen when the account requires a newer
// program version: explains the mismatch, finds the newest installer, downloads
// it with progress and cancel, and verifies it for installation. What it shows
// follows SelfUpdateController. UI thread; the root view owns it.
#pragma once

#include "app/core/version_mismatch_exception.h"
#include "app/pages/install_wait_dialog.h"
#include "app/services/update/update_settings.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace orvo {

class AuthProvider;
class SelfUpdateController;

class VersionMismatchScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 500;

    // The update site and signer come from the environment file.
    VersionMismatchScreen(const VersionMismatchException& mismatch, AuthProvider* authProvider,
                          QWidget* parent = nullptr);
    VersionMismatchScreen(const VersionMismatchException& mismatch, AuthProvider* authProvider,
                          UpdateSettings settings, QWidget* parent = nullptr);

    [[nodiscard]] const VersionMismatchException& mismatch() const { return mismatch_; }
    [[nodiscard]] SelfUpdateController* controller() const { return controller_; }
    // The non-dismissable "Preparing to install update..." dialog while it is open.
    [[nodiscard]] QDialog* installDialog() const { return install_.dialog(); }

signals:
    // The Cancel under Install Update: the user gives up; the session holder signs out.
    void signOutRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    [[nodiscard]] QWidget* buildMessageCard();
    [[nodiscard]] QWidget* buildPreparingCard();
    [[nodiscard]] QWidget* buildProgressCard();
    [[nodiscard]] QWidget* buildErrorCard();
    [[nodiscard]] QWidget* buildInstallSection();
    [[nodiscard]] QWidget* buildDownloadSection();
    void connectController();
    void refresh();
    void refreshProgress();
    void signOut();

    VersionMismatchException mismatch_;
    QPointer<AuthProvider> auth_;
    SelfUpdateController* controller_;
    bool started_ = false;

    QLabel* badge_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* versionChip_ = nullptr;
    QWidget* preparingCard_ = nullptr;
    QWidget* progressCard_ = nullptr;
    QLabel* progressText_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QWidget* errorCard_ = nullptr;
    QLabel* errorText_ = nullptr;
    QWidget* installSection_ = nullptr;
    QWidget* downloadSection_ = nullptr;
    QLabel* cancelledNote_ = nullptr;
    InstallWait install_;
};

}  // namespace orvo
