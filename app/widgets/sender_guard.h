// Catches a widget deleted while its own signal is still being delivered.
// A navigation entry, tab chip or category card whose signal makes its parent
// rebuild the list it sits in must outlive that signal: the rebuild takes the
// old list out and deletes it later (swapScrollContent, deleteLater). Qt's
// click path guards the sender, so a rebuild that deletes it at once shows no
// sanitizer report; this check does. Declare one at the top of a slot that
// handles a child's signal; when the child is gone as the slot returns, that
// is a programming error: logged, and an assertion in the test build. Costs a
// weak pointer per delivery. UI thread.
#pragma once

#include "app/core/app_logger.h"

#include <QObject>
#include <QPointer>

namespace orvo {

class SenderGuard {
public:
    // `what` names the sender in the report ("drawer entry").
    SenderGuard(QObject* sender, const char* what) : sender_(sender), what_(what) {}
    ~SenderGuard()
    {
        if (sender_) return;
        const QString report = QStringLiteral("Widget deleted while delivering its own signal: ") + QLatin1String(what_);
        AppLogger::e(report);
        Q_ASSERT_X(false, "SenderGuard", qPrintable(report));
    }
    SenderGuard(const SenderGuard&) = delete;
    SenderGuard& operator=(const SenderGuard&) = delete;

private:
    QPointer<QObject> sender_;
    const char* what_;
};

}  // namespace orvo
