// The students page's header row (title, count, searches, filter, deleted
// chip, Add) and what it shows: the search, the status filter and its popup,
// and the students list area's empty or loading state.
#include "app/features/nursery/pages/students_page.h"

#include "app/features/nursery/pages/student_list_model.h"
#include "app/l10n/program_language.h"
#include "app/pages/busy_spinner.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/theme_change.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace orvo {

// Creates the header's widgets and their connections once. Titles, visibility, widths and most
// icons are left to refreshHeader, which derives them from the page's state, so a new control that
// depends on tab or width belongs there too.
QWidget* StudentsPage::buildHeader()
{
    header_ = new QWidget(tabsPage_);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 4, 0, 4);
    title_ = new QLabel(header_);
    QFont f = title_->font();
    f.setPointSize(15);
    f.setWeight(QFont::DemiBold);
    title_->setFont(f);
    count_ = new QLabel(header_);
    count_->setStyleSheet(QStringLiteral("padding: 2px 8px; border-radius: 8px; background: rgba(33,150,243,40);"));
    search_ = new QLineEdit(header_);
    connect(search_, &QLineEdit::textChanged, this, &StudentsPage::setSearchText);
    groupSearch_ = new QLineEdit(header_);
    connect(groupSearch_, &QLineEdit::textChanged, this, &StudentsPage::setGroupSearchText);
    searchButton_ = new QToolButton(header_);
    searchButton_->setObjectName(QStringLiteral("studentsSearchButton"));
    searchButton_->setAutoRaise(true);
    // One button serves both searches. The students side goes through openSearch; the groups side
    // is handled in place because its closing only redraws the list and reads nothing.
    connect(searchButton_, &QToolButton::clicked, this, [this] {
        if (tabs_->currentIndex() == 0) {
            openSearch(!searchOpen_);
        } else {
            groupSearchOpen_ = !groupSearchOpen_;
            if (groupSearchOpen_) {
                groupSearch_->setFocus();
            } else {
                // Closing shows every loaded group again; the selection stays.
                groupSearch_->blockSignals(true);
                // With signals on, clearing the field would run setGroupSearchText, which selects
                // the first class. Since they are blocked, the query has to be emptied by hand
                // below.
                groupSearch_->clear();
                groupSearch_->blockSignals(false);
                groupSearchQuery_.clear();
                // Focus moves to the page before refreshHeader hides the field that had it.
                setFocus();
                refreshGroupList();
            }
            refreshHeader();
        }
    });
    filterButton_ = new QToolButton(header_);
    filterButton_->setObjectName(QStringLiteral("studentsFilterButton"));
    filterButton_->setAutoRaise(true);
    filterButton_->setToolTip(inProgramLanguage("Filter", "تصفية"));
    connect(filterButton_, &QToolButton::clicked, this, &StudentsPage::showFilterPopup);
    deletedChip_ = new QPushButton(inProgramLanguage("DELETED", "محذوف") + QStringLiteral("  \u00D7"), header_);
    deletedChip_->setStyleSheet(QStringLiteral("color: #C62828; background: rgba(211,47,47,25); border-radius: 8px; padding: 2px 8px;"));
    connect(deletedChip_, &QPushButton::clicked, this, [this] {
        // The chip returns to the active students and not to "all", so the filter icon stays
        // tinted afterwards.
        statusFilter_ = QStringLiteral("active");
        loadStudents();
    });
    add_ = new QPushButton(header_);
    add_->setObjectName(QStringLiteral("studentsAddButton"));
    connect(add_, &QPushButton::clicked, this, [this] {
        if (tabs_->currentIndex() == 0) addStudent();
        else addGroup();
    });
    row->addWidget(title_);
    row->addWidget(count_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addStretch();
    row->addWidget(search_);
    row->addWidget(groupSearch_);
    row->addWidget(searchButton_);
    row->addWidget(filterButton_);
    row->addWidget(deletedChip_);
    row->addWidget(add_);
    // Its glyphs are drawn in the theme's colours.
    ThemeChange::whenApplied(header_, [this] { refreshHeader(); });
    return header_;
}

