/*
 * Shows the attendance of one event on a chosen day. EventAttendanceController holds the state:
 * clicks become calls on it, and its changed signal leads to render(), which brings header, cards
 * and side panel up to date. The constructor builds controller, prompts and widgets, connects the
 * signals and starts the load last. Questions to the user go through options_.prompts, where
 * default dialogs fill the places the caller left empty. routePage makes a page from the ids in a
 * route.
 */
#include "app/features/nursery/pages/event_attendance_page.h"
#include "app/features/nursery/widgets/school_icons.h"
#include "app/theme/readable_tone.h"

#include "app/data/app_database.h"
#include "app/features/nursery/pages/event_attendance_page_parts.h"
#include "app/features/nursery/services/attendance_event_service.h"
#include "app/features/nursery/widgets/add_subject_dialog.h"
#include "app/features/nursery/widgets/attendance_times_dialog.h"
#include "app/features/nursery/widgets/event_attendance_panel.h"
#include "app/features/nursery/widgets/session_limit_dialog.h"
#include "app/features/nursery/widgets/subject_card_list.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/calendar_locale.h"
#include "app/core/routes.h"
#include "app/theme/app_theme.h"
#include "app/widgets/day_picker_dialog.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <vector>

namespace orvo {

namespace {

// The status filter's choices, in menu order.
struct FilterEntry {
    // The key given to setStatusFilter and compared with statusFilter(). It also ends the menu
    // action's object name, as in filter_present, by which renderHeader finds the action.
    const char* value;
    const char* english;
    const char* arabic;
    char16_t icon;
    // A function rather than a colour, because the table is built once: the colour is looked up at
    // each render and follows the current theme.
    QColor (*color)();
};

// Built on first use and shared by all pages. It holds both languages, so a change of language
// needs no new table.
const std::vector<FilterEntry>& filterEntries()
{
    static const std::vector<FilterEntry> entries{
        {"all", "All", "الكل", school_icon::people, [] { return AppTheme::current().scheme.primary; }},
        {"present", "Present", "حاضر", school_icon::checkCircle, [] { return appColors().success; }},
        {"absent", "Absent", "غائب", school_icon::cancel, [] { return appColors().error; }},
        {"not_checked_in", "Not Checked In", "لم يتم التسجيل", school_icon::schedule, [] { return appColors().warning; }},
    };
    return entries;
}

// The object name matters beyond styling: pointIcons and retranslate find some of these buttons by
// it. The parent owns the button.
QToolButton* iconButton(QWidget* parent, const char* name, char16_t icon, const QString& tooltip)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(MaterialIcons::icon(icon, appColors().textStrong, 22));
    b->setToolTip(tooltip);
    b->setAutoRaise(true);
    return b;
}

}  // namespace

