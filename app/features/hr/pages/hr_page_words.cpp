/*
 * Turns fixed English words of the people pages into Arabic by looking up whole strings in two
 * tables. Both are keyed by the English text itself, so the code that produces a status or a
 * failure can go on speaking English. A text without an entry comes back unchanged, so an unknown
 * word shows in English and not as a blank. One table holds short labels; the other holds the
 * sentences of failed rules and is reached only after the failure's type has been checked. Both
 * are filled on first use and only read afterwards, so the UI thread and a page's loader can share
 * them.
 */
#include "app/features/hr/pages/hr_page_words.h"

#include "app/features/hr/services/hr_service_context.h"
#include "app/features/hr/services/interview_service.h"
#include "app/features/hr/services/leave_decision_rights.h"
#include "app/features/hr/services/leave_service.h"
#include "app/features/hr/services/offer_service.h"
#include "app/features/hr/services/people_record_rights.h"
#include "app/features/hr/services/requisition_service.h"
#include "app/features/hr/services/succession_service.h"

#include <QHash>

namespace orvo {

// The lookup takes the whole string and minds its case: "Pending Approval" finds its own entry and
// not that of "Pending", while "pending" finds none and returns as given. An empty word has no
// entry either and stays empty. HrPageWords::label comes here only when the page is not English.
QString arabicLabel(const QString& englishWord)
{
    // Filled once, at the first call; the language makes other threads wait until that is done,
    // and from then on there are only const reads. Two English words may share an Arabic one, as
    // "Declined" and "Rejected" do, so the Arabic cannot be turned back into its key: store and
    // compare the English word, and translate only for showing.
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
        {QStringLiteral("Half day"), QStringLiteral("نصف يوم")},
        {QStringLiteral("Half day on the first and last days"), QStringLiteral("نصف يوم في اليومين الأول والأخير")},
        {QStringLiteral("Half day on the first day"), QStringLiteral("نصف يوم في اليوم الأول")},
        {QStringLiteral("Half day on the last day"), QStringLiteral("نصف يوم في اليوم الأخير")},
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
        {QStringLiteral("Uploaded"), QStringLiteral("مرفوع")},
        {QStringLiteral("Verified"), QStringLiteral("موثّق")},
        {QStringLiteral("Video"), QStringLiteral("فيديو")},
        {QStringLiteral("Withdrawn"), QStringLiteral("مسحوب")},
        {QStringLiteral("Active"), QStringLiteral("نشط")},
        {QStringLiteral("Inactive"), QStringLiteral("غير نشط")},
        {QStringLiteral("Expired"), QStringLiteral("منتهي")},
        {QStringLiteral("HR"), QStringLiteral("الموارد البشرية")},
        {QStringLiteral("Company"), QStringLiteral("شركة")},
        {QStringLiteral("Division"), QStringLiteral("قطاع")},
        {QStringLiteral("Department"), QStringLiteral("قسم")},
        {QStringLiteral("Team"), QStringLiteral("فريق")},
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
    // The second argument is the fallback. A status that gets no row above still shows, in
    // English, so a missing translation is seen on the page and raises no error.
    return words.value(englishWord, englishWord);
}

// Goes from the particular to the general: the English page needs no translation, an overlapping
// leave gets a sentence built from its dates, a rule with a row in the table gets that row, and
// what is left reads as userErrorText gave it. The order matters, since each step relies on the
// ones before it having returned.
QString HrPageWords::failure(const std::exception& error) const
{
    // Taken first because it serves twice: it is the answer wherever no Arabic is found, and it is
    // the key into the rules table. A key there has to equal what userErrorText returns, to the
    // letter.
    const QString text = HrServiceContext::userErrorText(error);
    if (english) return text;
    // This failure is recognised by its type and not by its words, because its sentence depends on
    // the days it carries and no fixed row could hold them. The cast is on a pointer, so a failure
    // of another type gives null and falls through to the checks below.
    if (const auto* overlap = dynamic_cast<const LeaveOverlapError*>(&error)) {
        const QString pattern = QStringLiteral("MMM d, yyyy");
        // The English page has already returned, so day() gives the Arabic form here, such as "5
        // مارس، 2026".
        QString days = day(overlap->firstDay, pattern);
        // A leave of one day shows a single date. One from 5 to 7 March reads "5 مارس، 2026 - 7
        // مارس، 2026".
        if (overlap->lastDay != overlap->firstDay) days += QStringLiteral(" - ") + day(overlap->lastDay, pattern);
        return QStringLiteral("لدى هذا الموظف إجازة في ") + days;
    }
    // Only rule failures are looked up; any other kind keeps its own text, even if the words
    // happened to match a row. In the table, keys made from a service's constant follow that
    // constant when it is reworded. Keys written out here do not: change the sentence where it is
    // thrown and the row here must change with it, or the Arabic page falls back to English.
    // Should two keys have the same text, the later row wins.
    if (!dynamic_cast<const HrRuleError*>(&error)) return text;
    // The rules a user can meet on these pages; the rest name a programming slip.
    static const QHash<QString, QString> rules{
        {QStringLiteral("it no longer exists"), QStringLiteral("لم يعد موجوداً")},
        {QStringLiteral("Please select an employee"), QStringLiteral("يرجى اختيار موظف")},
        {QStringLiteral("Please select a leave type"), QStringLiteral("يرجى اختيار نوع الإجازة")},
        {QStringLiteral("Please choose the leave's dates"), QStringLiteral("يرجى اختيار تواريخ الإجازة")},
        {QStringLiteral("The end date is before the start date"), QStringLiteral("تاريخ النهاية قبل تاريخ البداية")},
        {QStringLiteral("This employee no longer exists"), QStringLiteral("لم يعد هذا الموظف موجوداً")},
        {QStringLiteral("This leave type no longer exists"), QStringLiteral("لم يعد نوع الإجازة هذا موجوداً")},
        {QString::fromLatin1(LeaveService::kNoWorkingDay),
         QStringLiteral("هذه الأيام عطلة نهاية الأسبوع: تؤخذ الإجازة في أيام العمل من الاثنين إلى الجمعة")},
        {QString::fromLatin1(LeaveService::kFileForOthers),
         QStringLiteral("يطلب الإجازة لموظف آخر مديره أو المستخدم الرئيسي للنشاط فقط")},
        {QString::fromLatin1(LeaveDecisionRights::kOwnRequest), QStringLiteral("لا يمكنك البت في طلب إجازتك")},
        {QString::fromLatin1(LeaveDecisionRights::kNoRight),
         QStringLiteral("يبت في هذا الطلب مدير الموظف أو مستخدم لديه صلاحيات إدارة الموظفين فقط")},
        {QString::fromLatin1(PeopleRecordRights::kNotYours),
         QStringLiteral("يغيّر هذا السجل الموظف نفسه أو مديره أو مستخدم لديه صلاحيات إدارة الموظفين فقط")},
        {QString::fromLatin1(PeopleRecordRights::kEmploymentOnly),
         QStringLiteral("يغيّر هذا مدير الموظف أو مستخدم لديه صلاحيات إدارة الموظفين فقط")},
        {QString::fromLatin1(PeopleRecordRights::kSignInLink),
         QStringLiteral("يغيّر البريد الإلكتروني للموظف، الذي يربط تسجيل الدخول، مستخدم لديه صلاحيات إدارة الموظفين فقط")},
        {QString::fromLatin1(LeaveService::kManageTypes),
         QStringLiteral("يضيف أنواع الإجازات المستخدم الرئيسي للنشاط فقط")},
        {QStringLiteral("Leave type name is required"), QStringLiteral("اسم نوع الإجازة مطلوب")},
        {QStringLiteral("Leave type code is required"), QStringLiteral("رمز نوع الإجازة مطلوب")},
        {QStringLiteral("Days per year cannot be negative"), QStringLiteral("لا يمكن أن تكون أيام السنة سالبة")},
        {QStringLiteral("A leave type with this code already exists"), QStringLiteral("يوجد نوع إجازة بهذا الرمز بالفعل")},
        {QStringLiteral("The offer's application no longer exists"),
         QStringLiteral("لم يعد طلب التقدم الخاص بهذا العرض موجوداً")},
        {QString::fromLatin1(OfferService::kApplicationClosed),
         QStringLiteral("تم تعيين صاحب هذا الطلب أو رفضه بالفعل: لا يقبل عرضاً جديداً")},
        {QString::fromLatin1(InterviewService::kApplicationClosed),
         QStringLiteral("تم تعيين صاحب هذا الطلب أو رفضه بالفعل: لا يقبل مقابلة")},
        {QString::fromLatin1(OfferService::kApplicationRejected), QStringLiteral("رُفض طلب التقدم الخاص بهذا العرض")},
        {QString::fromLatin1(OfferService::kAlreadyAccepted),
         QStringLiteral("قُبل عرض آخر لطلب التقدم هذا بالفعل")},
        {QString::fromLatin1(OfferService::kOfferClosed), QStringLiteral("قُبل هذا العرض أو رُفض أو سُحب بالفعل")},
        {QString::fromLatin1(SuccessionService::kHolderNamed),
         QStringLiteral("يشغل هذا الموظف الوظيفة الآن: اختر من يمكنه توليها بعده")},
        {QString::fromLatin1(RequisitionService::kMovedOn),
         QStringLiteral("تغيّرت حالة طلب التوظيف هذا في الأثناء: لم تعد هذه الخطوة متاحة له")},
        {QStringLiteral("No requisition number is free today"), QStringLiteral("لا يتوفر رقم لطلب توظيف اليوم")},
        {QStringLiteral("Nobody may approve this requisition yet: give its position a budget owner "
                        "or its hiring manager a manager"),
         QStringLiteral("لا يمكن لأحد الموافقة على طلب التوظيف هذا بعد: عيّن لوظيفته مالكاً للميزانية أو لمدير "
                        "التوظيف مديراً")},
        {QStringLiteral("Your sign-in is linked to no employee, so it cannot approve requisitions"),
         QStringLiteral("حساب دخولك غير مرتبط بأي موظف، لذا لا يمكنه الموافقة على طلبات التوظيف")},
        {QStringLiteral("Only the position's budget owner or the hiring manager's manager can "
                        "approve this requisition"),
         QStringLiteral("يوافق على طلب التوظيف هذا مالك ميزانية الوظيفة أو مدير مدير التوظيف فقط")},
        {QStringLiteral("A requisition closes as filled or cancelled"),
         QStringLiteral("يُغلق طلب التوظيف كمشغول أو ملغى")},
        {QStringLiteral("The week's timesheet could not be read"), QStringLiteral("تعذرت قراءة جدول ساعات الأسبوع")},
    };
    // As with the labels, a rule without a row is shown in its English text, so the user still
    // learns why the write failed.
    return rules.value(text, text);
}

}  // namespace orvo
