#include "app/widgets/dialog_screen_fit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace orvo {

namespace {

// What the window manager adds around a dialog when it has not said yet:
// a title bar and thin borders.
constexpr QSize kFrameAllowance{8, 40};

QSize frameOf(const QDialog* dialog)
{
    if (dialog->windowFlags() & Qt::FramelessWindowHint) return {};
    return (dialog->frameGeometry().size() - dialog->geometry().size()).expandedTo(kFrameAllowance);
}

// A row at a dialog's foot made of buttons (and the stretches between them).
bool isButtonRow(QLayoutItem* item)
{
    if (QWidget* widget = item->widget()) {
        if (qobject_cast<QDialogButtonBox*>(widget) || qobject_cast<QAbstractButton*>(widget)) return true;
        // A widget standing for a row: only buttons inside it.
        const auto buttons = widget->findChildren<QAbstractButton*>();
        return !buttons.isEmpty() && widget->layout() &&
               std::all_of(buttons.begin(), buttons.end(), [widget](QAbstractButton* b) { return b->parentWidget() == widget; }) &&
               widget->findChildren<QWidget*>().size() == buttons.size();
    }
    QLayout* layout = item->layout();
    if (!layout || layout->count() == 0) return false;
    bool anyButton = false;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* inner = layout->itemAt(i);
        if (inner->spacerItem()) continue;
        QWidget* widget = inner->widget();
        if (!widget || !(qobject_cast<QAbstractButton*>(widget) || qobject_cast<QDialogButtonBox*>(widget))) return false;
        anyButton = true;
    }
    return anyButton;
}

// The index where the rows of buttons at the foot of `box` begin.
int buttonRowsStart(QBoxLayout* box)
{
    int start = box->count();
    for (int i = box->count() - 1; i >= 0; --i) {
        QLayoutItem* item = box->itemAt(i);
        if (item->spacerItem()) continue;
        if (!isButtonRow(item)) break;
        start = i;
    }
    return start;
}

QScrollArea* scrollingBody(QBoxLayout* box, int before)
{
    QScrollArea* found = nullptr;
    for (int i = 0; i < before; ++i)
        if (auto* area = qobject_cast<QScrollArea*>(box->itemAt(i)->widget())) found = area;
    return found;
}

// Moves the items of `box` before `end` into a scroll area at its top.
void scrollBody(QDialog* dialog, QBoxLayout* box, int end)
{
    auto* area = new QScrollArea(dialog);
    area->setObjectName(QStringLiteral("dialogBodyScroll"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(area);
    body->setObjectName(QStringLiteral("dialogBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(box->spacing());
    for (int i = 0; i < end; ++i) {
        const int stretch = box->stretch(0);
        QLayoutItem* item = box->takeAt(0);
        if (QWidget* widget = item->widget()) {
            column->addWidget(widget, stretch, item->alignment());
            delete item;
        } else if (QLayout* layout = item->layout()) {
            layout->setParent(nullptr);
            column->addLayout(layout, stretch);
        } else {
            column->addItem(item);
        }
    }
    area->setWidget(body);
    // The body stands on the dialog's own colour, not the window's
    // (setWidget asks the body to fill itself).
    area->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    box->insertWidget(0, area, 1);
    // Room beside the scroll bar for the body's whole width: a dialog of a
    // fixed width grows by the bar, any other asks for it.
    const int bar = area->verticalScrollBar()->sizeHint().width();
    if (dialog->minimumWidth() > 0 && dialog->minimumWidth() == dialog->maximumWidth())
        dialog->setFixedWidth(dialog->minimumWidth() + bar);
    else
        area->setMinimumWidth(body->minimumSizeHint().width() + bar);
}

}  // namespace

void DialogScreenFit::install(QApplication& app)
{
    static QPointer<DialogScreenFit> installed;
    if (installed) return;
    installed = new DialogScreenFit(&app);
    app.installEventFilter(installed);
}

QSize DialogScreenFit::roomFor(const QDialog* dialog)
{
    const QScreen* screen = dialog->screen();
    if (dialog->parentWidget()) screen = dialog->parentWidget()->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    return screen->availableGeometry().size() - frameOf(dialog);
}

bool DialogScreenFit::fit(QDialog* dialog, QSize room)
{
    if (room.isEmpty()) room = roomFor(dialog);
    if (room.isEmpty()) return false;
    bool scrolled = false;
    if (auto* box = qobject_cast<QBoxLayout*>(dialog->layout());
        box && box->direction() == QBoxLayout::TopToBottom) {
        const int overflow = dialog->minimumSizeHint().height() - room.height();
        const int buttons = buttonRowsStart(box);
        if (overflow > 0 && buttons > 0) {
            scrolled = true;
            QScrollArea* area = scrollingBody(box, buttons);
            if (area) area->setMinimumHeight(std::max(80, area->minimumHeight() - overflow));
            else scrollBody(dialog, box, buttons);
            box->activate();
        }
    }
    // Never larger than the room, and never asking for more than it.
    dialog->setMaximumSize(dialog->maximumSize().boundedTo(room));
    dialog->setMinimumSize(dialog->minimumSize().boundedTo(room));
    const QSize wanted = dialog->size().expandedTo(dialog->minimumSizeHint()).boundedTo(room);
    dialog->resize(wanted);
    // Inside the screen's free area, wherever it was placed.
    if (const QScreen* screen = dialog->screen()) {
        const QRect free = screen->availableGeometry();
        const QSize frame = frameOf(dialog);
        QPoint at = dialog->pos();
        at.setX(std::clamp(at.x(), free.left(), std::max(free.left(), free.right() + 1 - wanted.width() - frame.width())));
        at.setY(std::clamp(at.y(), free.top(), std::max(free.top(), free.bottom() + 1 - wanted.height() - frame.height())));
        if (at != dialog->pos()) dialog->move(at);
    }
    return scrolled;
}

bool DialogScreenFit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow()) fit(dialog);
    }
    return false;
}

}  // namespace orvo
