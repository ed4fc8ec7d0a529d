// A typed query's way to its answer, as both answers lists run it: one search
// per pause in typing, only the newest query's answer taken, and an Enter
// pressed before that answer arrives held for it. UI thread.
#pragma once

#include <QString>
#include <QTimer>

#include <functional>
#include <utility>

namespace orvo {

class ZibboQueryRun {
public:
    static constexpr int debounceMilliseconds = 150;

    // `search` runs the typed text once the pause ends (on `context`'s thread).
    ZibboQueryRun(QObject* context, std::function<void(const QString&)> search);

    [[nodiscard]] QTimer& timer() { return debounce_; }
    [[nodiscard]] bool isLoading() const { return loading_; }

    // Waits out the pause before searching `text`; typing takes a held Enter back.
    void typed(const QString& text);
    // Runs the pending search now, if a pause is running.
    void flush();
    // A search has started: its answer is due under `number`.
    void started() { loading_ = true; }
    void awaits(int number) { awaited_ = number; }
    // Whether this is the answer awaited; loading ends with it.
    [[nodiscard]] bool answers(int number);
    // The same for a failure, which drops a held Enter too.
    [[nodiscard]] bool fails(int number);
    // Enter: runs a pending search, then holds the Enter when an answer is
    // due; true when held (not to be acted on yet).
    [[nodiscard]] bool holdEnter();
    // Whether an Enter was held for the answer that just came; it is taken.
    [[nodiscard]] bool takeHeldEnter() { return std::exchange(chooseOnAnswer_, false); }
    // No pause running and no answer taken any more.
    void stop();
    // Back to nothing typed: stopped, nothing loading, no Enter held.
    void forget();

private:
    std::function<void(const QString&)> search_;
    QTimer debounce_;
    QString pendingText_;
    int awaited_ = -1;
    bool loading_ = false;
    // Enter was pressed while the answer to the field's text was still due.
    bool chooseOnAnswer_ = false;
};

}  // namespace orvo
