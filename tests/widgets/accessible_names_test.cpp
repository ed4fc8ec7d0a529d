// The names assistive tools read (given by the program-wide naming) and the
// check that reads them and walks the Tab chain, on small windows offscreen:
// each case is a fault the check must name, or its mended form it must pass.
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"
#include "app/widgets/accessible_names.h"
#include "app/widgets/accessible_parts.h"
#include "app/widgets/calendar_days_accessible.h"
#include "app/widgets/focus_ring.h"
#include "app/widgets/language_change.h"
#include "tests/support/accessibility_check.h"
#include "tests/support/screenshot.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using orvo::AccessibleNames;
using orvo::test::accessibilityFindings;

// Needs a QApplication to be running already: with a plain QCoreApplication, or none, the cast
// gives null and there is nothing to dereference.
QApplication& app()
{
    return *qobject_cast<QApplication*>(QCoreApplication::instance());
}

// Tests add their widgets to column_ and then call show(), so that layout, focus and screen
// positions are real by the time an accessible interface or the check reads them.
class AccessibleNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs before each test on the one application, so both installs are repeated within
        // a run and have to bear that.
        AccessibleNames::install(app());
        orvo::FocusRing::install(app());
        fresh();
    }

    // A new empty window, white, styled as the program styles its screens.
    void fresh()
    {
        // The assignment deletes the previous window with its children, so widget pointers from an
        // earlier case are dead from here on. column_ dangles too until it is set again below.
        owned_ = std::make_unique<QWidget>();
        // The white rule comes last, so it wins over earlier rules of equal weight, and a QWidget
        // selector matches subclasses as well. Controls that need another ground set a sheet of
        // their own.
        owned_->setStyleSheet(orvo::ThemeStyleSheet::build(orvo::AppTheme::current()) +
                              QStringLiteral("QWidget { background: #ffffff; }"));
        column_ = new QVBoxLayout(owned_.get());
    }

    QWidget& window() { return *owned_; }

    void show()
    {
        window().resize(400, 300);
        window().show();
        // Keyboard focus lives in the active window. Without activation the Tab presses and the
        // focus drawing that the cases depend on would not happen.
        QApplication::setActiveWindow(&window());
        // A failed ASSERT returns from this helper, not from the test that called it; the test
        // runs on with the failure recorded.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }

    // The kinds of finding the check reports on the window.
    QStringList kinds()
    {
        // Each finding is matched by its kind and a colon, so a kind that merely begins another
        // one's name does not match. Repeats are dropped: two unnamed fields give one "unnamed".
        // The list keeps the order of first appearance, which counts where it is compared with an
        // expected list.
        QStringList found;
        for (const QString& finding : accessibilityFindings(&window()))
            for (const QString& kind : orvo::test::kAccessibilityKinds)
                if (finding.startsWith(kind + QLatin1Char(':')) && !found.contains(kind)) found << kind;
        return found;
    }

    std::unique_ptr<QWidget> owned_;
    // Borrowed: the window owns its layout, and fresh() replaces both together.
    QVBoxLayout* column_ = nullptr;

};

// A frame that paints itself and takes clicks, as a tile or a card would.
class PaintedTile : public QFrame {
public:
    explicit PaintedTile(QWidget* parent, const QString& text = {}) : QFrame(parent)
    {
        setMinimumHeight(40);
        // The hand cursor is what marks the frame as clickable. A test below swaps it for an arrow
        // and expects the button role to go.
        setCursor(Qt::PointingHandCursor);
        if (!text.isEmpty()) (new QVBoxLayout(this))->addWidget(new QLabel(text, this));
    }
    // Counts mouse releases and nothing else, so a key or an assistive action shows up here only
    // if it reaches the tile as a click.
    int clicks = 0;

protected:
    void mouseReleaseEvent(QMouseEvent*) override { ++clicks; }
};

// A button filled with the theme's focus colour, as Save and Sign In are.
QPushButton* filledButton(QWidget& parent)
{
    auto* button = new QPushButton(QStringLiteral("Save"), &parent);
    const QColor focus = orvo::AppTheme::current().scheme.primary;
    // The focus border is the fill made 8 percent brighter, a line that hardly differs from what
    // surrounds it. Focus on this button is therefore readable only if something else, such as the
    // ring, shows it.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: #ffffff; border: none; padding: 10px; }"
                                         " QPushButton:focus { border: 1px solid %2; }")
                              .arg(focus.name(), focus.lighter(108).name()));
    return button;
}

// A button four widgets down from the window's column.
QPushButton* nestedButton(QWidget& window, QVBoxLayout& column, const QString& text)
{
    QWidget* holder = &window;
    QWidget* top = nullptr;
    // Each pass puts a group inside the last one, and the pass that adds a child also gives the
    // holder its layout. The window is left out because it has its column already. After three
    // passes top is the outermost group, which alone goes into the column, and holder the
    // innermost, which takes the button as the fourth level.
    for (int level = 0; level < 3; ++level) {
        auto* group = new QWidget(holder);
        if (holder != &window) (new QVBoxLayout(holder))->addWidget(group);
        if (!top) top = group;
        holder = group;
    }
    auto* button = new QPushButton(text, holder);
    (new QVBoxLayout(holder))->addWidget(button);
    column.addWidget(top);
    return button;
}

