// A full run's module switches are read when each module's step is reached,
// after the schema-features pull has brought the account's switches: on a
// new device (every switch still off when the run starts) the modules the
// account uses sync in that first run; a module the pull switches off is
// left in the same run.
#include "app/services/sync/sync_chain_runner.h"
#include "app/services/sync/sync_service_registry.h"
#include "app/services/sync/sync_step.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <set>

namespace orvo::test {
namespace {

class SwitchedEnvironment : public SyncRunEnvironment {
public:
  std::set<QString> on;
  void checkAppVersion() override {}
  bool isFeatureEnabled(const QString &feature) override {
    return on.count(feature) > 0;
  }
  std::optional<QString> accountDatabase() override { return std::nullopt; }
  void checkStillCurrent() override {}
  void triggerSupabaseNurserySync() override {}
  SyncClashResolver productClashResolver() override { return {}; }
};

TEST(FullSyncGatesTest,
     TheSwitchesTheSchemaFeaturesPullBringsDecideTheSameRun) {
  struct Case {
    const char *name;
    std::set<QString> before; // the device's switches when the run starts
    std::set<QString> pulled; // the account's, once schema features are in
    std::set<QString> ran;
  };
  const Case cases[] = {
      {"a new device",
       {},
       {"expenses", "nursery", "recurring_subscriptions", "warehouse",
        "ecommerce"},
       {"schema_features", "expenses", "students", "attendance",
        "subscriptions", "transfer_orders", "delivery_orders"}},
      {"switched off remotely",
       {"expenses", "nursery"},
       {},
       {"schema_features"}},
      {"unchanged",
       {"expenses"},
       {"expenses"},
       {"schema_features", "expenses"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SwitchedEnvironment environment;
    environment.on = c.before;
    std::set<QString> ran;
    const auto gated = [](const char *key, const char *feature) {
      return SyncedTable{.key = QString::fromLatin1(key),
                         .feature = QString::fromLatin1(feature)};
    };
    SyncServiceRegistry registry(SyncOrder::of(
        {{.key = QStringLiteral("schema_features")},
         gated("expenses", "expenses"), gated("students", "nursery"),
         gated("attendance", "nursery"),
         gated("subscriptions", "recurring_subscriptions"),
         gated("transfer_orders", "warehouse"),
         gated("delivery_orders", "ecommerce")}));
    registry.add(
        QStringLiteral("schema_features"),
        std::make_unique<FunctionSyncStep>(
            [&](const SyncProgressCallback &, const SyncClashResolver &) {
              ran.insert(QStringLiteral("schema_features"));
              environment.on = c.pulled;
            }));
    for (const char *key :
         {"expenses", "students", "attendance", "subscriptions",
          "transfer_orders", "delivery_orders"})
      registry.add(QString::fromLatin1(key),
                   std::make_unique<FunctionSyncStep>(
                       [&ran, key](const SyncProgressCallback &,
                                   const SyncClashResolver &) {
                         ran.insert(QString::fromLatin1(key));
                       }));
    ASSERT_NO_THROW(
        SyncChainRunner(registry, environment)
            .executeSync({SyncRequestType::manual, SyncPriority::high,
                          QStringLiteral("Sync after sign-in"), std::nullopt}));
    const auto names = [](const std::set<QString> &keys) {
      return QStringList(keys.begin(), keys.end()).join(u' ').toStdString();
    };
    EXPECT_EQ(names(ran), names(c.ran));
  }
}

} // namespace
} // namespace orvo::test
