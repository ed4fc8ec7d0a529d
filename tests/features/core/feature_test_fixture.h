// A signed-in user's business file in a temporary local data folder, a fresh
// registry, the sync orchestrator's queue emptied, and the application log
// captured. Warehouse services that succeed unless a test says otherwise.
#pragma once

#include "app/data/app_database.h"
#include "app/features/core/feature_manager.h"
#include "tests/services/remote/remote_test_env.h"
#include "app/data/tables/settings_tables.h"

#include <QCoreApplication>
#include <QFuture>

#include <gtest/gtest.h>

#include <vector>

namespace orvo::test {

// Turns the event loop until the future is done (continuations run on this thread).
template <typename T>
T await(QFuture<T> future)
{
    while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if constexpr (!std::is_void_v<T>) return future.result();
}

class FeatureTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static FeatureManager& manager() { return FeatureManager::instance(); }
    static void signIn(const QString& user);
    // Every row of the module in the open file, in id order.
    [[nodiscard]] static std::vector<db::SchemaFeature> rows(const QString& featureId);
    static void execute(const char* sql);
    // Inserts and updates of schema_features fail from now on; reads still work.
    static void refuseFeatureWrites();

    [[nodiscard]] QString log() const { return log_.text(); }

    int ensureDefaultCalls = 0;
    int migrationCalls = 0;
    // What the assistant's switch starts.
    std::function<void()> startAssistant;

private:
    LogCapture log_;
};

}  // namespace orvo::test
