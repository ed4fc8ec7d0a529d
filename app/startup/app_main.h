// The module's start-up sequence: the kitchen-display branch, the
// single-instance check, the logger, the environment file, the locator, the
// theme, language and sidebar preferences, the main window, the root view,
// the background services and the shutdown hook, in that order. Runs once per
// process on the UI thread; what it creates lives until the process ends.
#pragma once

#include "host/api/host_interface.h"

#include <QString>
#include <QStringList>

class QWidget;

#include <QRect>
#include <QSize>

namespace orvo {

class AppMain {
public:
    // The whole start; answers the host whether to run its event loop.
    [[nodiscard]] static host::EntryAnswer run(const QStringList& arguments, host::HostInterface* host);

    // At least two arguments and the second is "kitchen_display".
    [[nodiscard]] static bool isKitchenDisplayEntry(const QStringList& arguments);
    // "--self-check": build the composition, print its findings, exit 1 on any.
    static constexpr char kSelfCheckArgument[] = "--self-check";
    [[nodiscard]] static bool isSelfCheckEntry(const QStringList& arguments);
    // The data/ folder beside the executable.
    [[nodiscard]] static QString dataDir();
    // ".env.release", else ".env", in `dir`, with the log lines of each case.
    static void loadEnvironment(const QString& dir);
    // The first window's frame: the wished size, no larger than the screen's
    // free area (never under `minimum`), centred within it.
    [[nodiscard]] static QRect firstWindowFrame(QSize wished, QSize minimum, const QRect& available);

private:
    static host::EntryAnswer runSelfCheck();
    static void initializeLogger();
    static void initializeWindowManager(QWidget* window);
    static void bringToFront(QWidget* window);
};

}  // namespace orvo