// The order counts. The controller comes first because buildPanel reads its dates, and the widgets
// must exist before pointIcons and retranslate look them up by name.
EventAttendancePage::EventAttendancePage(AppDatabase& db, AttendanceEvent event, Options options, QWidget* parent)
    : QWidget(parent), db_(db), options_(std::move(options)), retired_(std::make_unique<QWidget>())
{
    setObjectName(QStringLiteral("eventAttendancePage"));
    EventAttendanceController::Options c;
    c.events = options_.events;
    c.currentIndex = options_.currentIndex;
    c.today = options_.today;
    // Any locale other than "en" counts as not English, here and in changeEvent.
    c.english = AppLocalizations::of(this).localeName() == QLatin1String("en");
    c.workerDatabase = options_.workerDatabase;
    c.dayReader = options_.dayReader;
    controller_ = new EventAttendanceController(db, std::move(event), std::move(c), this);
    installDefaultPrompts();

    stack_ = new QStackedLayout(this);
    loadingView_ = new QWidget(this);
    auto* spin = new QVBoxLayout(loadingView_);
    auto* progress = new QProgressBar(loadingView_);
    // A range of 0 to 0 makes the bar a busy indicator without a percentage.
    progress->setRange(0, 0);
    progress->setMaximumWidth(200);
    spin->addWidget(progress, 0, Qt::AlignCenter);

    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    buildHeader(column);
    buildToolbar(column);
    auto* work = new QHBoxLayout;
    subjectArea_ = new QWidget(content_);
    subjectColumn_ = new QVBoxLayout(subjectArea_);
    work->addWidget(subjectArea_, 1);
    auto* divider = new QFrame(content_);
    divider->setFrameShape(QFrame::VLine);
    work->addWidget(divider);
    work->addWidget(buildPanel());
    column->addLayout(work, 1);

    stack_->addWidget(content_);
    stack_->addWidget(loadingView_);

    connect(controller_, &EventAttendanceController::changed, this, [this] { render(); });
    connect(controller_, &EventAttendanceController::notify, this, [this](NoticeKind kind, const QString& text) {
        // Archiving closes the page in the same step: its notice is the window's.
        QWidget* host = closing_ && window() != this ? window() : this;
        switch (kind) {
        // Of the four kinds, success alone is also given the connection's whenDurable().
        case NoticeKind::success: EnhancedSnackBar::showSuccessOnceDurable(host, db_.connection().whenDurable(), text); break;
        case NoticeKind::info: EnhancedSnackBar::showInfo(host, text); break;
        case NoticeKind::warning: EnhancedSnackBar::showWarning(host, text); break;
        case NoticeKind::error:
            // Nothing was written: no later reload may move the keys for it.
            keysTo_.reset();
            EnhancedSnackBar::showError(host, text);
            break;
        }
    });
    pointIcons();
    retranslate();
    // Started after the signals are connected and the texts set, so a change reported during the
    // load already reaches render().
    controller_->load();
}

// Runs at construction and again whenever the layout direction changes. It needs the header's
// buttons, so buildHeader must have run.
void EventAttendancePage::pointIcons()
{
    // Back and previous point to the start edge: to the right on a right-to-left page.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const AppColors& colors = appColors();
    auto* back = findChild<QToolButton*>(QStringLiteral("backButton"));
    back->setIcon(MaterialIcons::icon(rtl ? school_icon::arrowForward : school_icon::arrowBack, colors.textStrong, 22));
    // A QIcon does not tell which glyph it was made from, so the code is kept as a property beside
    // it.
    back->setProperty("glyph", int(rtl ? school_icon::arrowForward : school_icon::arrowBack));
    for (QToolButton* b : {previous_, next_}) {
        // The comparison works as an exclusive or. Left to right, previous gives true != false and
        // points left; right to left, it gives true != true and points right, while next then
        // points left.
        const char16_t glyph = (b == previous_) != rtl ? school_icon::chevronLeft : school_icon::chevronRight;
        QIcon icon;
        // The three pixmaps let Qt change the chevron's colour by itself for the normal, hovered
        // and disabled states.
        icon.addPixmap(MaterialIcons::pixmap(glyph, colors.textStrong, 22), QIcon::Normal);
        icon.addPixmap(MaterialIcons::pixmap(glyph, AppTheme::current().scheme.primary, 22), QIcon::Active);
        icon.addPixmap(MaterialIcons::pixmap(glyph, colors.iconMuted, 22), QIcon::Disabled);
        b->setIcon(icon);
        b->setProperty("glyph", int(glyph));
    }
}

// Sets the texts that do not depend on the event's data and leaves the rest to renderHeader. The
// widgets looked up by name are used unchecked, so a renamed object must be renamed here too.
void EventAttendancePage::retranslate()
{
    findChild<QToolButton*>(QStringLiteral("backButton"))->setToolTip(pick("Back", "رجوع"));
    searchToggle_->setToolTip(search_->isVisible() ? pick("Close Search", "إغلاق البحث") : pick("Search", "بحث"));
    addButton_->setToolTip(pick("Add Subject", "إضافة مشترك"));
    previous_->setToolTip(pick("Previous Event", "الحدث السابق"));
    next_->setToolTip(pick("Next Event", "الحدث التالي"));
    filterButton_->setToolTip(pick("Filter", "تصفية"));
    findChild<QLabel*>(QStringLiteral("filterHeading"))->setText(pick("Filter by Status", "تصفية حسب الحالة"));
    findChild<QToolButton*>(QStringLiteral("filterRefresh"))->setToolTip(pick("Refresh", "تحديث"));
    actionsButton_->setText(pick("Actions", "الإجراءات") + QStringLiteral(" ▾"));
    actionsButton_->setToolTip(pick("Actions", "الإجراءات"));
    // The month on display is remembered and set again at the end, so a change of language does
    // not leave the user on another page of the calendar.
    const QDate page(calendar_->yearShown(), calendar_->monthShown(), 1);
    calendar_->setLocale(calendarLocale());  // a locale brings its own first day: set it first
    calendar_->setFirstDayOfWeek(Qt::Monday);
    // Arabic day names are long: one letter each keeps the month in the panel's width.
    calendar_->setHorizontalHeaderFormat(calendar_->locale().language() == QLocale::Arabic
                                             ? QCalendarWidget::SingleLetterDayNames
                                             : QCalendarWidget::ShortDayNames);
    calendar_->setCurrentPage(page.year(), page.month());
    renderHeader();
}