QComboBox* typeList(QWidget& parent)
{
    auto* list = new QComboBox(&parent);
    // Filling an empty combo box makes its first item current, so the list shows "Retail" from the
    // start.
    list->addItems({QStringLiteral("Retail"), QStringLiteral("Wholesale")});
    return list;
}

// Five buttons placed down `parent`, 45 pixels apart; the height they take.
int buttonColumn(QWidget& parent)
{
    // Positions are fixed, not laid out, so a short parent cuts the buttons off instead of
    // squeezing them. They start at 5, 50, 95, 140 and 185; in a parent 90 pixels high the first
    // two fit (the second ends at 84) and the third lies wholly outside.
    for (int i = 0; i < 5; ++i) {
        auto* button = new QPushButton(QStringLiteral("Option %1").arg(i + 1), &parent);
        button->setGeometry(10, 5 + i * 45, 200, 34);
    }
    return 5 + 5 * 45;
}

QPlainTextEdit* notesBox(QWidget& parent)
{
    // Qt's default for this box is to type a tab character on Tab. Nothing here changes that, so
    // the case using the box shows whether the program has.
    auto* box = new QPlainTextEdit(&parent);
    box->setPlaceholderText(QStringLiteral("Notes"));
    box->setFixedHeight(60);
    return box;
}

// A button that takes Tab as a key of its own, as an address field once did.
class TabKeeper : public QPushButton {
public:
    explicit TabKeeper(QWidget* parent) : QPushButton(QStringLiteral("Address"), parent) {}

protected:
    bool event(QEvent* event) override
    {
        // Returning true here ends the event before QWidget would turn Tab into a move of the
        // focus. Shift+Tab arrives as Key_Backtab and still gets through.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) return true;
        return QPushButton::event(event);
    }
};

// A month calendar on January 2027 that leaves the days of the months
// beside it blank, as the leave and agenda calendars do.
class OwnMonthCalendar : public QCalendarWidget {
public:
    explicit OwnMonthCalendar(QWidget* parent) : QCalendarWidget(parent)
    {
        // 1 January 2027 is a Friday. With weeks starting on Sunday the first row opens with five
        // days of December, so the grid is sure to hold cells that paintCell leaves blank.
        setSelectedDate(QDate(2027, 1, 2));
        setFirstDayOfWeek(Qt::Sunday);
        setVerticalHeaderFormat(NoVerticalHeader);
        setMinimumHeight(220);
    }

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override
    {
        // Comparing months without the year is enough, since a grid of six weeks cannot hold the
        // same month of two years. The skipped cells stay unpainted, yet their dates remain in the
        // table for assistive tools to read.
        if (date.month() == monthShown()) QCalendarWidget::paintCell(painter, rect, date);
    }
};

// A grid that takes the keys of its days itself, a header with the
// month's chevrons along its top, as the calendar's month view is.
class HeadedGrid : public QWidget {
public:
    // The grid is a stop and so are the two chevrons inside it. Tab order follows creation unless
    // changed: the grid first, then previous, then next. The two cases using this class differ in
    // whether that order is kept.
    explicit HeadedGrid(QWidget* parent) : QWidget(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(QStringLiteral("Month"));
        setMinimumHeight(180);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        auto* header = new QWidget(this);
        auto* row = new QHBoxLayout(header);
        previous = new QToolButton(header);
        previous->setToolTip(QStringLiteral("Previous month"));
        next = new QToolButton(header);
        next->setToolTip(QStringLiteral("Next month"));
        row->addWidget(previous);
        row->addStretch(1);
        row->addWidget(next);
        column->addWidget(header);
        // The stretch holds the header at the top and leaves the space below it as the part that
        // is the grid's own.
        column->addStretch(1);
    }
    QToolButton* previous = nullptr;
    QToolButton* next = nullptr;
};

// One row of the table: build fills a window fresh from fresh(), before it is shown. An empty
// kinds list means the check must stay silent.
struct CheckCase {
    const char* what;
    std::function<void(QWidget&, QVBoxLayout&)> build;
    QStringList kinds;  // what the check must report, and nothing else
};

