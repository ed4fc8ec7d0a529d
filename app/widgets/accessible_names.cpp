#include "app/widgets/accessible_names.h"

#include "app/l10n/program_language.h"
#include "app/widgets/accessible_parts.h"
#include "app/widgets/calendar_days_accessible.h"
#include "app/widgets/item_view_accessible.h"
#include "app/widgets/synthetic_click.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTabBar>
#include <QTableView>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolButton>
#include <QWindow>

namespace orvo {

namespace {

QPointer<AccessibleNames> installedNames;

// The name this class gave, kept so a name the code set is told apart.
constexpr char kDerived[] = "orvoDerivedAccessibleName";
// The role a widget was given (AccessibleNames::setRole).
constexpr char kRole[] = "orvoAccessibleRole";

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

// What a label reads: its "&" marks a shortcut only once it has a buddy
// ("Sync & Data" on a card is read as shown).
QString labelName(const QLabel* label)
{
    if (label->buddy()) return plainName(label->text());
    const QString text = label->text();
    return (Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text).simplified();
}

// The texts a painted widget shows, in reading order of its labels.
QString shownTexts(const QWidget* widget)
{
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>())
        if (const QString name = labelName(label); label->isVisibleTo(widget) && !name.isEmpty()) texts << name;
    return texts.join(QLatin1Char(' '));
}

QString derivedName(QWidget* widget);

// The parts Qt's own widgets leave unnamed: a text field's clear button,
// the calendar's month arrows.
QString qtPartName(const QWidget* widget)
{
    if (auto* line = qobject_cast<QLineEdit*>(widget->parentWidget()); line && qobject_cast<const QToolButton*>(widget)) {
        // Its clear button at the trailing end; an icon at the leading end stands for the field.
        const bool trailing = (widget->x() + widget->width() / 2 > line->width() / 2) != line->isRightToLeft();
        if (line->isClearButtonEnabled() && trailing) return inProgramLanguage("Clear", "مسح");
        return line->accessibleName().isEmpty() ? derivedName(line) : line->accessibleName();
    }
    if (widget->objectName() == QLatin1String("qt_calendar_prevmonth"))
        return inProgramLanguage("Previous month", "الشهر السابق");
    if (widget->objectName() == QLatin1String("qt_calendar_nextmonth"))
        return inProgramLanguage("Next month", "الشهر التالي");
    // The program names its icon-only close and back buttons so.
    const QString name = widget->objectName();
    if (name.contains(QLatin1String("close"), Qt::CaseInsensitive)) return inProgramLanguage("Close", "إغلاق");
    if (name.compare(QLatin1String("back"), Qt::CaseInsensitive) == 0 || name.endsWith(QLatin1String("Back")) ||
        name.startsWith(QLatin1String("back")))
        return inProgramLanguage("Back", "رجوع");
    return {};
}

// What `widget` is named by here, or empty where its own text names it.
QString derivedName(QWidget* widget)
{
    if (const auto* button = qobject_cast<const QToolButton*>(widget); button && button->defaultAction()) {
        // A text field's own icon (its clear button): named by its action.
        const QAction* action = button->defaultAction();
        if (const QString text = plainName(action->text()); !text.isEmpty()) return text;
        if (const QString tip = plainName(action->toolTip()); !tip.isEmpty()) return tip;
        if (action->objectName() == QLatin1String("_q_qlineeditclearaction")) return inProgramLanguage("Clear", "مسح");
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        if (!plainName(button->text()).isEmpty()) return {};
        if (const QString tip = plainName(widget->toolTip()); !tip.isEmpty()) return tip;
        // A button that shows its caption in labels of its own.
        if (const QString shown = shownTexts(widget); !shown.isEmpty()) return shown;
        return qtPartName(widget);
    }
    if (isNamedField(widget)) {
        QLabel* label = linkedLabel(widget);
        if (!label && (label = labelBefore(widget))) label->setBuddy(widget);
        if (label) return plainName(label->text());
        if (const QString placeholder = plainName(placeholderOf(widget)); !placeholder.isEmpty()) return placeholder;
    }
    return plainName(widget->toolTip());
}

// What a painted switch or chip says of itself (setSwitchState, setChosen).
constexpr char kSwitchOn[] = "orvoAccessibleSwitchOn";
constexpr char kChosen[] = "orvoAccessibleChosen";

// A widget of the program's own, painted on a plain QWidget or QFrame:
// read as a button while it takes clicks, as the plain widget otherwise.
class ClickableAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;
    // A named Tab stop of its own painting is a button too, pressed or not.
    QAccessible::Role role() const override
    {
        const QWidget* w = widget();
        if (const QVariant given = w->property(kRole); given.isValid()) return QAccessible::Role(given.toInt());
        if (w->property(kSwitchOn).isValid()) return QAccessible::CheckBox;
        const bool namedStop = (w->focusPolicy() & Qt::TabFocus) && !w->accessibleName().isEmpty();
        return AccessibleNames::isClickable(w) || namedStop ? QAccessible::Button : QAccessibleWidget::role();
    }
    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        if (t != QAccessible::Name || !text.isEmpty() || !AccessibleNames::isClickable(widget())) return text;
        text = shownTexts(widget());
        return text.isEmpty() ? plainName(widget()->toolTip()) : text;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // A part that hands its focus on (a text box's viewport) is not the
        // focused control: the one it hands it to is.
        if (widget()->focusProxy()) state.focused = false;
        if (const QVariant on = widget()->property(kSwitchOn); on.isValid()) {
            state.checkable = true;
            state.checked = on.toBool();
        }
        if (const QVariant chosen = widget()->property(kChosen); chosen.isValid()) {
            state.selectable = true;
            state.selected = chosen.toBool();
        }
        return state;
    }
    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (AccessibleNames::isClickable(widget())) names.prepend(pressAction());
        if (AccessibleNames::isClickable(widget()) && widget()->property(kSwitchOn).isValid()) names.prepend(toggleAction());
        return names;
    }
    void doAction(const QString& name) override
    {
        const bool presses = name == pressAction() || (name == toggleAction() && widget()->property(kSwitchOn).isValid());
        if (presses && AccessibleNames::isClickable(widget())) return AccessibleNames::click(widget());
        QAccessibleWidget::doAction(name);
    }
};