void EventAttendancePage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The test of previous_ covers a direction change that arrives before buildHeader has made the
    // buttons.
    if (event->type() == QEvent::LayoutDirectionChange && previous_) pointIcons();
    // An open page follows a change of the program's language at once.
    if (event->type() != QEvent::LanguageChange || !controller_) return;
    const bool english = AppLocalizations::of(this).localeName() == QLatin1String("en");
    // A language event that leaves the choice between the two texts as it was needs no new texts
    // or rendering.
    if (english == controller_->english()) return;
    // The controller must change first, since pick() asks it for the language that retranslate and
    // render then use.
    controller_->setEnglish(english);
    retranslate();
    render();
}

// The language is kept in the controller alone, so the page's texts and the controller's notices
// cannot drift apart.
QString EventAttendancePage::pick(const char* english, const char* arabic) const { return controller_->pick(english, arabic); }

// Fills the empty prompts and keeps those the caller supplied. The defaults capture the page,
// which owns them through options_, and open their dialogs on top of it.
void EventAttendancePage::installDefaultPrompts()
{
    Prompts& p = options_.prompts;
    if (!p.confirm) {
        p.confirm = [this](const QString& title, const QString& body, const QString& label, const QColor& tone) {
            QMessageBox box(QMessageBox::NoIcon, title, body, QMessageBox::NoButton, this);
            box.setTextFormat(Qt::PlainText);  // the question quotes a typed name
            box.addButton(pick("Cancel", "إلغاء"), QMessageBox::RejectRole);
            QPushButton* yes = box.addButton(label, QMessageBox::AcceptRole);
            yes->setObjectName(QStringLiteral("confirmButton"));
            // In the action's colour, in a shade that reads on the dialog.
            yes->setStyleSheet(QStringLiteral("QPushButton{color:%1;font-weight:600;}")
                                   .arg(readableTone(tone, box.palette().color(QPalette::Button)).name()));
            box.exec();
            // Closing the box with Escape counts as Cancel, so true means that the confirm button
            // itself was pressed.
            return box.clickedButton() == yes;
        };
    }
    if (!p.pickDate) {
        p.pickDate = [this](QDate initial) {
            // The week starts on Monday, as the page's own month does.
            return DayPickerDialog::ask(this, {.current = initial,
                                               .earliest = QDate(2020, 1, 1),
                                               .latest = QDate(2100, 1, 1),
                                               .title = pick("Starting date", "تاريخ البدء"),
                                               .locale = calendarLocale(controller_->english()),
                                               .firstDayOfWeek = Qt::Monday});
        };
    }
    if (!p.sessionLimit) {
        // True means the dialog was accepted; closing it in another way gives false. The limit is
        // asked for the day selected on the page, passed as that day's first moment.
        p.sessionLimit = [this](const AttendanceSubject& subject, qint64 subscriptionId, const SessionUsageInfo& usage) {
            SessionLimitDialog dialog(db_, {subscriptionId, controller_->eventId(), subject.id,
                                            controller_->selectedDate().startOfDay(), usage},
                                      this);
            return dialog.exec() == QDialog::Accepted;
        };
    }
    if (!p.times) {
        // The two levels of optional differ in meaning. An empty result means the dialog was
        // cancelled and nothing should change; a pair with an empty time means it was accepted
        // without that time.
        p.times = [this](const AttendanceSubject& subject, const AttendanceRecord* record)
            -> std::optional<std::pair<std::optional<QTime>, std::optional<QTime>>> {
            // A null record means there is nothing to start from, and the dialog then gets none
            // instead of a copy.
            AttendanceTimesDialog dialog(controller_->shownName(subject),
                                         record ? std::optional<AttendanceRecord>(*record) : std::nullopt,
                                         controller_->english(), this);
            if (dialog.exec() != QDialog::Accepted) return std::nullopt;
            return std::pair{dialog.times().checkIn, dialog.times().checkOut};
        };
    }
    if (!p.addSubjects) {
        p.addSubjects = [this] {
            // The dialog receives the subjects the controller holds at this moment, not those from
            // when the page was built.
            return AddSubjectDialog::open(db_, controller_->eventId(), controller_->subjects(), options_.featureOn, this);
        };
    }
}

