/*
 * Builds the filter panel from the page's state and sends each choice back to the page, keeping no
 * filter values of its own. A change runs from a control to a page method, and the page's call to
 * refresh() then replaces the whole body if the text from shownValues() differs. The frame itself
 * stays, so its position and width survive a rebuild. While open it filters the application's
 * events, to close on Escape or on a press outside. Closing also deletes it, so the next opening
 * needs a new menu.
 */
#include "app/features/reports/widgets/report_filter_menu.h"

#include "app/features/reports/widgets/month_grid_date_picker.h"
#include "app/features/reports/widgets/report_date_range.h"
#include "app/features/reports/widgets/report_ui.h"
#include "app/features/reports/widgets/sales_report_page.h"
#include "app/l10n/app_localizations.h"
#include "app/theme/app_theme.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/enter_activates.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/literal_text.h"
#include "app/widgets/tab_place.h"

#include <QApplication>
#include <QCheckBox>
#include <QAbstractButton>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QPushButton>
#include <QToolButton>

namespace orvo {

namespace {

// The order here is the order of the pills, which fill a grid four to a row.
constexpr ReportGroupBy kGroupings[] = {ReportGroupBy::date,     ReportGroupBy::product,       ReportGroupBy::contact,
                                        ReportGroupBy::category, ReportGroupBy::paymentMethod, ReportGroupBy::orderType,
                                        ReportGroupBy::order};
constexpr ReportPeriod kPeriods[] = {ReportPeriod::daily, ReportPeriod::weekly, ReportPeriod::monthly,
                                     ReportPeriod::yearly, ReportPeriod::custom};

// The colours are written into the style sheet when the pill is made, so a theme change needs a
// new pill; that is why shownValues() includes the theme key. The choice is also kept in the
// "selected" property.
QPushButton* menuPill(const QString& label, bool selected)
{
    const QColor primary = AppTheme::current().scheme.primary;
    const AppColors& c = AppTheme::current().colors;
    auto* b = new QPushButton(literalAmpersands(label));
    b->setCursor(Qt::PointingHandCursor);
    b->setProperty("selected", selected);
    // The three strings fill %1 to %3 in one pass, and the weight then takes %4, the lowest marker
    // left.
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 14px;"
                                    " padding: 4px 12px; color: %3; font-weight: %4; }")
                         .arg(selected ? ReportUi::rgba(primary, 30) : QStringLiteral("transparent"),
                              selected ? primary.name() : c.border.name(),
                              selected ? primary.name() : AppTheme::current().scheme.onSurface.name())
                         .arg(selected ? 700 : 400));
    return b;
}

QWidget* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().colors.divider.name()));
    return line;
}

}  // namespace

