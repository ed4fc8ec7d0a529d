/*
 * Shows one person's attendance by day, week, month or year, and lets a session nobody marked be
 * set to present or absent. The controller holds the view, the date, the chosen event and the
 * loaded records; the buttons here call it, and its changed signal leads to refresh(), which
 * rewrites the labels and rebuilds the chips and the content. Days, records and unmarked sessions
 * open as sheets over the dialog. Going between a contact and a linked student never alters an
 * open dialog: requestSwitch() stores the target and accepts, and show() or the handler in
 * routePage() then opens a new one.
 */
#include "app/features/nursery/widgets/student_attendance_dialog.h"
#include "app/features/nursery/widgets/nearest_navigator.h"
#include "app/l10n/app_localizations.h"
#include "app/pages/busy_spinner.h"
#include "app/l10n/calendar_locale.h"
#include "app/l10n/program_language.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"

#include "app/widgets/literal_text.h"
#include "app/widgets/deferred_delete.h"
#include "app/widgets/plain_tool_tip.h"
#include "app/widgets/tab_place.h"
#include "app/data/app_database.h"
#include "app/features/nursery/widgets/attendance_history_format.h"
#include "app/features/nursery/widgets/attendance_history_views.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/navigator.h"
#include "app/widgets/notification_card.h"
#include "base/sqlite/connection.h"

