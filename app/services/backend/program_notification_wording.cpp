/*
 * Words chat notifications in Arabic when the program's locale is "ar" and otherwise hands each
 * request to the base class, or returns a body as written. Short phrases are chosen on the spot,
 * counts go through arabicMessages, and bodies that arrive already written in English are
 * recognised by their text, whole or by prefix, and reworded. Nothing about the language is kept
 * between calls.
 */
#include "app/services/backend/program_notification_wording.h"

#include "app/l10n/app_localizations.h"
#include "app/l10n/plural_rules.h"

#include <QHash>

namespace orvo {

namespace {

bool arabic() { return AppLocalizations::of().localeName() == QLatin1String("ar"); }

QString utf8(const char* text) { return QString::fromUtf8(text); }

// "2 messages" in Arabic: two has its own word, three to ten the plural,
// eleven and up the singular after the number.
QString arabicMessages(qsizetype count)
{
    // The forms for one and two carry no digits because the word itself says the number: 2 gives
    // "رسالتان", while 3 gives "3 رسائل" and 11 gives "11 رسالة".
    return PluralRules::select(QStringLiteral("ar"), count,
                               PluralForms{utf8("رسالة واحدة"), utf8("رسالتان"),
                                           QString::number(count) + utf8(" رسائل"),
                                           QString::number(count) + utf8(" رسالة"),
                                           QString::number(count) + utf8(" رسالة")});
}

// The fixed bodies the receive path writes (media labels, lines without names).
const QHash<QString, QString>& arabicBodies()
{
    // The keys must equal the written bodies exactly, emoji included. A body whose English wording
    // changes without its key no longer matches and is shown in English.
    static const QHash<QString, QString> bodies = {
        {utf8("🎤 Voice message"), utf8("🎤 رسالة صوتية")},
        {utf8("📷 Photo"), utf8("📷 صورة")},
        {utf8("🎬 Video"), utf8("🎬 فيديو")},
        {utf8("📄 Document"), utf8("📄 مستند")},
        {utf8("🎞️ GIF"), utf8("🎞️ صورة متحركة")},
        {utf8("🎨 Sticker"), utf8("🎨 ملصق")},
        {utf8("👤 Contact"), utf8("👤 جهة اتصال")},
        {QStringLiteral("New message"), utf8("رسالة جديدة")},
        {QStringLiteral("New activity"), utf8("نشاط جديد")},
        {QStringLiteral("Member added"), utf8("تمت إضافة عضو")},
        {QStringLiteral("Member removed"), utf8("تمت إزالة عضو")},
        {QStringLiteral("You left the group"), utf8("غادرت المجموعة")},
        {QStringLiteral("You joined the group"), utf8("انضممت إلى المجموعة")},
        {QStringLiteral("You were added to the group"), utf8("تمت إضافتك إلى المجموعة")},
        {QStringLiteral("You were removed from the group"), utf8("تمت إزالتك من المجموعة")},
        {QStringLiteral("Reacted to your message"), utf8("تفاعل مع رسالتك")},
        {QStringLiteral("Edited a message"), utf8("عدّل رسالة")},
    };
    return bodies;
}

}  // namespace

QString ProgramNotificationWording::groupChat() const
{
    // The base class is named in the call on purpose: an unqualified call would reach this
    // override again and never end.
    return arabic() ? utf8("محادثة جماعية") : NotificationWording::groupChat();
}

QString ProgramNotificationWording::countedTitle(const QString& title, qsizetype count) const
{
    if (!arabic()) return NotificationWording::countedTitle(title, count);
    // Both values go into one arg call, so a "%2" inside the title stays text: "Team %2" with 3
    // messages gives "Team %2 (3 رسائل)". Two chained calls would put the count into the title as
    // well.
    return QStringLiteral("%1 (%2)").arg(title, arabicMessages(count));
}

QString ProgramNotificationWording::latest(const QString& body) const
{
    return arabic() ? utf8("الأحدث: ") + body : NotificationWording::latest(body);
}

QString ProgramNotificationWording::messageCount(qsizetype count) const
{
    return arabic() ? arabicMessages(count) : NotificationWording::messageCount(count);
}

QString ProgramNotificationWording::announcement(const QString& body) const
{
    return arabic() ? utf8("📣 إعلان · ") + body : NotificationWording::announcement(body);
}

QString ProgramNotificationWording::mention(const QString& body) const
{
    return arabic() ? utf8("↪ أشار إليك · ") + body : NotificationWording::mention(body);
}

QString ProgramNotificationWording::body(const QString& written) const
{
    if (!arabic()) return written;
    if (const auto fixed = arabicBodies().constFind(written); fixed != arabicBodies().cend()) return *fixed;
    static const QString reacted = QStringLiteral("Reacted with ");
    // Only the prefix is translated; what follows it, such as the emoji, is kept as it came.
    if (written.startsWith(reacted)) return utf8("تفاعل بـ ") + written.mid(reacted.size());
    static const QString edited = QStringLiteral("Edited: ");
    // The rest is worded by the same rules, so "Edited: 📷 Photo" becomes "معدّلة: 📷 صورة". Each
    // round removes the prefix, so the recursion ends.
    if (written.startsWith(edited)) return utf8("معدّلة: ") + body(written.mid(edited.size()));
    return written;
}

QString ProgramNotificationWording::open() const { return arabic() ? utf8("فتح") : NotificationWording::open(); }

QString ProgramNotificationWording::friendRequest() const
{
    return arabic() ? utf8("أرسل إليك طلب صداقة") : NotificationWording::friendRequest();
}

QString ProgramNotificationWording::friendAccepted() const
{
    return arabic() ? utf8("قبل طلب صداقتك") : NotificationWording::friendAccepted();
}

QString ProgramNotificationWording::groupInvite(const QString& group) const
{
    if (!arabic()) return NotificationWording::groupInvite(group);
    // An empty group name gets a sentence of its own, which avoids showing empty quotation marks.
    return group.isEmpty() ? utf8("دعاك إلى مجموعة") : utf8("دعاك إلى \"%1\"").arg(group);
}

QString ProgramNotificationWording::someone() const
{
    return arabic() ? utf8("شخص ما") : NotificationWording::someone();
}

}  // namespace orvo