TEST_F(AccessibleNamesTest, TheCheckNamesEachFaultAndPassesItsMendedForm)
{
    const QList<CheckCase> cases{
        {"an icon button stripped of its name",
         [](QWidget& w, QVBoxLayout& c) { c.addWidget(new QToolButton(&w)); },
         {QStringLiteral("unnamed")}},
        {"an icon button named by its tooltip",
         [](QWidget& w, QVBoxLayout& c) {
             auto* button = new QToolButton(&w);
             button->setToolTip(QStringLiteral("Delete"));
             c.addWidget(button);
         },
         {}},
        {"a field with only a placeholder",
         [](QWidget& w, QVBoxLayout& c) {
             auto* field = new QLineEdit(&w);
             field->setPlaceholderText(QStringLiteral("Search products"));
             c.addWidget(field);
         },
         {}},
        {"a field under its label",
         [](QWidget& w, QVBoxLayout& c) {
             // No buddy is set. The field can get its name only from the label's place before it.
             c.addWidget(new QLabel(QStringLiteral("Price"), &w));
             c.addWidget(new QLineEdit(&w));
         },
         {}},
        {"a field with no label, placeholder or tooltip",
         [](QWidget& w, QVBoxLayout& c) { c.addWidget(new QLineEdit(&w)); },
         {QStringLiteral("unnamed")}},
        {"a painted tile that takes clicks and shows no text",
         [](QWidget& w, QVBoxLayout& c) { c.addWidget(new PaintedTile(&w)); },
         {QStringLiteral("not exposed")}},
        {"a painted tile read as a button by its text",
         [](QWidget& w, QVBoxLayout& c) { c.addWidget(new PaintedTile(&w, QStringLiteral("Coffee Beans"))); },
         {}},
        {"a decorative frame in the Tab chain",
         [](QWidget& w, QVBoxLayout& c) {
             auto* frame = new QFrame(&w);
             frame->setMinimumHeight(40);
             // The focus policy makes the frame a stop although it offers nothing to press or type
             // into, which is the fault here.
             frame->setFocusPolicy(Qt::StrongFocus);
             c.addWidget(frame);
         },
         {QStringLiteral("wrong role")}},
        {"Tab going up from the lowest button to the middle one",
         [](QWidget& w, QVBoxLayout& c) {
             auto* upper = new QPushButton(QStringLiteral("Upper"), &w);
             auto* middle = new QPushButton(QStringLiteral("Middle"), &w);
             auto* lower = new QPushButton(QStringLiteral("Lower"), &w);
             for (QWidget* button : std::initializer_list<QWidget*>{upper, middle, lower}) c.addWidget(button);
             // Leaves the chain Upper, Lower, Middle while the column shows Upper, Middle, Lower,
             // so the last step climbs.
             QWidget::setTabOrder(upper, lower);
             QWidget::setTabOrder(lower, middle);
         },
         {QStringLiteral("order")}},
        // A stop holding stops is read where its own part lies: below its
        // header. (A button before it, as on a page: the toolkit does not
        // move a window's first stop after its own children.)
        {"a grid taking the keys of its days, its header's chevrons first",
         [](QWidget& w, QVBoxLayout& c) {
             c.addWidget(new QPushButton(QStringLiteral("Today"), &w));
             auto* grid = new HeadedGrid(&w);
             // Moves the grid behind the second chevron: Today, previous, next, grid. The focus
             // then goes along the header and down to the days.
             QWidget::setTabOrder(grid->next, grid);
             c.addWidget(grid);
         },
         {}},
        {"the same grid, its days before the chevrons above them",
         [](QWidget& w, QVBoxLayout& c) {
             c.addWidget(new QPushButton(QStringLiteral("Today"), &w));
             // The chain stays as created: Today, grid, previous, next. The step from the days to
             // the first chevron goes up, although the chevrons are children of the grid.
             c.addWidget(new HeadedGrid(&w));
         },
         {QStringLiteral("order")}},
        {"a scrolling frame in the Tab chain that holds a stop of its own",
         [](QWidget& w, QVBoxLayout& c) {
             auto* frame = new QAbstractScrollArea(&w);
             frame->setFocusPolicy(Qt::StrongFocus);
             // The button inside does not excuse the frame, which is a stop in itself and is
             // judged as one.
             auto* inside = new QPushButton(QStringLiteral("Pay"), frame->viewport());
             inside->move(4, 4);
             c.addWidget(frame);
         },
         {QStringLiteral("wrong role")}},
        {"a scroll area holding stops, left by Tab (the stops are reached)",
         [](QWidget& w, QVBoxLayout& c) {
             auto* area = new QScrollArea(&w);
             // Made without a parent because setWidget below takes ownership of it.
             auto* inner = new QWidget;
             (new QVBoxLayout(inner))->addWidget(new QPushButton(QStringLiteral("Pay"), inner));
             area->setWidget(inner);
             area->setWidgetResizable(true);
             c.addWidget(area);
         },
         {}},
        {"a ring over a header painted in the focus colour itself",
         [](QWidget& w, QVBoxLayout& c) {
             auto* header = new QFrame(&w);
             header->setObjectName(QStringLiteral("header"));
             // The selector names this one frame. A bare QFrame or QWidget rule would spread the
             // fill to the widgets inside it.
             header->setStyleSheet(QStringLiteral("QFrame#header { background: %1; }")
                                       .arg(orvo::AppTheme::current().scheme.primary.name()));
             (new QVBoxLayout(header))->addWidget(new QPushButton(QStringLiteral("Save"), header));
             c.addWidget(header);
         },
         {}},
        // The faults the check once passed, each beside its mended form.
        {"a button filled with the focus colour, its focus a line of that colour",
         [](QWidget& w, QVBoxLayout& c) {
             auto* button = filledButton(w);
             // Opts the button out of the ring, leaving its own one-pixel border as the sole sign
             // of focus. The next case is the same button without this call.
             orvo::FocusRing::setDrawsOwnFocus(button);
             c.addWidget(button);
         },
         {QStringLiteral("no ring")}},
        {"a button filled with the focus colour, ringed",
         [](QWidget& w, QVBoxLayout& c) { c.addWidget(filledButton(w)); },
         {}},
        {"a filled button that fills its parent, ringed over its own edge",
         [](QWidget& w, QVBoxLayout& c) {
             auto* holder = new QWidget(&w);
             auto* inside = new QVBoxLayout(holder);
             // With no margins the button's edges are its parent's edges too. There is no room
             // outside them within the parent, so the ring has to lie over the button.
             inside->setContentsMargins(0, 0, 0, 0);
             inside->addWidget(filledButton(*holder));
             c.addWidget(holder);
         },
         {}},
        {"a text field drawing its own focus whose frame does not change",
         [](QWidget& w, QVBoxLayout& c) {
             auto* field = new QLineEdit(&w);
             field->setPlaceholderText(QStringLiteral("Barcode"));
             // Both states share one border, so taking the focus changes nothing in the frame.
             field->setStyleSheet(QStringLiteral("QLineEdit, QLineEdit:focus { border: 1px solid #9e9e9e; padding: 4px; }"));
             orvo::FocusRing::setDrawsOwnFocus(field);
             c.addWidget(field);
         },
         {QStringLiteral("no ring")}},
        {"a text field drawing its own focus, its frame darkened",
         [](QWidget& w, QVBoxLayout& c) {
             auto* field = new QLineEdit(&w);
             field->setPlaceholderText(QStringLiteral("Barcode"));
             // The border grows from 1 to 2 pixels as the padding shrinks from 4 to 3. Both add up
             // to 5, so the text does not shift when the focus arrives.
             field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #9e9e9e; padding: 4px; }"
                                                 " QLineEdit:focus { border: 2px solid #0d3c8c; padding: 3px; }"));
             orvo::FocusRing::setDrawsOwnFocus(field);
             c.addWidget(field);
         },
         {}},
        {"Tab back up across groups nested four deep",
         [](QWidget& w, QVBoxLayout& c) {
             QPushButton* upper = nestedButton(w, c, QStringLiteral("Upper"));
             QPushButton* lower = nestedButton(w, c, QStringLiteral("Lower"));
             QPushButton* bottom = nestedButton(w, c, QStringLiteral("Bottom"));
             // Gives Lower, Upper, Bottom. The buttons share no parent below the window, so the
             // climb from Lower to Upper can be seen only by comparing positions across the
             // groups.
             QWidget::setTabOrder(lower, upper);
             QWidget::setTabOrder(upper, bottom);
         },
         {QStringLiteral("order")}},
        {"groups nested four deep, Tab going down",
         [](QWidget& w, QVBoxLayout& c) {
             nestedButton(w, c, QStringLiteral("Upper"));
             nestedButton(w, c, QStringLiteral("Lower"));
         },
         {}},
        {"a list named by the value it shows",
         [](QWidget& w, QVBoxLayout& c) {
             QComboBox* list = typeList(w);
             // The name becomes "Retail", which repeats the value and does not say what the list
             // is for. A name is present, so this is a finding apart from "unnamed".
             list->setAccessibleName(list->currentText());
             c.addWidget(list);
         },
         {QStringLiteral("named by value")}},
        {"a list with no label",
         [](QWidget& w, QVBoxLayout& c) { c.addWidget(typeList(w)); },
         {QStringLiteral("unnamed")}},
        {"a list under its label",
         [](QWidget& w, QVBoxLayout& c) {
             c.addWidget(new QLabel(QStringLiteral("Type"), &w));
             c.addWidget(typeList(w));
         },
         {}},
        {"a stop cut off by a frame that does not scroll",
         [](QWidget& w, QVBoxLayout& c) {
             auto* frame = new QFrame(&w);
             // Cuts the column after its second button. A plain frame cannot scroll, so the other
             // three can take the focus but are never seen.
             frame->setFixedHeight(90);
             buttonColumn(*frame);
             c.addWidget(frame);
         },
         {QStringLiteral("hidden")}},
        {"the same stops in a scroll area, scrolled to as Tab reaches them",
         [](QWidget& w, QVBoxLayout& c) {
             auto* area = new QScrollArea(&w);
             area->setFixedHeight(90);
             auto* inner = new QWidget;
             // The call both creates the buttons and returns their height, 5 + 5 * 45 = 230. The
             // fixed size keeps the inner widget taller than the area's 90 pixels, so there is
             // something to scroll.
             inner->setFixedSize(300, buttonColumn(*inner));
             area->setWidget(inner);
             c.addWidget(area);
         },
         {}},
        {"a control that keeps Tab for itself",
         [](QWidget& w, QVBoxLayout& c) {
             c.addWidget(new TabKeeper(&w));
             // A second stop, so that Tab has somewhere to go and staying on the first one means
             // something.
             c.addWidget(new QPushButton(QStringLiteral("Save"), &w));
         },
         {QStringLiteral("trap")}},
        {"a calendar whose days are read by Qt's table alone, by their numbers",
         [](QWidget& w, QVBoxLayout& c) {
             auto* calendar = new QCalendarWidget(&w);
             calendar->setSelectedDate(QDate(2027, 1, 2));
             // Renamed, its table is no longer the one the program reads.
             calendar->findChild<QTableView*>()->setObjectName(QStringLiteral("days"));
             c.addWidget(calendar);
         },
         {QStringLiteral("unnamed")}},
        {"a calendar whose days are read by their dates",
         [](QWidget& w, QVBoxLayout& c) {
             auto* calendar = new QCalendarWidget(&w);
             calendar->setSelectedDate(QDate(2027, 1, 2));
             c.addWidget(calendar);
         },
         {}},
        {"a calendar leaving the months beside its own blank, their days still read",
         [](QWidget& w, QVBoxLayout& c) { c.addWidget(new OwnMonthCalendar(&w)); },
         {QStringLiteral("blank")}},
        {"the same calendar marked so, those days left out",
         [](QWidget& w, QVBoxLayout& c) {
             auto* calendar = new OwnMonthCalendar(&w);
             // Blank painting and this mark are separate: paintCell decides what is seen, the mark
             // what the tools are told. A calendar that overrides the one needs the other.
             orvo::CalendarDaysAccessible::showOnlyItsMonth(calendar);
             c.addWidget(calendar);
         },
         {}},
        {"a part of a stop that hands its focus to it, read by Qt as focused itself",
         [](QWidget& w, QVBoxLayout& c) {
             auto* field = new QLineEdit(&w);
             field->setPlaceholderText(QStringLiteral("Address"));
             auto* hint = new QLabel(QStringLiteral("Street, city"), field);
             // hasFocus() follows the proxy, so while the field has the focus the label reports it
             // as well, and two objects claim it at once.
             hint->setFocusProxy(field);
             c.addWidget(field);
         },
         {QStringLiteral("focused twice")}},
        {"a date field, the text part of which Qt reads as a plain widget",
         [](QWidget& w, QVBoxLayout& c) {
             c.addWidget(new QLabel(QStringLiteral("Start"), &w));
             c.addWidget(new QDateTimeEdit(QDateTime(QDate(2027, 1, 2), QTime(9, 0)), &w));
         },
         {}},
        {"a text box, which passes Tab on in this program",
         [](QWidget& w, QVBoxLayout& c) {
             c.addWidget(notesBox(w));
             c.addWidget(new QPushButton(QStringLiteral("Save"), &w));
         },
         {}},
    };
    int shot = 0;
    for (const CheckCase& c : cases) {
        fresh();
        c.build(window(), *column_);
        // Called after build, so that the layout and the activation cover the widgets of the case.
        show();
        // With the focus on its first stop by Tab: what the ring looks like on each case.
        QTest::keyClick(&window(), Qt::Key_Tab);
        // Pictures are numbered by place in the table; a case put in the middle renumbers those
        // after it.
        orvo::test::grabToPng(&window(), QStringLiteral("accessibility_case_%1").arg(shot++));
        // The message runs the check a second time for its full text, but gtest evaluates it only
        // when the comparison fails.
        EXPECT_EQ(kinds(), c.kinds) << c.what << "\n"
                                    << accessibilityFindings(&window()).join(QLatin1Char('\n')).toStdString();
    }
}