// A button that is one of several choices (a filter chip, a view's
// segment): Qt's own reading says nothing of which one is chosen.
class ChosenButtonAccessible : public QAccessibleWidget {
public:
    explicit ChosenButtonAccessible(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::PageTab) {}
    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        if (t != QAccessible::Name || !text.isEmpty()) return text;
        text = plainName(static_cast<QAbstractButton*>(widget())->text());
        return text.isEmpty() ? plainName(widget()->toolTip()) : text;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = widget()->property(kChosen).toBool();
        return state;
    }
    QStringList actionNames() const override { return QStringList{pressAction()} << QAccessibleWidget::actionNames(); }
    void doAction(const QString& name) override
    {
        if (name == pressAction()) return static_cast<QAbstractButton*>(widget())->click();
        QAccessibleWidget::doAction(name);
    }
};

// One painted part of a widget (AccessibleParts), as a button.
class PartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PartAccessible(QWidget* owner, int index) : owner_(owner), index_(index) {}

    bool isValid() const override { return owner_ && index_ < parts().size(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return owner_ ? owner_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return owner_ ? QAccessible::queryAccessibleInterface(owner_) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) return state;
        const std::optional<bool> chosen = parts().at(index_).chosen;
        state.selectable = chosen.has_value();
        state.selected = chosen.value_or(false);
        return state;
    }
    void setText(QAccessible::Text, const QString&) override {}
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? parts().at(index_).name : QString();
    }
    QRect rect() const override
    {
        if (!isValid()) return {};
        const QRect r = parts().at(index_).rect;
        return QRect(owner_->mapToGlobal(r.topLeft()), r.size());
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && isValid()) dynamic_cast<AccessibleParts*>(owner_.data())->pressAccessiblePart(index_);
    }

private:
    [[nodiscard]] QList<AccessibleParts::Part> parts() const
    {
        const auto* painted = dynamic_cast<const AccessibleParts*>(owner_.data());
        return painted ? painted->accessibleParts() : QList<AccessibleParts::Part>();
    }

    QPointer<QWidget> owner_;
    int index_;
};

