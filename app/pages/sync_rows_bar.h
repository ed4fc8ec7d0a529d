// A line in the home header while a full sync brings rows from the server:
// which table, n of m, and a progress bar. A new device fills up behind it
// while the till and the pages stay usable. Hidden between runs and before
// the first table report; the header keeps its place, so the page below never
// moves. UI thread; a child of the home frame's header.
#pragma once

#include "app/services/sync/sync_progress_service.h"

#include <QWidget>

class QLabel;
class QProgressBar;

namespace orvo {

class SyncRowsBar : public QWidget {
    Q_OBJECT
public:
    // `progress` may be null (no bar ever shows).
    explicit SyncRowsBar(SyncProgressService* progress, QWidget* parent = nullptr);

    [[nodiscard]] QLabel* label() const { return label_; }
    [[nodiscard]] QProgressBar* bar() const { return bar_; }
    // The line's whole text, which the label shows cut to its room.
    [[nodiscard]] QString fullText() const { return fullText_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showRows(const SyncProgressService::TableRows& rows);
    void setRunning(bool on);
    void fitText();

    QLabel* label_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QString fullText_;
    bool running_ = false;
};

}  // namespace orvo
