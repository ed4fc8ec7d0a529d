#include "backend/client/token_refresh_log.h"
#include "chat/utils/auth_logger.h"
#include "chat/utils/log_store.h"
#include "tests/chat/support/chat_log_check.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using orvo::chat::AuthLogger;
using orvo::chat::AuthSessionSnapshot;
using orvo::chat::LogStore;

namespace {

const QDateTime kAuthNow = QDateTime(QDate(2026, 5, 10), QTime(12, 0), Qt::UTC);

QString jwt(const QJsonObject& claims) {
    const auto part = [](const QByteArray& bytes) {
        return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return part(R"({"alg":"HS256"})") + QLatin1Char('.') + part(QJsonDocument(claims).toJson()) +
           QStringLiteral(".signature");
}

class AuthLoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        LogStore::setFolder(dir_.path());
    }
    void TearDown() override {
        LogStore::flush();
        LogStore::setFolder({});
    }
    // The messages of the auth log, without their time and worker.
    QStringList authMessages() const {
        QFile file(AuthLogger::filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        QStringList messages;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (!line.isEmpty()) {
                messages << line.section(QStringLiteral("] "), 2);
            }
        }
        return messages;
    }
    QTemporaryDir dir_;
};

TEST(AuthLoggerMask, ShowsFourAndFourOfLongTokensOnly) {
    struct Case {
        const char* token;
        const char* shown;
    };
    // 32 characters and more keep their ends; 11 and fewer say nothing.
    for (const Case c : {Case{"abcdQRSTUVWXYZQRSTUVWXYZQRSTwxyz", "abcd...wxyz"},
                         Case{"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ4In0.c2lnbmF0dXJl", "eyJh...dXJl"},
                         Case{"abcdefgwxyz", "null/short"}, Case{"", "null/short"}}) {
        EXPECT_EQ(AuthLogger::tokenHash(QString::fromLatin1(c.token)), QString::fromLatin1(c.shown)) << c.token;
    }
}

// A refresh token of the hosted backend has 12 characters: its first and last
// four would leave four to guess. Shorter than 32, a token is shown only as a
// fingerprint that holds none of its characters yet tells two tokens apart.
TEST(AuthLoggerMask, ShortTokensShowNoneOfTheirCharacters) {
    const QStringList tokens{QStringLiteral("QRSTUVWXYZQR"), QStringLiteral("QRSTUVWXYZQS"),
                             QStringLiteral("QRSTUVWXYZQRSTUVWXYZQRSTUVWXYZQ")};
    QStringList shown;
    for (const QString& token : tokens) {
        const QString mask = AuthLogger::tokenHash(token);
        EXPECT_TRUE(mask.startsWith(QLatin1Char('#'))) << mask.toStdString();
        EXPECT_EQ(mask.size(), 7) << mask.toStdString();
        for (const QChar c : token) {
            EXPECT_FALSE(mask.contains(c)) << mask.toStdString() << " shows " << QString(c).toStdString();
        }
        EXPECT_EQ(AuthLogger::tokenHash(token), mask) << "the same token always shows the same way";
        shown << mask;
    }
    EXPECT_NE(shown.at(0), shown.at(1));
    EXPECT_EQ(orvo::backend::TokenRefreshLog{}.masked(tokens.at(0)), shown.at(0)) << "the session's own lines mask alike";
}

TEST_F(AuthLoggerTest, JwtClaimsAndTheirExpiryState) {
    struct Case {
        qint64 secondsLeft;
        const char* state;
    };
    for (const Case c : {Case{-90, "EXPIRED 1min ago"}, Case{150, "EXPIRING in 2min 30sec"},
                         Case{301, "valid for 5min"}, Case{0, "EXPIRING in 0min 0sec"}}) {
        QFile::remove(AuthLogger::filePath());
        const QJsonObject claims{{QStringLiteral("exp"), kAuthNow.toSecsSinceEpoch() + c.secondsLeft},
                                 {QStringLiteral("iat"), kAuthNow.toSecsSinceEpoch() - 600},
                                 {QStringLiteral("sub"), QStringLiteral("0123456789abcdef")},
                                 {QStringLiteral("role"), QStringLiteral("authenticated")}};
        AuthLogger::logJwtInfo(jwt(claims), QStringLiteral("CTX"), kAuthNow);
        const QStringList messages = authMessages();
        ASSERT_EQ(messages.size(), 2) << c.state;
        const QString exp = QDateTime::fromSecsSinceEpoch(kAuthNow.toSecsSinceEpoch() + c.secondsLeft, Qt::UTC)
                                .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.000Z"));
        EXPECT_EQ(messages.at(0), QStringLiteral("CTX: exp=%1 (%2) sub=01234567... role=authenticated aal=null")
                                      .arg(exp, QString::fromLatin1(c.state)));
        EXPECT_EQ(messages.at(1), QStringLiteral("CTX: issued=2026-05-10T11:50:00.000Z age=10min"));
    }
}

