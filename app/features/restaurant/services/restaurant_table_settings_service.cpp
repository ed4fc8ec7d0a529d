/*
 * Turns the values kept under fixed keys in Preferences into typed options and back, putting a
 * default in place of one that is absent. The single bool getters go through readBool, while
 * getScreenOptions opens the store once and passes two values through boolOf, so both paths have
 * to agree on parsing and on defaults. The number format passes through formatName in both
 * directions, so a format that was written reads back as itself.
 */
#include "app/features/restaurant/services/restaurant_table_settings_service.h"

#include "app/core/preferences.h"

#include <QSettings>

namespace orvo {

namespace {

bool readBool(const char* key, bool fallback)
{
    return Preferences::getBool(QString::fromLatin1(key)).value_or(fallback);
}

// As Preferences::getBool reads a value: a stored bool or "true"/"false" in any case.
bool boolOf(const QVariant& value, bool fallback)
{
    // A key that was never written comes back as an invalid QVariant.
    if (!value.isValid()) return fallback;
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    // Some QSettings backends, INI files among them, hand a stored bool back as text. " TRUE "
    // reads as true here, while "1" matches neither word and gives the fallback.
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true")) return true;
    if (text == QLatin1String("false")) return false;
    return fallback;
}

}  // namespace

RestaurantTableSettingsService::ScreenOptions RestaurantTableSettingsService::getScreenOptions() const
{
    const auto settings = Preferences::open();
    // These defaults repeat those of getShowTableTimeElapsed and getEnableReservations. Change
    // them together, or an unset option reads differently depending on the getter.
    return {boolOf(settings->value(QString::fromLatin1(kShowTimeElapsed)), true),
            boolOf(settings->value(QString::fromLatin1(kEnableReservations)), false)};
}

bool RestaurantTableSettingsService::getRequireTableForDineIn() const { return readBool(kRequireTableForDineIn, false); }
void RestaurantTableSettingsService::setRequireTableForDineIn(bool value)
{
    Preferences::setBool(QString::fromLatin1(kRequireTableForDineIn), value);
}

bool RestaurantTableSettingsService::getAutoClearTableAfterPayment() const
{
    return readBool(kAutoClearAfterPayment, false);
}
void RestaurantTableSettingsService::setAutoClearTableAfterPayment(bool value)
{
    Preferences::setBool(QString::fromLatin1(kAutoClearAfterPayment), value);
}

bool RestaurantTableSettingsService::getShowTableTimeElapsed() const { return readBool(kShowTimeElapsed, true); }
void RestaurantTableSettingsService::setShowTableTimeElapsed(bool value)
{
    Preferences::setBool(QString::fromLatin1(kShowTimeElapsed), value);
}

bool RestaurantTableSettingsService::getEnableReservations() const { return readBool(kEnableReservations, false); }
void RestaurantTableSettingsService::setEnableReservations(bool value)
{
    Preferences::setBool(QString::fromLatin1(kEnableReservations), value);
}

QString RestaurantTableSettingsService::formatName(TableNumberFormat format)
{
    switch (format) {
    case TableNumberFormat::longFormat: return QStringLiteral("long");
    case TableNumberFormat::custom: return QStringLiteral("custom");
    // Leaves the switch for the shared return, which also gives "short" for a value outside the
    // enumerators.
    case TableNumberFormat::shortFormat: break;
    }
    return QStringLiteral("short");
}

TableNumberFormat RestaurantTableSettingsService::getTableNumberFormat() const
{
    const QString stored = Preferences::getString(QString::fromLatin1(kNumberFormat)).value_or(QString());
    // Short is not tried because it is the answer when nothing matches. A new format has to be
    // added to this list as well, or its stored name reads back as short.
    for (TableNumberFormat format : {TableNumberFormat::longFormat, TableNumberFormat::custom}) {
        if (stored == formatName(format)) return format;
    }
    return TableNumberFormat::shortFormat;
}

void RestaurantTableSettingsService::setTableNumberFormat(TableNumberFormat format)
{
    Preferences::setString(QString::fromLatin1(kNumberFormat), formatName(format));
}

QString RestaurantTableSettingsService::getTableNumberFormatCustomPrefix() const
{
    return Preferences::getString(QString::fromLatin1(kNumberFormatPrefix)).value_or(QStringLiteral("T"));
}

void RestaurantTableSettingsService::setTableNumberFormatCustomPrefix(const QString& prefix)
{
    Preferences::setString(QString::fromLatin1(kNumberFormatPrefix), prefix);
}

}  // namespace orvo