#include <QActionGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {
namespace {

using HistoryFmt = AttendanceHistoryFormat;

// Arabic in its own order ("السبت، 2 يناير، 2027"): the English pattern with
// Arabic names read "السبت, يناير 2, 2027".
QString longDay(QDate day)
{
    return cardDay(!programIsArabic(), day, QStringLiteral("dddd, MMMM d, yyyy"));
}

// Formats the time of day alone, so the date in `at` never shows. The day list passes "HH:mm" and
// the detail sheets "h:mm AP": five past two in the afternoon reads 14:05 in the first and 2:05
// with its PM mark in the second.
QString clock(const QDateTime& at, const char* pattern)
{
    return inCalendarLanguage(at.time(), QString::fromLatin1(pattern));
}

// Reads against the theme's page ground, light or dark.
QColor sheetEdgeColour() { return AppTheme::current().colors.textHint; }

// A sheet draws its own edge: nothing frames a window here, and its
// ground is the history's own, so it had none against the history.
class HistorySheet : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base class paints first, so the edge lies on top of the dialog's own ground.
        QDialog::paintEvent(event);
        QPainter painter(this);
        painter.setPen(QPen(sheetEdgeColour(), 1));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen draws the right and bottom lines one pixel beyond the rectangle's width
        // and height. On a sheet 400 wide the rectangle is cut to 399, which puts the right line
        // in column 399, the last visible one.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// A sheet over the history, headed by `title` after its `symbol` drawn in
// `colour` (on a tint of it when `tinted`), from the reading side: a typed
// symbol took the text colour, and a Latin event name pushed the heading to
// the far side of an Arabic sheet.
QDialog* sheet(QWidget* parent, const QString& title, QFormLayout** rows, const QString& symbol = {},
               const QColor& colour = {}, bool tinted = false)
{
    auto* d = new HistorySheet(parent);
    // The sheet frees itself once closed, by a button or otherwise. Callers show it with open(),
    // which returns at once, so the pointer they hand back is good only until the sheet closes.
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setObjectName(QStringLiteral("historySheet"));
    d->setWindowTitle(symbol.isEmpty() ? title : symbol + QLatin1Char(' ') + title);
    auto* layout = new QVBoxLayout(d);
    auto* heading = new QLabel(d);
    if (symbol.isEmpty()) {
        heading->setText(title);
    } else {
        // Rich text is needed to colour the symbol apart from the title. Both go in escaped, so an
        // event named "A<B" shows as typed and is not read as markup.
        heading->setTextFormat(Qt::RichText);
        // An alpha of 50 out of 255 lays about a fifth of the status colour behind the symbol.
        // Untinted sheets pass an empty string, and the span then carries a text colour alone.
        const QString ground =
            tinted ? QStringLiteral("background-color:rgba(%1,%2,%3,50);").arg(colour.red()).arg(colour.green()).arg(colour.blue())
                   : QString();
        // The four values go through one arg() call, which fills the places in a single pass. With
        // chained calls, a title holding "%1" or "%2" could have its own text replaced.
        heading->setText(QStringLiteral("<span style=\"color:%1;%2\">&nbsp;%3&nbsp;</span> %4")
                             .arg(colour.name(), ground, symbol.toHtmlEscaped(), title.toHtmlEscaped()));
    }
    // The side is already picked by the program's direction here; without AlignAbsolute Qt would
    // mirror it once more in a right-to-left program and undo the choice.
    heading->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter |
                          (QGuiApplication::isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
    heading->setObjectName(QStringLiteral("sheetTitle"));
    heading->setStyleSheet(QStringLiteral("font-size:16px;font-weight:bold;"));
    layout->addWidget(heading);
    *rows = new QFormLayout;
    // The form joins the sheet while still empty, and the caller fills it through `rows`. Anything
    // added to the outer layout later stands below the form, so callers add their own buttons
    // first and call addClose() last.
    layout->addLayout(*rows);
    return d;
}

void addClose(QDialog* d)
{
    auto* buttons = new QDialogButtonBox(d);
    buttons->addButton(inProgramLanguage("Close", "إغلاق"), QDialogButtonBox::RejectRole);
    // Rejecting ends the dialog, and with WA_DeleteOnClose set in sheet() that also deletes it.
    QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
    // The cast holds because sheet() gives its dialogs a QVBoxLayout; a dialog with another kind
    // of layout must not be passed here.
    static_cast<QVBoxLayout*>(d->layout())->addWidget(buttons);
}

QLabel* coloured(const QString& text, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color:%1;font-weight:bold;").arg(colour.name()));
    return label;
}

}  // namespace

StudentAttendanceDialog::StudentAttendanceDialog(AppDatabase& db, qint64 studentId, const QString& studentName,
                                                 StudentAttendanceOptions options, QDate today,
                                                 AttendanceHistoryController::WorkerDatabase workerDatabase,
                                                 QWidget* parent)
    : QDialog(parent), db_(db), studentId_(studentId), studentName_(studentName), options_(std::move(options)),
      today_(today)
{
    setObjectName(QStringLiteral("studentAttendanceDialog"));
    setWindowTitle(inProgramLanguage("Attendance History", "سجل الحضور"));
    // The dialog reads the program's way, as every Arabic screen does: the
    // header is mirrored with the figures, the filters and the grid under it.
    AttendanceHistoryPerson person{studentId_, options_.isContact, options_.contactId};
    // Made before the widgets, whose clicks call it, and before the first refresh(), which reads
    // its view, date and figures.
    controller_ = std::make_unique<AttendanceHistoryController>(db_, person, today_, std::move(workerDatabase));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    buildHeader(layout);
    buildFigures(layout);
    buildFilters(layout);
    // Left empty for refresh(), which puts either the spinner or the built view in it. The stretch
    // of 1 gives this part the height that the header, figures and filters leave over.
    content_ = new QVBoxLayout;
    layout->addLayout(content_, 1);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen the size is worked out as if 1280 by 720 were available.
    resize(HistoryFmt::dialogSize(screen ? screen->availableSize() : QSize(1280, 720)));
    connect(controller_.get(), &AttendanceHistoryController::changed, this, [this] { refresh(); });
    // Runs once by hand so the dialog has content before anything is loaded. The signal is
    // connected before start(), so a change reported from within start() is not missed.
    refresh();
    controller_->start();
}

void StudentAttendanceDialog::buildHeader(QVBoxLayout* layout)
{
    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("historyHeader"));
    band->setAttribute(Qt::WA_StyledBackground);
    // The header's own buttons are white on the band (the platform's dark arrows were lost on blue).
    // A band dark enough for its white text and for the white-tinted buttons on it.
    const QColor bandColour = readableTone(palette().color(QPalette::Highlight), Qt::white, 6.0);
    // "%1" stands twice, so one colour fills both the band's ground and the digits on the white
    // badge. The rules reach only what lies inside the band: the switcher's button and chip are
    // made on the dialog and get this look when the band's row takes them in.
    band->setStyleSheet(QStringLiteral("#historyHeader{background:%1;} #historyHeader QLabel{color:white;}"
                                       " #historyHeader QToolButton{color:white; background:rgba(255,255,255,40);"
                                       " border:1px solid rgba(255,255,255,90); border-radius:6px; padding:2px 8px;"
                                       " font-size:16px; font-weight:bold;}"
                                       " #historyHeader QToolButton:hover{background:rgba(255,255,255,80);}"
                                       // The period in a light chip of its own, its white text still reading on it.
                                       " #historyHeader QLabel#periodLabel{background:rgba(255,255,255,32);"
                                       " border-radius:10px; padding:2px 10px;}"
                                       " #historyHeader QLabel#linkedStudentsBadge{background:white; color:%1;"
                                       " border-radius:8px; padding:0 5px; font-size:11px; font-weight:bold;}")
                            .arg(bandColour.name()));
    auto* row = new QHBoxLayout(band);
    auto* calendar = new QLabel(band);
    calendar->setObjectName(QStringLiteral("historyCalendarIcon"));
    calendar->setPixmap(MaterialIcons::pixmap(0xe935 /* calendar_today */, Qt::white, 24, devicePixelRatioF()));
    row->addWidget(calendar);
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(inProgramLanguage("<b>Attendance History</b>", "<b>سجل الحضور</b>"), band);
    title->setObjectName(QStringLiteral("historyTitle"));
    titles->addWidget(title);
    auto* name = new QLabel(band);
    name->setObjectName(QStringLiteral("personName"));
    // Cut to 220 pixels, so a long name cannot push the switcher and the period buttons out of the
    // band. The full name stays in studentName_.
    name->setText(name->fontMetrics().elidedText(studentName_, Qt::ElideRight, 220));
    // Both beside the calendar symbol, at the band's reading start: a label
    // aligns a text by the text's own direction, so a Latin name on the
    // Arabic band stood away at its middle.
    const Qt::Alignment start = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    // AlignAbsolute keeps Qt from mirroring the side that was just chosen from the dialog's
    // direction.
    for (QLabel* label : {title, name}) label->setAlignment(start | Qt::AlignAbsolute | Qt::AlignVCenter);
    titles->addWidget(name);
    row->addLayout(titles, 1);
    buildSwitcher(row);
    // Adds the button to the row when called, so the order of the calls is the order on screen:
    // previous, period, next, close. The object names come out as headerPrevious, headerNext and
    // headerClose, the same in both languages.
    const auto arrow = [band, row](const QString& text, const char* name, const QString& tip) {
        auto* b = new QToolButton(band);
        b->setObjectName(QStringLiteral("header") + QLatin1String(name));
        b->setText(text);
        b->setToolTip(tip);
        row->addWidget(b);
        return b;
    };
    // The period arrows are glyphs picked by the dialog's direction: text
    // arrows ("‹" "›") are mirrored by the program's direction, so on an
    // Arabic desktop they pointed inwards on this left-to-right band.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // An icon carries no words, so the tip also becomes the accessible name; a screen reader would
    // otherwise find an unnamed button.
    const auto periodArrow = [&](char16_t glyph, const char* name, const QString& tip) {
        QToolButton* b = arrow(QString(), name, tip);
        b->setIcon(MaterialIcons::icon(glyph, Qt::white, 20));
        b->setAccessibleName(tip);
        return b;
    };
    // The two glyphs trade places between this button and Next when the layout is right to left.
    // Swapping one without the other would leave both arrows pointing the same way.
    connect(periodArrow(rtl ? 0xe5cc : 0xe5cb, "Previous", inProgramLanguage("Previous", "السابق")), &QToolButton::clicked, this,
            [this] { controller_->navigatePrevious(); });
    periodLabel_ = new QLabel(band);
    periodLabel_->setObjectName(QStringLiteral("periodLabel"));
    row->addWidget(periodLabel_);
    connect(periodArrow(rtl ? 0xe5cb : 0xe5cc, "Next", inProgramLanguage("Next", "التالي")), &QToolButton::clicked, this,
            [this] { controller_->navigateNext(); });
    // Rejecting leaves no switch stored, which is how show() and routePage() tell a plain close
    // from a change of person.
    connect(arrow(QStringLiteral("\u2715"), "Close", inProgramLanguage("Close", "إغلاق")), &QToolButton::clicked, this, &QDialog::reject);
    layout->addWidget(band);
}