// The frame's style names its object, so the border and background don't spread to the child
// frames used as dividers. refresh() comes last because it adds the body to root_.
ReportFilterMenu::ReportFilterMenu(SalesReportPage& page) : QFrame(&page), page_(page)
{
    setObjectName(QStringLiteral("reportFilterMenu"));
    // close() schedules deletion, so a plain pointer to the menu must not be kept past it.
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QStringLiteral("QFrame#reportFilterMenu { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(AppTheme::current().scheme.surface.name(), AppTheme::current().colors.border.name()));
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(16, 12, 16, 12);
    refresh();
}

void ReportFilterMenu::showBelow(QWidget* header)
{
    // Under the header, at the trailing end beside the filter button.
    const int w = std::min(680, page_.width() - 24);
    const int top = (header ? header->sizeHint().height() : 48) + 16;
    const int x = page_.layoutDirection() == Qt::RightToLeft ? 12 : page_.width() - w - 12;
    move(std::max(x, 8), top);
    resize(w, sizeHint().height());
    show();
    raise();
    header_ = header;
    // Installed on the application because the presses and keys of interest go to other widgets,
    // not to this one. Qt removes the filter when the menu is destroyed.
    qApp->installEventFilter(this);
}

// Whatever the builders read must be part of this text, or the menu goes on showing the old value.
// That includes today's date and the first day of the week, which decide which quick range is
// highlighted, and the language, direction and theme, which are fixed into the widgets as they are
// made.
QString ReportFilterMenu::shownValues() const
{
    const auto& s = page_.state();
    const auto date = [](const std::optional<QDateTime>& d) { return d ? d->toString(Qt::ISODate) : QString(); };
    return QStringList{date(s.startDate), date(s.endDate), QString::number(int(s.selectedPeriod)),
                       QString::number(int(s.selectedGroupBy)), QString::number(int(s.includeCancelledOrders)),
                       QString::number(int(s.includeUnpaidOrders)), QString::number(int(s.showInUsd)),
                       s.lastNDaysText, AppLocalizations::of(&page_).localeName(),
                       QString::number(int(page_.layoutDirection())), SalesReportPage::themeKey(),
                       page_.now().date().toString(Qt::ISODate), QString::number(int(page_.firstDayOfWeek()))}
        .join(QLatin1Char('|'));
}

void ReportFilterMenu::refresh()
{
    // The page calls this on every change of its view; most change nothing here.
    const QString values = shownValues();
    // The first call comes from the constructor with no body yet, so it builds whatever the values
    // are.
    if (body_ && values == shownValues_) return;
    shownValues_ = values;
    // The choice a keyboard user just pressed keeps the keys in the new body;
    // while they are away (a date picker answering as it goes), the control
    // the window gives them back to does.
    QWidget* focused = QApplication::focusWidget();
    if (!focused || focused->window() != window()) focused = window()->focusWidget();
    // Focus is carried over by object name, since the widget itself is replaced. A control without
    // a name, or one whose name changes between builds, loses the keyboard at a rebuild.
    const QString focusedName = focused && body_ && body_->isAncestorOf(focused) ? focused->objectName() : QString();
    if (body_) {
        // This may run inside a click on one of the old body's own buttons, so the body is deleted
        // later, not here. Hiding it now takes it out of the layout's size in the meantime.
        body_->hide();
        body_->deleteLater();
    }
    body_ = new QWidget;
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(buildTitle());
    column->addWidget(divider());
    column->addWidget(ReportUi::text(page_.tr2("Group By", "تجميع حسب"), 13, 600));
    column->addLayout(buildGroupings());
    column->addWidget(divider());
    auto* columns = new QHBoxLayout;
    columns->addLayout(buildDateRange(), 3);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().colors.divider.name()));
    columns->addWidget(line);
    columns->addLayout(buildOptions(), 2);
    column->addLayout(columns);
    root_->addWidget(body_);
    // Shown before the height is asked for below: a layout leaves hidden widgets out of its size
    // hint.
    body_->show();
    // Enter presses a focused choice as Space does.
    for (QAbstractButton* button : body_->findChildren<QAbstractButton*>()) EnterActivates::install(button);
    // Comes after the whole body is built and in the window, since it orders the stops found in
    // body_.
    placeInTabChain();
    if (!focusedName.isEmpty())
        if (auto* again = body_->findChild<QWidget*>(focusedName)) again->setFocus(Qt::OtherFocusReason);
    // Only the height follows the new content; the width stays as showBelow() set it. Before the
    // first showing there is nothing to adjust.
    if (isVisible()) resize(width(), sizeHint().height());
    raise();
}

QWidget* ReportFilterMenu::buildTitle()
{
    const QColor primary = AppTheme::current().scheme.primary;
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(ReportUi::text(page_.tr2("Report Filters", "فلاتر التقرير"), 16, 700));
    row->addStretch(1);
    // Captures by reference, which is fine as it runs only while the title is being built.
    const auto button = [&](char16_t icon, const QString& tip, const QString& name) {
        auto* b = new QToolButton;
        b->setObjectName(name);
        b->setIcon(MaterialIcons::icon(icon, primary, 20));
        b->setToolTip(tip);
        b->setAutoRaise(true);
        row->addWidget(b);
        return b;
    };
    QToolButton* reset = button(0xf053, page_.tr2("Reset", "إعادة تعيين"), QStringLiteral("resetButton"));
    connect(reset, &QToolButton::clicked, &page_, &SalesReportPage::resetFilters);
    // The local name hides the menu's own refresh(). This button calls the page's refresh(), not a
    // rebuild of the menu.
    QToolButton* refresh = button(0xe5d5, page_.tr2("Refresh Report", "تحديث التقرير"), QStringLiteral("refreshButton"));
    connect(refresh, &QToolButton::clicked, &page_, &SalesReportPage::refresh);
    auto* title = new QWidget;
    title->setLayout(row);
    return title;
}

