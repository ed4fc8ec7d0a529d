// The synced tables of the program, gathered from the root's own module list:
// each declared once and with a step to run it, every table after the tables
// its rows name, and a module list whose tables have no order named by the
// self-check.
#include "app/features/core/feature_module.h"
#include "app/services/sync/auto_sync_service.h"
#include "app/services/sync/sync_order.h"
#include "app/services/sync/sync_service_registry.h"
#include "app/startup/composition.h"
#include "tests/startup/composition_fixture.h"

#include <gtest/gtest.h>

#include <map>

namespace orvo::test {
namespace {

std::string joined(QStringList keys)
{
    keys.sort();
    return keys.join(u' ').toStdString();
}

TEST(SyncedTablesComposition, EveryTableIsDeclaredOnceAndHasItsStep)
{
    const FeatureModules modules = Composition::modules(compositionServices());
    std::map<QString, int> declared;
    for (const SyncedTable& table : Composition::syncedTables(modules)) ++declared[table.key];
    QStringList twice;
    QStringList keys;
    for (const auto& [key, times] : declared) {
        keys << key;
        if (times > 1) twice << key;
    }
    EXPECT_EQ(joined(twice), "");
    // The program's registry has a step for each, and none nobody declared.
    const auto registry = makeSyncServiceRegistry(programSyncOrder(), AutoSyncService::instance());
    EXPECT_EQ(joined(registry->keys()), joined(keys));
    EXPECT_EQ(joined(programSyncOrder().keys()), joined(keys));
}

TEST(SyncedTablesComposition, EveryTableRunsAfterTheTablesItsRowsName)
{
    const QStringList order = programSyncOrder().keys();
    for (const SyncedTable& table : programSyncOrder().tables()) {
        SCOPED_TRACE(table.key.toStdString());
        const qsizetype at = order.indexOf(table.key);
        for (const QString& named : table.references + table.optionalReferences) {
            if (named == table.key) continue;
            ASSERT_TRUE(order.contains(named) || table.optionalReferences.contains(named)) << named.toStdString();
            if (order.contains(named)) EXPECT_LT(order.indexOf(named), at) << named.toStdString();
        }
    }
    // What the hand-kept lists had the other way round.
    EXPECT_LT(order.indexOf(QStringLiteral("subscriptions")), order.indexOf(QStringLiteral("attendance_events")));
    EXPECT_LT(order.indexOf(QStringLiteral("groups")), order.indexOf(QStringLiteral("contacts")));
    EXPECT_EQ(order.first(), QStringLiteral("schema_features")) << "the switches choose the rest";
    // A new device's till sells under the business's own rules while the catalogue comes in.
    EXPECT_LT(order.indexOf(QStringLiteral("settings")), order.indexOf(QStringLiteral("groups")));
}

// A module whose tables the order cannot serve.
class SyncingModule final : public FeatureModule {
public:
    explicit SyncingModule(std::vector<SyncedTable> tables) : tables_(std::move(tables)) {}
    [[nodiscard]] QString id() const override { return QStringLiteral("syncing"); }
    [[nodiscard]] std::vector<SyncedTable> syncedTables() const override { return tables_; }
    void registerPages() const override {}

private:
    std::vector<SyncedTable> tables_;
};

TEST(SyncedTablesComposition, TheSelfCheckNamesTablesWithoutAnOrder)
{
    dropComposition();
    struct Case {
        const char* name;
        std::vector<SyncedTable> tables;
        QString finding;
    };
    const std::vector<Case> cases{
        {"a core table declared again", {{.key = QStringLiteral("contacts")}},
         QStringLiteral("synced tables: declared twice: contacts")},
        {"two tables naming each other",
         {{.key = QStringLiteral("rotas"), .references = {QStringLiteral("shifts")}},
          {.key = QStringLiteral("shifts"), .references = {QStringLiteral("rotas")}}},
         QStringLiteral("synced tables: the synced tables reference each other in a cycle: rotas -> shifts -> rotas")},
        {"a table nobody declares",
         {{.key = QStringLiteral("rotas"), .references = {QStringLiteral("shifts")}}},
         QStringLiteral("synced tables: rotas references shifts, which no module declares")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeatureModules modules;
        modules.push_back(std::make_unique<SyncingModule>(c.tables));
        const Composition composition(compositionServices(), std::move(modules));
        EXPECT_TRUE(composition.selfCheck().contains(c.finding)) << composition.selfCheck().join(u'\n').toStdString();
    }
    // Whole again: nothing to say about the tables.
    FeatureModules modules;
    modules.push_back(std::make_unique<SyncingModule>(std::vector<SyncedTable>{{.key = QStringLiteral("rotas")}}));
    const Composition composition(compositionServices(), std::move(modules));
    for (const QString& finding : composition.selfCheck()) EXPECT_FALSE(finding.startsWith(QStringLiteral("synced tables")));
}

}  // namespace
}  // namespace orvo::test