// Has three outcomes. A contact with linked students gets a menu of them; a student reached
// through a contact gets a chip leading back; a student opened alone, or a contact without linked
// students, gets nothing.
void StudentAttendanceDialog::buildSwitcher(QHBoxLayout* row)
{
    const bool contactMode = options_.isContact && options_.contactId;
    if (contactMode && options_.linkedStudents && !options_.linkedStudents->empty()) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("linkedStudents"));
        // The school symbol, the text, a small badge with the count, and the menu's own drop-down arrow.
        button->setText(inProgramLanguage("Linked Students", "الطلاب المرتبطون"));
        button->setIcon(MaterialIcons::icon(0xe80c, Qt::white, 18));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        auto* badge = new QLabel(QString::number(options_.linkedStudents->size()), button);
        badge->setObjectName(QStringLiteral("linkedStudentsBadge"));
        badge->setAlignment(Qt::AlignCenter);
        // The badge lies on top of the button, so clicks on it must pass through or the menu would
        // not open from there.
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Room for the badge between the text and the arrow.
        button->setStyleSheet(QStringLiteral("QToolButton { padding-%1: 40px; }")
                                  .arg(layoutDirection() == Qt::RightToLeft ? QStringLiteral("left") : QStringLiteral("right")));
        button->setToolTip(inProgramLanguage("View linked student attendance", "عرض حضور الطلاب المرتبطين"));
        button->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(button);
        const QIcon school = MaterialIcons::icon(0xe80c, palette().color(QPalette::Text), 18);
        for (const LinkedStudentInfo& child : *options_.linkedStudents) {
            // The child is captured by value, since the click comes long after the loop is over. A
            // bare "&" in a menu text marks a shortcut key, so names pass through
            // literalAmpersands() first.
            menu->addAction(school, literalAmpersands(child.name), this, [this, child] {
                // Copies the options and changes only the mode. The contact's id, name and student
                // list travel along, and the student's dialog needs the id to offer the way back.
                StudentAttendanceOptions next = options_;
                next.isContact = false;
                requestSwitch({child.id, child.name, next});
            });
        }
        button->setMenu(menu);
        row->addWidget(button);
        // Measured under the band's own look, once it holds the button.
        placeBadge(button, badge);
    } else if (!contactMode && options_.contactId) {
        auto* chip = new QToolButton(this);
        chip->setObjectName(QStringLiteral("backToContact"));
        // The chip names the student being shown, cut to 100 pixels, with a cross after it:
        // pressing it puts that student away and returns to the contact.
        chip->setText(QStringLiteral("%1  \u2715").arg(chip->fontMetrics().elidedText(studentName_, Qt::ElideRight, 100)));
        connect(chip, &QToolButton::clicked, this, [this] {
            StudentAttendanceOptions next = options_;
            next.isContact = true;
            // A contact has no student id, so 0 is passed; the person is then told by isContact
            // and contactId in the options.
            requestSwitch({0, options_.contactName.value_or(QString()), next});
        });
        row->addWidget(chip);
    }
}

// The period shown, as the controller names it, in the program's language.
QString StudentAttendanceDialog::periodText(CalendarView view, QDate date)
{
    const auto day = [](QDate d, const char* pattern) { return inCalendarLanguage(d, QString::fromLatin1(pattern)); };
    // Arabic in its own order, as the program's other cards write a day
    // ("الأحد، 3 يناير، 2027", "28 ديسمبر - 3 يناير، 2027"): the English
    // patterns with Arabic names read "ديسمبر 28 - يناير 3, 2027".
    const bool english = AppLocalizations::of().localeName() == QLatin1String("en");
    switch (view) {
    case CalendarView::day: return cardDay(english, date, QStringLiteral("dddd, MMMM d, yyyy"));
    case CalendarView::week: {
        const AttendancePeriod week = AttendanceHistoryController::periodOf(view, date);
        if (!english) {
            const QLocale arabic(QLocale::Arabic);
            // The year appears once, after the end day. A week from 28 December 2026 to 3 January
            // 2027 shows 2027 alone, here as in the English form below.
            return QStringLiteral("%1 %2 - %3").arg(week.start.day()).arg(arabic.monthName(week.start.month(), QLocale::LongFormat),
                                                   cardDay(false, week.end, QStringLiteral("d MMMM, yyyy")));
        }
        return day(week.start, "MMM d") + QStringLiteral(" - ") + day(week.end, "MMM d, yyyy");
    }
    case CalendarView::month: return day(date, "MMMM yyyy");
    case CalendarView::year: return QString::number(date.year());
    }
    return {};
}

