// The standard module: its switch is one row of `schema_features`. Reading
// falls back to the module's default; switching writes the row (one per module,
// marked for sync) and reports a failed write to the caller, so a switch never
// claims success for a value the file does not hold. The subclasses differ only
// in their id, default, whether switching on asks for a sync, and log words.
// UI thread.
#pragma once

#include "app/features/core/app_feature.h"

#include <QStringList>

#include <functional>

namespace orvo {

class AppDatabase;

namespace db {
class AppDatabaseBase;
}

// What tells one standard module from another. An empty line is not logged.
struct StoredFeatureTexts {
    QString featureId{};
    QString displayName{};
    QString className{};          // in "Error initializing <class>" and "Error refreshing <class> state"
    bool defaultValue = false;  // with no row and after a failed read
    bool logRefreshed = false;  // "<class> state refreshed: enabled=<value>"
    QStringList enablingLines{};
    QString enabledLine{};
    QString disablingLine{};
    QString disabledLine{};
    QString markedOnLine{};
    QString markedOffLine{};
    QString enableError{};
    QString disableError{};
    QString markError{};
};

class StoredFeature : public AppFeature {
public:
    // The signed-in user's file the row is kept in, asked at each use.
    using File = std::function<AppDatabase&()>;

    StoredFeature(File file, StoredFeatureTexts texts);

    [[nodiscard]] QString featureId() const override { return texts_.featureId; }
    [[nodiscard]] QString displayName() const override { return texts_.displayName; }

    void initialize() override;
    [[nodiscard]] QFuture<void> enable(const std::optional<QString>& databaseName) override;
    void disable() override;
    void refreshState() override;

protected:
    [[nodiscard]] const StoredFeatureTexts& texts() const { return texts_; }
    [[nodiscard]] db::AppDatabaseBase& database() const;
    // Writes the row with `value`; logs and rethrows a failure.
    void markSchemaApplied(bool value);
    // The standard switch-on, synchronous; throws when it failed.
    void switchOn();

private:
    File file_;
    StoredFeatureTexts texts_;
};

}  // namespace orvo
