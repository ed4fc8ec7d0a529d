// What the offscreen composition tests share: the program's composition built
// as AppMain builds it and kept for the process (a test may drop it to build
// its own; the next composeOnce builds it again), and the wait for the
// pages' loads.
#pragma once

#include "app/features/core/feature_module.h"
#include "app/l10n/locale_service.h"
#include "app/providers/auth_provider.h"
#include "app/services/layout/sidebar_settings_service.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/sync_order.h"
#include "app/startup/composition.h"
#include "app/theme/theme_manager.h"
#include "base/workers/worker_pool.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace orvo::test {

inline CompositionServices compositionServices()
{
    static auto* auth = new AuthProvider;
    static auto* theme = new ThemeManager(AppThemeOption::lightOceanBlue);
    static auto* sidebar = new SidebarSettingsService(SidebarStyle::drawer, SidebarDisplayMode::compact);
    return {auth, theme, &LocaleService::instance(), sidebar};
}

// The program's order of synced tables, from the root's own module list.
inline const SyncOrder& programSyncOrder()
{
    static const SyncOrder order = Composition::syncOrder(Composition::modules(compositionServices()));
    return order;
}

// The sync worker the composition hands the program, over that order.
inline std::shared_ptr<SyncRequestExecutor> programSyncExecutor()
{
    return makeSyncExecutor(programSyncOrder(), AutoSyncService::instance());
}

// Never destroyed at exit: the registries it fills may be gone by then.
inline Composition*& sharedComposition()
{
    static Composition* composition = nullptr;
    return composition;
}

inline Composition& composeOnce()
{
    Composition*& composition = sharedComposition();
    if (!composition) composition = new Composition(compositionServices());
    return *composition;
}

inline void dropComposition()
{
    delete sharedComposition();
    sharedComposition() = nullptr;
}

// The pages start their loads on workers: those end, and their answers are
// taken, before the pages go (an answer for a page already gone trips Qt's
// own assertion in a debug build).
// An answer may start the page's next load (the report's summary, then its
// full data): the loads have settled once an answer taken starts none.
inline void settleCompositionLoads()
{
    for (int round = 0; round < 20; ++round) {
        orvo::workerPool()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (orvo::workerPool()->activeThreadCount() == 0) return;
    }
}

}  // namespace orvo::test