// Creates the header's widgets with empty tooltips and leaves their texts to retranslate and
// renderHeader, and the arrows' final direction to pointIcons.
void EventAttendancePage::buildHeader(QVBoxLayout* column)
{
    auto* bar = new QWidget(content_);
    bar->setObjectName(QStringLiteral("headerBar"));
    auto* row = new QHBoxLayout(bar);
    auto* back = iconButton(bar, "backButton", school_icon::arrowBack, QString());
    connect(back, &QToolButton::clicked, this, [this] {
        // Without an onClose callback the button does nothing; the page does not close itself.
        if (options_.onClose) options_.onClose();
    });
    title_ = new QLabel(bar);
    title_->setObjectName(QStringLiteral("eventTitle"));
    title_->setTextFormat(Qt::PlainText);  // a typed name, never markup
    title_->setMinimumWidth(60);
    // With its size hint ignored, a long event name is cut off instead of widening the page. The
    // stretch given to the title below lets it take the free width.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    search_ = new QLineEdit(bar);
    search_->setObjectName(QStringLiteral("searchField"));
    search_->setVisible(false);
    // textChanged also fires when the code clears the field, so the query follows toggleSearch as
    // well as typing.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { controller_->setSearchQuery(text); });
    searchToggle_ = iconButton(bar, "searchToggle", school_icon::search, QString());
    connect(searchToggle_, &QToolButton::clicked, this, [this] { toggleSearch(); });
    addButton_ = new QToolButton(bar);
    addButton_->setObjectName(QStringLiteral("addSubjectButton"));
    addButton_->setIcon(MaterialIcons::icon(school_icon::personAdd, Qt::white, 20));
    addButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addButton_->setStyleSheet(QStringLiteral("QToolButton { color: white; background: %1; border-radius: 16px; padding: 6px 12px; }")
                                  .arg(palette().color(QPalette::Highlight).name()));
    connect(addButton_, &QToolButton::clicked, this, [this] { addSubject(); });

    navigation_ = new QWidget(bar);
    auto* nav = new QHBoxLayout(navigation_);
    nav->setContentsMargins(0, 0, 0, 0);
    counter_ = new QLabel(navigation_);
    counter_->setObjectName(QStringLiteral("eventCounter"));
    previous_ = iconButton(navigation_, "previousEvent", school_icon::chevronLeft, QString());
    next_ = iconButton(navigation_, "nextEvent", school_icon::chevronRight, QString());
    // Under the pointer the chevron takes the primary colour and the box darkens;
    // a disabled one is greyed.
    const AppColors& colors = appColors();
    for (QToolButton* b : {previous_, next_}) {
        // iconButton turns auto-raise on, which would show the frame under the pointer alone;
        // these two keep theirs.
        b->setAutoRaise(false);
        b->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 8px; background: %2; padding: 2px; }"
                                        " QToolButton:hover { border-color: %3; background: %4; }"
                                        " QToolButton:disabled { border-color: %5; background: transparent; }")
                             .arg(colors.border.name(), palette().color(QPalette::Base).name(),
                                  colors.border.darker(125).name(), palette().color(QPalette::Base).darker(108).name(),
                                  colors.iconMuted.name()));
    }
    connect(previous_, &QToolButton::clicked, this, [this] { goPrevious(); });
    connect(next_, &QToolButton::clicked, this, [this] { goNext(); });
    nav->addWidget(counter_);
    nav->addWidget(previous_);
    nav->addWidget(next_);

    row->addWidget(back);
    row->addWidget(title_, 1);
    row->addWidget(search_);
    row->addWidget(searchToggle_);
    row->addWidget(addButton_);
    row->addWidget(navigation_);
    column->addWidget(bar);
}