// The places in figures_ are fixed: 0 present, 1 absent, 2 late, 3 rate. refresh() writes by the
// same numbers, so a new order here must be made there too.
void StudentAttendanceDialog::buildFigures(QVBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    // These English words serve only the object names, such as figurePresent, which stay the same
    // whatever the program's language; the captions are what the user reads.
    const char* labels[] = {"Present", "Absent", "Late", "Rate"};
    const QString captions[] = {inProgramLanguage("Present", "حاضر"), inProgramLanguage("Absent", "غائب"),
                                inProgramLanguage("Late", "متأخر"), inProgramLanguage("Rate", "النسبة")};
    const QColor colours[] = {HistoryFmt::statusColor(QStringLiteral("present")), HistoryFmt::statusColor(QStringLiteral("absent")),
                              HistoryFmt::statusColor(QStringLiteral("late")), palette().color(QPalette::Highlight)};
    for (int i = 0; i < 4; ++i) {
        auto* column = new QVBoxLayout;
        figures_[i] = new QLabel(QStringLiteral("0"), this);
        figures_[i]->setObjectName(QStringLiteral("figure%1").arg(QString::fromLatin1(labels[i])));
        figures_[i]->setAlignment(Qt::AlignCenter);
        // Each status keeps its hue, in a shade that reads on the dialog.
        figures_[i]->setStyleSheet(QStringLiteral("font-size:20px;font-weight:bold;color:%1;")
                                       .arg(readableTone(colours[i], palette().color(QPalette::Window)).name()));
        auto* caption = new QLabel(captions[i], this);
        caption->setAlignment(Qt::AlignCenter);
        // Arabic letters stand taller than Latin ones: the row keeps their height.
        caption->setMinimumHeight(std::max(caption->sizeHint().height(),
                                           caption->fontMetrics().tightBoundingRect(captions[i]).height() + 4));
        column->addWidget(figures_[i]);
        column->addWidget(caption);
        row->addLayout(column, 1);
    }
    layout->addLayout(row);
}

// Lays out an empty row for the chips, with the view menu after it. The chips themselves come from
// refreshChips(), which also needs viewMenu_ to set the tab order, so this must run before the
// first refresh().
void StudentAttendanceDialog::buildFilters(QVBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 0, 8, 0);
    chips_ = new QHBoxLayout;
    row->addLayout(chips_, 1);
    // The current view's name and a drop-down arrow; its menu marks the current view with a check, in bold.
    viewMenu_ = new QToolButton(this);
    viewMenu_->setObjectName(QStringLiteral("viewMenu"));
    viewMenu_->setAccessibleName(inProgramLanguage("View", "العرض"));
    viewMenu_->setPopupMode(QToolButton::InstantPopup);
    viewMenu_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* menu = new QMenu(viewMenu_);
    menu->setObjectName(QStringLiteral("viewMenuList"));
    auto* views = new QActionGroup(menu);
    views->setExclusive(true);
    const QString names[] = {inProgramLanguage("Day", "يوم"), inProgramLanguage("Week", "أسبوع"), inProgramLanguage("Month", "شهر"),
                             inProgramLanguage("Year", "سنة")};
    for (int i = 0; i < 4; ++i) {
        // The entry's place in the menu is cast straight to a CalendarView, and showView()
        // compares the same way round. The names above must therefore keep the order of the enum's
        // values.
        QAction* a = menu->addAction(names[i], this, [this, i] { controller_->setView(CalendarView(i)); });
        a->setCheckable(true);
        views->addAction(a);
    }
    viewMenu_->setMenu(menu);
    // Needs the menu set on the line before, as showView() reads the entries from it. Month is a
    // starting text; refresh() replaces it with the controller's own view.
    showView(CalendarView::month);
    row->addWidget(viewMenu_);
    layout->addLayout(row);
}

// Makes the menu match the view in use. setChecked() does not send triggered(), the signal the
// entries' actions hang on, so this never calls setView() again and cannot loop through refresh().
void StudentAttendanceDialog::showView(CalendarView view)
{
    const QList<QAction*> entries = viewMenu_->menu()->actions();
    for (int i = 0; i < entries.size(); ++i) {
        const bool current = i == int(view);
        entries[i]->setChecked(current);
        QFont font = entries[i]->font();
        font.setBold(current);
        entries[i]->setFont(font);
        if (current) viewMenu_->setText(entries[i]->text());
    }
}

void StudentAttendanceDialog::placeBadge(QToolButton* button, QLabel* badge)
{
    // Applies the style sheets now. Without it the size hints below could be taken before the
    // padding and the band's font are in force, and the badge would land in the wrong place.
    button->ensurePolished();
    badge->ensurePolished();
    // The badge is in no layout and is placed once, by hand, so the button must keep this size
    // afterwards.
    button->setFixedSize(button->sizeHint());
    // At least 16 wide, so one digit sits in a rounded 16 by 16 shape; more digits widen it and
    // the height stays.
    const QSize size(std::max(16, badge->sizeHint().width()), 16);
    // Between the text and the arrow, on the end side.
    const int x = button->layoutDirection() == Qt::RightToLeft ? 18 : button->width() - 18 - size.width();
    badge->setGeometry(x, (button->height() - size.height()) / 2, size.width(), size.height());
}

