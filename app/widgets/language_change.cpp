#include "app/widgets/language_change.h"

#include "app/core/app_logger.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/locale_service.h"
#include "app/widgets/accessible_names.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QList>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <QWidget>

namespace orvo {

namespace {

// The toolkit's standard OK and Cancel buttons in the program's own words:
// its translation reads them otherwise than every button of ours does.
// Asked before the toolkit's translation (installed after it).
class ProgramButtonWords : public QTranslator {
public:
    using QTranslator::QTranslator;
    [[nodiscard]] bool isEmpty() const override { return false; }
    [[nodiscard]] QString translate(const char* context, const char* source, const char*, int) const override
    {
        const QLatin1String where(context ? context : "");
        const QLatin1String what(source ? source : "");
        // The desktop themes word them with a mnemonic ("&OK").
        if (where == QLatin1String("QGnomeTheme")) {
            if (what == QLatin1String("&OK")) return AppLocalizations::of().ok();
            if (what == QLatin1String("&Cancel")) return AppLocalizations::of().cancel();
            return {};
        }
        if (where != QLatin1String("QPlatformTheme") && where != QLatin1String("QDialogButtonBox")) return {};
        if (what == QLatin1String("OK")) return AppLocalizations::of().ok();
        if (what == QLatin1String("Cancel")) return AppLocalizations::of().cancel();
        return {};
    }
};

// The toolkit's own texts (standard buttons, a field's context menu, the file
// dialog) in the program's language: loaded only for a language other than
// English, and dropped again when English comes back.
void useToolkitTexts(const QString& code)
{
    static QPointer<QTranslator> installed;
    static QPointer<QTranslator> words;
    static QString installedCode;
    if (!installedCode.isEmpty() && installedCode == code) return;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    if (words) {
        QCoreApplication::removeTranslator(words);
        delete words;
    }
    installedCode.clear();
    if (code == QLatin1String("en")) return;
    // Our words whatever the toolkit's translation holds, or when it is missing.
    words = new ProgramButtonWords(qApp);
    auto* translator = new QTranslator(qApp);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (translator->load(QLocale(code), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        QCoreApplication::installTranslator(translator);
        installed = translator;
    } else {
        AppLogger::w(QStringLiteral("The toolkit's texts for %1 are not installed in %2").arg(code, folder));
        delete translator;
    }
    QCoreApplication::installTranslator(words);
    installedCode = code;
}

}  // namespace

void announceLanguageChange()
{
    // A view may delete some of its children while it sets its texts again,
    // so each widget is checked to be alive before it is told.
    QList<QPointer<QWidget>> widgets;
    for (QWidget* widget : QApplication::allWidgets()) widgets.append(widget);
    QEvent change(QEvent::LanguageChange);
    for (const QPointer<QWidget>& widget : widgets)
        if (widget) QCoreApplication::sendEvent(widget, &change);
    // Names taken from tooltips and placeholders follow the texts just set.
    AccessibleNames::refreshAll();
}

void setFollowsLanguage(QWidget* page)
{
    page->setProperty("followsLanguage", true);
}

bool followsLanguage(const QWidget* page)
{
    return page->property("followsLanguage").toBool();
}

void switchLanguage(const LocaleService& locale)
{
    const QString code = locale.resolvedLocale();
    AppLocalizations::setActiveLocale(code);
    useToolkitTexts(code);
    QLocale::setDefault(QLocale(code));
    QGuiApplication::setLayoutDirection(locale.layoutDirection());
    announceLanguageChange();
}

}  // namespace orvo