// The date pill opens a list of periods; the other pills choose their grouping directly. Both ways
// end in the page's chooseGroupBy().
QLayout* ReportFilterMenu::buildGroupings()
{
    const auto& s = page_.state();
    auto* row = new QGridLayout;
    row->setSpacing(6);
    int cell = 0;
    for (ReportGroupBy g : kGroupings) {
        const bool selected = s.selectedGroupBy == g;
        QString label = reportGroupByName(g).toUpper();
        if (g == ReportGroupBy::date) {
            // The period is named only while date is the chosen grouping; the arrow stays in
            // either case, as the pill opens a list.
            if (selected) label += QStringLiteral(" (%1)").arg(reportPeriodName(s.selectedPeriod).toUpper());
            label += QStringLiteral(" \u25BE");
        }
        QPushButton* pill = menuPill(label, selected);
        pill->setObjectName(QStringLiteral("group_") + reportGroupByName(g));
        if (g == ReportGroupBy::date) {
            // A child of the pill, so the list goes when the body is replaced.
            auto* periods = new QMenu(pill);
            for (ReportPeriod p : kPeriods) {
                QAction* a = periods->addAction(reportPeriodName(p).toUpper());
                a->setCheckable(true);
                a->setChecked(p == s.selectedPeriod);
                // The loop's period is copied into the handler, which runs long after the loop has
                // ended. Choosing one also selects the date grouping, whichever was chosen before.
                connect(a, &QAction::triggered, &page_, [page = &page_, p] { page->chooseGroupBy(ReportGroupBy::date, p); });
            }
            // Popped by hand: a menu set on the pill adds a second arrow beside the label's own.
            connect(pill, &QPushButton::clicked, periods, [pill, periods] {
                periods->popup(pill->mapToGlobal(QPoint(0, pill->height())));
            });
        } else {
            connect(pill, &QPushButton::clicked, &page_, [page = &page_, g] { page->chooseGroupBy(g); });
        }
        // Cell 3 ends the first row at column 3, cell 4 starts row 1 at column 0, and the seventh
        // pill, cell 6, lands in row 1, column 2.
        row->addWidget(pill, cell / 4, cell % 4);
        ++cell;
    }
    return row;
}

// The quick ranges, the last N days and the two date boxes edit the same start and end dates.
// Nothing stores which one was used: a pill is highlighted when its range matches the dates in the
// state.
QLayout* ReportFilterMenu::buildDateRange()
{
    const auto& s = page_.state();
    const QDate today = page_.now().date();
    const Qt::DayOfWeek first = page_.firstDayOfWeek();
    auto* column = new QVBoxLayout;
    column->addWidget(ReportUi::text(page_.tr2("Date Range", "نطاق التاريخ"), 13, 600));
    struct Quick {
        QuickRange range;
        const char* en;
        const char* ar;
        const char* name;
    };
    const Quick quick[] = {{QuickRange::today, "Today", "اليوم", "range_today"},
                           {QuickRange::thisWeek, "This week", "هذا الأسبوع", "range_thisWeek"},
                           {QuickRange::lastWeek, "Last week", "الأسبوع الماضي", "range_lastWeek"},
                           {QuickRange::thisMonth, "This month", "هذا الشهر", "range_thisMonth"},
                           {QuickRange::lastMonth, "Last month", "الشهر الماضي", "range_lastMonth"}};
    // Wrapped over lines: in one row the Arabic labels were squeezed and cut.
    auto* pillsBox = new QWidget;
    auto* pills = new FlowLayout(pillsBox, 6, FlowLayout::Asks::widestItem);
    for (const Quick& q : quick) {
        const bool selected = ReportDateRange::isSelected(q.range, s.startDate, s.endDate, today, first);
        QPushButton* pill = menuPill(page_.tr2(q.en, q.ar), selected);
        pill->setObjectName(QString::fromLatin1(q.name));
        // The click works out its range from the same day and week start as the highlight above.
        // Both are copied at build time; they are also in shownValues(), so the first refresh
        // after midnight replaces these handlers.
        connect(pill, &QPushButton::clicked, &page_, [page = &page_, range = q.range, today, first] {
            const DayRange r = ReportDateRange::quickRange(range, today, first);
            page->applyRange(r.first, r.second);
        });
        pills->addWidget(pill);
    }
    column->addWidget(pillsBox);
    column->addWidget(buildLastNDays(), 0, Qt::AlignLeading);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(dateBox(true), 1);
    boxes->addWidget(ReportUi::text(page_.tr2("to", "إلى"), 13));
    boxes->addWidget(dateBox(false), 1);
    column->addLayout(boxes);
    return column;
}

