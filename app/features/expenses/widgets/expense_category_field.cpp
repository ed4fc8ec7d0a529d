/*
 * Joins a text field, a list and a create button to picker_, which holds the matching rules and
 * the highlight. Typing, clicks and arrow keys change the picker first, and refresh() then redraws
 * the widgets from it. Because refresh() also reads the field's text, its focus and hovered_, it
 * has to run after those have changed. Key, focus and hover events arrive through eventFilter(),
 * which the constructor installs on the field, the list and the list's viewport.
 */
#include "app/features/expenses/widgets/expense_category_field.h"

#include "app/widgets/material_icons.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace orvo {

ExpenseCategoryField::ExpenseCategoryField(bool english, QWidget* parent) : QWidget(parent), english_(english)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("categoryField"));
    edit_->setPlaceholderText(english ? QStringLiteral("Type to search or create new category")
                                      : QStringLiteral("اكتب للبحث أو إنشاء فئة جديدة"));
    // The filter sees key presses before the line edit does, which lets handleKey() take the
    // arrows and Enter away from it.
    edit_->installEventFilter(this);
    trailing_ = new QToolButton(this);
    trailing_->setAutoRaise(true);
    trailing_->setFocusPolicy(Qt::NoFocus);
    row->addWidget(edit_, 1);
    row->addWidget(trailing_);
    column->addLayout(row);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("categoryList"));
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setMaximumHeight(ExpenseCategoryPicker::kListHeight);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setMouseTracking(true);
    list_->installEventFilter(this);
    list_->viewport()->installEventFilter(this);
    column->addWidget(list_);
    create_ = new QPushButton(this);
    create_->setObjectName(QStringLiteral("createCategory"));
    // Pressing the button must not take the focus from the field. The focus loss would run
    // refresh(), which hides this button, and the click would be lost before the mouse is
    // released.
    create_->setFocusPolicy(Qt::NoFocus);
    create_->setFlat(true);
    create_->setStyleSheet(QStringLiteral("text-align:%1;padding:8px;").arg(english ? "left" : "right"));
    column->addWidget(create_);
    scroll_ = new QVariantAnimation(this);
    scroll_->setDuration(150);
    scroll_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(scroll_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { list_->verticalScrollBar()->setValue(v.toInt()); });

    // textEdited fires for the user's typing but not for setText() or clear(). Code that changes
    // the field itself therefore has to pass the text to picker_ as well.
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        picker_.setText(text);
        refresh();
    });
    // The item is turned into a row number at once, because refresh() inside chooseRow() clears
    // the list and deletes the item.
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { chooseRow(list_->row(item)); });
    // On an empty field the button only gives it the focus, and the FocusIn event then opens the
    // list. Otherwise it clears the text, and the highlight is reset last because the picker's
    // setText() puts it on row 0.
    connect(trailing_, &QToolButton::clicked, this, [this] {
        if (edit_->text().isEmpty()) {
            edit_->setFocus();
            return;
        }
        edit_->clear();
        picker_.setText(QString());
        picker_.setHighlighted(-1);
        refresh();
    });
    connect(create_, &QPushButton::clicked, this, [this] {
        picker_.create(edit_->text());
        edit_->clearFocus();
        refresh();
    });
    picker_.setHighlighted(-1);
    refresh();
}

QString ExpenseCategoryField::text() const
{
    return edit_->text();
}

void ExpenseCategoryField::setText(const QString& text)
{
    edit_->setText(text);
    picker_.setText(text);
    picker_.setHighlighted(-1);
    refresh();
}

void ExpenseCategoryField::setKnown(const QStringList& known)
{
    picker_.setKnown(known);
    refresh();
}

// Asks for the list's own hidden flag instead of isVisible(), so the answer holds even while the
// dialog is not on screen.
bool ExpenseCategoryField::isListShown() const
{
    return !list_->isHidden();
}

void ExpenseCategoryField::clickRow(int row)
{
    chooseRow(row);
}

