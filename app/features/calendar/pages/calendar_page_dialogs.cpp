// The calendar page's popups and dialogs: the calendar selector, the overdue
// list, calendar and task creation, the task confirmations and the messages.
#include "app/features/calendar/pages/calendar_page.h"

#include "app/features/calendar/services/calendar_page_items.h"
#include "app/features/calendar/services/task_service.h"
#include "app/features/calendar/widgets/order_details_dialog.h"
#include "app/features/calendar/widgets/task_creation_dialog.h"
#include "app/features/calendar/widgets/task_details_dialog.h"
#include "app/pages/page_registry.h"
#include "app/l10n/calendar_locale.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

namespace {

// Paints a filled circle, with an optional glyph in the card colour on top. A glyph of 0 means
// none, which leaves the plain coloured dot that calendar entries use.
QPixmap dot(const QColor& colour, int size = 20, char16_t glyph = 0)
{
    QPixmap pixmap(size, size);
    // A new QPixmap holds undefined pixels, so it is cleared first; otherwise the corners outside
    // the circle would show garbage.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(0, 0, size, size));
    if (glyph != 0) {
        // The glyph takes three fifths of the circle and is centred by the halved remainder: at
        // size 20 it is 12 pixels wide and starts at (4, 4).
        const int inner = size * 3 / 5;
        painter.drawPixmap((size - inner) / 2, (size - inner) / 2,
                           MaterialIcons::icon(glyph, AppTheme::current().cardColor, inner).pixmap(inner, inner));
    }
    return pixmap;
}

// One full-width entry of the selector: dot, label, default badge, check mark.
QPushButton* selectorEntry(const QColor& colour, const QString& label, bool selected, bool isDefault, QWidget* parent,
                           const QColor& labelColour = QApplication::palette().color(QPalette::WindowText),
                           char16_t glyph = 0)
{
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 8px 12px; }"
                                         "QPushButton:hover { background: rgba(0,0,0,0.05); }"));
    // QPushButton itself shows one icon and one text, so the row is built from labels in a layout
    // on the button. The button's own text stays empty.
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(12, 6, 12, 6);
    auto* icon = new QLabel(button);
    icon->setPixmap(dot(colour, 20, glyph));
    auto* text = new QLabel(label, button);
    text->setObjectName(QStringLiteral("entryLabel"));
    text->setTextFormat(Qt::PlainText);  // a calendar's typed name, never markup
    // Its own colour: the flat button's link-like colour would otherwise reach every label.
    text->setStyleSheet(QStringLiteral("font-weight: %1; color: %2;").arg(selected ? 700 : 400).arg(labelColour.name()));
    // Beside its dot in either direction: a Latin calendar name took its own direction's edge, across the row
    // from its dot in Arabic.
    text->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (parent->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
    row->addWidget(icon);
    // The stretch gives the label all spare width, which pushes the badge and the check mark to
    // the far end of the row.
    row->addWidget(text, 1);
    if (isDefault) {
        auto* badge = new QLabel(button);
        badge->setPixmap(MaterialIcons::icon(0xe878, Qt::darkGray, 14).pixmap(14, 14));
        badge->setStyleSheet(QStringLiteral("background: #E0E0E0; border-radius: 4px; padding: 2px;"));
        row->addWidget(badge);
    }
    if (selected) {
        auto* check = new QLabel(button);
        check->setPixmap(MaterialIcons::icon(0xe5ca, AppTheme::current().scheme.primary, 18).pixmap(18, 18));
        row->addWidget(check);
    }
    // The size hint of a QPushButton looks at its own text and icon, not at the layout placed on
    // it. Without this minimum the empty-text button could be shorter than its labels.
    button->setMinimumHeight(40);
    return button;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    // One pixel in the theme's divider colour: the fixed light grey stood out as white lines in the dark theme.
    line->setObjectName(QStringLiteral("selectorDivider"));
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AppTheme::current().colors.divider.name()));
    return line;
}

}  // namespace

namespace {

// A button drawn as the program's text button. Restyled at once: a button made inside a dialog that is already
// styled keeps the look it was first given.
void asTextButton(QPushButton* button)
{
    // Style sheet rules that select on a property are matched when the widget is polished, not
    // when the property changes. The unpolish and polish pair below makes the new value take
    // effect.
    button->setProperty("variant", QStringLiteral("text"));
    button->style()->unpolish(button);
    button->style()->polish(button);
}

}  // namespace

