#include "app/widgets/button_tone_filter.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <typeinfo>

namespace orvo {

void ButtonToneFilter::install(QApplication& app)
{
    static QPointer<ButtonToneFilter> installed;
    if (installed) return;
    installed = new ButtonToneFilter(&app);
    app.installEventFilter(installed);
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* button = qobject_cast<QPushButton*>(widget)) clearFill(button);
}

namespace {

bool isSheetSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

// "color" as a property of its own (at the start, or after a space, ';' or
// '{'), then ':' after any spaces. Scanned by hand: the filter sees every
// button the login window polishes, and an expression would bring the
// expression library into the first frame.
bool namesTextColour(const QString& sheet)
{
    const QLatin1String name("color");
    for (qsizetype at = sheet.indexOf(name); at >= 0; at = sheet.indexOf(name, at + 1)) {
        const QChar before = at > 0 ? sheet.at(at - 1) : QChar(u';');
        if (!isSheetSpace(before) && before != u';' && before != u'{') continue;
        qsizetype next = at + name.size();
        while (next < sheet.size() && isSheetSpace(sheet.at(next))) ++next;
        if (next < sheet.size() && sheet.at(next) == u':') return true;
    }
    return false;
}

}  // namespace

bool ButtonToneFilter::namesColourWithoutFill(const QString& sheet)
{
    return !sheet.contains(QLatin1String("background")) && namesTextColour(sheet);
}

void ButtonToneFilter::clearFill(QPushButton* button)
{
    QString sheet = button->styleSheet().trimmed();
    if (!namesColourWithoutFill(sheet)) return;
    if (sheet.contains(QLatin1Char('{'))) {
        sheet += QStringLiteral("\nQPushButton { background-color: transparent; }");
    } else {
        if (!sheet.endsWith(QLatin1Char(';'))) sheet += QLatin1Char(';');
        sheet += QStringLiteral(" background-color: transparent;");
    }
    button->setStyleSheet(sheet);
}

namespace {

// QPushButton's own options, as its paint event builds them.
struct ButtonOptions : QPushButton {
    using QPushButton::initStyleOption;
};

// What QPushButton's paint event does, with the painter in the button's direction.
void paintInOwnDirection(QPushButton* button)
{
    QStylePainter painter(button);
    painter.setLayoutDirection(button->layoutDirection());
    QStyleOptionButton option;
    (button->*(&ButtonOptions::initStyleOption))(&option);
    painter.drawControl(QStyle::CE_PushButton, option);
}

}  // namespace

bool ButtonToneFilter::paintsInOwnDirection(const QPushButton* button)
{
    // A class of its own may paint itself: only plain push buttons.
    return typeid(*button) == typeid(QPushButton) && button->layoutDirection() != QGuiApplication::layoutDirection() &&
           !button->icon().isNull() && !button->text().isEmpty();
}

bool ButtonToneFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || !paintsInOwnDirection(button)) return false;
        paintInOwnDirection(button);
        return true;
    }
    // A sheet set after the button was first shown arrives as a style change.
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange)
        if (auto* button = qobject_cast<QPushButton*>(watched)) clearFill(button);
    return false;
}

}  // namespace orvo
