#include "app/widgets/theme_change.h"

#include "app/theme/app_fonts.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"
#include "app/widgets/text_look.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace orvo {

namespace {

// Calls its widget's restyle on each theme change; a child of the widget, so
// it goes with it.
class ThemeFollower : public QObject {
public:
    ThemeFollower(QWidget* widget, std::function<void()> restyle) : QObject(widget), restyle_(std::move(restyle))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == ThemeChange::eventType() && watched == parent()) restyle_();
        return false;
    }

private:
    std::function<void()> restyle_;
};

}  // namespace

QEvent::Type ThemeChange::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void ThemeChange::apply(const ThemeData& theme)
{
    const ThemeData from = AppTheme::current();
    AppTheme::setCurrent(theme);
    QApplication::setFont(AppFonts::uiFont());
    QApplication::setPalette(theme.palette());
    qApp->setStyleSheet(ThemeStyleSheet::build(theme));
    // A widget may rebuild part of itself as it restyles, so each is checked
    // to be alive before it is told.
    QList<QPointer<QWidget>> widgets;
    for (QWidget* widget : QApplication::allWidgets()) widgets.append(widget);
    // The sheets widgets were given from the theme's colours: the same roles of the new one.
    if (from.option != theme.option)
        for (const QPointer<QWidget>& widget : widgets) {
            if (!widget || widget->styleSheet().isEmpty()) continue;
            const QString followed = TextLook::followThemeInSheet(widget->styleSheet(), from, theme);
            if (followed != widget->styleSheet()) widget->setStyleSheet(followed);
        }
    QEvent change(eventType());
    for (const QPointer<QWidget>& widget : widgets)
        if (widget) QCoreApplication::sendEvent(widget, &change);
    // Last: a widget's own style sheet set again above polishes its children
    // anew, which puts back the palette they had when last polished.
    for (const QPointer<QWidget>& widget : widgets)
        if (widget) TextLook::followTheme(widget, theme);
    // Painted lists and chips read the current theme as they paint.
    for (const QPointer<QWidget>& widget : widgets)
        if (widget) widget->update();
}

void ThemeChange::follow(QWidget* widget, std::function<void()> restyle)
{
    restyle();
    whenApplied(widget, std::move(restyle));
}

void ThemeChange::whenApplied(QWidget* widget, std::function<void()> restyle)
{
    new ThemeFollower(widget, std::move(restyle));
}

}  // namespace orvo