// The ring's measure, on two grabs of a 20x20 control on white: the pixels
// the focus changed must make a stroke two pixels thick standing out 3:1
// from what it covers and from what lies beside it, on every side.
TEST(AccessibilityCheck, MeasuresTheFocusAgainstWhatItCoversAndWhatIsBesideIt)
{
    const QColor focus(0x1a, 0x56, 0xc4);
    const struct {
        const char* what;
        QColor fill, stroke;
        // With a width of 2, an outset of 3 leaves one clear pixel around the control, 2 touches
        // its edge, and 0 lies on its own outermost two pixels.
        int outset, width;  // the stroke's outer edge beyond the control, its thickness
        // True when the figure reaches 3. By the WCAG contrast formula #9e9e9e on white comes to
        // about 2.7, so the grey ring falls short although it is plainly there.
        bool readable;
    } cases[]{{"a faint ring on white", Qt::white, QColor(0xfa, 0xfa, 0xfa), 3, 2, false},
              {"a grey ring on white", Qt::white, QColor(0x9e, 0x9e, 0x9e), 3, 2, false},
              {"a dark ring a pixel off a white control", Qt::white, focus, 3, 2, true},
              {"a ring of the focus colour around a button filled with it", focus, focus, 3, 2, true},
              {"a ring of the focus colour over the edge of a button filled with it", focus, focus, 0, 2, false},
              {"a ring of the focus colour hugging a button filled with it", focus, focus, 2, 2, false},
              {"a one-pixel black line", Qt::white, Qt::black, 3, 1, false},
              {"a black ring over the edge of a filled button", focus, Qt::black, 0, 2, true}};
    // Leaves ten pixels of white on every side, more than the widest outset, so a ring also has
    // something beyond it to be measured against.
    const QRect control(10, 10, 20, 20);
    for (const auto& c : cases) {
        QImage unfocused(40, 40, QImage::Format_RGB32);
        unfocused.fill(Qt::white);
        QPainter(&unfocused).fillRect(control, c.fill);
        // Shares its pixels with the first image until the painter below writes to it, which
        // leaves the unfocused grab as it was.
        QImage focused = unfocused;
        {
            // Lives in a block of its own so that painting has ended before the image is measured.
            QPainter painter(&focused);
            for (int i = 0; i < c.width; ++i) {
                const int at = c.outset - i;
                painter.setPen(c.stroke);
                // A one-pixel pen draws an outline one pixel wider than the rectangle's width,
                // hence the -1. The control covers pixels 10 to 29; at 3 the rectangle starts at 7
                // with width 25 and is drawn from 7 to 32, three beyond on both sides.
                painter.drawRect(control.adjusted(-at, -at, at - 1, at - 1));
            }
        }
        const double figure = orvo::test::focusContrast(focused, unfocused, control);
        EXPECT_EQ(figure >= 3.0, c.readable) << c.what << " " << figure;
    }
}