// Common start for the page's simple dialogs. The caller fills the dialog and calls open() itself.
// As it deletes itself on closing, callers must not keep the returned pointer past that point
// without a guard.
QDialog* CalendarPage::pageDialog(const char* objectName, const QString& title)
{
    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QLatin1String(objectName));
    // Taken over from the page, so the dialog mirrors in Arabic along with it. Code that aligns by
    // isRightToLeft() on a child relies on this being set before the children are built.
    dialog->setLayoutDirection(layoutDirection());
    dialog->setWindowTitle(title);
    return dialog;
}

QWidget* CalendarPage::showCalendarDropdown()
{
    // Only one selector is open at a time. close() merely schedules the deletion of the old popup,
    // so its destroyed signal arrives after dropdown_ already points at the new one.
    if (dropdown_) dropdown_->close();
    const ThemeData& theme = AppTheme::current();
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName(QStringLiteral("calendarDropdown"));
    popup->setLayoutDirection(layoutDirection());
    popup->setStyleSheet(QStringLiteral("#calendarDropdown { background: %1; border: 1px solid %2; border-radius: 8px; }")
                             .arg(theme.cardColor.name(), theme.colors.divider.name()));
    popup->setFixedWidth(250);
    auto* outer = new QVBoxLayout(popup);
    outer->setContentsMargins(0, 4, 0, 4);
    auto* scroll = new QScrollArea(popup);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const CalendarSelection& now = controller_->selection();
    // "All Calendars" is the state in which no calendar is picked and neither special view is on,
    // so it is derived here rather than stored as a choice of its own.
    const bool nothing = !now.calendarId && !now.attendanceOnly && !now.ordersOnly;
    // Every selection entry ends here: the popup closes first, then the controller receives a
    // fresh CalendarSelection. Fields the caller does not name keep their defaults, so choosing
    // "Orders Only" also drops an earlier calendar choice.
    auto choose = [this, popup](const CalendarSelection& selection) {
        popup->close();
        controller_->chooseSelection(selection);
    };
    // Adds the entry to the column and ties its click to the popup, so the connection ends with
    // it. The helper captures by reference and may only be used while this function runs; the
    // actions passed in must capture by value, as choose does.
    auto add = [&](QPushButton* entry, std::function<void()> action) {
        column->addWidget(entry);
        connect(entry, &QPushButton::clicked, popup, std::move(action));
    };
    const QColor text = QApplication::palette().color(QPalette::WindowText);
    add(selectorEntry(text, t("All Calendars", "كل التقاويم"), nothing, false, list, text, 0xe916),
        [choose] { choose({}); });
    add(selectorEntry(QColor(0xE6, 0x51, 0x00), t("Orders Only", "الطلبات فقط"), now.ordersOnly, false, list),
        [choose] { choose({.ordersOnly = true}); });
    column->addWidget(divider(list));
    add(selectorEntry(QColor::fromRgba(0xFF2196F3), t("Attendance Events", "فعاليات الحضور"), now.attendanceOnly, false, list),
        [choose] { choose({.attendanceOnly = true}); });
    column->addWidget(divider(list));
    // The stored colour is read as a 32-bit ARGB number, so its top byte is the opacity:
    // 0xFF2196F3 is an opaque blue with red 0x21, green 0x96 and blue 0xF3.
    for (const db::Calendar& calendar : controller_->calendars()) {
        const bool selected = !now.ordersOnly && now.calendarId == calendar.id;
        // The id is copied into the action because the click comes after this loop, when the
        // calendar reference is no longer valid.
        add(selectorEntry(QColor::fromRgba(quint32(calendar.color)), calendar.name, selected, calendar.isDefault, list),
            [choose, id = calendar.id] { choose({.calendarId = id}); });
    }
    column->addWidget(divider(list));
    // This entry changes no selection. It closes the popup and opens the creation dialog, so it is
    // passed as never selected and skips choose.
    add(selectorEntry(theme.scheme.primary, t("Create New Calendar", "إنشاء تقويم جديد"), false, false, list,
                      theme.scheme.primary),
        [this, popup] {
            popup->close();
            showCreateCalendarDialog();
        });
    scroll->setWidget(list);
    outer->addWidget(scroll);
    // Grows with its entries up to 400 pixels, after which the scroll area takes over: a list of
    // 300 gives 310, a list of 520 gives 400. The extra 10 covers the 4 pixel margins above and
    // below. It must come after the entries are added, or the hint would be too small.
    popup->setFixedHeight(std::min(400, list->sizeHint().height() + 10));
    // The left edge at the selector's left edge, 4 px below it, in both directions.
    popup->move(selector_->mapToGlobal(QPoint(0, selector_->height() + 4)));
    dropdown_ = popup;
    // A widget says it is destroyed before its guarded pointers clear: forget it first.
    connect(popup, &QObject::destroyed, this, [this, popup] {
        // The comparison matters when the selector is reopened: the old popup is destroyed late,
        // and without the check it would clear the pointer to the popup now on screen.
        if (dropdown_ == popup) dropdown_ = nullptr;
        refreshTopBar();
    });
    // dropdown_ is set before this, so the refreshTopBar() call that follows already finds the
    // selector open; the destroyed handler calls it again once the selector has gone.
    popup->show();
    refreshTopBar();
    return popup;
}

