/*
 * Builds the chat's short texts in English or Arabic. Each call asks the app's localizations for
 * the locale again, so a language switch shows the next time a text is made. English ages fill a
 * number into a fixed pattern, Arabic ones go through the plural rules, and voice errors are
 * translated by looking up their English wording.
 */
#include "app/features/chat/models/chat_texts.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/plural_rules.h"

#include <QHash>

namespace orvo::chat_text {

namespace {

// Arabic counts take their own forms: one and two have no numeral.
QString arabicAgo(qint64 n, const char* one, const char* two, const char* few, const char* other)
{
    // All five forms are built and the rules pick one for n. The last two share a noun, so callers
    // pass four words: for minutes, 5 gives "5 دقائق" and 2 gives just "دقيقتين".
    const QString unit = PluralRules::select(
        QStringLiteral("ar"), n,
        PluralForms{QString::fromUtf8(one), QString::fromUtf8(two), QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(few),
                    QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(other),
                    QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(other)});
    return QStringLiteral("منذ ") + unit;
}

}  // namespace

// The whole name is compared, so a name with a region, such as "ar_EG", does not count.
bool arabic() { return AppLocalizations::of().localeName() == QLatin1String("ar"); }

QString pick(const char* en, const char* ar) { return QString::fromUtf8(arabic() ? ar : en); }

QString minutesAgo(qint64 n)
{
    // n goes in as given, neither converted nor rounded: the caller picks the unit.
    if (!arabic()) return QStringLiteral("%1m ago").arg(n);
    return arabicAgo(n, "دقيقة", "دقيقتين", "دقائق", "دقيقة");
}

QString hoursAgo(qint64 n)
{
    if (!arabic()) return QStringLiteral("%1h ago").arg(n);
    return arabicAgo(n, "ساعة", "ساعتين", "ساعات", "ساعة");
}

QString daysAgo(qint64 n)
{
    if (!arabic()) return QStringLiteral("%1d ago").arg(n);
    return arabicAgo(n, "يوم", "يومين", "أيام", "يوم");
}

QString voiceError(const QString& written)
{
    if (!arabic()) return written;
    static const QHash<QString, QString> texts = {
        {QStringLiteral("Failed to play voice message"), QString::fromUtf8("تعذر تشغيل الرسالة الصوتية")},
        {QStringLiteral("Voice download failed - please check connection"),
         QString::fromUtf8("فشل تنزيل الرسالة الصوتية - تحقق من الاتصال")},
        {QStringLiteral("Voice file not found - download may have failed"),
         QString::fromUtf8("لم يُعثر على ملف الرسالة الصوتية - ربما فشل التنزيل")},
        {QStringLiteral("Decryption failed"), QString::fromUtf8("فشل فك التشفير")},
        {QStringLiteral("Unknown error"), QString::fromUtf8("خطأ غير معروف")},
        {QStringLiteral("No microphone detected"), QString::fromUtf8("لم يُعثر على ميكروفون")},
        {QStringLiteral("Could not start recording"), QString::fromUtf8("تعذر بدء التسجيل")},
        {QStringLiteral("Already recording"), QString::fromUtf8("التسجيل جارٍ بالفعل")},
        {QStringLiteral("Microphone permission is required to record voice messages."),
         QString::fromUtf8("يلزم إذن الميكروفون لتسجيل الرسائل الصوتية.")},
    };
    // Keys match character for character, so an error reworded where it is written falls through
    // and shows in English.
    if (const auto text = texts.constFind(written); text != texts.cend()) return *text;
    static const QString decryption = QStringLiteral("Decryption error: ");
    if (written.startsWith(decryption)) return QString::fromUtf8("خطأ في فك التشفير: ") + written.mid(decryption.size());
    return written;
}

}  // namespace orvo::chat_text
