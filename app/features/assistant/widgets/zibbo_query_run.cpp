#include "app/features/assistant/widgets/zibbo_query_run.h"

#include <utility>

namespace orvo {

ZibboQueryRun::ZibboQueryRun(QObject* context, std::function<void(const QString&)> search)
    : search_(std::move(search)) {
    debounce_.setSingleShot(true);
    debounce_.setInterval(debounceMilliseconds);
    QObject::connect(&debounce_, &QTimer::timeout, context, [this] { search_(pendingText_); });
}

void ZibboQueryRun::typed(const QString& text) {
    chooseOnAnswer_ = false;
    pendingText_ = text;
    debounce_.start();
}

void ZibboQueryRun::flush() {
    if (!debounce_.isActive()) return;
    debounce_.stop();
    search_(pendingText_);
}

bool ZibboQueryRun::answers(int number) {
    // An older query's answer never replaces the newer one's.
    if (number != awaited_) return false;
    loading_ = false;
    return true;
}

bool ZibboQueryRun::fails(int number) {
    if (!answers(number)) return false;
    chooseOnAnswer_ = false;
    return true;
}

bool ZibboQueryRun::holdEnter() {
    // Enter right after typing: the answers shown are for an earlier text, so
    // choose from the answer to what the field says now, once it arrives.
    flush();
    if (loading_) chooseOnAnswer_ = true;
    return loading_;
}

void ZibboQueryRun::stop() {
    debounce_.stop();
    awaited_ = -1;
}

void ZibboQueryRun::forget() {
    stop();
    pendingText_.clear();
    loading_ = false;
    chooseOnAnswer_ = false;
}

}  // namespace orvo