// Builds one card per overdue entry and returns the open dialog, or nullptr with nothing shown
// when no entry is overdue. The list is a snapshot taken on opening; it is not updated while the
// dialog stays open.
QWidget* CalendarPage::showOverdueItems()
{
    const std::vector<OrderEvent> items = overdue();
    if (items.empty()) return nullptr;
    const ThemeData& theme = AppTheme::current();
    auto* dialog = pageDialog("overdueDialog", t("Overdue Items", "العناصر المتأخرة"));
    dialog->resize(460, 420);
    auto* column = new QVBoxLayout(dialog);
    auto* heading = new QLabel(t("Overdue Items", "العناصر المتأخرة"), dialog);
    heading->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: 700;"));
    // English in Arabic too, yet beside its icon at the start edge.
    heading->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
    auto* titleRow = new QHBoxLayout;
    auto* warn = new QLabel(dialog);
    warn->setPixmap(MaterialIcons::icon(MaterialIcons::warning, theme.colors.warning, 24).pixmap(24, 24));
    titleRow->addWidget(warn);
    titleRow->addWidget(heading, 1);
    column->addLayout(titleRow);
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    auto* list = new QWidget(scroll);
    auto* cards = new QVBoxLayout(list);
    for (const OrderEvent& item : items) {
        auto* card = new QFrame(list);
        card->setObjectName(QStringLiteral("overdueCard"));
        card->setStyleSheet(QStringLiteral("#overdueCard { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                .arg(theme.colors.errorBackground.name(), theme.colors.errorBorder.name()));
        auto* body = new QVBoxLayout(card);
        auto* top = new QHBoxLayout;
        // The id prefix is what tells tasks from the other entries. It decides both the icon and,
        // further down, whether the card gets action buttons.
        const bool isTask = item.id.startsWith(QLatin1String(calendar_items::kTaskPrefix));
        auto* icon = new QLabel(card);
        icon->setPixmap(MaterialIcons::icon(isTask ? 0xe85d : 0xe8cc, theme.colors.errorDark, 20).pixmap(20, 20));
        auto* name = new QLabel(item.title, card);
        name->setTextFormat(Qt::PlainText);  // a typed title, never markup
        name->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;")
                                .arg(readableTone(theme.colors.errorDark, theme.colors.errorBackground).name()));
        auto* badge = new QLabel(t("OVERDUE", "متأخر"), card);
        badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 4px; padding: 1px 6px; "
                                            "font-size: 9pt; font-weight: 700;")
                                 .arg(readableTone(theme.scheme.error, Qt::white).name()));
        top->addWidget(icon);
        top->addWidget(name, 1);
        top->addWidget(badge);
        body->addLayout(top);
        // The date and the time go in through a single arg() call, which replaces all markers in
        // one pass.
        body->addWidget(new QLabel(QStringLiteral("Due: %1 at %2")
                                       .arg(CalendarPageActions::dateText(item.dateTime),
                                            CalendarPageActions::timeText(item.dateTime)),
                                   card));
        // Complete, postpone and cancel work on tasks only, so any other overdue entry is shown
        // for information without buttons.
        if (isTask) {
            auto* buttons = new QHBoxLayout;
            // The order is tied to the index tests in the click handler: 0 completes, 1 asks for a
            // new date, 2 asks for confirmation. Reordering the labels means changing those tests
            // too.
            const std::pair<const char*, const char*> labels[] = {
                {"Complete", "إتمام"}, {"Postpone", "تأجيل"}, {"Cancel", "إلغاء"}};
            for (int i = 0; i < 3; ++i) {
                auto* button = new QPushButton(t(labels[i].first, labels[i].second), card);
                buttons->addWidget(button);
                // The id is copied, since item belongs to a vector that is gone by the time of the
                // click.
                connect(button, &QPushButton::clicked, this, [this, dialog, i, id = item.id] {
                    // Closing comes first so that the postpone or cancel dialog does not open on
                    // top of this list. The deletion is deferred, so the handler of a button
                    // inside the dialog can still run to its end.
                    dialog->close();
                    if (i == 0) startAction(actions_->complete(id));
                    if (i == 1) askPostpone(id);
                    if (i == 2) confirmCancel(id);
                });
            }
            body->addLayout(buttons);
        }
        cards->addWidget(card);
    }
    // Keeps a few cards at the top of the scroll area instead of spreading them over its height.
    cards->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    auto* close = new QDialogButtonBox(dialog);
    close->addButton(t("Close", "إغلاق"), QDialogButtonBox::RejectRole);
    connect(close, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(close);
    dialog->open();
    return dialog;
}

