// Deployment settings from the environment file: ".env.release", else ".env",
// in the data/ folder beside orvo (KEY=VALUE lines). Nothing is built in and
// the process environment never overrides the file. Immutable once loaded;
// safe to read from any thread.
#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace orvo {

class EnvConfig {
public:
    EnvConfig() = default;

    // Reads `dataDir`/.env.release, else `dataDir`/.env. A missing or empty
    // file counts as not found; nullopt then.
    [[nodiscard]] static std::optional<EnvConfig> loadFromDataDir(const QString& dataDir);
    // Reads one file; nullopt when it is missing, unreadable or holds no setting.
    [[nodiscard]] static std::optional<EnvConfig> loadFile(const QString& path);
    [[nodiscard]] static EnvConfig fromText(const QString& text);
    // Where the environment file of a program whose data/ folder is `dataDir`
    // lives: an installed program's package puts a "settings-folder" file in
    // data/ naming an absolute folder (/etc/orvo), so an upgrade that replaces
    // data/ never touches the settings; a build has none and reads data/.
    [[nodiscard]] static QString settingsFolder(const QString& dataDir);

    [[nodiscard]] QString value(const QString& key, const QString& fallback = {}) const;
    [[nodiscard]] bool contains(const QString& key) const { return values_.contains(key); }
    [[nodiscard]] const QString& sourcePath() const { return sourcePath_; }

    // Keys whose values never reach a log line or a text shown to the user.
    [[nodiscard]] static bool isSecretKey(const QString& key);

    // The process-wide settings the start-up sequence loaded (empty until then);
    // a copy, so a later setCurrent never changes what a reader holds.
    // A settings file that is there but could not be read: its path and the
    // system's reason, for the login page to name (empty when none).
    struct Unreadable {
        QString path;
        QString reason;
    };
    [[nodiscard]] static Unreadable unreadable();
    static void setUnreadable(Unreadable file);

    [[nodiscard]] static EnvConfig current();
    static void setCurrent(EnvConfig config);

private:
    QHash<QString, QString> values_;
    QString sourcePath_;
};

}  // namespace orvo