// The header's layout depends on the page's width, so each resize works it out again after the
// base class has handled the event.
void StudentsPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshHeader();
}

// Redraws the header from the current tab, width, search and filter, and picks the page of the
// students list area. It keeps hardly any state of its own, so it can be called after any change
// and repeated freely. It needs the tabs, the header and the list area to exist.
void StudentsPage::refreshHeader()
{
    const bool studentsTab = tabs_->currentIndex() == 0;
    const int w = width();
    const bool compact = w < kCompactBelow;
    title_->setText(w >= kLongTitleFrom ? inProgramLanguage("Students & Groups", "الطلاب والمجموعات")
                                        : inProgramLanguage("Students", "الطلاب"));
    count_->setVisible(!compact);
    // Counts what is loaded: on the groups tab that is groups_ after the status filter, whatever
    // the search currently hides.
    count_->setText(QString::number(studentsTab ? loadedStudents().size() : groups_.size()));
    search_->setVisible(studentsTab && searchOpen_);
    search_->setFixedWidth(compact ? 150 : 250);
    search_->setPlaceholderText(compact ? inProgramLanguage("Search", "بحث") : inProgramLanguage("Search students...", "بحث في الطلاب..."));
    groupSearch_->setVisible(!studentsTab && groupSearchOpen_);
    groupSearch_->setFixedWidth(compact ? 150 : 250);
    groupSearch_->setPlaceholderText(compact ? inProgramLanguage("Search", "بحث") : inProgramLanguage("Search groups", "بحث في المجموعات"));
    const bool open = studentsTab ? searchOpen_ : groupSearchOpen_;
    searchButton_->setIcon(MaterialIcons::icon(open ? 0xe5cd : 0xe8b6, palette().color(QPalette::ButtonText), 20));
    searchButton_->setToolTip(open ? inProgramLanguage("Close Search", "إغلاق البحث") : inProgramLanguage("Search", "بحث"));
    const QString filter = studentsTab ? statusFilter_ : groupFilter_;
    // Tinted for every filter except "all". "active" counts as a filter too, since it leaves
    // students or classes out.
    filterButton_->setIcon(MaterialIcons::icon(0xe429, filter == QLatin1String("all") ? palette().color(QPalette::ButtonText)
                                                                                      : AppTheme::current().scheme.primary,
                                               20));
    deletedChip_->setVisible(studentsTab && statusFilter_ == QLatin1String("deleted"));
    const QString addLabel = studentsTab ? inProgramLanguage("Add Student", "إضافة طالب") : inProgramLanguage("Add Group", "إضافة مجموعة");
    // The full label is always in the tooltip, because on a compact page the button shows the plus
    // alone.
    add_->setToolTip(addLabel);
    // A drawn plus in the filled button's label colour; the label only when wide.
    add_->setIcon(MaterialIcons::icon(0xe145, AppTheme::current().scheme.onPrimary, 18));
    add_->setText(compact ? QString() : addLabel);

    // The students list area: loading, empty or the list.
    if (loading_) {
        // Index 0 is the loading view, so the order in which the list area's pages are added
        // matters.
        listArea_->setCurrentIndex(0);
    } else if (loadedStudents().empty()) {
        empty_->setText(emptyText());
        // The stack's page is the view that emptyStateView built round the label, not the label
        // itself.
        listArea_->setCurrentWidget(empty_->parentWidget());
    } else {
        listArea_->setCurrentWidget(list_);
        // keysToList_ asks once for the focus to move to the list as soon as it can be shown.
        // Reading and clearing it in one step keeps later refreshes, such as those on a resize,
        // from pulling the focus away from a search field.
        if (std::exchange(keysToList_, false)) list_->setFocus(Qt::OtherFocusReason);
    }
}

