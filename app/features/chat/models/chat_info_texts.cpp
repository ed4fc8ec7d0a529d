/*
 * Builds display texts from plain values, choosing English or Arabic through chat_text at each
 * call, so a language change shows the next time a text is asked for. The JSON readers turn stored
 * columns into lists and answer bad input with an empty result instead of an error. The report
 * helpers keep the English reason as the fixed value and translate it only for display. No call
 * depends on an earlier one.
 */
#include "app/features/chat/models/chat_info_texts.h"
#include "app/l10n/plural_rules.h"
#include "app/features/chat/models/chat_texts.h"
#include "chat/services/report_submission.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>

namespace orvo {

QString ChatInfoTexts::lastSeen(const QDateTime& time, const QDateTime& now)
{
    const QDateTime local = time.toLocalTime();
    // A time ahead of now gives a negative difference and so falls under "just now".
    const qint64 secs = local.secsTo(now);
    if (secs < 60) return chat_text::pick("just now", "الآن");
    // Whole division rounds down: 3599 seconds is 59 minutes, and exactly seven days already shows
    // the date.
    if (secs < 3600) return chat_text::minutesAgo(secs / 60);
    if (secs < 86400) return chat_text::hoursAgo(secs / 3600);
    if (secs < 7 * 86400) return chat_text::daysAgo(secs / 86400);
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString ChatInfoTexts::fullDateTime(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd  HH:mm"));
}

QStringList ChatInfoTexts::decodeIdList(const QString& text)
{
    if (text.isEmpty()) return {};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return {};
    QStringList ids;
    for (const QJsonValue& v : doc.array()) {
        // Elements that are not strings are skipped and the rest kept, while reactions() gives up
        // the whole result for one such element.
        if (v.isString()) ids << v.toString();
    }
    return ids;
}

QString ChatInfoTexts::memberCount(int count)
{
    if (!chat_text::arabic())
        return QStringLiteral("Group · %1 member%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
    const QString n = QString::number(count);
    // The Arabic forms for one and two carry the number in the word itself, so n is left out of
    // them.
    return QStringLiteral("مجموعة · ") +
           PluralRules::select(QStringLiteral("ar"), count,
                               {.one = QStringLiteral("عضو واحد"),
                                .two = QStringLiteral("عضوان"), .few = n + QStringLiteral(" أعضاء"),
                                .many = n + QStringLiteral(" عضوًا"), .other = n + QStringLiteral(" عضو")});
}

std::vector<ReactionCount> ChatInfoTexts::reactions(const QString& text)
{
    if (text.isEmpty() || text == QLatin1String("{}")) return {};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return {};
    // QJsonObject sorts its keys; the text's own order is the order shown.
    std::vector<ReactionCount> counts;
    const QJsonObject object = doc.object();
    QStringList order;
    for (auto it = object.begin(); it != object.end(); ++it) order << it.key();
    std::vector<std::pair<qsizetype, QString>> placed;
    for (const QString& key : order) {
        // Writing the key as a one-element JSON array and stripping the brackets gives it quoted
        // and escaped as JSON, ready to be searched for in the text.
        const QByteArray quoted = QJsonDocument(QJsonArray{key}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
        placed.emplace_back(text.toUtf8().indexOf(quoted), key);
    }
    // Sorts by byte position. In {"👍":["a","b"],"❤":["c"]} the keys are found at 1 and 18, so 👍
    // comes first, although QJsonObject would list ❤ before it.
    std::sort(placed.begin(), placed.end());
    for (const auto& [at, key] : placed) {
        const QJsonValue users = object.value(key);
        // Returning here also discards the counts gathered so far, so a partly readable column
        // never shows partial totals.
        if (!users.isArray()) return {};
        int n = 0;
        for (const QJsonValue& user : users.toArray()) {
            if (!user.isString()) return {};
            ++n;
        }
        if (n > 0) counts.push_back({key, n});
    }
    return counts;
}

QString ChatInfoTexts::reactionsHeading(const std::vector<ReactionCount>& counts)
{
    // Adds up the users of each emoji: 👍 from two and ❤ from one gives 3, not 2.
    int total = 0;
    for (const ReactionCount& c : counts) total += c.count;
    return chat_text::pick("Reactions (%1)", "التفاعلات (%1)").arg(total);
}

QString ChatInfoTexts::initialOf(const QString& name)
{
    if (name.isEmpty()) return {};
    // A character outside the basic plane, such as an emoji, takes two UTF-16 units; cutting after
    // the first would leave a broken half.
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

const QStringList& ChatInfoTexts::reportReasons()
{
    static const QStringList reasons{QStringLiteral("Harassment or bullying"), QStringLiteral("Spam or scam"),
                                     QStringLiteral("Inappropriate content"), QStringLiteral("Impersonation"),
                                     QStringLiteral("Threats or violence"), QStringLiteral("Other")};
    return reasons;
}

QStringList ChatInfoTexts::reportReasonLabels()
{
    if (!chat_text::arabic()) return reportReasons();
    // Entries match reportReasons() by position; adding or moving a reason there needs the same
    // change here, or the dialog shows one reason and sends another.
    return {QStringLiteral("التحرش أو التنمر"), QStringLiteral("رسائل مزعجة أو احتيال"), QStringLiteral("محتوى غير لائق"),
            QStringLiteral("انتحال الشخصية"), QStringLiteral("تهديد أو عنف"), QStringLiteral("سبب آخر")};
}

QString ChatInfoTexts::reportFailure(const QString& reason)
{
    using chat::ReportSubmission;
    // The English constants serve as lookup keys and as the English text, so a reason matches only
    // when it is exactly equal.
    static constexpr std::pair<const char*, const char*> known[] = {
        {ReportSubmission::kNoSupport, "لم يُعثر على حساب الدعم."},
        {ReportSubmission::kReportNotSent, "تعذّر إرسال البلاغ."},
        {ReportSubmission::kNoticeNotSent, "تعذّر إرسال إشعار البلاغ."},
        {ReportSubmission::kNotForwarded, "تعذّرت إعادة توجيه الرسالة المُبلَّغ عنها."},
    };
    for (const auto& [english, arabic] : known) {
        if (reason == QLatin1String(english)) return chat_text::pick(english, arabic);
    }
    return reason;
}

QString ChatInfoTexts::reportPreview(const QString& type, const QString& content)
{
    if (type == QLatin1String("text")) {
        if (content.size() <= 50) return content;
        // Never half a surrogate pair.
        return content.left(content.at(49).isHighSurrogate() ? 49 : 50) + QStringLiteral("...");
    }
    if (type == QLatin1String("image")) return chat_text::pick("📷 Image", "📷 صورة");
    if (type == QLatin1String("video")) return chat_text::pick("🎥 Video", "🎥 فيديو");
    if (type == QLatin1String("voice") || type == QLatin1String("audio")) return chat_text::pick("🎤 Voice message", "🎤 رسالة صوتية");
    if (type == QLatin1String("document")) return chat_text::pick("📄 Document", "📄 مستند");
    return chat_text::pick("Message", "رسالة");
}

}  // namespace orvo
