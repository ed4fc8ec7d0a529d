/*
 * Keeps a module's in-memory value in step with its stored row. Reads go through refreshState(),
 * which ends in the default when the row is missing or unreadable. Switches go through
 * markSchemaApplied(), and memory changes only after that write has succeeded.
 */
#include "app/features/core/stored_feature.h"

#include "app/core/app_logger.h"
#include "app/data/app_database.h"
#include "app/features/core/feature_row_store.h"

namespace orvo {

namespace {

void info(const QString& line)
{
    if (!line.isEmpty()) AppLogger::i(line);
}

void logError(const QString& line, const std::exception& error)
{
    if (!line.isEmpty()) AppLogger::e(line, error);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

// The base class is initialised first, so defaultValue is read before texts is moved from.
StoredFeature::StoredFeature(File file, StoredFeatureTexts texts)
    : AppFeature(texts.defaultValue), file_(std::move(file)), texts_(std::move(texts))
{
}

db::AppDatabaseBase& StoredFeature::database() const
{
    return file_();
}

void StoredFeature::initialize()
{
    try {
        refreshState();
    } catch (const std::exception& error) {
        // refreshState() above handles its own read errors; this catch serves a subclass whose
        // override throws.
        AppLogger::e(QStringLiteral("Error initializing ") + texts_.className, error);
        setEnabled(texts_.defaultValue);
    }
}

void StoredFeature::refreshState()
{
    try {
        const auto row = FeatureRowStore::read(database(), texts_.featureId);
        setEnabled(row ? row->isEnabled : texts_.defaultValue);
        if (texts_.logRefreshed) {
            AppLogger::i(texts_.className + QStringLiteral(" state refreshed: enabled=") + boolText(isEnabled()));
        }
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Error refreshing ") + texts_.className + QStringLiteral(" state"), error);
        setEnabled(texts_.defaultValue);
    }
}

void StoredFeature::markSchemaApplied(bool value)
{
    try {
        // The other Write fields keep their defaults: a module without a row gets one on its first
        // switch, and enabled_at is set when on and emptied when off.
        FeatureRowStore::write(database(), texts_.featureId, {.value = value});
        info(value ? texts_.markedOnLine : texts_.markedOffLine);
    } catch (const std::exception& error) {
        logError(texts_.markError, error);
        throw;
    }
}

void StoredFeature::switchOn()
{
    for (const QString& line : texts_.enablingLines) info(line);
    try {
        markSchemaApplied(true);
    } catch (const std::exception& error) {
        // The row still holds the former value, and so does isEnabled.
        logError(texts_.enableError, error);
        throw;
    }
    setEnabled(true);
    info(texts_.enabledLine);
}

// Does not use the database name. The write runs before the return, and an exception travels in
// the future instead of being thrown at the caller.
QFuture<void> StoredFeature::enable(const std::optional<QString>&)
{
    try {
        switchOn();
        return finished();
    } catch (...) {
        return finished(std::current_exception());
    }
}

void StoredFeature::disable()
{
    info(texts_.disablingLine);
    try {
        markSchemaApplied(false);
    } catch (const std::exception& error) {
        logError(texts_.disableError, error);
        throw;
    }
    // Reached only after the write; when it throws, isEnabled() still matches the row.
    setEnabled(false);
    info(texts_.disabledLine);
}

}  // namespace orvo
