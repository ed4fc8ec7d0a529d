// A panel showing one sync progress report: direction, bar, percentage,
// count, the item being processed and a message. It follows the progress
// reports of a SyncProgressService (or none) for its whole life; it takes no
// space while hidden or before any report. English only. UI thread.
#pragma once

#include "app/services/sync/sync_progress_service.h"

#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;

namespace orvo {

class SyncProgressIndicator : public QWidget {
    Q_OBJECT
public:
    SyncProgressIndicator(SyncProgressService* progressStream, bool visible,
                          std::optional<SyncProgress> initialProgress, QWidget* parent = nullptr);

    void setShown(bool visible);
    // Drops a finished run's closing report, so a new run does not open on it.
    void forgetFinishedRun();
    [[nodiscard]] const std::optional<SyncProgress>& progress() const { return progress_; }

    // processed × 100 ÷ total, halves away from zero; 0 for a total below 1.
    [[nodiscard]] static int percentage(int processed, int total);

    [[nodiscard]] QLabel* headerLabel() const { return header_; }
    [[nodiscard]] QProgressBar* bar() const { return bar_; }
    [[nodiscard]] QLabel* percentLabel() const { return percent_; }
    [[nodiscard]] QLabel* countLabel() const { return count_; }
    [[nodiscard]] QLabel* currentLabel() const { return current_; }
    [[nodiscard]] QLabel* messageLabel() const { return message_; }
    [[nodiscard]] QLabel* completeMark() const { return completeMark_; }

private:
    void build();
    void render();

    bool isVisible_ = false;
    std::optional<SyncProgress> progress_;
    QLabel* icon_ = nullptr;
    QLabel* header_ = nullptr;
    QLabel* completeMark_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* percent_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* current_ = nullptr;
    QLabel* message_ = nullptr;
};

}  // namespace orvo
