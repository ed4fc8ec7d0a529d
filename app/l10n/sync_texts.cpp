/*
 * Words the state of a sync in English or Arabic, from running progress to the questions asked at
 * sign-out and at close. The language comes from the object's arabic_ flag, which pick() and the
 * branches here read and nothing here changes. Sentences about unsent rows are built around
 * rows(), which chooses the plural form. Conflict lines combine fieldName(), tableName() and
 * fieldValue(), then isolate the parts that come from data so an Arabic sentence keeps its order.
 * The methods look up no sync state themselves: counts, names and errors are passed in by the
 * caller.
 */
#include "app/l10n/sync_texts.h"

#include "app/l10n/bidi_text.h"
#include "app/l10n/plural_rules.h"

#include <QDateTime>

namespace orvo {

// The bytes are read as UTF-8, which the Arabic literals need; a Latin-1 reading would garble
// them. Inside a branch that runs only when arabic_ is true, the second argument is the one
// returned.
QString SyncTexts::pick(const char* english, const char* arabic) const
{
    return QString::fromUtf8(arabic_ ? arabic : english);
}

QString SyncTexts::syncNow() const { return pick("Sync now", "مزامنة الآن"); }
QString SyncTexts::syncing() const { return pick("Syncing…", "جارٍ المزامنة…"); }
QString SyncTexts::autoSyncRunning() const { return pick("Auto-sync running…", "المزامنة التلقائية جارية…"); }

QString SyncTexts::pushingToRemote() const { return pick("Pushing to remote...", "جارٍ الإرسال إلى الخادم..."); }
QString SyncTexts::pullingFromRemote() const { return pick("Pulling from remote...", "جارٍ الجلب من الخادم..."); }

// The two numbers are filled in before the noun is added, and the noun does not change with them:
// 3 of 10 gives "3/10 products".
QString SyncTexts::progressCount(qint64 processed, qint64 total) const
{
    return QStringLiteral("%1/%2").arg(processed).arg(total) + pick(" products", " منتج");
}

QString SyncTexts::processing(const QString& item) const { return pick("Processing: ", "قيد المعالجة: ") + item; }
QString SyncTexts::unknownError() const { return pick("Unknown error", "خطأ غير معروف"); }

// English needs two forms, Arabic five. In Arabic 1 and 2 are words without a digit, 3 takes the
// few form, 11 the many form, and 0 and 100 the other form. The number is put into the forms
// beforehand because select() returns a form as it stands.
QString SyncTexts::rows(qint64 count) const
{
    const QString n = QString::number(count);
    if (!arabic_) return PluralRules::select(QStringLiteral("en"), count, {.one = QStringLiteral("1 row"), .other = n + QStringLiteral(" rows")});
    return PluralRules::select(QStringLiteral("ar"), count,
                               {.one = pick("", "صف واحد"), .two = pick("", "صفان"), .few = n + pick("", " صفوف"),
                                .many = n + pick("", " صفاً"), .other = n + pick("", " صف")});
}

// Zero gets its own sentence, so the row count is worded only when something waits. Arabic puts
// the count after a colon and English puts it first, as the other lines about unsent rows do.
QString SyncTexts::unsentNow(qint64 count) const
{
    if (count == 0) return pick("Everything is on the server", "كل البيانات على الخادم");
    return arabic_ ? pick("", "لم يُرسل بعد: ") + rows(count) : rows(count) + QStringLiteral(" not sent yet");
}

QString SyncTexts::offline() const { return pick("Offline: the server cannot be reached", "غير متصل: تعذّر الوصول إلى الخادم"); }
QString SyncTexts::connected() const { return pick("Connected to the server", "متصل بالخادم"); }
QString SyncTexts::completed() const { return pick("Sync completed: everything was sent", "اكتملت المزامنة: أُرسل كل شيء"); }

QString SyncTexts::notSent(qint64 count) const
{
    return arabic_ ? pick("", "لم يُرسل: ") + rows(count) : rows(count) + QStringLiteral(" not sent");
}

QString SyncTexts::failed(const QString& error) const { return pick("Sync failed: ", "فشلت المزامنة: ") + error; }
QString SyncTexts::unreachable() const { return pick("The server could not be reached", "تعذّر الوصول إلى الخادم"); }
// The limit is filled in after the language is picked, so both wordings must keep their %1 place;
// a wording without it would lose the number.
QString SyncTexts::tooManyDevices(int limit) const
{
    return pick("Too many devices are signed in for this business right now (limit %1); try again in a minute",
                "عدد الأجهزة المسجّلة الدخول لهذا النشاط التجاري كبير جدًا الآن (الحد %1)؛ حاول مرة أخرى بعد دقيقة")
        .arg(limit);
}
QString SyncTexts::stopped() const { return pick("The sync was stopped", "أُوقفت المزامنة"); }

// The Arabic sentence already names the rows ahead of the colon, so it takes the bare number,
// while English lets rows() choose between "1 row" and "5 rows".
QString SyncTexts::parked(qint64 count) const
{
    return arabic_ ? pick("", "صفوف من الخادم لم تُحفظ بعد: ") + QString::number(count)
                   : rows(count) + QStringLiteral(" from the server not stored yet");
}

QString SyncTexts::reasonRefused(const QString& detail) const
{
    return pick("refused by the server: ", "رفضها الخادم: ") + detail;
}
QString SyncTexts::reasonFailed(const QString& detail) const { return pick("the sync failed: ", "فشلت المزامنة: ") + detail; }
QString SyncTexts::reasonWaiting() const { return pick("waiting for the next sync", "بانتظار المزامنة التالية"); }
QString SyncTexts::lastRunAt(const QString& when) const { return pick("Last sync: ", "آخر مزامنة: ") + when; }
QString SyncTexts::noRunYet() const { return pick("No sync has run on this device yet", "لم تجرِ أي مزامنة على هذا الجهاز بعد"); }

// Translates a database table name for display. The comparison is exact and case-sensitive, and an
// entry may read differently from its key: "invoices" is shown as "documents".
QString SyncTexts::tableName(const QString& table) const
{
    struct Name {
        const char* table;
        const char* english;
        const char* arabic;
    };
    // The tables a full sync brings; any other keeps its own name, read as words.
    static const Name names[] = {
        {"products", "products", "المنتجات"},
        {"product_vendors", "product vendors", "موردو المنتجات"},
        {"product_packages", "product packages", "عبوات المنتجات"},
        {"recurring_prices", "recurring prices", "الأسعار الدورية"},
        {"contacts", "contacts", "جهات الاتصال"},
        {"groups", "groups", "المجموعات"},
        {"students", "students", "الطلاب"},
        {"student_notes", "student notes", "ملاحظات الطلاب"},
        {"student_groups", "student groups", "مجموعات الطلاب"},
        {"student_attendance", "attendance", "الحضور"},
        {"attendance_events", "attendance events", "أحداث الحضور"},
        {"subscriptions", "subscriptions", "الاشتراكات"},
        {"expenses", "expenses", "المصاريف"},
        {"warehouses", "warehouses", "المستودعات"},
        {"warehouse_stock", "warehouse stock", "مخزون المستودعات"},
        {"transfer_orders", "transfer orders", "أوامر النقل"},
        {"invoices", "documents", "المستندات"},
        {"invoice_lines", "document lines", "بنود المستندات"},
        {"delivery_orders", "delivery orders", "أوامر التوصيل"},
        {"order_events", "scheduled orders", "الطلبات المجدولة"},
        {"calendars", "calendars", "التقويمات"},
        {"tasks", "tasks", "المهام"},
        {"task_contacts", "task contacts", "جهات اتصال المهام"},
        {"settings", "settings", "الإعدادات"},
        {"schema_features", "features", "الميزات"},
    };
    // Both wordings sit in the static table and the language is picked per call, so the table is
    // built once and serves objects of either language.
    for (const Name& n : names)
        if (table == QLatin1String(n.table)) return pick(n.english, n.arabic);
    // replace() changes the string in place, so it works on a copy of the argument. An unlisted
    // "stock_moves" reads "stock moves", in Arabic as well.
    return QString(table).replace(QLatin1Char('_'), QLatin1Char(' '));
}

// The arg() calls bind to the picked sentence and not to the table name before it, so a percent
// sign in an unlisted name is left alone. For example: "products from the server: 20 of 50".
QString SyncTexts::tableRows(const QString& table, qint64 done, qint64 total) const
{
    return tableName(table) + pick(" from the server: %1 of %2", " من الخادم: %1 من %2").arg(done).arg(total);
}

// Also the card's highlight id: the settings search names it "Manual Sync".
QString SyncTexts::syncTitle() const { return pick("Manual Sync", "المزامنة اليدوية"); }
QString SyncTexts::syncSubtitle() const
{
    return pick("Sends every unsent change to the server and brings the others' changes", "يرسل كل تغيير لم يُرسل إلى الخادم ويجلب تغييرات الآخرين");
}
QString SyncTexts::lastResultLabel() const { return pick("Last result", "النتيجة الأخيرة"); }
QString SyncTexts::queueTitle() const { return pick("Waiting to go up", "بانتظار الإرسال"); }
QString SyncTexts::queueSubtitle() const
{
    return pick("Rows of this device the server does not have yet", "صفوف هذا الجهاز التي لم يستلمها الخادم بعد");
}
QString SyncTexts::queueEmpty() const { return pick("Nothing waits: everything is on the server", "لا شيء بالانتظار: كل البيانات على الخادم"); }
QString SyncTexts::conflictsTitle() const { return pick("Conflicting edits", "تعديلات متعارضة"); }
QString SyncTexts::conflictsSubtitle() const
{
    return pick("Where two devices changed the same field, the later edit was kept and the other value is shown here",
                "حيث غيّر جهازان الحقل نفسه، احتُفظ بالتعديل الأحدث وتظهر القيمة الأخرى هنا");
}
QString SyncTexts::noConflicts() const { return pick("No conflicting edits", "لا توجد تعديلات متعارضة"); }

// Translates a column name the way tableName() does a table name, with the same fallback to words.
// The key is the column alone, so "title" reads the same whichever table it belongs to, and two
// columns may share a label, as "phone" and "phone_number" do.
QString SyncTexts::fieldName(const QString& column) const
{
    struct Name {
        const char* column;
        const char* english;
        const char* arabic;
    };
    static const Name names[] = {
        {"name", "name", "الاسم"},
        {"title", "title", "العنوان"},
        {"description", "description", "الوصف"},
        {"notes", "notes", "الملاحظات"},
        {"status", "status", "الحالة"},
        {"price", "price", "السعر"},
        {"quantity", "quantity", "الكمية"},
        {"email", "e-mail", "البريد الإلكتروني"},
        {"phone", "phone", "الهاتف"},
        {"phone_number", "phone", "الهاتف"},
        {"address", "address", "العنوان البريدي"},
        {"first_name", "first name", "الاسم الأول"},
        {"last_name", "last name", "اسم العائلة"},
        {"deleted_at", "deleted", "الحذف"},
        {"updated_at", "last change", "آخر تعديل"},
        {"task_date_time", "date and time", "التاريخ والوقت"},
        {"duration_minutes", "duration", "المدة"},
        {"start_time", "start", "البداية"},
        {"end_time", "end", "النهاية"},
        {"event_date", "date", "التاريخ"},
        {"check_in_time", "check-in", "وقت الدخول"},
        {"check_out_time", "check-out", "وقت الخروج"},
        {"is_completed", "completed", "مكتملة"},
        {"is_cancelled", "cancelled", "ملغاة"},
        {"is_postponed", "postponed", "مؤجلة"},
        {"priority", "priority", "الأولوية"},
        {"category", "category", "الفئة"},
        {"color", "colour", "اللون"},
    };
    for (const Name& n : names)
        if (column == QLatin1String(n.column)) return pick(n.english, n.arabic);
    return QString(column).replace(QLatin1Char('_'), QLatin1Char(' '));
}

// Turns a stored value into something a person can read, going by the column's name because the
// value arrives as plain text. The order of the tests matters: empty values first, then times,
// then yes/no flags; what matches none of them is returned as it came.
QString SyncTexts::fieldValue(const QString& column, const QString& value) const
{
    const QString v = value.trimmed();
    // An empty deleted_at means the row still exists, so it reads "not deleted" and not "(empty)".
    // Blank text and the marker "<null>" are treated alike.
    if (v.isEmpty() || v == QLatin1String("<null>"))
        return column == QLatin1String("deleted_at") ? pick("not deleted", "غير محذوف") : pick("(empty)", "(فارغ)");
    // The ending decides: "updated_at", "start_time" and "event_date" count as times, while
    // "duration_minutes" does not.
    const bool timed = column.endsWith(QLatin1String("_at")) || column.endsWith(QLatin1String("_time")) ||
                       column.endsWith(QLatin1String("_date"));
    if (timed) {
        bool number = false;
        const qint64 n = v.toLongLong(&number);
        // A whole number is an epoch time whose unit is told by its size: 1700000000 is below the
        // limit and read as seconds, 1700000000000 is above it and read as milliseconds, and both
        // give the same moment in November 2023. Other text is parsed as an ISO date and time.
        QDateTime at = number ? (n > 100000000000LL ? QDateTime::fromMSecsSinceEpoch(n) : QDateTime::fromSecsSinceEpoch(n))
                              : QDateTime::fromString(v, Qt::ISODateWithMs);
        // Text that does not parse, such as a bare "09:30", skips this block and is shown as
        // stored at the end.
        if (at.isValid()) {
            at = at.toLocalTime();
            // The day first, as the page's other times, Western digits in both languages.
            return QStringLiteral("%1/%2/%3 %4")
                .arg(at.date().day())
                .arg(at.date().month())
                .arg(at.date().year())
                .arg(at.time().toString(QStringLiteral("HH:mm")));
        }
    }
    if (column.startsWith(QLatin1String("is_"))) {
        const QString flag = v.toLower();
        // Three spellings of true are accepted in either case, so "T" and "TRUE" read as yes.
        // Other non-empty text reads as no.
        const bool yes = flag == QLatin1String("1") || flag == QLatin1String("true") || flag == QLatin1String("t");
        return yes ? pick("yes", "نعم") : pick("no", "لا");
    }
    // The original is returned and not the trimmed copy, so blanks around a value stay part of
    // what is shown.
    return value;
}

// Builds one sentence about a field that two devices changed. Both values pass through
// fieldValue() with the same column, so they are written alike and can be compared.
QString SyncTexts::conflictLine(const QString& table, const QString& row, const QString& field, const QString& kept,
                                const QString& keptBy, const QString& lost, const QString& lostBy) const
{
    // Both wordings use the seven places in the same order: field, table, row, kept value, its
    // device, replaced value, its device. A new wording may move the numbers around but must keep
    // their meaning.
    const QString text = pick("%1 of %2 %3: kept “%4” (%5), replaced “%6” (%7)",
                              "%1 في %2 %3: بقي «%4» (%5)، واستُبدل «%6» (%7)");
    // Names, values and devices keep their own direction inside an Arabic sentence.
    const auto own = [this](const QString& part) { return textInLine(part, arabic_); };
    // One arg() call fills the seven places in a single pass, so a value that contains "%1" is not
    // filled again. Field and table names go in without isolation marks.
    return paragraph(text.arg(fieldName(field), tableName(table), own(row), own(fieldValue(field, kept)), own(keptBy),
                              own(fieldValue(field, lost)), own(lostBy)));
}

// The leading right-to-left mark gives an Arabic paragraph its direction even when it opens with a
// Latin name or a digit. English text is returned unchanged.
QString SyncTexts::paragraph(const QString& text) const
{
    return arabic_ ? QChar(0x200F) + text : text;
}

// Only the comma depends on the language; the device and the time are joined as given, for example
// "Till 2, 5/3/2026 14:05".
QString SyncTexts::deviceAt(const QString& device, const QString& when) const
{
    return device + pick(", ", "، ") + when;
}

QString SyncTexts::markSeen() const { return pick("Mark as seen", "تعليم كمقروء"); }
QString SyncTexts::unknownTime() const { return pick("time unknown", "وقت غير معروف"); }

QString SyncTexts::logout() const { return pick("Logout", "تسجيل الخروج"); }
QString SyncTexts::logoutQuestion() const { return pick("Are you sure you want to logout?", "هل أنت متأكد من تسجيل الخروج؟"); }
QString SyncTexts::cancel() const { return pick("Cancel", "إلغاء"); }

// Joins the count to the notice that sending has begun: 1 gives "1 row not sent to the server
// yet." and then the second sentence.
QString SyncTexts::sendingBeforeSignOut(qint64 count) const
{
    return arabic_ ? pick("", "لم يُرسل إلى الخادم بعد: ") + rows(count) + pick("", ". جارٍ إرسالها قبل تسجيل الخروج…")
                   : rows(count) + QStringLiteral(" not sent to the server yet. Sending them before you sign out…");
}

QString SyncTexts::finishingSync() const
{
    return pick("Finishing the sync before you sign out…", "جارٍ إنهاء المزامنة قبل تسجيل الخروج…");
}

// Tells how many rows stay behind and whose sign-in will send them. The two languages are
// assembled separately because the count and the user stand at different places in the sentence.
QString SyncTexts::leftUnsent(qint64 count, const QString& user) const
{
    if (arabic_)
        // The count after a colon, as in the other lines: after "إرسال" it would need the genitive.
        return pick("", "تعذّر الإرسال: ") + rows(count) +
               pick("", ". ستبقى على هذا الجهاز وتُرسل مع مزامنته التالية، عند تسجيل دخول ") + user +
               pick("", " أو مستخدم آخر من النشاط نفسه.");
    // arg() binds to the literal alone, so the user name fills its %1 before the row count is put
    // in front.
    return rows(count) +
           QStringLiteral(" could not be sent. They stay on this device and go up with its next sync, under %1's sign-in "
                          "or another user's of the business.")
               .arg(user);
}

QString SyncTexts::staySignedIn() const { return pick("Stay signed in", "البقاء مسجلاً"); }
QString SyncTexts::signOutAnyway() const { return pick("Sign out anyway", "تسجيل الخروج على أي حال"); }

QString SyncTexts::closing() const { return pick("Closing", "الإغلاق"); }

// The counterpart of sendingBeforeSignOut() for closing the program: the same count and layout,
// with a different second sentence.
QString SyncTexts::sendingBeforeClose(qint64 count) const
{
    return arabic_ ? pick("", "لم يُرسل إلى الخادم بعد: ") + rows(count) + pick("", ". جارٍ إرسالها قبل الإغلاق…")
                   : rows(count) + QStringLiteral(" not sent to the server yet. Sending them before the program closes…");
}

QString SyncTexts::finishingSyncBeforeClose() const
{
    return pick("Finishing the sync before the program closes…", "جارٍ إنهاء المزامنة قبل الإغلاق…");
}

// Unlike leftUnsent() it takes no user, because the wording ties the next sync to the program
// starting again and not to a sign-in.
QString SyncTexts::leftUnsentAtClose(qint64 count) const
{
    if (arabic_)
        return pick("", "تعذّر الإرسال الآن: ") + rows(count) +
               pick("", ". ستبقى على هذا الجهاز وتُرسل مع مزامنته التالية، عند تشغيل البرنامج مرة أخرى.");
    return rows(count) + QStringLiteral(" could not be sent now. They stay on this device and go up with its next sync, "
                                        "when the program starts again.");
}

QString SyncTexts::keepOpen() const { return pick("Keep open", "إبقاء البرنامج مفتوحاً"); }
QString SyncTexts::closeAnyway() const { return pick("Close anyway", "الإغلاق على أي حال"); }

}  // namespace orvo
