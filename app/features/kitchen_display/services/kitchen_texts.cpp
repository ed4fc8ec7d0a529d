#include "app/features/kitchen_display/services/kitchen_texts.h"

#include "app/l10n/app_localizations.h"

#include <optional>

namespace orvo::kitchen_text {

bool arabic() { return AppLocalizations::of().localeName() == QLatin1String("ar"); }

QString pick(const char* en, const char* ar) { return QString::fromUtf8(arabic() ? ar : en); }

QString title() { return pick("Order display", "عرض الطلبات"); }
QString selectMultiple() { return pick("Select Multiple", "تحديد متعدد"); }
QString exitSelection() { return pick("Exit Selection", "إنهاء التحديد"); }
QString selectAll() { return pick("Select All", "تحديد الكل"); }
QString deselectAll() { return pick("Deselect All", "إلغاء تحديد الكل"); }
QString filter() { return pick("Filter", "تصفية"); }
QString noOrders() { return pick("No orders to show", "لا توجد طلبات"); }
QString table() { return pick("Table", "طاولة"); }

namespace {

// The board's word for a status of its vocabulary; none for any other text.
std::optional<QString> statusWord(const QString& status)
{
    if (status == QLatin1String("new")) return pick("New", "جديد");
    if (status == QLatin1String("preparing")) return pick("Preparing", "قيد التحضير");
    if (status == QLatin1String("ready")) return pick("Ready", "جاهز");
    return std::nullopt;
}

}  // namespace

QString badge(const QString& status) { return statusWord(status).value_or(status); }

QColor statusColor(const QString& status)
{
    if (status == QLatin1String("preparing")) return QColor(0xFF9800);
    if (status == QLatin1String("ready")) return QColor(0x4CAF50);
    return QColor(0x2196F3);
}

QString actionPreparing() { return pick("Preparing", "قيد التحضير"); }
QString actionReady() { return pick("Ready", "جاهز"); }
QString actionComplete() { return pick("Complete", "إكمال"); }
QString statusHeading() { return pick("Status", "الحالة"); }

QString filterOption(const QString& value) { return statusWord(value).value_or(pick("All", "الكل")); }

QString sortBy() { return pick("Sort By", "ترتيب حسب"); }
QString refresh() { return pick("Refresh", "تحديث"); }
QString ascending() { return pick("Ascending", "تصاعدي"); }
QString descending() { return pick("Descending", "تنازلي"); }
QString oldestFirst() { return pick("Oldest first", "الأقدم أولاً"); }
QString newestFirst() { return pick("Newest first", "الأحدث أولاً"); }
QString noUser()
{
    return pick("No user was named when this window was opened, so there are no orders to follow. "
                "Open the order display again from the signed-in program.",
                "لم يُحدَّد مستخدم عند فتح هذه النافذة، لذلك لا توجد طلبات للمتابعة. "
                "افتح عرض الطلبات مرة أخرى من البرنامج بعد تسجيل الدخول.");
}
QString cannotOpen()
{
    return pick("The orders file cannot be opened. Trying again…", "تعذّر فتح ملف الطلبات. جارٍ إعادة المحاولة…");
}
QString writeFailed() { return pick("The status could not be saved.", "تعذّر حفظ الحالة."); }

}  // namespace orvo::kitchen_text