// Builds a centred picture with the given label below it. The caller keeps its pointer to the
// label to change the text later, while the label becomes a direct child of the returned view;
// callers rely on that when they pass the label's parent to the stack.
QWidget* StudentsPage::emptyStateView(QWidget* parent, char16_t icon, QLabel* text)
{
    auto* view = new QWidget(parent);
    auto* column = new QVBoxLayout(view);
    column->addStretch(1);
    auto* picture = new QLabel(view);
    picture->setObjectName(QStringLiteral("emptyStateIcon"));
    picture->setPixmap(MaterialIcons::pixmap(icon, AppTheme::current().colors.iconMuted, 64));
    column->addWidget(picture, 0, Qt::AlignHCenter);
    text->setParent(view);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addStretch(1);
    return view;
}

// Builds a centred spinner with an optional line of text; an empty text, as the groups tab passes,
// adds no label at all.
QWidget* StudentsPage::loadingView(QWidget* parent, const QString& text)
{
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("loadingView"));
    auto* column = new QVBoxLayout(view);
    column->addStretch(1);
    auto* spinner = new BusySpinner(32, view);
    spinner->setColor(AppTheme::current().scheme.primary);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    if (!text.isEmpty()) {
        auto* label = new QLabel(text, view);
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    }
    column->addStretch(1);
    return view;
}

// A search that finds nothing names the query, so the user sees why the list is empty; the
// invitation to add a first student is kept for when no search is set.
QString StudentsPage::emptyText() const
{
    if (!searchQuery_.isEmpty())
        return inProgramLanguage("No students found matching ", "لم يتم العثور على طلاب مطابقين لـ ") + QLatin1Char('"') +
               searchQuery_ + QLatin1Char('"');
    return inProgramLanguage("No students found", "لم يتم العثور على طلاب") + QStringLiteral("\n") +
           inProgramLanguage("Add your first student to get started", "أضف طالبك الأول للبدء");
}

void StudentsPage::openSearch(bool open)
{
    searchOpen_ = open;
    if (open) {
        // The field is made visible before it is given the focus.
        refreshHeader();
        search_->setFocus();
        return;
    }
    // Signals are blocked so that setSearchText does not run, as it would drop the selected
    // student. The query is therefore cleared by hand, and the students are loaded once, at the
    // end.
    search_->blockSignals(true);
    search_->clear();
    search_->blockSignals(false);
    searchQuery_.clear();
    setFocus();
    refreshHeader();
    loadStudents();
}

// Runs on each change of the field and can also be called from code; blocking the signals while
// writing the field keeps it from entering itself through textChanged.
void StudentsPage::setSearchText(const QString& text)
{
    if (search_->text() != text) {
        search_->blockSignals(true);
        search_->setText(text);
        search_->blockSignals(false);
    }
    searchQuery_ = text;
    // A new search drops the selected student and the open statement, and paging starts over
    // before the load, so that the new results do not inherit the depth reached in the old ones.
    selected_.reset();
    statementOpen_ = false;
    model_->resetPaging();
    loadStudents();
}

void StudentsPage::chooseFilter(const QString& filter)
{
    statusFilter_ = filter;
    // Paging is reset before the load, for the same reason as in a new search.
    model_->resetPaging();
    loadStudents();
}