// Arabic mirrors the rows: Tab that follows the row from its start reads
// well in both directions; Tab that runs against it is named in both.
TEST_F(AccessibleNamesTest, ReadingOrderFollowsTheLanguagesDirection)
{
    auto* row = new QHBoxLayout;
    auto* first = new QPushButton(QStringLiteral("First"), &window());
    auto* second = new QPushButton(QStringLiteral("Second"), &window());
    auto* third = new QPushButton(QStringLiteral("Third"), &window());
    for (QWidget* button : std::initializer_list<QWidget*>{first, second, third}) row->addWidget(button);
    column_->addLayout(row);
    show();
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        window().setLayoutDirection(direction);
        // Set anew on each pass, because the pass before ended with the order First, Third,
        // Second.
        QWidget::setTabOrder(first, second);
        QWidget::setTabOrder(second, third);
        // A change of direction reaches the layout through posted events. Until they run, the
        // buttons still stand where the previous direction put them.
        QCoreApplication::processEvents();
        EXPECT_TRUE(kinds().isEmpty()) << "direction " << direction;
        // After First and Third the focus has to come back to Second, against the row whichever
        // side it starts from.
        QWidget::setTabOrder(first, third);
        QWidget::setTabOrder(third, second);
        EXPECT_EQ(kinds(), QStringList{QStringLiteral("order")}) << "direction " << direction;
    }
}