// Opens task creation with the given day at 09:00 proposed, so a click on 3 January starts at 3
// January 09:00. The calendar comes from the controller's choice for new tasks.
QWidget* CalendarPage::showAddTaskDialog(const QDate& day)
{
    auto* dialog = new TaskCreationDialog(db_, QDateTime(day, QTime(9, 0)), controller_->calendarForNewTask(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAccessibleName(QStringLiteral("Create Task"));
    // The page is reloaded only after an accepted dialog that also reports a result; a cancelled
    // one leaves the loaded data as it is.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        if (dialog->result()) controller_->load();
    });
    // The window behind is dimmed while the dialog is open; the dialog is modal,
    // so a click on the dimmed part leaves it open.
    QWidget* host = window();
    // A child of the window rather than of the page, so the dimming also covers what surrounds the
    // page. Its size is taken once, here.
    auto* barrier = new QWidget(host);
    barrier->setObjectName(QStringLiteral("createTaskBarrier"));
    barrier->setAccessibleName(QStringLiteral("Create Task"));
    barrier->setAttribute(Qt::WA_StyledBackground);
    barrier->setStyleSheet(QStringLiteral("#createTaskBarrier { background: rgba(0, 0, 0, 138); }"));
    barrier->setGeometry(host->rect());
    barrier->show();
    barrier->raise();
    // Two connections with different jobs: finished hides the dimming at once, while destroyed
    // frees the widget and also covers a dialog that is deleted without finishing.
    connect(dialog, &QObject::destroyed, barrier, &QObject::deleteLater);
    connect(dialog, &QDialog::finished, barrier, &QWidget::hide);
    // A dialog is placed when it is first shown, so pos() is read only after open(). Read earlier,
    // it would not be the final place and the animation would end in the wrong spot.
    dialog->open();
    // It rises from one full height below its place.
    const QPoint place = dialog->pos();
    // The animation is a child of the dialog, so closing the dialog during the 300 ms ends it as
    // well.
    auto* rise = new QPropertyAnimation(dialog, "pos", dialog);
    rise->setObjectName(QStringLiteral("createTaskRise"));
    rise->setDuration(300);
    rise->setEasingCurve(QEasingCurve::OutCubic);
    // With a final place of (400, 200) and a height of 500, the movement starts at (400, 700) and
    // ends at (400, 200).
    rise->setStartValue(place + QPoint(0, dialog->height()));
    rise->setEndValue(place);
    rise->start(QAbstractAnimation::DeleteWhenStopped);
    return dialog;
}