// A widget painting parts of its own: its children, then its parts.
class PartsOwnerAccessible : public ClickableAccessible {
public:
    using ClickableAccessible::ClickableAccessible;
    ~PartsOwnerAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(parts_)) QAccessible::deleteAccessibleInterface(id);
    }
    PartsOwnerAccessible(const PartsOwnerAccessible&) = delete;
    PartsOwnerAccessible& operator=(const PartsOwnerAccessible&) = delete;
    int childCount() const override { return QAccessibleWidget::childCount() + int(painted().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const int own = QAccessibleWidget::childCount();
        if (index < own) return QAccessibleWidget::child(index);
        if (index - own >= painted().size()) return nullptr;
        return part(index - own);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (auto it = parts_.constBegin(); it != parts_.constEnd(); ++it)
            if (QAccessible::accessibleInterface(*it) == child && it.key() < painted().size())
                return QAccessibleWidget::childCount() + it.key();
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    [[nodiscard]] QList<AccessibleParts::Part> painted() const
    {
        return dynamic_cast<const AccessibleParts*>(widget())->accessibleParts();
    }
    [[nodiscard]] QAccessibleInterface* part(int index) const
    {
        if (const auto found = parts_.constFind(index); found != parts_.constEnd())
            return QAccessible::accessibleInterface(*found);
        QAccessibleInterface* face = new PartAccessible(widget(), index);
        parts_.insert(index, QAccessible::registerAccessibleInterface(face));
        return face;
    }

    mutable QHash<int, QAccessible::Id> parts_;
};

// A choice list read by what it asks (its name, its linked label), its
// choice as its value. Qt reads a list's name as its value on this
// platform, so "Retail" told nothing of the question "Type".
class ComboAccessible : public QAccessibleWidget {
public:
    explicit ComboAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value) return combo()->isEditable() ? combo()->lineEdit()->text() : combo()->currentText();
        if (t != QAccessible::Name) return QAccessibleWidget::text(t);
        if (!combo()->accessibleName().isEmpty()) return combo()->accessibleName();
        if (const QLabel* label = linkedLabel(combo())) return plainName(label->text());
        return {};
    }
    int childCount() const override { return combo()->isEditable() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && combo()->isEditable() ? QAccessible::queryAccessibleInterface(combo()->lineEdit()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return combo()->isEditable() && child && child->object() == combo()->lineEdit() ? 0 : -1;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.hasPopup = true;
        s.expandable = true;
        s.expanded = combo()->view() && combo()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == showMenuAction() || name == pressAction()) combo()->showPopup();
    }

private:
    [[nodiscard]] QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

// Answers for a class of the program's own whose nearest Qt class is QWidget
// or QFrame (Qt reads every other one itself), and for those two; and for a
// view of its own painting (Qt reads only its own list, table and tree), or
// one of Qt's views whose rows paint controls of their own.
QAccessibleInterface* clickableFactory(const QString& key, QObject* object)
{
    if (key == QLatin1String("QComboBox") && qobject_cast<QComboBox*>(object))
        return new ComboAccessible(static_cast<QComboBox*>(object));
    if (!object || !object->isWidgetType() || key != QLatin1String(object->metaObject()->className())) return nullptr;
    if (CalendarDaysAccessible::isDayTable(object)) return new CalendarDaysAccessible(static_cast<QTableView*>(object));
    // The text part of a number or date box, which Qt reads as a plain
    // widget beside the box: the box is the control that has the keys.
    if (object->objectName() == QLatin1String("qt_spinbox_lineedit") && qobject_cast<QLineEdit*>(object))
        return new ClickableAccessible(static_cast<QWidget*>(object), QAccessible::Client);
    if (auto* button = qobject_cast<QAbstractButton*>(object); button && button->property(kChosen).isValid())
        return new ChosenButtonAccessible(button);
    const QMetaObject* meta = object->metaObject();
    while (meta && !QByteArray(meta->className()).startsWith('Q')) meta = meta->superClass();
    if (!meta) return nullptr;
    const QByteArray base(meta->className());
    if (base == "QAbstractItemView" || (dynamic_cast<AccessibleRowParts*>(object) && qobject_cast<QAbstractItemView*>(object)))
        return new ItemViewAccessible(static_cast<QAbstractItemView*>(object));
    if (dynamic_cast<AccessibleParts*>(object))
        return new PartsOwnerAccessible(static_cast<QWidget*>(object), base == "QFrame" ? QAccessible::Border : QAccessible::Client);
    if (base == "QWidget") return new ClickableAccessible(static_cast<QWidget*>(object), QAccessible::Client);
    if (base == "QFrame") return new ClickableAccessible(static_cast<QWidget*>(object), QAccessible::Border);
    return nullptr;
}

QAccessible::UpdateHandler platformUpdate = nullptr;

