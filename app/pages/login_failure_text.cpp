/*
 * Turns the English answers to a sign-in or a password change into Arabic by table lookup.
 * loginFailureText() tries whole answers first, with or without a figure in them, then answers
 * known by their opening words. What follows those words is kept as it came, except for a refused
 * business file, whose detail goes through fileRefusalText() and its patterns. Whatever matches
 * nothing comes back unchanged, so a new server answer needs a table row before it is told in
 * Arabic.
 */
#include "app/pages/login_failure_text.h"

#include "app/l10n/app_localizations.h"

#include <QRegularExpression>

namespace orvo {

namespace {

// The English text must equal the server's answer letter for letter; a changed full stop is enough
// to leave the message in English.
struct KnownAnswer {
    const char* english;  // whole answer; "%1" stands for a figure
    const char* arabic;
};

// The server's sign-in answers (the session holder's and the account service's).
constexpr KnownAnswer kWholeAnswers[] = {
    {"Login failed", "فشل تسجيل الدخول"},
    {"Username not found", "اسم المستخدم غير موجود"},
    {"Password incorrect", "كلمة المرور غير صحيحة"},
    {"Authentication failed. Please try again.", "فشلت المصادقة. يرجى المحاولة مرة أخرى."},
    {"The server's certificate could not be verified", "تعذر التحقق من شهادة الخادم"},
    {"The server is read-only: no server named in DB_HOST accepts changes (a replica, or a primary not promoted yet)",
     "الخادم للقراءة فقط: لا يقبل أي خادم مذكور في DB_HOST التغييرات (نسخة متماثلة، أو خادم رئيسي لم تتم ترقيته بعد)"},
    {"User database is missing and could not be recreated. Please contact support.",
     "قاعدة بيانات المستخدم مفقودة وتعذرت إعادة إنشائها. يرجى التواصل مع الدعم."},
    {"Too many failed sign-in attempts. Try again in %1 seconds.",
     "محاولات تسجيل دخول فاشلة كثيرة. حاول مرة أخرى بعد %1 ثانية."},
    {"Too many failed sign-in attempts. Signing in is locked for %1 minutes.",
     "محاولات تسجيل دخول فاشلة كثيرة. تسجيل الدخول مقفل لمدة %1 دقيقة."},
    // The password change's answers.
    {"Current password is incorrect", "كلمة المرور الحالية غير صحيحة"},
    {"User not found", "المستخدم غير موجود"},
    {"Failed to change password. Please try again.", "فشل تغيير كلمة المرور. يرجى المحاولة مرة أخرى."},
    {"No user is currently logged in", "لا يوجد مستخدم مسجل الدخول حالياً"},
    {"Could not confirm the password change: the connection was lost as it was saved. Sign in with your new "
     "password if the old one no longer works.",
     "تعذر التأكد من تغيير كلمة المرور: انقطع الاتصال أثناء حفظها. سجّل الدخول بكلمة المرور الجديدة إن لم تعد "
     "القديمة تعمل."},
};

// Used both as a table key and in the comparison that sends the detail to fileRefusalText(), so
// the two cannot drift apart.
constexpr char kBusinessFilePrefix[] = "Your business file could not be opened: ";

// Why the local business file was refused, as the database layer says it;
// the captures (file name, versions) are kept in the Arabic text.
struct FileRefusal {
    const char* pattern;  // matched at the start of the detail
    const char* arabic;   // %1, %2, ... the captures
};
// The first match wins. The patterns that begin with ^ also capture the file's name; the last
// three look for a phrase anywhere in the detail and name no file.
constexpr FileRefusal kFileRefusals[] = {
    {R"(^The database file (.+?) has schema version (-?\d+), newer than this program supports \((\d+)\)\.)",
     "ملف قاعدة البيانات %1 بإصدار المخطط %2، وهو أحدث مما يدعمه هذا البرنامج (%3). تُرك كما هو دون تغيير؛ "
     "حدِّث Orvo لفتحه."},
    {R"(^The database file (.+?) has schema version (-?\d+), which no release of Orvo writes\.)",
     "ملف قاعدة البيانات %1 بإصدار المخطط %2، ولا يكتب أي إصدار من Orvo هذا الإصدار. تُرك كما هو دون تغيير."},
    {R"(^The database file (.+?) has schema version (-?\d+) but already holds the tables of version (\d+);)",
     "ملف قاعدة البيانات %1 بإصدار المخطط %2 لكنه يحوي جداول الإصدار %3، ولا تستطيع الترقية تفسير ذلك. تُرك كما "
     "هو دون تغيير."},
    {R"(^The database file (.+?) cannot be written: the file is read-only\.)",
     "لا يمكن الكتابة في ملف قاعدة البيانات %1: الملف للقراءة فقط. تُرك كما هو دون تغيير؛ اجعله قابلاً للكتابة "
     "لفتحه."},
    {R"(^Cannot open database (.+?): unable to open database file$)", "تعذر فتح ملف قاعدة البيانات %1."},
    {R"(\bfile is not a database\b)", "الملف ليس قاعدة بيانات. تُرك كما هو دون تغيير."},
    {R"(\bdatabase disk image is malformed\b)", "ملف قاعدة البيانات تالف أو مقطوع. تُرك كما هو دون تغيير."},
    {R"(\battempt to write a readonly database\b)", "ملف قاعدة البيانات للقراءة فقط. تُرك كما هو دون تغيير."},
};

// The refusal in Arabic; one this program does not know stays as it is.
QString fileRefusalText(const QString& detail)
{
    for (const FileRefusal& known : kFileRefusals) {
        const QRegularExpression pattern(QString::fromUtf8(known.pattern));
        const QRegularExpressionMatch match = pattern.match(detail);
        if (!match.hasMatch()) continue;
        // One pass, so a capture is never read as a placeholder.
        const QString arabic = QString::fromUtf8(known.arabic);
        // Replacing with arg() in turn would read a file named "a%2.db" as holding the second
        // placeholder. Here the template alone is scanned, and captures are appended without being
        // looked at again.
        QString told;
        for (qsizetype i = 0; i < arabic.size(); ++i) {
            if (arabic[i] == u'%' && i + 1 < arabic.size() && arabic[i + 1].isDigit()) {
                // The step of i skips the digit as well, so a placeholder is one digit long: "%1"
                // takes capture 1, the file name, in the patterns that have one.
                const QString value = match.captured(arabic[++i].digitValue());
                // A name or path stays one left-to-right run inside the Arabic
                // sentence: bare, its slashes and dots moved to the wrong ends.
                static const QRegularExpression figures(QStringLiteral("^-?\\d+$"));
                // U+2066 opens a left-to-right isolate and U+2069 closes it. A plain figure such
                // as "12" or "-1" goes in bare.
                told += figures.match(value).hasMatch() ? value : QChar(0x2066) + value + QChar(0x2069);
            } else {
                told += arabic[i];
            }
        }
        return told;
    }
    return detail;
}

// Answers that end in a detail of their own (the driver's reason, a file error).
constexpr KnownAnswer kPrefixedAnswers[] = {
    {"The server settings are refused: ", "رُفضت إعدادات الخادم: "},
    {kBusinessFilePrefix, "تعذر فتح ملف نشاطك التجاري: "},
    {"Password changed for signing in, but not for messaging: ", "تم تغيير كلمة المرور لتسجيل الدخول، ولكن ليس للمراسلة: "},
};

}  // namespace

QString loginFailureText(const QString& message, const AppLocalizations& t)
{
    // The answers are English already, so any locale but Arabic needs no lookup.
    if (t.localeName() != QLatin1String("ar")) return message;
    if (message == QLatin1String("Login failed. Please try again.")) return t.loginFailedPleaseTryAgain();
    for (const KnownAnswer& known : kWholeAnswers) {
        const QString english = QString::fromUtf8(known.english);
        // Where the figure stands in the answer, or -1 for a fixed text that must match whole.
        const qsizetype slot = english.indexOf(QLatin1String("%1"));
        if (slot < 0) {
            if (message == english) return QString::fromUtf8(known.arabic);
            continue;
        }
        // One to nine digits; a longer number or any other text in the slot does not count as this
        // answer.
        static const QRegularExpression figure(QStringLiteral("^\\d{1,9}$"));
        const QString head = english.left(slot);
        const QString tail = english.mid(slot + 2);
        // The message must be longer than both ends together, so they cannot overlap and at least
        // one character is left for the figure. "Try again in 30 seconds." leaves "30" between "in
        // " and " seconds.".
        if (message.size() <= head.size() + tail.size() || !message.startsWith(head) || !message.endsWith(tail))
            continue;
        const QString value = message.mid(head.size(), message.size() - head.size() - tail.size());
        if (figure.match(value).hasMatch()) return QString::fromUtf8(known.arabic).arg(value);
    }
    for (const KnownAnswer& known : kPrefixedAnswers) {
        const QString english = QString::fromUtf8(known.english);
        // A prefix carries its closing colon and space, so the detail starts right at the reason.
        if (!message.startsWith(english)) continue;
        const QString detail = message.mid(english.size());
        return QString::fromUtf8(known.arabic) + (english == QLatin1String(kBusinessFilePrefix) ? fileRefusalText(detail) : detail);
    }
    return message;
}

}  // namespace orvo