// A painted tile is a button to assistive tools and to the keyboard:
// reached by Tab, pressed by Enter, Space or the tools' press action.
TEST_F(AccessibleNamesTest, APaintedTileIsPressedByKeyAndByAssistiveTools)
{
    auto* tile = new PaintedTile(&window(), QStringLiteral("Coffee Beans"));
    column_->addWidget(tile);
    show();
    // The interface belongs to Qt's accessibility cache and goes with the widget; it is not
    // deleted here.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(tile);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->role(), QAccessible::Button);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Coffee Beans"));
    // A QFrame takes no focus by default and PaintedTile sets no policy, so the place in the Tab
    // chain must come from what SetUp installed.
    ASSERT_TRUE(orvo::test::tabStops(&window()).contains(tile));
    tile->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tile, Qt::Key_Return);
    QTest::keyClick(tile, Qt::Key_Space);
    ASSERT_TRUE(face->actionInterface());
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // One click each from Enter, Space and the press action. The exact count also catches a key
    // that is handled twice.
    EXPECT_EQ(tile->clicks, 3);
    tile->setCursor(Qt::ArrowCursor);
    // The same interface is asked again, so the role must be worked out from the widget as it is
    // now and not kept from the first query.
    EXPECT_NE(face->role(), QAccessible::Button) << "no longer taking clicks";
}

// A label without a buddy shows its "&" and is read with it; a mnemonic
// marks a shortcut only on a button or a linked label.
TEST_F(AccessibleNamesTest, APaintedCardIsReadWithTheAmpersandItShows)
{
    auto* card = new PaintedTile(&window(), QStringLiteral("Sync & Data"));
    column_->addWidget(card);
    show();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(card);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Sync & Data"));
}