// Sends a clicked entry to its view by the prefix of its id: attendance events open inside the
// page, tasks and orders in a dialog. An id with neither prefix is taken as an order.
void CalendarPage::openEntry(const OrderEvent& entry)
{
    if (entry.id.startsWith(QLatin1String(calendar_items::kAttendancePrefix))) {
        // An attendance prefix does not prove that a number follows. If none can be read, the user
        // gets an error message naming the id and nothing opens.
        const std::optional<qint64> id = calendar_items::attendanceEventId(entry.id);
        if (!id) {
            notify(QStringLiteral("Error opening attendance event: %1 is not an event id").arg(entry.id),
                   CalendarActionOutcome::Tone::error);
            return;
        }
        openAttendanceEvent(*id);
        return;
    }
    // The detail dialogs call this after a change. The guarded pointer turns the call into a no-op
    // if the page has been deleted in the meantime.
    auto reload = [page = QPointer<CalendarPage>(this)] {
        if (page) page->controller_->load();
    };
    QDialog* dialog = nullptr;
    if (entry.id.startsWith(QLatin1String(calendar_items::kTaskPrefix))) {
        const qint64 id = CalendarPageActions::taskIdOf(entry.id);
        // The task is looked up among those already loaded. If it is not there, dialog stays null
        // and the click has no effect.
        for (const Task& task : controller_->allTasks())
            if (task.id == id) {
                dialog = new TaskDetailsDialog(db_, task, reload, this);
                break;
            }
    } else {
        dialog = new OrderDetailsDialog(db_, entry, reload, this);
    }
    if (!dialog) return;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Shows one attendance event inside the page in place of the calendar. The event page's previous
// and next buttons come back through this method, so it must also work while another event is
// open.
void CalendarPage::openAttendanceEvent(qint64 eventId)
{
    const auto known = std::find_if(controller_->attendanceEvents().begin(), controller_->attendanceEvents().end(),
                                    [&](const AttendanceEvent& e) { return e.id == eventId; });
    // An id that is not among the loaded events is ignored before any state changes, so an event
    // already open stays as it is.
    if (known == controller_->attendanceEvents().end()) return;
    openedEvent_ = eventId;
    if (attendancePage_) {
        body_->removeWidget(attendancePage_);
        // Deletion is deferred because the call may come from the old page itself, through
        // onNavigate. Deleting it directly would destroy the object whose handler is still
        // running.
        attendancePage_->deleteLater();
    }
    auto* holder = new QWidget(this);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    // The callbacks below are handed to a page created elsewhere, so they hold a guarded pointer
    // and check it before touching the calendar page.
    QPointer<CalendarPage> self(this);
    const auto close = [self] {
        if (!self) return;
        // openedEvent_ is cleared before refresh(), so that the refresh no longer sees an open
        // event. The holder is not removed here; the next opening replaces it.
        self->openedEvent_.reset();
        self->body_->setCurrentWidget(self->content_);
        self->refresh();
    };
    // The page's own back arrow, an archive and previous / next come back here,
    // over the calendar's loaded attendance events, as the events page does.
    routes::EventAttendanceArgs args;
    args.eventId = eventId;
    for (const AttendanceEvent& e : controller_->attendanceEvents())
        if (e.id) args.eventIds << *e.id;
    args.host.onClose = close;
    args.host.onNavigate = [self](qint64 id) {
        if (self) self->openAttendanceEvent(id);
    };
    QWidget* screen = PageRegistry::open(routes::eventAttendance, args);
    // The registry may return no page. The holder then gets a close button and a blank widget that
    // fills the rest, so the code below needs no second case.
    if (!screen) {
        // The event went meanwhile: only a way back is left.
        auto* back = new QPushButton(t("Close", "إغلاق"), holder);
        connect(back, &QPushButton::clicked, this, close);
        column->addWidget(back, 0, Qt::AlignLeading);
        screen = new QWidget(holder);
    }
    screen->setParent(holder);
    column->addWidget(screen, 1);
    attendancePage_ = holder;
    body_->addWidget(holder);
    refresh();
}

// Takes the outcome of a task action. A reloadTag of 0 means there is no reload to wait for and
// the message appears at once; any other outcome is kept with its tag, and its message is not
// shown here.
void CalendarPage::startAction(CalendarActionOutcome outcome)
{
    if (outcome.reloadTag == 0) {
        notify(outcome.text, outcome.tone);
        return;
    }
    // The tag is read from pending_ because outcome has just been moved from. There is one slot,
    // so a later outcome replaces an earlier one still waiting.
    pending_ = std::move(outcome);
    pendingTag_ = pending_.reloadTag;
}

void CalendarPage::notify(const QString& text, CalendarActionOutcome::Tone tone)
{
    lastMessage_ = text;
    const ThemeData& theme = AppTheme::current();
    // Success is the default colour; the three tests below replace it for the other tones.
    QColor fill = theme.colors.success;
    if (tone == CalendarActionOutcome::Tone::warning) fill = theme.colors.warning;
    if (tone == CalendarActionOutcome::Tone::error) fill = theme.scheme.error;
    if (tone == CalendarActionOutcome::Tone::info) fill = QColor::fromRgba(0xFF2196F3);
    auto* snack = new QLabel(text, this);
    snack->setObjectName(QStringLiteral("calendarSnackbar"));
    snack->setTextFormat(Qt::PlainText);  // it may quote a typed title
    snack->setWordWrap(true);
    // The meaning's colour, deepened until the white text reads on it.
    snack->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 6px; padding: 10px 16px;")
                             .arg(readableTone(fill, Qt::white).name()));
    // Leaves 20 pixels on either side on a narrow page and stops at 480: a page 400 wide gives
    // 360, one 1000 wide gives 480.
    snack->setFixedWidth(std::min(width() - 40, 480));
    // The width must be fixed first, as the height of wrapped text depends on it. The position in
    // turn needs the final height, so the move comes last.
    snack->adjustSize();
    snack->move((width() - snack->width()) / 2, height() - snack->height() - 20);
    snack->show();
    // The label is the timer's context object, so nothing fires if the page and its message are
    // gone before the 3 seconds are over.
    QTimer::singleShot(3000, snack, &QObject::deleteLater);
}