// The badge stays at the start edge and the two menu buttons at the far end, since the stretch
// between them takes up the free width.
void EventAttendancePage::buildToolbar(QVBoxLayout* column)
{
    auto* bar = new QWidget(content_);
    auto* row = new QHBoxLayout(bar);
    row->addWidget(buildAttendanceBadge(bar));
    row->addStretch();
    row->addWidget(buildFilterButton(bar));
    row->addWidget(buildActionsButton(bar));
    column->addWidget(bar);
}

// A tinted badge: a people icon, then the figure.
QWidget* EventAttendancePage::buildAttendanceBadge(QWidget* bar)
{
    const AppColors& colors = appColors();
    auto* badgeBox = new QFrame(bar);
    badgeBox->setObjectName(QStringLiteral("attendanceBadgeBox"));
    badgeBox->setStyleSheet(QStringLiteral("#attendanceBadgeBox { background: %1; border-radius: 8px; }")
                                .arg(tintOf(colors.info, 26)));
    auto* badgeRow = new QHBoxLayout(badgeBox);
    badgeRow->setContentsMargins(8, 4, 10, 4);
    badgeRow->setSpacing(6);
    auto* badgeIcon = new QLabel(badgeBox);
    badgeIcon->setObjectName(QStringLiteral("attendanceBadgeIcon"));
    // The pixmap is made for the widget's pixel ratio, so the small icon stays sharp on a scaled
    // screen.
    badgeIcon->setPixmap(MaterialIcons::pixmap(school_icon::people, colors.info, 16, devicePixelRatioF()));
    badgeRow->addWidget(badgeIcon);
    badge_ = new QLabel(badgeBox);
    badge_->setObjectName(QStringLiteral("attendanceBadge"));
    // The figure reads on the tint: the info blue in a shade dark enough for it.
    const QColor figure = readableTone(colors.info, toneOver(QColor(tintOf(colors.info, 26)), Qt::white));
    badge_->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(figure.name()));
    badgeRow->addWidget(badge_);
    return badgeBox;
}

// Builds the menu once, with entries that have no text yet. renderHeader later sets their texts,
// icons and check mark.
QToolButton* EventAttendancePage::buildFilterButton(QWidget* bar)
{
    const AppColors& colors = appColors();
    filterButton_ = iconButton(bar, "filterButton", school_icon::tune, QString());
    filterButton_->setPopupMode(QToolButton::InstantPopup);
    auto* filters = new QMenu(filterButton_);
    filters->setObjectName(QStringLiteral("filterMenu"));
    // The heading is not a choice; its small button reloads.
    auto* heading = new QWidget(filters);
    auto* headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(12, 4, 6, 4);
    auto* headingText = new QLabel(heading);
    headingText->setObjectName(QStringLiteral("filterHeading"));
    TextLook::apply(headingText, 12, QFont::DemiBold, colors.textSecondary);
    headingRow->addWidget(headingText, 1);
    auto* refresh = iconButton(heading, "filterRefresh", school_icon::refresh, QString());
    refresh->setIconSize(QSize(18, 18));
    connect(refresh, &QToolButton::clicked, this, [this, filters] {
        // A click on a widget inside a menu does not close the menu as choosing an action does, so
        // it is closed by hand before the reload.
        filters->close();
        controller_->load();
    });
    headingRow->addWidget(refresh);
    auto* headingAction = new QWidgetAction(filters);
    // The action takes ownership of the heading widget, and the menu owns the action.
    headingAction->setDefaultWidget(heading);
    filters->addAction(headingAction);
    filters->addSeparator();
    for (const FilterEntry& entry : filterEntries()) {
        QAction* a = filters->addAction(QString());
        // renderHeader looks the action up by this exact name and skips the entry if it is not
        // found.
        a->setObjectName(QStringLiteral("filter_") + QLatin1String(entry.value));
        a->setData(QString::fromLatin1(entry.value));
        // The handler only passes the key on; the check mark moves when renderHeader next compares
        // the keys.
        connect(a, &QAction::triggered, this, [this, v = QString::fromLatin1(entry.value)] { controller_->setStatusFilter(v); });
    }
    filterButton_->setMenu(filters);
    return filterButton_;
}