// Takes the name out before the text changes, since the new text filters the rows and moves their
// numbers. With "Fast Food" and "Food" known, choosing "Food" leaves both rows and its number is
// 1. Numbers outside the rows are ignored.
void ExpenseCategoryField::chooseRow(int row)
{
    const QStringList rows = picker_.rows();
    if (row < 0 || row >= rows.size()) return;
    const QString name = rows[row];
    edit_->setText(name);
    picker_.setText(name);
    picker_.setHighlighted(int(picker_.rows().indexOf(name)));
    edit_->clearFocus();
    // The pointer still rests on the list after a click, so without this the last refresh() would
    // keep the list open.
    hovered_ = false;
    refresh();
}

void ExpenseCategoryField::refresh()
{
    const QStringList rows = picker_.rows();
    const QColor primary = palette().color(QPalette::Highlight);
    list_->clear();
    for (int i = 0; i < rows.size(); ++i) {
        auto* item = new QListWidgetItem(MaterialIcons::icon(0xe892, primary, 18), rows[i], list_);
        item->setSizeHint(QSize(0, ExpenseCategoryPicker::kRowHeight));
        QFont font = list_->font();
        font.setBold(picker_.isEmphasised(i));
        item->setFont(font);
        if (picker_.isEmphasised(i)) item->setForeground(primary);
        if (i == picker_.highlighted()) {
            QColor tint = primary;
            tint.setAlphaF(0.12);
            item->setBackground(tint);
        }
    }
    const bool open = edit_->hasFocus() || hovered_;
    // Two pixels are added to the rows' height: 3 rows give 146, while 5 rows would give 242 and
    // are cut to 200, so the list scrolls.
    list_->setFixedHeight(std::min(int(rows.size()) * ExpenseCategoryPicker::kRowHeight + 2,
                                   ExpenseCategoryPicker::kListHeight));
    list_->setVisible(open && !rows.isEmpty());
    const QString typed = edit_->text();
    create_->setText((english_ ? QStringLiteral("Create: \"%1\"") : QStringLiteral("إنشاء: \"%1\"")).arg(typed));
    create_->setVisible(open && picker_.offersCreate());
    trailing_->setIcon(MaterialIcons::icon(typed.isEmpty() ? 0xe5c5 : 0xe14c, palette().color(QPalette::Text), 18));
    trailing_->setToolTip(typed.isEmpty() ? (english_ ? QStringLiteral("Show categories") : QStringLiteral("عرض الفئات"))
                                          : (english_ ? QStringLiteral("Clear") : QStringLiteral("مسح")));
}

void ExpenseCategoryField::scrollHighlightedIntoView()
{
    const int from = list_->verticalScrollBar()->value();
    const int to = ExpenseCategoryPicker::scrollTarget(picker_.highlighted(), from);
    if (to == from) return;
    // A key pressed while the list is still moving starts a new run from the present offset.
    scroll_->stop();
    scroll_->setStartValue(from);
    scroll_->setEndValue(to);
    scroll_->start();
}

// True means the key is used up. With no matching rows each key is left to the line edit, so Enter
// can travel on to the dialog; with rows, Enter picks one and stops here.
bool ExpenseCategoryField::handleKey(int key)
{
    if (picker_.rows().isEmpty()) return false;
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
        key == Qt::Key_Down ? picker_.moveDown() : picker_.moveUp();
        refresh();
        scrollHighlightedIntoView();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (const auto name = picker_.enterChoice()) {
            edit_->setText(*name);
            picker_.setText(*name);
            picker_.setHighlighted(int(picker_.rows().indexOf(*name)));
            refresh();
        }
        return true;
    }
    return false;
}

bool ExpenseCategoryField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_) {
        if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)->key())) return true;
        if (event->type() == QEvent::FocusIn) refresh();
        if (event->type() == QEvent::FocusOut) {
            picker_.setHighlighted(-1);
            refresh();
        }
    } else if (watched == list_ || watched == list_->viewport()) {
        // Entering needs no refresh(), since the pointer can only enter a list that is already
        // shown. Leaving does, because the list closes then unless the field has the focus.
        if (event->type() == QEvent::Enter) hovered_ = true;
        if (event->type() == QEvent::Leave) {
            hovered_ = false;
            refresh();
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace orvo

#include "moc_expense_category_field.cpp"