// A painted switch reads as a check box with its position; a painted chip
// that is one of several choices says which one is chosen. Each a table of
// the widget's states and what the tools read.
TEST_F(AccessibleNamesTest, PaintedSwitchesAndChipsReportTheirStateAsTheyChange)
{
    auto* toggle = new PaintedTile(&window());
    // The tile holds no label to take a name from, so the code gives it one.
    toggle->setAccessibleName(QStringLiteral("Inventory"));
    auto* chip = new PaintedTile(&window(), QStringLiteral("Main store"));
    column_->addWidget(toggle);
    column_->addWidget(chip);
    show();
    QAccessibleInterface* toggleFace = QAccessible::queryAccessibleInterface(toggle);
    QAccessibleInterface* chipFace = QAccessible::queryAccessibleInterface(chip);
    ASSERT_TRUE(toggleFace && chipFace);
    // Has to come before the loop: the first setChosen call turns the chip into one of several
    // choices.
    EXPECT_FALSE(chipFace->state().selectable) << "a tile that chooses nothing is not selectable";
    // Goes both ways, on to off and back. The interfaces were fetched once before the loop, so
    // each must report the new state without being queried again.
    for (const bool on : {true, false, true}) {
        SCOPED_TRACE(on);
        AccessibleNames::setSwitchState(toggle, on);
        AccessibleNames::setChosen(chip, on);
        EXPECT_EQ(toggleFace->role(), QAccessible::CheckBox);
        EXPECT_TRUE(toggleFace->state().checkable);
        // The state's members are one-bit fields of a wider integer; the casts turn them into
        // bools to compare with on.
        EXPECT_EQ(bool(toggleFace->state().checked), on);
        EXPECT_EQ(chipFace->role(), QAccessible::Button);
        EXPECT_TRUE(chipFace->state().selectable);
        EXPECT_EQ(bool(chipFace->state().selected), on);
    }
    // The tools' toggle flips the switch as a click does.
    ASSERT_TRUE(toggleFace->actionInterface());
    EXPECT_TRUE(toggleFace->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    toggleFace->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    // Exactly one: the setSwitchState calls above report a state and must not count as clicks.
    EXPECT_EQ(toggle->clicks, 1);
}

// A Qt button that is one of several choices (a filter tab, a view's
// segment) says which one is chosen too, keeps its name and is pressed.
TEST_F(AccessibleNamesTest, ChoiceButtonsReportWhichIsChosen)
{
    auto* cards = new QToolButton(&window());
    cards->setToolTip(QStringLiteral("Card View"));
    auto* table = new QToolButton(&window());
    // On a button the "&" marks a shortcut and is left out of the name, unlike on the card above.
    // The other button shows no text and is named by its tooltip.
    table->setText(QStringLiteral("&Table View"));
    int tablePresses = 0;
    // The window outlives this test's locals, so no click may come once the counter has gone out
    // of scope.
    QObject::connect(table, &QToolButton::clicked, [&tablePresses] { ++tablePresses; });
    column_->addWidget(cards);
    column_->addWidget(table);
    // The first marks are set before the window is shown or an interface exists; the names checked
    // below must come through unharmed.
    AccessibleNames::setChosen(cards, true);
    AccessibleNames::setChosen(table, false);
    show();
    QAccessibleInterface* cardsFace = QAccessible::queryAccessibleInterface(cards);
    QAccessibleInterface* tableFace = QAccessible::queryAccessibleInterface(table);
    ASSERT_TRUE(cardsFace && tableFace);
    EXPECT_EQ(cardsFace->text(QAccessible::Name), QStringLiteral("Card View"));
    EXPECT_EQ(tableFace->text(QAccessible::Name), QStringLiteral("Table View"));
    for (const bool tableChosen : {false, true, false}) {
        SCOPED_TRACE(tableChosen);
        // Both buttons are set each time. setChosen is called for one widget, and the test does
        // not count on it to clear the other.
        AccessibleNames::setChosen(cards, !tableChosen);
        AccessibleNames::setChosen(table, tableChosen);
        EXPECT_TRUE(cardsFace->state().selectable && tableFace->state().selectable);
        EXPECT_EQ(bool(cardsFace->state().selected), !tableChosen);
        EXPECT_EQ(bool(tableFace->state().selected), tableChosen);
    }
    ASSERT_TRUE(tableFace->actionInterface());
    tableFace->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(tablePresses, 1);
}

// A view that paints its rows itself, 30 pixels each, down its viewport.
class PaintedRows : public QAbstractItemView {
public:
    using QAbstractItemView::QAbstractItemView;
    QRect visualRect(const QModelIndex& index) const override
    {
        // Row 2 lies at y 60 to 89. An invalid index gives an empty rectangle.
        return index.isValid() ? QRect(0, index.row() * 30 - verticalOffset(), viewport()->width(), 30) : QRect();
    }
    QModelIndex indexAt(const QPoint& point) const override
    {
        // The reverse of visualRect: y 75 gives 75 / 30 = 2. Below the last row, or with no model,
        // the answer is an invalid index, so a click there hits nothing.
        const int row = (point.y() + verticalOffset()) / 30;
        return model() && row < model()->rowCount() ? model()->index(row, 0) : QModelIndex();
    }
    void scrollTo(const QModelIndex&, ScrollHint) override {}

protected:
    // This and the overrides below satisfy the base class's pure virtuals, for a view without
    // cursor keys, selection or hidden rows.
    QModelIndex moveCursor(CursorAction, Qt::KeyboardModifiers) override { return {}; }
    int horizontalOffset() const override { return 0; }
    // The view never scrolls, so the rows on screen begin at row 0 and a child's number is also
    // its row in the model.
    int verticalOffset() const override { return 0; }
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect&, QItemSelectionModel::SelectionFlags) override {}
    QRegion visualRegionForSelection(const QItemSelection&) const override { return {}; }
};

// Its rows on screen are the view's children for assistive tools: a list
// item each, named and described by the model, pressed as a click; the rows
// below the viewport are not listed.
TEST_F(AccessibleNamesTest, AViewPaintingItsOwnRowsExposesThoseOnScreen)
{
    // A local, while the view lives on in the fixture's window. The view does not own its model,
    // and QAbstractItemView lets go of one that is destroyed.
    QStandardItemModel model;
    for (const char* name : {"Keyboard Tea", "Green Tea", "Mint", "Sage", "Thyme"}) {
        auto* item = new QStandardItem(QString::fromLatin1(name));
        // The row count is read before the item is appended, so the first row says "Stock: 1".
        item->setData(QStringLiteral("Stock: %1").arg(model.rowCount() + 1), Qt::AccessibleDescriptionRole);
        model.appendRow(item);
    }
    // The accessible text goes before the shown one: this row displays "Green Tea" but must be
    // read by this longer name.
    model.item(1)->setData(QStringLiteral("Green tea, loose"), Qt::AccessibleTextRole);
    auto* view = new PaintedRows(&window());
    view->setModel(&model);
    view->setFixedHeight(100);
    column_->addWidget(view);
    show();
    QModelIndex clicked;
    QObject::connect(view, &QAbstractItemView::clicked, [&clicked](const QModelIndex& at) { clicked = at; });
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(view);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->role(), QAccessible::List);
    // Rounds up, so a row partly in view counts. A viewport 98 pixels high gives 127 / 30 = 4; the
    // fifth row would start at 120, out of view.
    const int shown = (view->viewport()->height() + 29) / 30;
    ASSERT_EQ(face->childCount(), shown) << "only the rows on screen";
    // Four names are enough, as a view 100 pixels high cannot reach the fifth row.
    const QStringList names{QStringLiteral("Keyboard Tea"), QStringLiteral("Green tea, loose"), QStringLiteral("Mint"),
                            QStringLiteral("Sage")};
    for (int i = 0; i < shown; ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* row = face->child(i);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->role(), QAccessible::ListItem);
        EXPECT_EQ(row->text(QAccessible::Name), names.value(i));
        EXPECT_EQ(row->text(QAccessible::Description), QStringLiteral("Stock: %1").arg(i + 1));
        EXPECT_EQ(row->parent(), face);
        EXPECT_EQ(face->indexOfChild(row), i);
    }
    ASSERT_TRUE(face->child(2)->actionInterface());
    // The press must come back as the view's own clicked signal with the index of that row, the
    // path a mouse click would take.
    face->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicked.row(), 2);
    // Asks about this one kind; the view was given no name or label here, so other findings are
    // left open.
    EXPECT_FALSE(kinds().contains(QStringLiteral("not exposed")));
}