QToolButton* EventAttendancePage::buildActionsButton(QWidget* bar)
{
    const AppColors& colors = appColors();
    actionsButton_ = new QToolButton(bar);
    actionsButton_->setObjectName(QStringLiteral("actionsButton"));
    actionsButton_->setPopupMode(QToolButton::InstantPopup);
    actionsButton_->setCursor(Qt::PointingHandCursor);
    // The style's own menu arrow is hidden because the text set in retranslate already ends in
    // one.
    actionsButton_->setStyleSheet(QStringLiteral("QToolButton#actionsButton { border: 1px solid %1; border-radius: 15px;"
                                                 " padding: 5px 14px; background: %2; color: %3; }"
                                                 " QToolButton#actionsButton::menu-indicator { image: none; width: 0; }")
                                      .arg(colors.border.name(), palette().color(QPalette::Base).name(),
                                           colors.textStrong.name()));
    auto* actions = new QMenu(actionsButton_);
    actions->setObjectName(QStringLiteral("actionsMenu"));
    actionsButton_->setMenu(actions);
    // Filling the menu just before it shows means that language, theme and event state are current
    // without a refresh elsewhere.
    connect(actions, &QMenu::aboutToShow, this, [this, actions] { fillActionsMenu(actions); });
    return actionsButton_;
}

// Made anew each time it opens: Archive reads Restore once the event is archived.
void EventAttendancePage::fillActionsMenu(QMenu* actions)
{
    // clear() also deletes the actions the menu owns, and their connections go with them, so
    // repeated openings do not pile up handlers.
    actions->clear();
    // An event counts as archived here when deletedAt is set; there is no separate flag.
    const bool archived = controller_->currentEvent().deletedAt.has_value();
    const AppColors& c = appColors();
    struct Item {
        QString label, value;
        char16_t icon;
        QColor color;
    };
    const Item items[] = {
        {pick("Bulk Check In", "تسجيل حضور جماعي"), QStringLiteral("bulk_check_in"), school_icon::checkCircle, c.success},
        {pick("Bulk Mark Absent", "تسجيل غياب جماعي"), QStringLiteral("bulk_absent"), school_icon::cancel, c.error},
        {{}, {}, 0, {}},
        {pick("Edit", "تعديل"), QStringLiteral("edit"), school_icon::edit, c.info},
        archived ? Item{pick("Restore", "استعادة"), QStringLiteral("archive"), school_icon::unarchive, c.success}
                 : Item{pick("Archive", "أرشفة"), QStringLiteral("archive"), school_icon::archive, c.warning},
    };
    for (const auto& [label, value, icon, color] : items) {
        if (value.isEmpty()) {
            actions->addSeparator();
            continue;
        }
        QAction* a = actions->addAction(MaterialIcons::icon(icon, color, 20), label);
        a->setProperty("glyph", int(icon));
        a->setObjectName(QStringLiteral("action_") + value);
        // An archived or deleted event takes no marks; Restore stays.
        a->setEnabled(controller_->eventState() == EventState::live || !value.startsWith(QLatin1String("bulk_")));
        // The value is copied into the handler because items is a local array and is gone by the
        // time an action is chosen.
        connect(a, &QAction::triggered, this, [this, v = value] { runAction(v); });
    }
}

