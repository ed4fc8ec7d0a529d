// Conversions of single values between the remote database, the engine's
// rows and the local store: remote date-times, local integer stamps (seconds
// or milliseconds), watermark texts and the two rules for remote numbers.
// Stateless; safe from any thread.
#pragma once

#include "base/sqlite/sql_value.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <string>

namespace pqxx {
class field;
}

namespace orvo::sync_values {

// Local integers above this magnitude are milliseconds, the rest seconds.
inline constexpr qint64 kMillisecondThreshold = 100'000'000'000LL;

// A date-time unchanged; text read as ISO-8601 (a text without a zone is local
// time); anything else, or text that does not parse, nullopt.
[[nodiscard]] std::optional<QDateTime> parseRemoteDate(const QVariant& value);
// The later of two; the other when one is missing; `b` when they are equal.
[[nodiscard]] std::optional<QDateTime> maxDate(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b);
// The change date of a row: the later of its updated_at and deleted_at.
[[nodiscard]] std::optional<QDateTime> changeDate(const QVariantMap& row);
// A local integer stamp as a UTC instant: seconds up to the threshold, else ms.
[[nodiscard]] QDateTime fromLocalInteger(qint64 value);
// A stored local value read as a date-time (integer stamp, date-time, text).
[[nodiscard]] std::optional<QDateTime> localDate(const QVariant& value);
// Whether an unsent local edit stands against the server's row. Both are
// compared on the server's clock: the local stamp (device clock) is moved by
// the offset last measured against the server. Local stamps are whole
// seconds and the server's have milliseconds, so an edit made in the second
// of the server's last change keeps its place.
[[nodiscard]] bool unsentLocalEditWins(const std::optional<QDateTime>& local, const std::optional<QDateTime>& remote);

// The device clock local edits are stamped with (ms since the epoch); tests
// set it minutes off the server's. Empty restores the system clock.
[[nodiscard]] qint64 deviceNowMs();
void setDeviceClockForTesting(std::function<qint64()> clock);
// Records the server's clock read just now (ms); the offset to the device
// clock is kept in whole seconds for every later comparison of this process.
void noteServerClock(qint64 serverNowMs);
[[nodiscard]] qint64 serverOffsetSeconds();
// A change stamp of this device (updated_at, deleted_at) as the server's clock reads it.
[[nodiscard]] QDateTime onServerClock(const QDateTime& deviceStamp);

// A value that is there (not NULL).
[[nodiscard]] inline bool present(const QVariant& value)
{
    return value.isValid() && !value.isNull();
}
// A text trimmed; none when NULL or blank (a phone number or barcode left empty).
[[nodiscard]] std::optional<QString> nonBlank(const QVariant& value);
[[nodiscard]] std::optional<QString> nonBlank(const std::optional<QString>& text);

// The bound form of one value for the local store (date-times as whole seconds).
[[nodiscard]] sql::SqlValue toLocal(const QVariant& value);
[[nodiscard]] QVariant fromLocal(const sql::SqlValue& value);
// One remote field as the engine's value (timestamps as UTC date-times).
[[nodiscard]] QVariant fromRemote(const pqxx::field& field);
// The text form of a parameter for the remote server; nullopt is NULL.
[[nodiscard]] std::optional<std::string> toRemoteParam(const QVariant& value);

// "2024-05-01T10:00:00.123Z": UTC with milliseconds.
[[nodiscard]] QString watermarkText(const QDateTime& value);
// The same text as watermarkText, for the wire.
[[nodiscard]] std::string watermarkChars(const QDateTime& value);
// A stored watermark text; nullopt with `error` set when it does not parse.
[[nodiscard]] std::optional<QDateTime> parseWatermark(const QString& text, QString* error = nullptr);

// Remote numbers: 0.0 when unusable / nullopt when unusable.
[[nodiscard]] double parseNumeric(const QVariant& value);
[[nodiscard]] std::optional<QVariant> parseNumericValue(const QVariant& value);

}  // namespace orvo::sync_values