// Turns the chip page without touching the controller: the chosen event and the records stay as
// they are, even when the chosen chip is no longer on the page.
void StudentAttendanceDialog::setFilterPage(int page)
{
    filterPage_ = page;
    refreshChips();
}

void StudentAttendanceDialog::refreshChips()
{
    // takeAt() hands over the layout item but not its widget, so the two are freed apart. The
    // widget goes through deleteAfterSignal() because a click on one of these very chips or arrows
    // can be what led here, and its signal is still running.
    while (QLayoutItem* item = chips_->takeAt(0)) {
        deleteAfterSignal(item->widget());
        delete item;
    }
    const auto& events = controller_->events();
    const int pages = HistoryFmt::chipPages(int(events.size()));
    const auto arrow = [this](const QString& name, const QString& text, bool enabled, int page) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setEnabled(enabled);
        connect(b, &QToolButton::clicked, this, [this, page] { setFilterPage(page); });
        chips_->addWidget(b);
    };
    // On the first page the target would be -1, but the arrow is disabled there and cannot be
    // clicked. The lower arrow is held the same way on the last page.
    if (pages > 1) arrow(QStringLiteral("chipsUp"), QStringLiteral("\u25B2"), filterPage_ > 0, filterPage_ - 1);
    const std::optional<qint64> chosen = controller_->selectedEventId();
    if (!chipsShowSelection_) {
        chipsShowSelection_ = chosen;  // the first look is not animated
    } else if (*chipsShowSelection_ != chosen) {
        // The clock starts only when the chosen event differs from the one last drawn. A rebuild
        // for another reason, such as new records, carries a running change on and does not start
        // it over.
        chipsFromSelection_ = *chipsShowSelection_;
        chipsShowSelection_ = chosen;
        chipChange_.start();
    }
    constexpr int kChipChangeMs = 150;
    // How far the colour change has come, from 0 to 1. A clock never started counts as 1, so the
    // chips then take their final look at once.
    const double done = chipChange_.isValid() ? std::min(1.0, double(chipChange_.elapsed()) / kChipChangeMs) : 1.0;
    for (const int position : HistoryFmt::chipsOnPage(int(events.size()), filterPage_)) {
        // Position 0 is the "All" chip, with no id, so events are shifted by one: position 3 shows
        // events[2].
        const std::optional<qint64> id = position == 0 ? std::nullopt : events[position - 1].id;
        const auto label = position == 0 ? HistoryFmt::ChipLabel{inProgramLanguage("All", "الكل"), {}}
                                         : HistoryFmt::chipLabel(events[position - 1].name);
        auto* chip = new QPushButton(label.text, this);
        chip->setObjectName(QStringLiteral("eventChip"));
        chip->setToolTip(plainToolTip(label.tooltip));
        const bool selected = chosen == id;
        const bool was = chipsFromSelection_ == id;
        // Only a chip whose state differs between the old choice and the new one is animated, so
        // the others do not flicker.
        if (done < 1.0 && was != selected) {
            // From the old look to the new one, as far as the change has come.
            const double from = selected ? done : 1.0 - done;
            // A child of its chip, so it ends with the chip if the row is rebuilt before the
            // change is over.
            auto* change = new QVariantAnimation(chip);
            change->setObjectName(QStringLiteral("eventChipChange"));
            // The lower bound of 1 ms keeps the last fraction of a change from being cut to a
            // duration of 0.
            change->setDuration(std::max(1, int(kChipChangeMs * (1.0 - done))));
            change->setStartValue(from);
            change->setEndValue(selected ? 1.0 : 0.0);
            connect(change, &QVariantAnimation::valueChanged, chip,
                    [this, chip](const QVariant& value) { chip->setStyleSheet(chipLook(value.toDouble())); });
            // Sets the starting look now, so the chip is not seen unstyled before the first step
            // of the animation.
            chip->setStyleSheet(chipLook(from));
            change->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            chip->setStyleSheet(chipLook(selected ? 1.0 : 0.0));
        }
        chip->setProperty("selected", selected);
        connect(chip, &QPushButton::clicked, this, [this, id] {
            // A second click on the chosen event clears the choice, the same as "All". The choice
            // is read from the controller at the click, not from the state the chip was built
            // with.
            controller_->selectEvent(id && controller_->selectedEventId() == id ? std::nullopt : id);
        });
        chips_->addWidget(chip);
    }
    if (pages > 1) arrow(QStringLiteral("chipsDown"), QStringLiteral("\u25BC"), filterPage_ < pages - 1, filterPage_ + 1);
    chips_->addStretch();
    // Made anew, the chips stay before the view choice beside them.
    QList<QWidget*> made;
    // The stretch at the end is an item without a widget and is passed over.
    for (int i = 0; i < chips_->count(); ++i)
        if (QWidget* w = chips_->itemAt(i)->widget()) made << w;
    placeTabStopsBefore(made, viewMenu_);
}

