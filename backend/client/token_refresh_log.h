// Where the session's cross-process token refresh reports each step: the
// program hands in its own logs (the chat's logger and its authentication
// log); this library only names the lines. Every part may be left empty.
#pragma once

#include <QCryptographicHash>
#include <QString>

#include <functional>

namespace orvo::backend {

// A token as a log line may show it. A long one (a JWT, a 32-character
// refresh token) keeps its first and last four characters; a shorter one
// would give away most of itself that way (eight of a 12-character refresh
// token leave four to guess), so it is shown only as a short fingerprint that
// still tells two tokens apart. Missing or under 12 characters: "null/short".
[[nodiscard]] inline QString maskToken(const QString& token)
{
    constexpr int kShortest = 12;
    constexpr int kShownWhole = 32;
    if (token.size() < kShortest) return QStringLiteral("null/short");
    if (token.size() >= kShownWhole) return token.left(4) + QStringLiteral("...") + token.right(4);
    const QByteArray digest = QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("#") + QString::fromLatin1(digest.toHex().left(6));
}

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
        return mask ? mask(token) : maskToken(token);
    }
};

}  // namespace orvo::backend