// Opens the filter for the current tab beneath its button. The popup deletes itself when closed,
// and one still remembered from an earlier call is disposed of first.
void StudentsPage::showFilterPopup()
{
    if (filterPopup_) filterPopup_->deleteLater();
    const bool studentsTab = tabs_->currentIndex() == 0;
    auto* popup = new QWidget(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("studentsFilterPopup"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    // A popup is a window, and windows take their direction from the application and not from
    // their parent, so the page's own direction is passed on.
    popup->setLayoutDirection(layoutDirection());
    popup->setFixedWidth(200);
    // A raised panel: the surface inside a rounded border, the corners cut
    // out of the window (without a compositor they would be black).
    const auto& scheme = AppTheme::current().scheme;
    popup->setAttribute(Qt::WA_StyledBackground);
    popup->setStyleSheet(QStringLiteral("QWidget#studentsFilterPopup { background: %1; border: 1px solid %2; border-radius: 8px; }")
                             .arg(scheme.surface.name(), appColors().border.name()));
    auto* col = new QVBoxLayout(popup);
    col->setContentsMargins(4, 6, 4, 6);
    struct Option {
        const char* en;
        const char* ar;
        const char* value;
    };
    // The third field is the stored filter value, compared as text with statusFilter_ or
    // groupFilter_, so it must stay the same in both languages. The last two options exist only
    // for students.
    std::vector<Option> options = {{"All", "الكل", "all"}, {"Active", "نشط", "active"}, {"Inactive", "غير نشط", "inactive"}};
    if (studentsTab) {
        options.push_back({"Graduated", "متخرج", "graduated"});
        options.push_back({"DELETED", "محذوف", "deleted"});
    }
    std::vector<std::pair<QPushButton*, QString>> buttons;
    for (const Option& o : options) {
        auto* b = new QPushButton(inProgramLanguage(o.en, o.ar), popup);
        b->setObjectName(QStringLiteral("filterOption"));
        b->setFlat(true);
        b->setIconSize(QSize(16, 16));
        col->addWidget(b);
        buttons.emplace_back(b, QString::fromLatin1(o.value));
    }
    // The chosen option carries the tick (the others an empty space of its
    // width) and a bolder label; the popup stays open until a tap outside it.
    const auto mark = [buttons](const QString& current) {
        // The list of buttons is captured by value because the click handlers call this long after
        // showFilterPopup has returned.
        const QPixmap blank = [] {
            QPixmap p(16, 16);
            p.fill(Qt::transparent);
            return p;
        }();
        for (const auto& [b, value] : buttons) {
            const bool marked = value == current;
            b->setIcon(marked ? MaterialIcons::icon(0xe5ca, AppTheme::current().scheme.primary, 16) : QIcon(blank));  // check
            // In the button's own sheet: the theme's sheet gives every button one weight over a set font.
            // "left" is the start: the sheet mirrors it on an Arabic page, tick and label then reading from the right.
            b->setStyleSheet(QStringLiteral("text-align: left; font-weight: %1;").arg(marked ? "600" : "400"));
            b->setProperty("marked", marked);
        }
    };
    mark(studentsTab ? statusFilter_ : groupFilter_);
    for (const auto& [b, value] : buttons) {
        // The tab is remembered from when the popup opened, so a click applies to the filter whose
        // options are shown. The value is copied by an init-capture, as structured bindings cannot
        // be captured by name before C++20.
        connect(b, &QPushButton::clicked, this, [this, value = value, studentsTab, mark] {
            mark(value);
            if (studentsTab) chooseFilter(value);
            else chooseGroupFilter(value);
        });
    }
    const QRect button(filterButton_->mapTo(this, QPoint(0, 0)), filterButton_->size());
    // The popup's outer edge lines up with the button's. For a button 30 wide at x 600, right() is
    // 629, so x is 629 + 1 - 200 = 430 and the popup covers 430 to 629. On a right-to-left page
    // the left edges meet instead.
    const int x = layoutDirection() == Qt::RightToLeft ? button.left() : button.right() + 1 - 200;
    popup->move(mapToGlobal(QPoint(x, button.bottom() + 4)));
    filterPopup_ = popup;
    popup->show();
    QPainterPath shape;
    // The mask is cut after show(), when the popup's height has been fitted to its options, and
    // its radius of 8 matches the border in the style sheet.
    shape.addRoundedRect(QRectF(popup->rect()), 8, 8);
    popup->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

}  // namespace orvo
