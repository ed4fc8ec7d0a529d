#include "app/widgets/accessible_names.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace orvo {

namespace {

QPointer<AccessibleNames> installedNames;

// The name this class gave, kept so a name the code set is told apart.
constexpr char kDerived[] = "orvoDerivedAccessibleName";

bool isNamedField(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget);
}

QString plainName(QString text)
{
    if (Qt::mightBeRichText(text)) text = QTextDocumentFragment::fromHtml(text).toPlainText();
    // A mnemonic's "&" is not read; "&&" stands for one.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text.simplified();
}

// The layout under `root` that holds `widget` itself, else nullptr.
QLayout* layoutHolding(QLayout* root, const QWidget* widget)
{
    if (!root) return nullptr;
    if (root->indexOf(widget) >= 0) return root;
    for (int i = 0; i < root->count(); ++i)
        if (QLayout* found = layoutHolding(root->itemAt(i)->layout(), widget)) return found;
    return nullptr;
}

QLabel* asFreeLabel(QLayoutItem* item)
{
    auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    // A label whose text holds "&" would turn it into a shortcut once linked.
    if (!label || label->buddy() || label->text().trimmed().isEmpty() || label->text().contains(QLatin1Char('&')))
        return nullptr;
    return label;
}

// The label laid just before `field` in its layout (its form row, the cell
// before or above it in a grid, the item before it in a row or column).
QLabel* labelBefore(QWidget* field)
{
    QWidget* parent = field->parentWidget();
    QLayout* layout = parent ? layoutHolding(parent->layout(), field) : nullptr;
    if (!layout) return nullptr;
    if (auto* form = qobject_cast<QFormLayout*>(layout)) return qobject_cast<QLabel*>(form->labelForField(field));
    const int index = layout->indexOf(field);
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        if (QLabel* left = column > 0 ? asFreeLabel(grid->itemAtPosition(row, column - 1)) : nullptr) return left;
        return row > 0 ? asFreeLabel(grid->itemAtPosition(row - 1, column)) : nullptr;
    }
    return index > 0 ? asFreeLabel(layout->itemAt(index - 1)) : nullptr;
}

// The label linked to `field`, near it (a sibling, or inside its parent's parent).
QLabel* linkedLabel(QWidget* field)
{
    QWidget* parent = field->parentWidget();
    for (QWidget* within : {parent, parent ? parent->parentWidget() : nullptr}) {
        if (!within) continue;
        for (QLabel* label : within->findChildren<QLabel*>())
            if (label->buddy() == field) return label;
    }
    return nullptr;
}

QString placeholderOf(const QWidget* widget)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) return line->placeholderText();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->lineEdit() ? combo->lineEdit()->placeholderText() : combo->placeholderText();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget)) return text->placeholderText();
    if (const auto* plainText = qobject_cast<const QPlainTextEdit*>(widget)) return plainText->placeholderText();
    return {};
}

// What `widget` is named by here, or empty where its own text names it.
QString derivedName(QWidget* widget)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        if (!plainName(button->text()).isEmpty()) return {};
        return plainName(widget->toolTip());
    }
    if (isNamedField(widget)) {
        QLabel* label = linkedLabel(widget);
        if (!label && (label = labelBefore(widget))) label->setBuddy(widget);
        if (label) return plainName(label->text());
        if (const QString placeholder = plainName(placeholderOf(widget)); !placeholder.isEmpty()) return placeholder;
    }
    return plainName(widget->toolTip());
}

}  // namespace

void AccessibleNames::install(QApplication& app)
{
    if (installedNames) return;
    installedNames = new AccessibleNames(&app);
    app.installEventFilter(installedNames);
}

bool AccessibleNames::isControl(const QWidget* widget)
{
    if (!widget) return false;
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
        // The text part of a choice list or a number box is named with its box.
        const QWidget* parent = line->parentWidget();
        return !qobject_cast<const QComboBox*>(parent) && !qobject_cast<const QAbstractSpinBox*>(parent);
    }
    return qobject_cast<const QAbstractButton*>(widget) || isNamedField(widget) ||
           qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QTabBar*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget);
}

void AccessibleNames::refresh(QWidget* widget)
{
    if (!isControl(widget)) return;
    const QString given = widget->property(kDerived).toString();
    const QString current = widget->accessibleName();
    if (!current.isEmpty() && current != given) return;
    const QString name = derivedName(widget);
    if (name == current) return;
    widget->setAccessibleName(name);
    widget->setProperty(kDerived, name);
}

void AccessibleNames::refreshAll()
{
    QList<QPointer<QWidget>> widgets;
    for (QWidget* widget : QApplication::allWidgets()) widgets.append(widget);
    for (const QPointer<QWidget>& widget : widgets)
        if (widget) refresh(widget);
}

QString AccessibleNames::readName(QWidget* widget)
{
    QAccessibleInterface* face = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

bool AccessibleNames::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::ToolTipChange:
        if (watched->isWidgetType()) refresh(static_cast<QWidget*>(watched));
        break;
    default: break;
    }
    return false;
}

}  // namespace orvo