// Gives the style for a chip that is `selected` of the way to being chosen, from 0 to 1. The three
// colours are blended; what cannot be blended, the weight and the hover rule, switches at 0.5.
QString StudentAttendanceDialog::chipLook(double selected) const
{
    const QColor primary = palette().color(QPalette::Highlight);
    const auto mix = [selected](const QColor& off, const QColor& on) {
        // Moves each channel in a straight line: from 0.2 to 1.0 at a `selected` of 0.25 gives 0.2
        // + 0.8 * 0.25 = 0.4.
        const auto channel = [selected](float a, float b) { return a + (b - a) * float(selected); };
        return QColor::fromRgbF(channel(off.redF(), on.redF()), channel(off.greenF(), on.greenF()),
                                channel(off.blueF(), on.blueF()), channel(off.alphaF(), on.alphaF()));
    };
    // The highlight colour at zero alpha, not Qt's transparent, which is black: the ground then
    // fades in within its own hue and does not pass through grey.
    QColor clear = primary;
    clear.setAlpha(0);
    // Whole rules: the program's filled button look must not reach an unselected chip.
    const QString hover = selected < 0.5 ? QStringLiteral("QPushButton:hover{background:%1;}").arg(appColors().surfaceVariant.name())
                                         : QString();
    // The ground is written with its alpha (HexArgb), as an unselected chip is see-through. Text
    // and border use the plain form, which drops alpha.
    return QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:10px;padding:3px 10px;"
                          "font-weight:%4;}")
               .arg(mix(clear, primary).name(QColor::HexArgb),
                    mix(AppTheme::current().scheme.onSurface, palette().color(QPalette::HighlightedText)).name(),
                    mix(appColors().border, primary).name(), selected < 0.5 ? QStringLiteral("400") : QStringLiteral("600")) +
           hover;
}

// Brings the whole dialog in line with the controller, after each changed signal and once from the
// constructor. It reads the controller and sets nothing on it, so it can run at any time once the
// widgets are built.
void StudentAttendanceDialog::refresh()
{
    periodLabel_->setText(periodText(controller_->view(), controller_->selectedDate()));
    const auto& stats = controller_->stats();
    figures_[0]->setText(QString::number(stats.value(QStringLiteral("present"))));
    figures_[1]->setText(QString::number(stats.value(QStringLiteral("absent"))));
    figures_[2]->setText(QString::number(stats.value(QStringLiteral("late"))));
    figures_[3]->setText(HistoryFmt::rateText(stats));
    showView(controller_->view());
    refreshChips();
    // Deleting the old view also takes it out of content_ and clears shown_, so two views never
    // share the space. On the first run shown_ is null and the delete does nothing.
    delete shown_.data();
    if (controller_->loading()) {
        // The first load: a spinner in the content area, the header and filters above it.
        auto* busy = new QWidget(this);
        busy->setObjectName(QStringLiteral("historyLoading"));
        auto* centre = new QVBoxLayout(busy);
        centre->addStretch();
        centre->addWidget(new BusySpinner(32, busy), 0, Qt::AlignCenter);
        centre->addStretch();
        shown_ = busy;
    } else {
        AttendanceHistoryActions actions;
        // The view keeps these actions, so they hold a guarded pointer: one that is called after
        // the dialog has gone does nothing.
        QPointer<StudentAttendanceDialog> self(this);
        actions.openRecord = [self](const AttendanceRecord& r) {
            if (self) self->showRecordDetails(r);
        };
        actions.openPending = [self](const PendingSession& p) {
            if (self) self->showPendingSessionDetails(p);
        };
        actions.openDayDetails = [self](QDate day) {
            if (self) self->showDayDetails(day);
        };
        shown_ = AttendanceHistoryViews::build(*controller_, actions, today_, this);
    }
    content_->addWidget(shown_);
    // The new view is a child of the dialog made after a notice shown on it
    // (the marking's): the notice stays above it.
    if (NotificationCard* notice = EnhancedSnackBar::current(); notice && notice->parentWidget() == this) notice->raise();
}

// Lists one day: first the sessions not marked yet, as buttons that lead to marking, then the
// records, as plain text. Both come from what the controller holds now, and the sheet does not
// follow later changes.
QDialog* StudentAttendanceDialog::showDayDetails(QDate day)
{
    QFormLayout* rows = nullptr;
    QDialog* d = sheet(this, longDay(day), &rows);
    d->setFixedWidth(400);
    for (const PendingSession& p : controller_->pendingSessions()) {
        if (p.date != day) continue;
        auto* tile = new QPushButton(inProgramLanguage("\u23F1 %1 \u2014 Not marked", "\u23F1 %1 \u2014 غير مسجل").arg(p.event.name), d);
        tile->setObjectName(QStringLiteral("pendingTile"));
        tile->setStyleSheet(QStringLiteral("color:%1;text-align:left;").arg(HistoryFmt::pendingColor().name()));
        // The session is captured by value, since the controller's list may be replaced while the
        // sheet is open. Closing only schedules the sheet's deletion, so the button whose click is
        // running is still there when the next sheet opens.
        connect(tile, &QPushButton::clicked, this, [this, d, p] {
            d->close();
            showPendingSessionDetails(p);
        });
        rows->addRow(tile);
    }
    for (const AttendanceRecord& r : controller_->records()) {
        if (r.attendanceDate.date() != day) continue;
        // One label with a line for each fact: symbol and event, then status, then the times and
        // the note where they exist. Each optional part brings its own line break, so a missing
        // one leaves no empty line.
        QString text = HistoryFmt::statusSymbol(r.status) + QLatin1Char(' ') +
                       AttendanceHistoryViews::eventName(*controller_, r.eventId, inProgramLanguage("Unknown Event", "حدث غير معروف")) +
                       QLatin1Char('\n') + HistoryFmt::statusName(r.status, !programIsArabic());
        if (r.checkInTime) text += inProgramLanguage("\nCheck-in: ", "\nالدخول: ") + clock(*r.checkInTime, "HH:mm");
        if (r.checkOutTime) text += inProgramLanguage("\nCheck-out: ", "\nالخروج: ") + clock(*r.checkOutTime, "HH:mm");
        if (r.notes && !r.notes->isEmpty()) text += inProgramLanguage("\nNote: ", "\nملاحظة: ") + *r.notes;
        auto* tile = new QLabel(text, d);
        tile->setObjectName(QStringLiteral("recordTile"));
        tile->setStyleSheet(QStringLiteral("color:%1;").arg(HistoryFmt::statusColor(r.status).name()));
        rows->addRow(tile);
    }
    addClose(d);
    d->open();
    return d;
}

