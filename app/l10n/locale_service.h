// The chosen language ("en" or "ar") and the force-left-to-right flag, kept
// in preferences under "app_locale" and "force_ltr". One process-wide
// instance on the UI thread; the root view listens to changed().
#pragma once

#include <QObject>
#include <QString>

namespace orvo {

class LocaleService : public QObject {
    Q_OBJECT
public:
    static constexpr char kLocaleKey[] = "app_locale";
    static constexpr char kForceLtrKey[] = "force_ltr";

    [[nodiscard]] static LocaleService& instance();

    // Loads both preferences once and notifies; later calls do nothing.
    void initialize();
    // Nothing when both values are unchanged; otherwise set both, store the
    // language then the flag (a failed write throws PreferenceStoreError
    // before anyone is told), then notify.
    void setLocale(const QString& languageCode, bool forceLtr);

    [[nodiscard]] const QString& locale() const { return locale_; }
    [[nodiscard]] bool forceLtr() const { return forceLtr_; }
    [[nodiscard]] bool isInitialized() const { return initialized_; }

    // The supported language the root view shows: the chosen one, English
    // when the stored code is not supported.
    [[nodiscard]] QString resolvedLocale() const;
    // Right to left exactly for Arabic without the forced flag.
    [[nodiscard]] Qt::LayoutDirection layoutDirection() const;
    // The three choices as callers read them back: "en", "ar", "ar_ltr".
    [[nodiscard]] QString choice() const;

    // The current form of a language code ("iw" -> "he", "in" -> "id", ...).
    [[nodiscard]] static QString canonicalLanguageCode(const QString& code);

    // Tests only: back to the start values, not initialised.
    void resetForTesting();

signals:
    void changed();

private:
    LocaleService() = default;

    QString locale_ = QStringLiteral("en");
    bool forceLtr_ = false;
    bool initialized_ = false;
};

}  // namespace orvo