TEST_F(AuthLoggerTest, MalformedTokensLogOneLine) {
    struct Case {
        QString token;
        QString startsWith;
    };
    const Case cases[] = {
        {QStringLiteral("a.b"), QStringLiteral("CTX: Invalid JWT format (2 parts)")},
        {QStringLiteral("head.%%%not base64%%%.sig"), QStringLiteral("CTX: Failed to parse JWT: ")},
        {jwt({{QStringLiteral("sub"), QStringLiteral("0123456789")}}), QStringLiteral("CTX: No exp claim in JWT")},
        {jwt({{QStringLiteral("exp"), QStringLiteral("soon")}}), QStringLiteral("CTX: Failed to parse JWT: ")},
    };
    for (const Case& c : cases) {
        QFile::remove(AuthLogger::filePath());
        AuthLogger::logJwtInfo(c.token, QStringLiteral("CTX"), kAuthNow);
        const QStringList messages = authMessages();
        ASSERT_EQ(messages.size(), 1) << c.token.toStdString();
        EXPECT_TRUE(messages.at(0).startsWith(c.startsWith)) << messages.at(0).toStdString();
    }
}

TEST_F(AuthLoggerTest, EntriesReachTheChatLogMaskedAndNoiseStaysOut) {
    const QString oldToken = QStringLiteral("oldrefresh-secret-one-0123456789");
    const QString newToken = QStringLiteral("newrefresh-secret-two-0123456789");
    AuthLogger::logRefresh(QStringLiteral("resume"), newToken, 4, oldToken, 3);
    AuthLogger::logLock(QStringLiteral("pid 12"));
    AuthLogger::logSessionState(QStringLiteral("S"), AuthSessionSnapshot{QStringLiteral("access-token-secret-0123456789ab"),
                                                                         newToken, QStringLiteral("user-id-long"), {}});
    AuthLogger::logNetworkState(QStringLiteral("NET"), [] { return QStringList{"wifi", "ethernet"}; });
    AuthLogger::logNetworkState(QStringLiteral("NET"), []() -> QStringList { throw std::runtime_error("gone"); });

    const QStringList messages = authMessages();
    const QStringList expected = {
        QStringLiteral("REFRESH: [resume] OK old=oldr...6789(v3) -> new=newr...6789(v4)"),
        QStringLiteral("LOCK: acquired by pid 12"),
        QStringLiteral("S: session=PRESENT access=acce...89ab refresh=newr...6789"),
        QStringLiteral("S: user=user-id-... email=none"),
        QStringLiteral("S: Invalid JWT format (1 parts)"),
        QStringLiteral("NET: connectivity=[wifi, ethernet]"),
        QStringLiteral("NET: ERROR checking connectivity: gone"),
    };
    EXPECT_EQ(messages, expected);
    for (const QString& secret : {oldToken, newToken, QStringLiteral("access-token-secret-0123456789ab")}) {
        EXPECT_TRUE(orvo::test::chatLogsLack(dir_.path(), secret));
    }
    // "REFRESH:" is noise to the chat log; the lock entry is not.
    LogStore::flush();
    QFile chatLog(LogStore::filePath());
    ASSERT_TRUE(chatLog.open(QIODevice::ReadOnly));
    const QByteArray chatText = chatLog.readAll();
    EXPECT_TRUE(chatText.contains("[INFO] [AUTH] LOCK: acquired by pid 12\n"));
    EXPECT_FALSE(chatText.contains("REFRESH:"));
}

TEST_F(AuthLoggerTest, TrimCountsLinesOnceTheSizeIsPassed) {
    const auto fill = [&](int lines, int bytes) {
        QFile file(AuthLogger::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const int width = bytes / lines;
        for (int i = 0; i < lines; ++i) {
            const QByteArray head = QByteArray::number(i) + ' ';
            const int pad = (i == lines - 1 ? bytes - width * (lines - 1) : width) - head.size() - 1;
            file.write(head + QByteArray(pad, 'p') + '\n');
        }
        file.close();
        ASSERT_EQ(QFile(AuthLogger::filePath()).size(), bytes);
    };
    fill(1500, 400001);
    AuthLogger::log(QStringLiteral("one more"));
    EXPECT_EQ(authMessages().size(), 1501);

    fill(2500, 400001);
    AuthLogger::log(QStringLiteral("one more"));
    QFile file(AuthLogger::filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 2000);  // 1,999 entries and the empty piece after the last line end
    EXPECT_TRUE(lines.at(0).startsWith("502 "));
    EXPECT_TRUE(lines.at(1998).endsWith("one more"));
}

}  // namespace
