/*
 * Turns the English words of the answers into Arabic for display and hands the English back
 * untouched when the Arabic flag is off. Fixed words come from constant tables keyed by the exact
 * English text or by an action's id, and a key without an entry keeps its English. Dates are put
 * together from day, month name and year instead. Each table is built on first use and only read
 * afterwards, so calls from several threads can share it.
 */
#include "app/features/assistant/services/assistant_texts.h"

#include "app/features/assistant/services/zibbo_action.h"
#include "app/features/assistant/services/search_adapter_support.h"

#include <QHash>
#include <QLocale>

#include <utility>

namespace orvo::assistant {

namespace {

// Keys are compared exactly, case included, so "paid" would not find "Paid" and would come back as
// it was given.
QString arabicOf(const QHash<QString, const char*>& table, const QString& english, bool arabic)
{
    if (!arabic) return english;
    const auto it = table.constFind(english);
    return it == table.constEnd() ? english : QString::fromUtf8(*it);
}

QString arabicMonth(const QDate& day)
{
    return QLocale(QLocale::Arabic).monthName(day.month(), QLocale::LongFormat);
}

}  // namespace

QString groupTitle(const QString& english, bool arabic)
{
    static const QHash<QString, const char*> titles{
        {"Navigate", "انتقال"},   {"Actions", "إجراءات"},       {"Answer", "الإجابة"},
        {"Calculation", "الحساب"}, {"Products", "المنتجات"},     {"Contacts", "جهات الاتصال"},
        {"Orders", "الطلبات"},     {"Students", "الطلاب"},       {"Expenses", "المصروفات"},
    };
    return arabicOf(titles, english, arabic);
}

ZibboAction shownAction(ZibboAction action, bool arabic)
{
    // The action is a copy, so the caller's own stays in English. Only title and description are
    // replaced below; the id, which is the lookup key, is left alone.
    if (!arabic) return action;
    static const QHash<QString, std::pair<const char*, const char*>> texts{
        {"nav_pos", {"الذهاب إلى نقطة البيع", "فتح نقطة البيع"}},
        {"nav_inventory", {"الذهاب إلى المخزون", "فتح إدارة المخزون"}},
        {"nav_contacts", {"الذهاب إلى جهات الاتصال", "فتح جهات الاتصال والعملاء"}},
        {"nav_orders", {"الذهاب إلى الطلبات", "عرض كل الطلبات"}},
        {"nav_calendar", {"الذهاب إلى التقويم", "فتح عرض التقويم"}},
        {"nav_settings", {"الذهاب إلى الإعدادات", "فتح إعدادات التطبيق"}},
        {"create_invoice", {"فاتورة جديدة", "إنشاء فاتورة جديدة"}},
        {"create_product", {"منتج جديد", "إضافة منتج جديد"}},
        {"create_contact", {"جهة اتصال جديدة", "إضافة جهة اتصال جديدة"}},
        {"create_expense", {"مصروف جديد", "تسجيل مصروف جديد"}},
        {"nav_students", {"الذهاب إلى الطلاب", "فتح إدارة الطلاب"}},
        {"nav_expenses", {"الذهاب إلى المصروفات", "فتح تتبع المصروفات"}},
        {"nav_recurring", {"الذهاب إلى المتكررة", "فتح المنتجات المتكررة والاشتراكات"}},
    };
    const auto it = texts.constFind(action.id);
    if (it != texts.constEnd()) {
        action.title = QString::fromUtf8(it->first);
        action.description = QString::fromUtf8(it->second);
    }
    return action;
}

QString shownWord(const QString& english, bool arabic)
{
    // These keys must stay equal to the words InvoiceSearchable's orderTypeDisplay and
    // paymentStatusDisplay return; a word changed on one side only would be shown in English
    // inside an Arabic line.
    static const QHash<QString, const char*> words{
        {"POS Order", "طلب نقطة بيع"}, {"Sales Order", "طلب مبيعات"}, {"Purchase Order", "طلب شراء"},
        {"Return", "مرتجع"},           {"Credit Note", "إشعار دائن"}, {"Quote", "عرض سعر"},
        {"Paid", "مدفوع"},             {"Partial", "مدفوع جزئياً"},   {"Unpaid", "غير مدفوع"},
        {"Refunded", "مسترد"},
    };
    return arabicOf(words, english, arabic);
}

QString shownDay(const sql::DateTime& when, bool arabic)
{
    if (!arabic) return dayText(when);
    const QDate day = when.toQDateTime().date();
    return QStringLiteral("%1 %2\u060c %3").arg(day.day()).arg(arabicMonth(day)).arg(day.year());
}

QString shownMonth(const sql::DateTime& when, bool arabic)
{
    if (!arabic) return monthText(when);
    const QDate day = when.toQDateTime().date();
    return arabicMonth(day) + QLatin1Char(' ') + QString::number(day.year());
}

}  // namespace orvo::assistant