// Every event on its way to the tools: one Qt's calendar table sent about
// a cell names it by the reading here. Handed on as Qt would have.
void updateTools(QAccessibleEvent* event)
{
    CalendarDaysAccessible::translateEvent(event);
    const QAccessible::UpdateHandler installed = QAccessible::installUpdateHandler(platformUpdate);
    if (platformUpdate) platformUpdate(event);
    else QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(installed);
}

// The mark of a widget whose Enter and Space are pressed here.
constexpr char kPressedByKeys[] = "orvoPressedByKeys";

// Only a plain Enter or Space, only on a widget marked so: one with keys of
// its own (the till's order button) handles them itself.
bool pressesByKey(QObject* watched, QEvent* event)
{
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    const int key = keyEvent->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) return false;
    if ((keyEvent->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget != QApplication::focusWidget() || !widget->property(kPressedByKeys).toBool() ||
        !AccessibleNames::isClickable(widget))
        return false;
    AccessibleNames::click(widget);
    return true;
}

}  // namespace

bool AccessibleNames::isClickable(const QWidget* widget)
{
    if (!widget || isControl(widget) || qobject_cast<const QLabel*>(widget) || !widget->isEnabled()) return false;
    if (!widget->testAttribute(Qt::WA_SetCursor) || widget->cursor().shape() != Qt::PointingHandCursor) return false;
    // A view's viewport: its rows are read through the view.
    return !qobject_cast<const QAbstractScrollArea*>(widget->parentWidget()) &&
           !qobject_cast<const QAbstractScrollArea*>(widget);
}

void AccessibleNames::pressByKeys(QWidget* widget)
{
    widget->setProperty(kPressedByKeys, true);
}

namespace {

void tellState(QWidget* widget, const char* property, bool value, void (*mark)(QAccessible::State&))
{
    const QVariant before = widget->property(property);
    widget->setProperty(property, value);
    if (before.isValid() && before.toBool() == value) return;
    if (!QAccessible::isActive()) return;
    QAccessible::State changed;
    mark(changed);
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

}  // namespace

void AccessibleNames::setSwitchState(QWidget* widget, bool on)
{
    tellState(widget, kSwitchOn, on, [](QAccessible::State& s) { s.checked = true; });
}

void AccessibleNames::setRole(QWidget* widget, QAccessible::Role role)
{
    widget->setProperty(kRole, int(role));
}

void AccessibleNames::setChosen(QWidget* widget, bool chosen)
{
    const bool first = !widget->property(kChosen).isValid();
    widget->setProperty(kChosen, chosen);
    // A button read before it was marked keeps Qt's reading, which has no
    // chosen state: made again, it is read as a choice.
    if (first && qobject_cast<QAbstractButton*>(widget))
        if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
            face && !dynamic_cast<ChosenButtonAccessible*>(face))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
    widget->setProperty(kChosen, QVariant());
    tellState(widget, kChosen, chosen, [](QAccessible::State& s) { s.selected = true; });
}

void AccessibleNames::click(QWidget* widget)
{
    clickAt(widget, QPointF(widget->width() / 2.0, widget->height() / 2.0));
}

void AccessibleNames::install(QApplication& app)
{
    if (installedNames) return;
    QAccessible::installFactory(clickableFactory);
    platformUpdate = QAccessible::installUpdateHandler(updateTools);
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

namespace {

// A scroll area holding a stop of its own is no stop: it reads as an empty
// frame, and Tab scrolls it to whichever of its stops it reaches. A click
// still focuses it, as before.
void leaveScrollAreasAbove(QWidget* stop)
{
    if ((stop->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || stop->isWindow()) return;
    for (QWidget* above = stop->parentWidget(); above && !above->isWindow(); above = above->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(above);
        // Its viewport, not its widget(): a content being set is the viewport's child first.
        if (!area || !area->viewport()->isAncestorOf(stop)) continue;
        if (area->focusPolicy() & Qt::TabFocus) area->setFocusPolicy(Qt::ClickFocus);
    }
}

}  // namespace

void AccessibleNames::refresh(QWidget* widget)
{
    if (isClickable(widget) && widget->focusPolicy() == Qt::NoFocus) {
        widget->setFocusPolicy(Qt::StrongFocus);
        pressByKeys(widget);
    }
    leaveScrollAreasAbove(widget);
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
    case QEvent::KeyPress: return pressesByKey(watched, event);
    case QEvent::Show:
    case QEvent::ToolTipChange:
        if (watched->isWidgetType()) refresh(static_cast<QWidget*>(watched));
        break;
    default: break;
    }
    return false;
}

}  // namespace orvo