// Typing only hands the text to the page; the range is applied by Enter in the field or by the
// tick button. The label and border are emphasised when the typed number matches the current
// dates.
QWidget* ReportFilterMenu::buildLastNDays()
{
    const auto& s = page_.state();
    const bool selected = ReportDateRange::isLastNSelected(s.lastNDaysText, s.startDate, s.endDate,
                                                           page_.now().date(), page_.firstDayOfWeek());
    const QColor primary = AppTheme::current().scheme.primary;
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(ReportUi::text(page_.tr2("Last", "آخر"), 13, selected ? 700 : 400));
    auto* field = new QLineEdit(s.lastNDaysText);
    field->setObjectName(QStringLiteral("lastNDaysField"));
    // Western, Arabic-Indic and Persian digits: each keyboard types its own.
    field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}]*")), field));
    field->setAlignment(Qt::AlignCenter);
    field->setFixedWidth(56);
    // textEdited reports the user's typing but not text set by code, so filling the field from the
    // state doesn't call back into the page.
    connect(field, &QLineEdit::textEdited, &page_, [page = &page_](const QString& t) { page->setLastNDaysText(t); });
    connect(field, &QLineEdit::returnPressed, &page_, &SalesReportPage::applyLastNDays);
    row->addWidget(field);
    row->addWidget(ReportUi::text(page_.tr2("days", "أيام"), 13, selected ? 700 : 400));
    auto* apply = new QToolButton;
    apply->setObjectName(QStringLiteral("lastNDaysApply"));
    apply->setIcon(MaterialIcons::icon(0xe5ca, primary, 18));
    apply->setAutoRaise(true);
    connect(apply, &QToolButton::clicked, &page_, &SalesReportPage::applyLastNDays);
    row->addWidget(apply);
    QWidget* pill = ReportUi::pill(row, selected ? primary : AppTheme::current().colors.border);
    pill->setProperty("selected", selected);
    pill->setObjectName(QStringLiteral("lastNDaysPill"));
    return pill;
}

// Shows the chosen date, or a prompt when that end of the range is unset. The start and end boxes
// differ in prompt, object name and the setter they call.
QWidget* ReportFilterMenu::dateBox(bool start)
{
    const auto& s = page_.state();
    const auto& date = start ? s.startDate : s.endDate;
    const QString empty = start ? page_.tr2("Start Date", "تاريخ البداية") : page_.tr2("End Date", "تاريخ النهاية");
    auto* box = new QPushButton(MaterialIcons::icon(0xe916, AppTheme::current().scheme.primary, 18),
                                date ? ReportDateRange::formatDate(date->date()) : empty);
    box->setObjectName(start ? QStringLiteral("startDateBox") : QStringLiteral("endDateBox"));
    // An outlined box, so its calendar icon shows: the program's filled
    // button was the primary colour, the icon's own.
    box->setCursor(Qt::PointingHandCursor);
    box->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid %1; border-radius: 10px;"
                                      " padding: 8px 12px; color: %2; }")
                           .arg(AppTheme::current().colors.border.name(), AppTheme::current().scheme.onSurface.name()));
    // The date is copied into the handler, as the reference points into the page's state. With no
    // date set, the picker opens at the page's current time.
    connect(box, &QPushButton::clicked, &page_, [page = &page_, start, date] {
        // The picker answers later, when the page may be gone, so its callback holds a guarded
        // pointer and does nothing once that is null.
        MonthGridDatePicker::pick(page, date.value_or(page->now()), [page = QPointer<SalesReportPage>(page), start](QDateTime chosen) {
            if (!page) return;
            start ? page->setStartDate(chosen) : page->setEndDate(chosen);
        });
    });
    return box;
}

