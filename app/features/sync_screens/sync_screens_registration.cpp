/*
 * Connects the sync settings page and the clash dialogs to the rest of the program.
 * registerSyncScreens stores a factory that builds a new page from a copy of the ports on each
 * call. The factory reads the shared transfer slot, so setTableTransfer has to run before a page
 * is made for that page to export and import. syncClashDialogs returns two functions: one tells
 * whether a window is there to ask over, the other opens the dialog for the clash's kind and
 * passes on the answer.
 */
#include "app/features/sync_screens/sync_screens_registration.h"

#include "app/features/sync_screens/pages/sync_settings_page.h"
#include "app/features/sync_screens/widgets/contact_sync_conflict_dialog.h"
#include "app/features/sync_screens/widgets/product_sync_conflict_dialog.h"
#include "app/pages/page_registry.h"
#include "app/services/sync/auto_sync_service.h"

#include <QApplication>

namespace orvo {

namespace {

// A function-local static is created on first use, so the slot does not depend on the start-up
// order of other globals. It is empty until set.
std::shared_ptr<TableTransfer>& transferSlot()
{
    static std::shared_ptr<TableTransfer> transfer;
    return transfer;
}

QWidget* makeSyncSettingsPage(const SyncScreensPorts& ports)
{
    SyncSettingsPageOptions options;
    options.transfer = tableTransfer();
    options.loadConflicts = ports.conflicts.function();
    options.markConflictSeen = ports.markConflictSeen.function();
    options.loadParked = ports.parked.function();
    return new SyncSettingsPage(ports.services, std::move(options));
}

// The question of one clash, shown without waiting; Cancel is "decide later".
void openClashDialog(const SupabaseUserService& users, const QString& kind, const QVariantMap& info,
                     SyncClashDialogs::Done done)
{
    // Looked up when the question is shown, since the windows may have changed since the caller
    // asked whether one exists.
    QWidget* window = clashDialogWindow();
    if (kind == QLatin1String(kContactClashKind)) {
        ContactSyncConflictDialog::present(window, ContactConflictInfo::fromVariantMap(info), users,
                                           [done](std::optional<ContactConflictResolutionResult> answer) {
            // Cancelling and closing without an answer both reach the caller as no value.
            if (answer && answer->resolution != ContactConflictResolution::cancelled) done(answer->toVariantMap());
            else done(std::nullopt);
        });
    } else if (kind == QLatin1String(kProductClashKind)) {
        ProductSyncConflictDialog::present(window, ProductConflictInfo::fromVariantMap(info),
                                           [done](std::optional<ProductConflictResolutionResult> answer) {
            if (answer && answer->resolution != ProductConflictResolution::cancelled) done(answer->toVariantMap());
            else done(std::nullopt);
        });
    } else {
        // An unknown kind is answered at once, so the caller is not left waiting for `done`.
        done(std::nullopt);
    }
}

}  // namespace

void setTableTransfer(std::shared_ptr<TableTransfer> transfer)
{
    transferSlot() = std::move(transfer);
}

std::shared_ptr<TableTransfer> tableTransfer()
{
    return transferSlot();
}

QWidget* clashDialogWindow()
{
    if (QWidget* active = QApplication::activeWindow()) return active;
    // A program in the background has no active window: any shown window will do.
    // The window type is compared whole: Qt::Popup and Qt::ToolTip share bits with
    // Qt::Window, so masking with them excluded every window.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w->isVisible() && w->isWindow() && type != Qt::ToolTip && type != Qt::Popup) return w;
    }
    return nullptr;
}

SyncClashDialogs syncClashDialogs(SupabaseUserService users)
{
    return SyncClashDialogs{[] { return clashDialogWindow() != nullptr; },
                            [users](const QString& kind, const QVariantMap& info, SyncClashDialogs::Done done) {
                                openClashDialog(users, kind, info, std::move(done));
                            }};
}

void registerSyncScreens(const SyncScreensPorts& ports)
{
    // The settings hub shows this page as one of its categories.
    PageRegistry::registerPage(routes::syncSettings, [ports](const QVariantMap&) -> QWidget* { return makeSyncSettingsPage(ports); });
}

}  // namespace orvo
