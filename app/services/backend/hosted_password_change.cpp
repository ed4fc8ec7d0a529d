/*
 * Sets a new password on the user's hosted account with one authorised PUT. A missing session or
 * email domain is answered before run returns. Otherwise run uses the session as it stands when it
 * already belongs to that email, or signs it in first and continues from that answer. Both ways
 * end in putPassword, which turns the reply into an Answer.
 */
#include "app/services/backend/hosted_password_change.h"

#include "app/services/backend/hosted_backend.h"
#include "backend/client/backend_session.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace orvo {

namespace {

using Answer = HostedPasswordChange::Answer;
using Outcome = HostedPasswordChange::Outcome;

// The first key holding a non-empty string wins. A body that is not a JSON object, or a value that
// is not a string, reads as empty, so an HTML page with status 502 gives "HTTP 502".
QString serverMessage(const QByteArray& body, int status)
{
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    for (const char* key : {"msg", "message", "error_description", "error"}) {
        const QString text = o.value(QLatin1String(key)).toString();
        if (!text.isEmpty()) return text;
    }
    return QStringLiteral("HTTP %1").arg(status);
}

// PUT /auth/v1/user with the session's own token.
void putPassword(backend::BackendSession& session, const QString& newPassword, QObject* context,
                 std::function<void(Answer)> done)
{
    QUrl url = session.config().url;
    // One trailing slash is cut first, so "/base/" and "/base" both give "/base/auth/v1/user".
    url.setPath(url.path().chopped(url.path().endsWith(QLatin1Char('/')) ? 1 : 0) + QStringLiteral("/auth/v1/user"));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("apikey", session.config().anonKey);
    request.setRawHeader("Authorization", "Bearer " + session.accessToken());
    request.setTransferTimeout(backend::BackendSession::kRequestTimeoutMs);
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("password"), newPassword}}).toJson(QJsonDocument::Compact);
    QNetworkReply* reply = session.network().put(request, body);
    QPointer<QObject> guard(context);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, guard, done = std::move(done)] {
        // Released even when the context is gone; the deletion waits for the event loop, so the
        // reply can still be read below.
        reply->deleteLater();
        // Without an HTTP answer the attribute is unset and reads as 0, and the error text then
        // comes from the network layer.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray answer = reply->readAll();
        if (!guard) return;
        if (status / 100 == 2) return done({Outcome::changed, {}});
        done({Outcome::failed, status == 0 ? reply->errorString() : serverMessage(answer, status)});
    });
}

}  // namespace

void HostedPasswordChange::run(HostedBackend& backend, const QString& username, const QString& currentPassword,
                               const QString& newPassword, QObject* context, std::function<void(Answer)> done)
{
    backend::BackendSession* session = backend.session();
    if (!session) return done({Outcome::notConfigured, {}});
    if (backend.emailDomain().isEmpty()) return done({Outcome::failed, QStringLiteral("AUTH_EMAIL_DOMAIN is not configured")});
    const QString email = username + QLatin1Char('@') + backend.emailDomain();
    // Case does not matter in the email. A session that is signed out, or signed in as another
    // user, takes the longer path below.
    const bool ownSession = session->isSignedIn() &&
                            session->user().value(QStringLiteral("email")).toString().compare(email, Qt::CaseInsensitive) == 0;
    if (ownSession) return putPassword(*session, newPassword, context, std::move(done));
    // The account is reached with the password it had until now.
    QPointer<backend::BackendSession> still(session);
    QPointer<QObject> guard(context);
    session->signInWithPassword(email, currentPassword, context,
                                [still, guard, newPassword, done](const std::optional<backend::BackendError>& error) {
                                    // The sign-in answers later, so the context and then the
                                    // session are checked again before either is used.
                                    if (!guard) return;
                                    if (error) return done({Outcome::failed, backend::BackendSession::errorText(*error)});
                                    if (!still) return done({Outcome::failed, QStringLiteral("the backend session ended")});
                                    putPassword(*still, newPassword, guard, done);
                                });
}

}  // namespace orvo