QLayout* ReportFilterMenu::buildOptions()
{
    const auto& s = page_.state();
    auto* column = new QVBoxLayout;
    column->addWidget(ReportUi::text(page_.tr2("Options", "الخيارات"), 13, 600));
    // The setter is a pointer to a page method taking the new checked value, so one lambda serves
    // the three boxes.
    const auto option = [&](const QString& label, bool on, const QString& name, auto setter) {
        auto* box = new QCheckBox(label);
        box->setObjectName(name);
        // Set before the connection is made: the other way round, a box that starts checked would
        // call the page's setter while the menu is still being built.
        box->setChecked(on);
        connect(box, &QCheckBox::toggled, &page_, [page = &page_, setter](bool v) { (page->*setter)(v); });
        column->addWidget(box);
    };
    option(page_.tr2("Include Cancelled", "تضمين الملغاة"), s.includeCancelledOrders,
           QStringLiteral("includeCancelled"), &SalesReportPage::setIncludeCancelled);
    option(page_.tr2("Include Unpaid", "تضمين غير المدفوعة"), s.includeUnpaidOrders, QStringLiteral("includeUnpaid"),
           &SalesReportPage::setIncludeUnpaid);
    option(page_.tr2("Show in USD", "إظهار بالدولار"), s.showInUsd, QStringLiteral("showInUsd"),
           &SalesReportPage::setShowInUsd);
    column->addStretch(1);
    return column;
}

QWidget* ReportFilterMenu::opener() const
{
    // Looked up by object name at each call; null when the page has no such button, which both
    // callers check.
    return page_.findChild<QToolButton*>(QStringLiteral("filterButton"));
}

void ReportFilterMenu::placeInTabChain()
{
    // Made after the page (and each body after the last), the stops would
    // come at the chain's end: they follow the button that opens the menu.
    if (QWidget* button = opener()) placeTabStopsFirst(button, tabStopsLaidOut(body_));
}

bool ReportFilterMenu::escapeInPage(QObject* watched, QEvent* event) const
{
    // Qt asks with ShortcutOverride first, before trying shortcuts, so both event types have to be
    // recognised here.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Escape with a modifier, such as Shift, is left to others.
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || !watched->isWidgetType()) return false;
    // An open list (the periods) or a dialog over the page takes its own Escape.
    const auto* target = static_cast<QWidget*>(watched);
    // The target must be the page or something inside it, in the same window. An Escape pressed in
    // a separate dialog therefore passes through.
    return isVisible() && !QApplication::activePopupWidget() && target->window() == window() &&
           (target == &page_ || page_.isAncestorOf(target));
}

bool ReportFilterMenu::eventFilter(QObject* watched, QEvent* event)
{
    // Escape anywhere in the page closes the menu, as it does a popup, and the
    // keys go back to its button; before the page's own Escape shortcut.
    if (escapeInPage(watched, event)) {
        // Accepting the ShortcutOverride makes Qt deliver the key as an ordinary KeyPress instead
        // of running a shortcut. That second event does the closing.
        event->accept();
        if (event->type() == QEvent::KeyPress) {
            close();
            // The menu still exists here, because close() only schedules its deletion.
            if (QWidget* button = opener()) button->setFocus(Qt::OtherFocusReason);
        }
        return true;
    }
    // An application filter also sees events sent to objects that are not widgets, such as the
    // native window, hence the type check before the cast.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* target = static_cast<QWidget*>(watched);
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        // Compares screen positions, not the widget pressed, so a press on a child of the menu or
        // header counts as inside. A header that is null or already gone counts as not pressed.
        const auto inside = [&at](const QWidget* w) { return w && w->rect().contains(w->mapFromGlobal(at)); };
        // Presses in the date pickers the menu opens are its own.
        if (isVisible() && target->window() == window() && !inside(this) && !inside(header_)) close();
    }
    // A press that closes the menu is passed on, so the control under it reacts to the same click.
    return QFrame::eventFilter(watched, event);
}

}  // namespace orvo

#include "moc_report_filter_menu.cpp"