// Builds the calendar and an empty box for the details, which renderPanel fills. It reads the
// controller's dates, so the controller must exist.
QWidget* EventAttendancePage::buildPanel()
{
    auto* scroll = new QScrollArea(content_);
    scroll->setObjectName(QStringLiteral("eventPanel"));
    scroll->setFixedWidth(320);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Up and down only: the month and the rows fit beside the vertical bar
    // (the style's 9-pixel sides left them two pixels too wide, and a
    // sideways bar showed at the panel's foot).
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(scroll);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(8, 8, 8, 8);
    // For a given day the calendar asks whether the event occurs on it; the controller answers
    // from the occurrences of that day's month.
    calendar_ = new EventMonthCalendar(
        [this](QDate day) { return controller_->occurrencesInMonthOf(day).contains(day); }, inner);
    calendar_->setObjectName(QStringLiteral("eventCalendar"));
    calendar_->setMinimumDate(QDate(2018, 1, 1));
    // 157680000 seconds are 1825 days, five years of 365 days. Leap days are not counted: from 1
    // January 2025 the last day is 31 December 2029.
    calendar_->setMaximumDate(QDateTime::currentDateTime().addSecs(157680000).date());
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Day and month are set before the signals are connected, so this first setup is not sent back
    // to the controller as a user's choice.
    calendar_->setSelectedDate(controller_->selectedDate());
    calendar_->setCurrentPage(controller_->focusedDay().year(), controller_->focusedDay().month());
    // clicked comes from the user, not from setSelectedDate, so renderPanel can set the day
    // without calling selectDay again.
    connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate day) { controller_->selectDay(day); });
    // The days keep Return to themselves: it shows the day the arrows reached.
    connect(calendar_, &QCalendarWidget::activated, this, [this](QDate day) { controller_->selectDay(day); });
    connect(calendar_, &QCalendarWidget::currentPageChanged, this,
            [this](int year, int month) { controller_->setFocusedDay(QDate(year, month, 1)); });
    column->addWidget(calendar_);
    details_ = new QWidget(inner);
    // The layout installs itself on details_, which is where renderPanel gets it from.
    new QVBoxLayout(details_);
    column->addWidget(details_);
    column->addStretch();
    scroll->setWidget(inner);
    return scroll;
}

void EventAttendancePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool compact = width() < 700;
    // The header is redone when the width crosses 700, not at each resize step: 699 is compact,
    // 700 is not.
    if (compact != compact_) {
        compact_ = compact;
        renderHeader();
    }
}

// False as well while no card list exists.
bool EventAttendancePage::cardsPending() const { return cards_ && cards_->pending(); }

// With 12 of 30 present, a narrow page reads "12/30" and a wide one "Attendance: 12/30".
QString EventAttendancePage::badgeText() const
{
    const AttendanceStats s = controller_->stats();
    const QString value = QStringLiteral("%1/%2").arg(s.present).arg(s.total);
    return compact_ ? value : pick("Attendance", "الحضور") + QStringLiteral(": ") + value;
}

// The answer to the controller's changed signal; it may run often and takes its data from the
// controller each time.
void EventAttendancePage::render()
{
    // An open editor comes before the loading view, so a reload in the background does not take it
    // off the screen.
    stack_->setCurrentWidget(editor_ ? editor_ : controller_->loading() ? loadingView_ : content_);
    renderHeader();
    // The header is already current at this point. Cards and panel wait for the change that ends
    // the load, so they are not drawn from half-loaded data.
    if (controller_->loading()) return;
    renderSubjects();
    renderPanel();
}