// Asks before cancelling a task. The task is fetched first because the question quotes its title;
// the cancelling itself runs only when the dialog is accepted.
void CalendarPage::confirmCancel(const QString& itemId)
{
    Task task;
    try {
        task = actions_->findTask(itemId);
    } catch (const std::exception&) {
        startAction(actions_->cancel(itemId));  // reports the failure
        return;
    }
    auto* box = pageDialog("cancelTaskDialog", t("Cancel Task", "إلغاء المهمة"));
    auto* column = new QVBoxLayout(box);
    auto* heading = new QLabel(t("Cancel Task", "إلغاء المهمة"), box);
    heading->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: 700;"));
    column->addWidget(heading);
    auto* text = new QLabel(arabic() ? QStringLiteral("هل أنت متأكد أنك تريد إلغاء المهمة \"%1\"؟ سيتم تحديد المهمة كملغاة.").arg(task.title)
                                     : QStringLiteral("Are you sure you want to cancel the task \"%1\"? This will mark "
                                                      "the task as cancelled.")
                                           .arg(task.title),
                            box);
    text->setTextFormat(Qt::PlainText);  // it quotes the typed title
    text->setWordWrap(true);
    column->addWidget(text);
    auto* buttons = new QDialogButtonBox(box);
    // The way back is a text button beside the filled answer, not a second filled one as tall as it.
    asTextButton(buttons->addButton(t("Keep Task", "الإبقاء على المهمة"), QDialogButtonBox::RejectRole));
    QPushButton* yes = buttons->addButton(t("Cancel Task", "إلغاء المهمة"), QDialogButtonBox::AcceptRole);
    yes->setStyleSheet(QStringLiteral("background: %1; color: white;")
                           .arg(readableTone(AppTheme::current().scheme.error, Qt::white).name()));
    connect(buttons, &QDialogButtonBox::accepted, box, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, box, &QDialog::reject);
    column->addWidget(buttons);
    // Bound to accepted alone, so "Keep Task", Escape or closing the window changes nothing. The
    // id is copied, as this method has returned long before the answer comes.
    connect(box, &QDialog::accepted, this, [this, itemId] { startAction(actions_->cancel(itemId)); });
    box->open();
}

