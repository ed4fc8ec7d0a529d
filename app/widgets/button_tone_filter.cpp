#include "app/widgets/button_tone_filter.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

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

bool ButtonToneFilter::namesColourWithoutFill(const QString& sheet)
{
    static const QRegularExpression textColour(QStringLiteral("(^|[\\s;{])color\\s*:"));
    return !sheet.contains(QLatin1String("background")) && textColour.match(sheet).hasMatch();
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

bool ButtonToneFilter::eventFilter(QObject* watched, QEvent* event)
{
    // A sheet set after the button was first shown arrives as a style change.
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange)
        if (auto* button = qobject_cast<QPushButton*>(watched)) clearFill(button);
    return false;
}

}  // namespace orvo
