// The behaviour options of restaurant tables, kept in the installation's
// preference store (the same for every user, never synchronised). No cache:
// each call reads or writes one key, so a change shows at the next read, and
// any two of these read the same options. The composition holds the
// program's one and hands it to the tables screen, the till and the settings.
// UI thread; failures of the store reach the caller.
#pragma once

#include <QString>

namespace orvo {

enum class TableNumberFormat { shortFormat, longFormat, custom };

class RestaurantTableSettingsService {
public:
    static constexpr const char* kRequireTableForDineIn = "restaurant_table_require_table_for_dine_in";
    static constexpr const char* kAutoClearAfterPayment = "restaurant_table_auto_clear_after_payment";
    static constexpr const char* kShowTimeElapsed = "restaurant_table_show_time_elapsed";
    static constexpr const char* kEnableReservations = "restaurant_table_enable_reservations";
    static constexpr const char* kNumberFormat = "restaurant_table_number_format";
    static constexpr const char* kNumberFormatPrefix = "restaurant_table_number_format_custom_prefix";

    [[nodiscard]] bool getRequireTableForDineIn() const;
    void setRequireTableForDineIn(bool value);
    [[nodiscard]] bool getAutoClearTableAfterPayment() const;
    void setAutoClearTableAfterPayment(bool value);
    [[nodiscard]] bool getShowTableTimeElapsed() const;
    void setShowTableTimeElapsed(bool value);
    [[nodiscard]] bool getEnableReservations() const;
    void setEnableReservations(bool value);
    // Stored by name ("short", "long", "custom"); an unknown name reads short.
    [[nodiscard]] TableNumberFormat getTableNumberFormat() const;
    void setTableNumberFormat(TableNumberFormat format);
    // "T" only when nothing is stored; an empty text stays empty.
    [[nodiscard]] QString getTableNumberFormatCustomPrefix() const;
    void setTableNumberFormatCustomPrefix(const QString& prefix);

    // Show time elapsed and enable reservations, read from one opening of
    // the store (the tables screen reads both at every load).
    struct ScreenOptions {
        bool showTimeElapsed = true;
        bool enableReservations = false;
    };
    [[nodiscard]] ScreenOptions getScreenOptions() const;

    [[nodiscard]] static QString formatName(TableNumberFormat format);
};

}  // namespace orvo
