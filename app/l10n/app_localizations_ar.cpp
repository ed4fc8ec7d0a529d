#include "app/l10n/app_localizations_ar.h"

#include "app/l10n/plural_rules.h"

namespace orvo {

namespace {

QString ar(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The count in Western digits, then the text.
QString n(qint64 count, const char* utf8)
{
    return QString::number(count) + ar(utf8);
}

}  // namespace

QString AppLocalizationsAr::stockQty() const { return ar("كمية المخزون"); }
QString AppLocalizationsAr::price() const { return ar("السعر"); }
QString AppLocalizationsAr::productNotFound() const { return ar("المنتج غير موجود"); }
QString AppLocalizationsAr::lastName() const { return ar("اسم العائلة"); }
QString AppLocalizationsAr::type() const { return ar("النوع"); }
QString AppLocalizationsAr::remove() const { return ar("إزالة"); }
QString AppLocalizationsAr::capacity() const { return ar("السعة"); }
QString AppLocalizationsAr::firstName() const { return ar("الاسم الأول"); }
QString AppLocalizationsAr::name() const { return ar("الاسم"); }
QString AppLocalizationsAr::cost() const { return ar("التكلفة"); }
QString AppLocalizationsAr::notes() const { return ar("ملاحظات"); }
QString AppLocalizationsAr::customer() const { return ar("العميل"); }
QString AppLocalizationsAr::id() const { return ar("المعرف"); }
QString AppLocalizationsAr::status() const { return ar("الحالة"); }
QString AppLocalizationsAr::barcode() const { return ar("الباركود"); }
QString AppLocalizationsAr::remoteId() const { return ar("المعرف البعيد"); }
QString AppLocalizationsAr::quantity() const { return ar("الكمية"); }

QString AppLocalizationsAr::signInToYourAccount() const { return ar("سجّل الدخول إلى حسابك"); }
QString AppLocalizationsAr::username() const { return ar("اسم المستخدم"); }
QString AppLocalizationsAr::password() const { return ar("كلمة المرور"); }
QString AppLocalizationsAr::signIn() const { return ar("تسجيل الدخول"); }
QString AppLocalizationsAr::noInternetConnection() const
{
    return ar("لا يوجد اتصال بالإنترنت. يرجى التحقق من الشبكة والمحاولة مرة أخرى.");
}
QString AppLocalizationsAr::settingsFileUnreadable(const QString& path, const QString& reason) const
{
    // The path and the system's reason stay left to right inside the sentence.
    return ar("تعذّرت قراءة ملف الإعدادات %1 (%2). اطلب من المسؤول أن يسمح لك بقراءته.")
        .arg(QChar(0x2066) + path + QChar(0x2069), QChar(0x2066) + reason + QChar(0x2069));
}
QString AppLocalizationsAr::serverCertificateNotVerified() const
{
    return ar("تعذّر التحقق من شهادة الخادم");
}
QString AppLocalizationsAr::pleaseEnterYourUsername() const { return ar("الرجاء إدخال اسم المستخدم"); }
QString AppLocalizationsAr::usernameMinLength() const { return ar("يجب أن يكون اسم المستخدم 3 أحرف على الأقل"); }
QString AppLocalizationsAr::pleaseEnterYourPassword() const { return ar("الرجاء إدخال كلمة المرور"); }
QString AppLocalizationsAr::newPasswordMinLength() const { return ar("يجب أن تكون كلمة المرور الجديدة 6 أحرف على الأقل"); }
QString AppLocalizationsAr::loginInProgressLongWait() const
{
    return ar("تسجيل الدخول قيد التنفيذ. قد يستغرق هذا وقتاً طويلاً. يرجى عدم إغلاق التطبيق.");
}
QString AppLocalizationsAr::loginFailedPleaseTryAgain() const { return ar("فشل تسجيل الدخول. يرجى المحاولة مرة أخرى."); }

QString AppLocalizationsAr::orderDiscountPercent(const QString& percent) const
{
    return ar("خصم الطلب (") + percent + QStringLiteral("%)");
}

QString AppLocalizationsAr::ordersCount(qint64) const
{
    return ar("الطلبات");
}

QString AppLocalizationsAr::orderCount(qint64 count) const
{
    return PluralRules::select(localeName(), count,
                               {.one = ar("طلب واحد"),
                                .two = ar("طلبان"),
                                .few = n(count, " طلبات"),
                                .many = n(count, " طلباً"),
                                .other = n(count, " طلب")});
}

QString AppLocalizationsAr::openTaskCount(qint64 count) const
{
    return PluralRules::select(localeName(), count,
                               {.one = ar("مهمة مفتوحة واحدة"),
                                .two = ar("مهمتان مفتوحتان"),
                                .few = n(count, " مهام مفتوحة"),
                                .many = n(count, " مهمة مفتوحة"),
                                .other = n(count, " مهمة مفتوحة")});
}

QString AppLocalizationsAr::eventCountFormat(const QString& label, qint64 count) const
{
    return label + QStringLiteral(" \u2022 ") +
           PluralRules::select(localeName(), count,
                               {.one = ar("فعالية واحدة"),
                                .two = ar("فعاليتان"),
                                .few = n(count, " فعاليات"),
                                .many = n(count, " فعالية"),
                                .other = n(count, " فعالية")});
}

// Apps page.
QString AppLocalizationsAr::apps() const { return ar("التطبيقات"); }
QString AppLocalizationsAr::searchApps() const { return ar("البحث في التطبيقات..."); }
QString AppLocalizationsAr::noAppsFoundFor(const QString& query) const
{
    return ar("لم يتم العثور على تطبيقات لـ \"") + query + QStringLiteral("\"");
}
QString AppLocalizationsAr::allApps() const { return ar("كل التطبيقات"); }
QString AppLocalizationsAr::comingSoon() const { return ar("قريباً"); }
QString AppLocalizationsAr::soon() const { return ar("قريباً"); }
QString AppLocalizationsAr::mainFunctions() const { return ar("الوظائف الرئيسية"); }
QString AppLocalizationsAr::close() const { return ar("إغلاق"); }
QString AppLocalizationsAr::cancel() const { return ar("إلغاء"); }
QString AppLocalizationsAr::ok() const { return ar("حسناً"); }
QString AppLocalizationsAr::disable() const { return ar("تعطيل"); }
QString AppLocalizationsAr::error() const { return ar("خطأ"); }
QString AppLocalizationsAr::appCannotBeDisabled(const QString& name) const { return ar("لا يمكن تعطيل ") + name; }
QString AppLocalizationsAr::appEnabledSuccessfully(const QString& name) const
{
    return ar("تم تفعيل تطبيق ") + name + ar(" بنجاح");
}
QString AppLocalizationsAr::restaurantNextStep() const
{
    return ar("فعّل إدارة الطاولات وشاشة المطبخ من الإعدادات > المطعم.");
}
QString AppLocalizationsAr::appDisabledSuccessfully(const QString& name) const
{
    return ar("تم تعطيل تطبيق ") + name + ar(" بنجاح");
}
QString AppLocalizationsAr::failedToEnableApp(const QString& name) const { return ar("فشل تفعيل تطبيق ") + name; }
QString AppLocalizationsAr::failedToDisableApp(const QString& name) const { return ar("فشل تعطيل تطبيق ") + name; }
QString AppLocalizationsAr::disableAppTitle(const QString& name) const { return ar("تعطيل ") + name + ar("؟"); }
QString AppLocalizationsAr::disableAppWarning() const
{
    return ar("بعض الوظائف لن تكون متاحة إذا تم تعطيل هذا التطبيق. يمكنك تفعيله مرة أخرى في أي وقت.");
}

}  // namespace orvo
