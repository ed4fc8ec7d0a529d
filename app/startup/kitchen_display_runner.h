// The entry of a kitchen-display process: its own "Kitchen Display" window
// (1024 x 768, centred), the user's local database named by the third
// argument, the theme and the language, and the kitchen page as its content.
// None of the rest of the business start-up runs: no single-instance check,
// no file log, no environment file, no sign-in, no sync. UI thread; once per
// process.
#pragma once

#include "host/api/host_interface.h"

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace orvo {

class KitchenDisplayRunner {
public:
    static constexpr char kTitle[] = "Kitchen Display";
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    [[nodiscard]] static host::EntryAnswer runKitchenDisplayApp(const QStringList& arguments,
                                                                host::HostInterface* host);

    // The third argument when there are at least three.
    [[nodiscard]] static std::optional<QString> usernameFrom(const QStringList& arguments);
    // Opens the user's file; without a user, or with a name that is not a
    // valid file name, opens nothing. Logs and never throws; true when open.
    static bool openDatabase(const std::optional<QString>& username);

private:
    static void prepareWindow(QWidget* window);
};

}  // namespace orvo