// A widget painting two buttons of its own (a cart line's + and -).
class PaintedStepper : public QWidget, public orvo::AccessibleParts {
public:
    explicit PaintedStepper(QWidget* parent) : QWidget(parent) { setMinimumSize(120, 40); }
    // Built afresh from showsMinus on each call, so a change takes effect without any notice. A
    // part's index is its place in this list, not on screen: "Add one" is 0 though it is painted
    // on the right, and it stays 0 when the other goes.
    QList<Part> accessibleParts() const override
    {
        QList<Part> parts{{QStringLiteral("Add one"), QRect(80, 0, 40, 40)}};
        if (showsMinus) parts.push_back({QStringLiteral("Remove one"), QRect(0, 0, 40, 40)});
        return parts;
    }
    // The index refers to the list as it stands now and must be within it.
    void pressAccessiblePart(int index) override { pressed << accessibleParts().at(index).name; }
    bool showsMinus = true;
    QStringList pressed;
};

// Its parts are its children for assistive tools, buttons named and placed
// as painted and pressed through it; a part no longer painted is no longer listed.
TEST_F(AccessibleNamesTest, PaintedPartsReadAsButtonsAndPressThroughTheirWidget)
{
    auto* stepper = new PaintedStepper(&window());
    column_->addWidget(stepper);
    show();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(stepper);
    ASSERT_TRUE(face);
    ASSERT_EQ(face->childCount(), 2);
    const QStringList names{QStringLiteral("Add one"), QStringLiteral("Remove one")};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* part = face->child(i);
        ASSERT_TRUE(part && part->actionInterface());
        EXPECT_EQ(part->role(), QAccessible::Button);
        EXPECT_EQ(part->text(QAccessible::Name), names[i]);
        // Parts give their place in the widget's coordinates while assistive tools expect screen
        // coordinates, so the corner is mapped and the size kept.
        EXPECT_EQ(part->rect(), QRect(stepper->mapToGlobal(stepper->accessibleParts().at(i).rect.topLeft()), QSize(40, 40)));
        EXPECT_EQ(face->indexOfChild(part), i);
        EXPECT_EQ(part->parent(), face);
        part->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    // One press per part, in order: each press reached its own part, and neither came twice.
    EXPECT_EQ(stepper->pressed, names);
    stepper->showsMinus = false;
    // The interface fetched earlier must count anew, and the index that has gone gives null
    // instead of the part it stood for.
    EXPECT_EQ(face->childCount(), 1);
    EXPECT_EQ(face->child(1), nullptr);
}

// A derived name follows its source when the tooltip changes and after a
// language switch; a name the code set stays.
TEST_F(AccessibleNamesTest, DerivedNamesFollowTheirTextsAndNamesSetByCodeStay)
{
    auto* icon = new QToolButton(&window());
    icon->setToolTip(QStringLiteral("Delete"));
    auto* search = new QLineEdit(&window());
    search->setPlaceholderText(QStringLiteral("Search"));
    auto* named = new QToolButton(&window());
    // Differs from the tooltip, so the reading shows which of the two won.
    named->setAccessibleName(QStringLiteral("Close the cart"));
    named->setToolTip(QStringLiteral("Close"));
    for (QWidget* w : std::initializer_list<QWidget*>{icon, search, named}) column_->addWidget(w);
    show();
    EXPECT_EQ(AccessibleNames::readName(icon), QStringLiteral("Delete"));
    EXPECT_EQ(AccessibleNames::readName(search), QStringLiteral("Search"));
    EXPECT_EQ(AccessibleNames::readName(named), QStringLiteral("Close the cart"));

    icon->setToolTip(QStringLiteral("حذف"));
    // A new tooltip is followed at once, with no language change announced.
    EXPECT_EQ(AccessibleNames::readName(icon), QStringLiteral("حذف"));
    search->setPlaceholderText(QStringLiteral("بحث"));
    // The new placeholder is read only after this announcement; the test says nothing of the
    // moment in between. The name set by code must survive the same announcement.
    orvo::announceLanguageChange();
    EXPECT_EQ(AccessibleNames::readName(search), QStringLiteral("بحث"));
    EXPECT_EQ(AccessibleNames::readName(named), QStringLiteral("Close the cart"));
    // The tooltip was this button's one source, so clearing it has to clear the derived name as
    // well. A stale name would announce a text no longer on the button.
    icon->setToolTip({});
    EXPECT_TRUE(AccessibleNames::readName(icon).isEmpty()) << "a name whose source went is not kept";
}

}  // namespace