// Copies what it shows into labels and keeps no reference to `r`, so the record may go away while
// the sheet is open. Rows for missing times or an empty note are left out.
QDialog* StudentAttendanceDialog::showRecordDetails(const AttendanceRecord& r)
{
    QFormLayout* rows = nullptr;
    const QString event = AttendanceHistoryViews::eventName(*controller_, r.eventId, inProgramLanguage("Attendance Record", "سجل حضور"));
    QDialog* d = sheet(this, event, &rows, HistoryFmt::statusSymbol(r.status), HistoryFmt::statusColor(r.status), true);
    rows->addRow(inProgramLanguage("Status", "الحالة"), coloured(HistoryFmt::statusName(r.status, !programIsArabic()), HistoryFmt::statusColor(r.status), d));
    rows->addRow(inProgramLanguage("Date", "التاريخ"), new QLabel(longDay(r.attendanceDate.date()), d));
    if (r.checkInTime) rows->addRow(inProgramLanguage("Check-in", "تسجيل الدخول"), new QLabel(clock(*r.checkInTime, "h:mm AP"), d));
    if (r.checkOutTime) rows->addRow(inProgramLanguage("Check-out", "تسجيل الخروج"), new QLabel(clock(*r.checkOutTime, "h:mm AP"), d));
    if (r.checkInTime && r.checkOutTime) {
        // Arabic units on an Arabic sheet ("1 س 5 د"), not "1h 5m".
        const qint64 minutes = r.checkInTime->secsTo(*r.checkOutTime) / 60;
        const QString duration = !programIsArabic() ? HistoryFmt::durationText(minutes)
                                 : minutes < 60     ? QStringLiteral("%1 د").arg(minutes)
                                                    : QStringLiteral("%1 س %2 د").arg(minutes / 60).arg(minutes % 60);
        rows->addRow(inProgramLanguage("Duration", "المدة"), new QLabel(duration, d));
    }
    if (r.notes && !r.notes->isEmpty()) rows->addRow(inProgramLanguage("Notes", "ملاحظات"), new QLabel(*r.notes, d));
    addClose(d);
    d->open();
    return d;
}

// Shows a session nobody has marked, with the two buttons that mark it. Opened from the view's
// pending action or from a tile in showDayDetails().
QDialog* StudentAttendanceDialog::showPendingSessionDetails(const PendingSession& session)
{
    QFormLayout* rows = nullptr;
    QDialog* d = sheet(this, session.event.name, &rows, QStringLiteral("\u23F1"), HistoryFmt::pendingColor());
    rows->addRow(inProgramLanguage("Status", "الحالة"), coloured(inProgramLanguage("NOT MARKED", "غير مسجل"), HistoryFmt::pendingColor(), d));
    rows->addRow(inProgramLanguage("Date", "التاريخ"), new QLabel(longDay(session.date), d));
    // An event with open time gets no hours, even if some are stored. Otherwise start and end are
    // tested apart, so an event with one of them shows that one.
    if (const auto& hours = session.event.timeConstraint; hours && !hours->isOpenTime) {
        if (hours->startTime)
            rows->addRow(inProgramLanguage("Start Time", "وقت البدء"), new QLabel(clock(*hours->startTime, "h:mm AP"), d));
        if (hours->endTime)
            rows->addRow(inProgramLanguage("End Time", "وقت الانتهاء"), new QLabel(clock(*hours->endTime, "h:mm AP"), d));
    }
    if (session.event.description && !session.event.description->isEmpty())
        rows->addRow(inProgramLanguage("Description", "الوصف"), new QLabel(*session.event.description, d));
    auto* buttons = new QHBoxLayout;
    // The status word does three jobs: it names the button ("presentButton"), picks its colour and
    // is what mark() stores. The text is for the reader alone. Dialog and session are captured by
    // value because the click comes after this method has returned.
    const auto action = [this, d, session, buttons](const QString& text, const QString& status) {
        auto* b = new QPushButton(text, d);
        b->setObjectName(status + QStringLiteral("Button"));
        // The status colour, deep enough for its white words to read.
        b->setStyleSheet(QStringLiteral("background:%1;color:white;padding:6px;")
                             .arg(readableTone(HistoryFmt::statusColor(status), Qt::white).name()));
        connect(b, &QPushButton::clicked, this, [this, d, session, status] { mark(d, session, status); });
        buttons->addWidget(b, 1);
    };
    action(inProgramLanguage("\u2714 Present", "\u2714 حاضر"), QStringLiteral("present"));
    action(inProgramLanguage("\u2716 Absent", "\u2716 غائب"), QStringLiteral("absent"));
    // Must come before addClose(), which appends below it; the marking buttons then stand above
    // Close.
    static_cast<QVBoxLayout*>(d->layout())->addLayout(buttons);
    addClose(d);
    d->open();
    return d;
}

