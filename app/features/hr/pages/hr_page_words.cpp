#include "app/features/hr/pages/hr_page_words.h"

#include <QHash>

namespace orvo {

QString arabicLabel(const QString& englishWord)
{
    static const QHash<QString, QString> words{
        {QStringLiteral("Accepted"), QStringLiteral("مقبول")},
        {QStringLiteral("Annually"), QStringLiteral("سنوياً")},
        {QStringLiteral("Applied"), QStringLiteral("متقدم")},
        {QStringLiteral("Approved"), QStringLiteral("موافق عليه")},
        {QStringLiteral("Cancelled"), QStringLiteral("ملغى")},
        {QStringLiteral("Completed"), QStringLiteral("مكتمل")},
        {QStringLiteral("Confirmed"), QStringLiteral("مؤكد")},
        {QStringLiteral("Contract"), QStringLiteral("عقد")},
        {QStringLiteral("Cross-Functional"), QStringLiteral("بين الأقسام")},
        {QStringLiteral("Custom"), QStringLiteral("مخصص")},
        {QStringLiteral("Declined"), QStringLiteral("مرفوض")},
        {QStringLiteral("Demotion"), QStringLiteral("تخفيض")},
        {QStringLiteral("Developing"), QStringLiteral("قيد التطوير")},
        {QStringLiteral("Done"), QStringLiteral("منجز")},
        {QStringLiteral("Draft"), QStringLiteral("مسودة")},
        {QStringLiteral("Error"), QStringLiteral("خطأ")},
        {QStringLiteral("Exported"), QStringLiteral("مُصدَّر")},
        {QStringLiteral("Extended"), QStringLiteral("مُمدَّد")},
        {QStringLiteral("Filled"), QStringLiteral("مشغول")},
        {QStringLiteral("Full-time"), QStringLiteral("دوام كامل")},
        {QStringLiteral("Hired"), QStringLiteral("معيّن")},
        {QStringLiteral("Identified"), QStringLiteral("محدد")},
        {QStringLiteral("In Progress"), QStringLiteral("قيد التنفيذ")},
        {QStringLiteral("Interview"), QStringLiteral("مقابلة")},
        {QStringLiteral("Lateral Move"), QStringLiteral("نقل أفقي")},
        {QStringLiteral("Monthly"), QStringLiteral("شهرياً")},
        {QStringLiteral("No Show"), QStringLiteral("لم يحضر")},
        {QStringLiteral("Not Ready"), QStringLiteral("غير جاهز")},
        {QStringLiteral("Offer"), QStringLiteral("عرض")},
        {QStringLiteral("On Hire"), QStringLiteral("عند التعيين")},
        {QStringLiteral("On-site"), QStringLiteral("حضوري")},
        {QStringLiteral("Open"), QStringLiteral("مفتوح")},
        {QStringLiteral("Overdue"), QStringLiteral("متأخر")},
        {QStringLiteral("Panel"), QStringLiteral("لجنة")},
        {QStringLiteral("Part-time"), QStringLiteral("دوام جزئي")},
        {QStringLiteral("Pending Approval"), QStringLiteral("بانتظار الموافقة")},
        {QStringLiteral("Pending"), QStringLiteral("معلق")},
        {QStringLiteral("Phone"), QStringLiteral("هاتف")},
        {QStringLiteral("Promotion"), QStringLiteral("ترقية")},
        {QStringLiteral("Quarterly"), QStringLiteral("ربع سنوي")},
        {QStringLiteral("Ready"), QStringLiteral("جاهز")},
        {QStringLiteral("Rejected"), QStringLiteral("مرفوض")},
        {QStringLiteral("Required"), QStringLiteral("مطلوب")},
        {QStringLiteral("Scheduled"), QStringLiteral("مجدول")},
        {QStringLiteral("Screening"), QStringLiteral("فرز")},
        {QStringLiteral("Video"), QStringLiteral("فيديو")},
        {QStringLiteral("Withdrawn"), QStringLiteral("مسحوب")},
        {QStringLiteral("Active"), QStringLiteral("نشط")},
        {QStringLiteral("Inactive"), QStringLiteral("غير نشط")},
        {QStringLiteral("Expired"), QStringLiteral("منتهي")},
        {QStringLiteral("HR"), QStringLiteral("الموارد البشرية")},
        {QStringLiteral("IT"), QStringLiteral("تقنية المعلومات")},
        {QStringLiteral("Manager"), QStringLiteral("المدير")},
        {QStringLiteral("Legal"), QStringLiteral("الشؤون القانونية")},
        {QStringLiteral("Training"), QStringLiteral("التدريب")},
        {QStringLiteral("Other"), QStringLiteral("أخرى")},
        {QStringLiteral("Ready Now"), QStringLiteral("جاهز الآن")},
        {QStringLiteral("Ready in 1 year"), QStringLiteral("جاهز خلال سنة")},
        {QStringLiteral("Ready in 1-2 years"), QStringLiteral("جاهز خلال 1-2 سنة")},
        {QStringLiteral("Ready in 3+ years"), QStringLiteral("جاهز خلال 3+ سنوات")},
    };
    return words.value(englishWord, englishWord);
}

}  // namespace orvo
