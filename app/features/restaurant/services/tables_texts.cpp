/*
 * Builds the messages of the tables screen in English or Arabic. The language is looked up on each
 * call, so a new message follows a changed language while one already built keeps its own. Short
 * texts and fragments go through pick(); sentences in which a name or number sits differently are
 * written out for each language.
 */
#include "app/features/restaurant/services/tables_texts.h"

#include "app/features/restaurant/services/floor_plan_geometry.h"
#include "app/l10n/app_localizations.h"

namespace orvo::tables_text {

namespace {

QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

}  // namespace

// The match is exact: every locale name other than "ar" gets English.
bool arabic() { return AppLocalizations::of().localeName() == QLatin1String("ar"); }

// Both literals are decoded as UTF-8, so the Arabic text depends on the source being stored and
// compiled in that encoding.
QString pick(const char* en, const char* ar) { return QString::fromUtf8(arabic() ? ar : en); }

QString statusLabel(const QString& effectiveStatus)
{
    // Billing is labelled available here, as the panel always has.
    if (effectiveStatus == QLatin1String("occupied")) return pick("Occupied", "مشغول");
    if (effectiveStatus == QLatin1String("reserved")) return pick("Reserved", "محجوز");
    // An unknown or empty status ends here too.
    return pick("Available", "متاح");
}

QString error() { return pick("Error", "خطأ"); }
QString orderNotFound() { return pick("Order not found.", "الطلب غير موجود."); }
QString mergeSoon() { return pick("Merge coming soon.", "دمج الطلبات قريباً."); }
QString noTransferTarget() { return pick("No other tables to transfer to.", "لا توجد طاولات أخرى للنقل إليها."); }
QString transferredTo(const QString& name)
{
    return pick("Order transferred to ", "تم نقل الطلب إلى ") + name + QLatin1Char('.');
}
QString tableHoldsOrder(const QString& name, qint64 invoiceId)
{
    // Name T4 and invoice 17 give "Table T4 already has an open order (#17)" and then the ways
    // out.
    return arabic() ? QStringLiteral("الطاولة %1 عليها طلب مفتوح (#%2): ادفعه أو امسح الطاولة أولاً، أو اختر طاولة أخرى.")
                          .arg(name)
                          .arg(invoiceId)
                    : QStringLiteral("Table %1 already has an open order (#%2): bill or clear it first, or choose "
                                     "another table.")
                          .arg(name)
                          .arg(invoiceId);
}
QString replacedLines(const QString& lines)
{
    return pick("Replaced by a later edit: ", "استُبدل بتعديل أحدث: ") + lines;
}
QString paymentAdded(const QString& amount, qint64 invoiceId)
{
    // The spaces around the amount are part of the fragments, so a changed text must keep them. An
    // amount of "$5.00" and invoice 12 give "Payment of $5.00 added to Order #12".
    return pick("Payment of ", "تم إضافة دفعة بقيمة ") + amount + pick(" added to Order #", " للطلب #") +
           QString::number(invoiceId);
}
QString floorAdded(const QString& name)
{
    // Arabic ends with the name and English goes on after it, so one shared frame would not fit
    // both.
    return arabic() ? QStringLiteral("تمت إضافة الطابق ") + quoted(name) + QLatin1Char('.')
                    : QStringLiteral("Floor ") + quoted(name) + QStringLiteral(" added.");
}
QString sectionAdded(const QString& name)
{
    return arabic() ? QStringLiteral("تمت إضافة القسم ") + quoted(name) + QLatin1Char('.')
                    : QStringLiteral("Section ") + quoted(name) + QStringLiteral(" added.");
}
QString tableAdded(const QString& name)
{
    return arabic() ? QStringLiteral("تمت إضافة الطاولة ") + quoted(name) + QLatin1Char('.')
                    : QStringLiteral("Table ") + quoted(name) + QStringLiteral(" added.");
}
QString positionOutOfPlan()
{
    // Uses the same constant that offThePlan() tests, so the limit shown and the limit applied
    // change together.
    return arabic() ? QStringLiteral("يجب أن يكون الموضع بين 0 و%1.").arg(FloorPlanGeometry::kMaxPosition)
                    : QStringLiteral("The position must be between 0 and %1.").arg(FloorPlanGeometry::kMaxPosition);
}
QString tableUpdated(const QString& name)
{
    return arabic() ? QStringLiteral("تم تحديث الطاولة ") + quoted(name) + QLatin1Char('.')
                    : QStringLiteral("Table ") + quoted(name) + QStringLiteral(" updated.");
}

}  // namespace orvo::tables_text