// Asks for a new date and time and postpones on acceptance. The current date sets the limits of
// the field, and the task's own date and time give the proposal.
void CalendarPage::askPostpone(const QString& itemId)
{
    Task task;
    try {
        task = actions_->findTask(itemId);
    } catch (const std::exception&) {
        // Without the task there is nothing to propose, so no dialog opens. The action is run with
        // the present moment and its outcome goes to startAction() like any other.
        startAction(actions_->postpone(itemId, now()));
        return;
    }
    auto* box = pageDialog("postponeDialog", QStringLiteral("Postpone Task"));
    auto* column = new QVBoxLayout(box);
    auto* heading = new QLabel(QStringLiteral("Postpone Task"), box);
    heading->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: 700;"));
    column->addWidget(heading);
    auto* question = new QLabel(QStringLiteral("Are you sure you want to postpone \"%1\"?").arg(task.title), box);
    question->setObjectName(QStringLiteral("postponeQuestion"));
    question->setTextFormat(Qt::PlainText);  // it quotes the typed title
    column->addWidget(question);
    auto* when = new QDateTimeEdit(box);
    when->setObjectName(QStringLiteral("postponeWhen"));
    // The month view exists only with the popup switched on, so this has to come before
    // calendarWidget() is called below.
    when->setCalendarPopup(true);
    // Read left to right with Western digits, as the From and To lines under it: in Arabic the field wrote
    // "٢٠٢٧/٠١/٠٣ ٠٠:٠١", its sections reversed (a right-to-left locale reverses them even with Western
    // digits, so the field keeps the English one). Its month view keeps the Arabic names.
    when->setLocale(QLocale(QLocale::English));
    when->setLayoutDirection(Qt::LeftToRight);
    if (QCalendarWidget* month = when->calendarWidget()) {
        month->setLocale(calendarLocale());
        month->setLayoutDirection(layoutDirection());
    }
    // Set after the locale: the format's sections are read in the locale in force.
    when->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    const QDate today = QDate::currentDate();
    // Only the day is limited, from today to 365 days ahead: on 3 January 2027 the last day
    // offered is 3 January 2028.
    when->setDateRange(today, today.addDays(365));
    // The task's own time of day is proposed, on its day or, for a past task, today.
    const QTime clock(task.dateTime.time().hour(), task.dateTime.time().minute());
    // The day is clamped into the range and the time kept without seconds. With today at 3 January
    // 2027, a task of 30 December 2026 14:20:35 is proposed as 3 January 2027 14:20; a task of 10
    // January keeps its day.
    when->setDateTime(QDateTime(std::clamp(task.dateTime.date(), today, today.addDays(365)), clock));
    const auto line = [](const char* lead, const QDateTime& at) {
        return QStringLiteral("%1: %2 at %3")
            .arg(QLatin1String(lead), CalendarPageActions::dateText(at), CalendarPageActions::timeText(at));
    };
    auto* from = new QLabel(line("From", task.dateTime), box);
    from->setObjectName(QStringLiteral("postponeFrom"));
    from->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(AppTheme::current().colors.textSecondary.name()));
    // The connection that updates this line is made later, so the first text is taken directly
    // from the field, which already holds the proposal.
    auto* to = new QLabel(line("To", when->dateTime()), box);
    to->setObjectName(QStringLiteral("postponeTo"));
    const QColor accent(0x21, 0x96, 0xF3);
    to->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 500; color: %1;")
                          .arg(readableTone(accent, AppTheme::current().components.dialog.background).name()));
    connect(when, &QDateTimeEdit::dateTimeChanged, to, [to, line](const QDateTime& at) { to->setText(line("To", at)); });
    column->addWidget(when);
    column->addWidget(from);
    column->addWidget(to);
    auto* buttons = new QDialogButtonBox(box);
    asTextButton(buttons->addButton(t("Cancel", "إلغاء"), QDialogButtonBox::RejectRole));
    QPushButton* postpone = buttons->addButton(t("Postpone", "تأجيل"), QDialogButtonBox::AcceptRole);
    postpone->setStyleSheet(QStringLiteral("background: %1; color: white;").arg(readableTone(accent, Qt::white).name()));
    connect(buttons, &QDialogButtonBox::accepted, box, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, box, &QDialog::reject);
    column->addWidget(buttons);
    // The field is read at the moment of acceptance, so the last edit counts. It is a child of the
    // dialog and still exists then, because the dialog's deletion is deferred.
    connect(box, &QDialog::accepted, this, [this, itemId, when] {
        startAction(actions_->postpone(itemId, when->dateTime()));
    });
    box->open();
}

}  // namespace orvo
