// Where the session's cross-process token refresh reports each step: the
// program hands in its own logs (the chat's logger and its authentication
// log); this library only names the lines. Every part may be left empty.
#pragma once

#include <QString>

#include <functional>

namespace orvo::backend {

struct TokenRefreshLog {
    enum class Level { info, warning, error };

    std::function<void(Level, const QString&)> line;
    // The authentication diagnostics log.
    std::function<void(const QString&)> auth;
    // Snapshots of the client's session and of the network, under a label.
    std::function<void(const QString& context)> sessionState;
    std::function<void(const QString& context)> networkState;
    std::function<void(const QString& title)> diagnostics;
    std::function<void(const QString& context, const QString& error)> error;
    // A renewal this process made: its label, the new and the old refresh token with their versions.
    std::function<void(const QString& label, const QString& newRefresh, int newVersion, const QString& oldRefresh,
                       int oldVersion)>
        refreshed;
    // Shortens a token for a log line; tokens are never written whole.
    std::function<QString(const QString&)> mask;

    void info(const QString& text) const { if (line) line(Level::info, text); }
    void warn(const QString& text) const { if (line) line(Level::warning, text); }
    void fail(const QString& text) const { if (line) line(Level::error, text); }
    void toAuth(const QString& text) const { if (auth) auth(text); }
    [[nodiscard]] QString masked(const QString& token) const
    {
        if (mask) return mask(token);
        return token.size() < 12 ? QStringLiteral("null/short") : token.left(4) + QStringLiteral("...") + token.right(4);
    }
};

}  // namespace orvo::backend