// Also called on its own by retranslate and resizeEvent, so it has to work before the first load
// has finished.
void EventAttendancePage::renderHeader()
{
    const AttendanceEvent& event = controller_->currentEvent();
    title_->setText(event.name);
    // Beside the back arrow on either side: a Latin name on an Arabic page
    // otherwise aligns by its own direction, to the far end of the bar.
    title_->setAlignment(Qt::AlignVCenter | Qt::AlignAbsolute | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
    TextLook::apply(title_, compact_ ? 16 : 20, QFont::Bold, appColors().textStrong);
    search_->setFixedWidth(compact_ ? 150 : 250);
    search_->setPlaceholderText(compact_ ? pick("Search", "بحث") : pick("Search subjects...", "البحث في المشتركين..."));
    addButton_->setText(compact_ ? QString() : pick("Add Subject", "إضافة مشترك"));
    addButton_->setToolButtonStyle(compact_ ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    navigation_->setVisible(controller_->hasNavigation());
    // The index counts from 0 and the label from 1: index 0 of five events reads "1 / 5".
    counter_->setText(QStringLiteral("%1 / %2").arg(controller_->currentIndex() + 1).arg(controller_->events().size()));
    previous_->setEnabled(controller_->canGoPrevious());
    next_->setEnabled(controller_->canGoNext());
    for (QToolButton* b : {previous_, next_}) b->setCursor(b->isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const AttendanceStats s = controller_->stats();
    badge_->setText(badgeText());
    // The tooltip keeps the word even when the compact badge shows the bare figures.
    badge_->setToolTip(pick("Attendance", "الحضور") + QStringLiteral(": %1/%2").arg(s.present).arg(s.total));
    // The current entry: its icon in its own colour and a check mark at the end.
    for (const FilterEntry& entry : filterEntries()) {
        auto* a = filterButton_->menu()->findChild<QAction*>(QStringLiteral("filter_") + QLatin1String(entry.value));
        if (!a) continue;
        const bool current = a->data().toString() == controller_->statusFilter();
        a->setIcon(MaterialIcons::icon(entry.icon, current ? entry.color() : appColors().textSecondary, 20));
        // In a menu, text after a tab goes into the shortcut column, which puts the check mark at
        // the far end of the row.
        a->setText(pick(entry.english, entry.arabic) + (current ? QStringLiteral("\t\u2713") : QString()));
        a->setProperty("current", current);
    }
}

// Closing the field also drops the search, so the list is not left filtered by a text nobody can
// see.
void EventAttendancePage::toggleSearch()
{
    const bool show = !search_->isVisible();
    search_->setVisible(show);
    searchToggle_->setIcon(MaterialIcons::icon(show ? MaterialIcons::close : school_icon::search, appColors().textStrong, 22));
    searchToggle_->setToolTip(show ? pick("Close Search", "إغلاق البحث") : pick("Search", "بحث"));
    if (show) {
        search_->setFocus();
    } else {
        search_->clear();
        // clear() emits textChanged only if there was text. This call resets the query in the
        // other case too.
        controller_->setSearchQuery(QString());
    }
}

// Empties the details box and fills it anew for the current event, so no widget from the previous
// event is left over.
void EventAttendancePage::renderPanel()
{
    calendar_->setSelectedDate(controller_->selectedDate());
    QLayout* column = details_->layout();
    event_attendance::clearLayout(column);
    // The cast holds because buildPanel gave details_ a QVBoxLayout; another kind of layout there
    // would break it.
    fillEventDetails(static_cast<QVBoxLayout*>(column), details_, controller_->currentEvent(), controller_->english());
}

// Returns null when the event does not exist, which the caller must handle. The page is made
// without a parent, so the caller also takes ownership.
QWidget* EventAttendancePage::routePage(AppDatabase& db, std::function<bool(const QString&)> featureOn,
                                        const routes::EventAttendanceArgs& arguments)
{
    AttendanceEventService service(db);
    const qint64 id = arguments.eventId;
    auto event = service.getEventById(id);
    if (!event) return nullptr;
    Options options;
    // The host's list gives previous and next; without one the event stands alone.
    for (const qint64 listed : arguments.eventIds)
        if (auto e = listed == id ? event : service.getEventById(listed))
            options.events.push_back(std::move(*e));
    if (options.events.empty()) options.events = {*event};
    // The index is sought in the finished list, because skipped ids shift the positions of the
    // route's list. If the opened event is not listed, currentIndex keeps its default.
    for (std::size_t i = 0; i < options.events.size(); ++i)
        if (options.events[i].id == event->id) options.currentIndex = int(i);
    const routes::EventAttendanceHost& host = arguments.host;
    options.onClose = host.onClose;
    options.featureOn = std::move(featureOn);
    if (host.onNavigate)
        options.onNavigate = [navigate = host.onNavigate](const AttendanceEvent& e) {
            if (e.id) navigate(*e.id);
        };
    // The event is moved from here at the very end, after the list and the index have been made
    // from it.
    return new EventAttendancePage(db, std::move(*event), std::move(options));
}

}  // namespace orvo
