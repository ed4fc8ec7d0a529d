// The entry of a kitchen-display process: its own "Kitchen Display" window
// (1024 x 768, centred), the user's local database named by the third
// argument, the theme and the language, and the kitchen page as its content.
// None of the rest of the business start-up runs: no single-instance check,
// no file log, no environment file, no sign-in, no sync. UI thread; once per
// process.
#pragma once

#include "app/features/kitchen_display/services/kitchen_board_controller.h"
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
    // The board's connection to the user's file, opened at its first use and
    // tried again at each later use until it opens: only an existing file of
    // this program's version, never created, upgraded or repaired here.
    // Without a user it throws KitchenNoUserError.
    [[nodiscard]] static KitchenBoardController::ConnectionSource connectionSource(
        const std::optional<QString>& username);
    // Opens the file now through `source`, logging the outcome; never throws.
    static bool openDatabase(const KitchenBoardController::ConnectionSource& source,
                             const std::optional<QString>& username);

private:
    static void prepareWindow(QWidget* window);
};

}  // namespace orvo