// Stores the status through the controller and closes the sheet only when that worked. On an error
// the sheet stays open with its buttons, so the user can try again, and the message appears on the
// history dialog.
void StudentAttendanceDialog::mark(QDialog* sheetDialog, const PendingSession& session, const QString& status)
{
    const std::optional<QString> error = controller_->markAttendance(session, status);
    if (error) {
        EnhancedSnackBar::showError(this, *error);
        return;
    }
    // The session and the status are references into the button's own connection. They can still
    // be read below, because close() leaves the deletion of the sheet for later.
    sheetDialog->close();
    // Any status other than "present" is announced as absent, which fits the two buttons that lead
    // here. A third button would need its own wording.
    const bool present = status == QLatin1String("present");
    EnhancedSnackBar::showCustom(this, HistoryFmt::statusColor(status), QIcon(),
                                 inProgramLanguage("Marked as ", "تم التسجيل كـ ") + (present ? inProgramLanguage("Present", "حاضر") : inProgramLanguage("Absent", "غائب")),
                                 {}, {}, EnhancedSnackBar::Duration(2000));
}

void StudentAttendanceDialog::requestSwitch(Switch next)
{
    // Stored before accept(), which sends finished() at once: the handler in routePage() reads the
    // switch from there, and show() reads it when exec() returns.
    switch_ = std::move(next);
    accept();
}

// Reads the contact's students that are not marked deleted, in id order, so the menu keeps the
// same order from one opening to the next.
std::optional<std::vector<LinkedStudentInfo>> StudentAttendanceDialog::linkedStudentsOf(AppDatabase& db,
                                                                                        const QString& contactId)
{
    std::vector<LinkedStudentInfo> children;
    for (const auto& row : db.connection().query("SELECT id, first_name, last_name FROM students WHERE "
                                                 "parent_contact_id = ? AND deleted_at IS NULL ORDER BY id",
                                                 {contactId}))
        children.push_back({row.valueAt(0).integer(), row.valueAt(1).text() + QLatin1Char(' ') + row.valueAt(2).text()});
    // No students gives nullopt, not an empty list; buildSwitcher() leaves out the menu for
    // either.
    if (children.empty()) return std::nullopt;
    return children;
}

// Blocks until the last dialog is closed, however many switches were made on the way. With a null
// context nothing is shown.
void StudentAttendanceDialog::show(QWidget* context, AppDatabase& db, qint64 studentId, const QString& studentName,
                                   StudentAttendanceOptions options)
{
    std::optional<Switch> next = Switch{studentId, studentName, std::move(options)};
    QPointer<QWidget> guard(context);
    // Each switch closes the dialog and opens the other person's afresh.
    while (next && guard) {
        // The date is read again for each dialog, so a switch made after midnight opens with the
        // new day as today.
        StudentAttendanceDialog dialog(db, next->studentId, next->name, next->options,
                                       QDate::currentDate(), {}, context);
        dialog.exec();
        // Empty after a plain close, which ends the loop; otherwise it holds the next person, with
        // the options that person's dialog needs.
        next = dialog.requestedSwitch();
    }
}

// Builds the dialog as a page from three kinds of arguments. A student id alone shows that student
// with no switcher; a student id with a contact id adds the way back; a contact id without a
// student id shows the contact and its linked students.
QWidget* StudentAttendanceDialog::routePage(AppDatabase& db, const routes::StudentAttendanceArgs& arguments)
{
    StudentAttendanceOptions options;
    qint64 studentId = arguments.studentId.value_or(0);
    QString name = arguments.studentName;
    if (!arguments.contactId.isEmpty()) {
        options.contactId = arguments.contactId;
        options.contactName = arguments.contactName;
        if (!arguments.studentId) {
            options.isContact = true;
            // Read from the database for each contact page, since the route's arguments carry only
            // ids and names. Coming back from a student therefore shows the list as it is now.
            options.linkedStudents = linkedStudentsOf(db, *options.contactId);
            studentId = 0;
            name = *options.contactName;
        }
    }
    auto* page = new StudentAttendanceDialog(db, studentId, name, std::move(options),
                                             QDate::currentDate());
    // Runs for accept and reject alike; the stored switch tells them apart. The database is
    // captured by reference, so it must outlive the page.
    connect(page, &QDialog::finished, page, [&db, page] {
        // Looked up when the page finishes, not when it is made: the page is created without a
        // parent and gets one only when it is placed.
        Navigator* navigator = nearestNavigator(page->parentWidget());
        std::optional<routes::StudentAttendanceArgs> next;
        if (const auto& to = page->requestedSwitch()) {
            next.emplace();
            next->contactId = to->options.contactId.value_or(QString());
            next->contactName = to->options.contactName.value_or(QString());
            // For a contact the student id stays unset, which is what routePage() takes as the
            // sign for contact mode; passing 0 would open a student with the id 0.
            if (!to->options.isContact) {
                next->studentId = to->studentId;
                next->studentName = to->name;
            }
        }
        // Without a navigator around it the page opens the next person itself. It then goes by
        // deleteLater(), because its own signal is still running.
        if (!navigator) {
            if (next) routePage(db, *next)->setVisible(true);
            page->deleteLater();
            return;
        }
        if (!next)
            navigator->pop();
        else
            navigator->pushReplacement(routePage(db, *next));
    });
    return page;
}

// Opens the history in contact mode. The name is used twice: as the heading now, and in the
// options as the name to return to from a student. The student list is read once here and travels
// in the options through the switches that show() makes.
void StudentAttendanceDialog::showForContact(QWidget* context, AppDatabase& db, const QString& contactId,
                                             const QString& contactName)
{
    StudentAttendanceOptions options;
    options.contactId = contactId;
    options.contactName = contactName;
    options.isContact = true;
    options.linkedStudents = linkedStudentsOf(db, contactId);
    show(context, db, 0, contactName, std::move(options));
}

}  // namespace orvo
