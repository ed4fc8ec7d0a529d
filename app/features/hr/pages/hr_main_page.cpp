/*
 * Hosts the people pages: a strip of category cards on top, a header of controls below it, and one
 * tab page filling the rest. User actions change a few state fields (tab, search, filter, org
 * chart, selected employee, refresh counter) and then call rebuild(), which redraws the header and
 * goes on to refreshPage(). That hands the present page new values while the page key is the same,
 * and otherwise replaces it. The add button runs a dialog looked up by the tab's action key, and a
 * saved one triggers a refresh. With nobody signed in, pages become placeholders and dialogs stay
 * shut.
 */
#include "app/features/hr/pages/hr_main_page.h"

#include "app/features/hr/pages/hr_page_words.h"

#include "app/data/app_database.h"
#include "app/features/hr/pages/accrual_rule_dialog.h"
#include "app/features/hr/pages/payroll_export_dialog.h"
#include "app/features/hr/pages/calibration_session_dialog.h"
#include "app/features/hr/pages/career_path_dialog.h"
#include "app/features/hr/pages/department_dialog.h"
#include "app/features/hr/pages/succession_plan_dialog.h"
#include "app/features/hr/pages/talent_pool_dialog.h"
#include "app/features/hr/pages/employee_screens.h"
#include "app/features/hr/pages/holiday_dialog.h"
#include "app/features/hr/pages/hr_category_card.h"
#include "app/features/hr/pages/hr_placeholder_page.h"
#include "app/features/hr/pages/job_dialog.h"
#include "app/features/hr/pages/leave_request_dialog.h"
#include "app/features/hr/pages/position_dialog.h"
#include "app/features/hr/pages/application_dialog.h"
#include "app/features/hr/pages/interview_dialog.h"
#include "app/features/hr/pages/job_requisition_dialog.h"
#include "app/features/hr/pages/offer_dialog.h"
#include "app/features/hr/pages/onboarding_checklist_dialog.h"
#include "app/features/hr/pages/onboarding_task_dialog.h"
#include "app/features/hr/pages/hr_tab_registry.h"
#include "app/features/hr/widgets/elided_title.h"
#include "app/features/hr/services/employee_service.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/bidi_text.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/language_change.h"
#include "app/widgets/theme_change.h"

#include <QEvent>
#include <QPointer>
#include <QSet>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <vector>

namespace orvo {

namespace {

constexpr char16_t kSearchGlyph = 0xe8b6;

// Each category's icon, in the order of the registry: people, schedule,
// payments, trending up, star, how to reg, work.
char16_t hrCategoryIcon(int index)
{
    static constexpr char16_t icons[] = {0xe7fb, 0xe8b5, 0xef63, 0xe8e5, 0xe838, 0xe174, 0xe8f9};
    // The list holds seven icons, so 0 to 6 find theirs and -1 or 7 gets 0xe5c3. A new category in
    // the registry needs an entry here at the same place.
    return index >= 0 && index < int(std::size(icons)) ? icons[index] : char16_t(0xe5c3);
}

// The icon of a tab in its category's list, in registry order.
char16_t hrTabIcon(int category, int tab)
{
    static const std::vector<std::vector<char16_t>> icons{
        {0xe871, 0xe7ef, 0xe7ee, 0xe8f9, 0xe8d3},          // dashboard, group, domain, work, supervisor account
        {0xe614, 0xeb3e, 0xe878, 0xe850},                  // event available, beach access, event, wallet
        {0xe8b0, 0xe8f6, 0xe2c4},                          // receipt, gift card, file download
        {0xe153, 0xe8d0, 0xe87f, 0xe429},                  // flag, stars, feedback, tune
        {0xe80c, 0xe851, 0xe922, 0xe7fb, 0xe0b6, 0xe873},  // school, account box, timeline, people, call split, description
        {0xe065, 0xe862},                                  // playlist check, assignment done
        {0xe85d, 0xe0be, 0xe91f, 0xe8dc},                  // assignment, email, voice over, thumb up
    };
    // Both indexes are checked for being negative before the cast to size_t, which would turn -1
    // into a huge number. Tab 3 of category 2 is past that row's three icons and gets the
    // fallback.
    if (category < 0 || category >= int(icons.size())) return 0xe5c3;
    const auto& row = icons[size_t(category)];
    return tab >= 0 && tab < int(row.size()) ? row[size_t(tab)] : char16_t(0xe5c3);
}

// The font `factor` times as large, whether it is sized in points or pixels
// (the theme sizes its fonts in pixels).
QFont enlargedFont(const QFont& font, qreal factor)
{
    QFont f = font;
    // Qt answers -1 for the unit a font is not sized in, so the branch of the other unit applies.
    // At factor 1.4 a 16 pixel font becomes 22 pixels, rounded from 22.4; points keep their
    // fraction.
    if (font.pointSizeF() > 0) f.setPointSizeF(font.pointSizeF() * factor);
    else if (font.pixelSize() > 0) f.setPixelSize(qRound(font.pixelSize() * factor));
    return f;
}

// Header glyphs in the theme's strong text colour (a fixed dark grey was lost
// on the dark page); the platform's stock pictures (a green ball for back, a
// folder for add) read as something else.
QIcon headerIcon(char16_t glyph) { return MaterialIcons::icon(glyph, AppTheme::current().colors.textStrong, 22); }

QToolButton* iconButton(QWidget* parent, char16_t icon, const QString& tip, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setIcon(headerIcon(icon));
    // Remembers the code point, because a QIcon cannot be asked for it: refreshHeader() reads it
    // back to draw the filter and export icons again in the theme's present colour.
    button->setProperty("glyph", int(icon));
    button->setToolTip(tip);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    return button;
}

// The category cards in rows of equal cards, as many to a row as fit whole,
// so no name is cut and none hides behind a sideways scroll bar.
class CategoryStrip : public QWidget {
public:
    using QWidget::QWidget;
    // Cards are laid out in the order they are added. The strip has no QLayout; place() sets their
    // geometry by hand.
    void addCard(QWidget* card)
    {
        cards_.append(card);
        card->setParent(this);
    }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override
    {
        const int columns = columnsFor(width);
        // Rounded up: 7 cards in 3 columns give (7 + 2) / 3 = 3 rows, and so 2 gaps between them.
        // With no cards just the two margins are left.
        const int rows = cards_.isEmpty() ? 0 : (int(cards_.size()) + columns - 1) / columns;
        return kMargin * 2 + rows * cardHeight() + std::max(0, rows - 1) * kGap;
    }
    [[nodiscard]] QSize sizeHint() const override { return {widest() + 2 * kMargin, heightForWidth(1280)}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return {widest() + 2 * kMargin, heightForWidth(widest())}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    bool event(QEvent* e) override
    {
        // Without a QLayout, the strip hears through LayoutRequest that a card's size hint has
        // changed. It then tells the outer layout that its own height may differ, and places the
        // cards again. A change of direction needs the same, as the rows are mirrored.
        if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::LayoutDirectionChange) {
            updateGeometry();
            place();
        }
        return QWidget::event(e);
    }

private:
    static constexpr int kMargin = 8, kGap = 8;
    [[nodiscard]] int widest() const
    {
        int w = 0;
        for (QWidget* card : cards_) w = std::max(w, card->sizeHint().width());
        return w;
    }
    // Taken from the first card alone, so the strip counts on cards of one height.
    [[nodiscard]] int cardHeight() const { return cards_.isEmpty() ? 0 : cards_.front()->sizeHint().height(); }
    [[nodiscard]] int columnsFor(int width) const
    {
        const int inner = width - 2 * kMargin;
        // A row of n cards needs n widths but n - 1 gaps, so one gap is added to the room before
        // dividing. In a strip 640 wide with a widest card of 200, (624 + 8) / 208 gives 3. One
        // column is the least, even when a card does not fit, which also keeps the divisions by
        // the column count from hitting zero.
        const int fit = std::max(1, (inner + kGap) / std::max(1, widest() + kGap));
        // No more columns than cards, so a few cards share the full width instead of leaving empty
        // places.
        return std::clamp(fit, 1, std::max(1, int(cards_.size())));
    }
    void place()
    {
        const int columns = columnsFor(width());
        // The cards stretch over what margins and gaps leave: 640 wide in 3 columns gives (640 -
        // 16 - 16) / 3 = 202, and the 2 pixels over stay at the end of the row.
        const int w = (width() - 2 * kMargin - (columns - 1) * kGap) / columns;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (int i = 0; i < int(cards_.size()); ++i) {
            const int column = i % columns, row = i / columns;
            int x = kMargin + column * (w + kGap);
            // Mirrors the place within the strip: at 640 wide the first card moves from x = 8 to
            // 640 - 8 - 202 = 430, so the row starts on the right.
            if (rtl) x = width() - x - w;
            cards_[i]->setGeometry(x, kMargin + row * (cardHeight() + kGap), w, cardHeight());
        }
    }
    QList<QWidget*> cards_;
};

}  // namespace

HrMainPage::HrMainPage(Required<HrServiceContext()> context, HrContactScreens contacts, QWidget* parent)
    : QWidget(parent), context_(std::move(context)), contacts_(std::move(contacts))
{
    // Its shown page is made again here on a language change.
    setFollowsLanguage(this);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    buildCategoryRow(root);
    buildHeader(root);
    pageArea_ = new QVBoxLayout;
    root->addLayout(pageArea_, 1);
    installDialogs();
    // Comes after the building steps, as it writes to the category cards and header widgets and
    // puts a page into pageArea_.
    rebuild();
    // The header's glyphs are drawn in theme colours.
    ThemeChange::whenApplied(this, [this] { refreshHeader(); });
}

namespace {

// The context is taken when the dialog opens, so it is the file of whoever is signed in then.
template <class Dialog>
HrMainPage::AddDialog addDialog(HrMainPage* shell, const Required<HrServiceContext()>& context)
{
    return [shell, context](QWidget* parent) {
        try {
            Dialog dialog(context(), std::nullopt, parent);
            // True is the sign for a refresh, so a cancelled dialog answers false and the page
            // stays as it was.
            if (dialog.exec() != QDialog::Accepted) return false;
            shell->showMessage(dialog.successMessage());
            return true;
        } catch (const NoOpenDatabaseError&) {
            // Nobody is signed in: the caller gets the same answer as for a cancel, and no message
            // is shown.
            return false;
        }
    };
}

}  // namespace

// The keys have to match the actionKey of the tabs in the registry; one without a dialog ends in
// the "coming soon" notice of handleAction(). "add_employee" is not set here, so it works once
// setAddDialog() has been called for it.
void HrMainPage::installDialogs()
{
    setAddDialog(QStringLiteral("add_department"), addDialog<DepartmentDialog>(this, context_));
    setAddDialog(QStringLiteral("add_job"), addDialog<JobDialog>(this, context_));
    setAddDialog(QStringLiteral("add_position"), addDialog<PositionDialog>(this, context_));
    setAddDialog(QStringLiteral("add_holiday"), addDialog<HolidayDialog>(this, context_));
    setAddDialog(QStringLiteral("request_leave"), addDialog<LeaveRequestDialog>(this, context_));
    setAddDialog(QStringLiteral("add_accrual_rule"), addDialog<AccrualRuleDialog>(this, context_));
    setAddDialog(QStringLiteral("add_payroll_export"), addDialog<PayrollExportDialog>(this, context_));
    setAddDialog(QStringLiteral("add_calibration_session"), addDialog<CalibrationSessionDialog>(this, context_));
    setAddDialog(QStringLiteral("add_talent_pool"), addDialog<TalentPoolDialog>(this, context_));
    setAddDialog(QStringLiteral("add_career_path"), addDialog<CareerPathDialog>(this, context_));
    setAddDialog(QStringLiteral("add_succession_plan"), addDialog<SuccessionPlanDialog>(this, context_));
    setAddDialog(QStringLiteral("add_job_requisition"), addDialog<JobRequisitionDialog>(this, context_));
    // Not the plain template, since this dialog can ask for a new employee first and then has to
    // open again.
    setAddDialog(QStringLiteral("add_application"), [this](QWidget* parent) { return runAddApplication(parent); });
    setAddDialog(QStringLiteral("add_interview"), addDialog<InterviewDialog>(this, context_));
    setAddDialog(QStringLiteral("add_offer"), addDialog<OfferDialog>(this, context_));
    setAddDialog(QStringLiteral("add_onboarding_checklist"), addDialog<OnboardingChecklistDialog>(this, context_));
    setAddDialog(QStringLiteral("add_onboarding_task"), addDialog<OnboardingTaskDialog>(this, context_));
}

void HrMainPage::buildCategoryRow(QVBoxLayout* root)
{
    auto* strip = new CategoryStrip(this);
    strip->setObjectName(QStringLiteral("hrCategoryStrip"));
    // The height follows from the width: the strip gets what heightForWidth() asks for, and spare
    // height goes to the page area below.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    strip->setSizePolicy(policy);
    const auto& categories = hrTabCategories();
    for (int i = 0; i < int(categories.size()); ++i) {
        auto* card = new HrCategoryCard(strip);
        card->setObjectName(QStringLiteral("hrCategory_%1").arg(i));
        for (int t = 0; t < int(categories[i].items.size()); ++t) {
            QAction* action = card->addListItem(hrTabIcon(i, t));
            // The two indexes are captured by value, so an entry keeps the place it was built
            // with. The registry's order is what ties cards, menu entries, icons and
            // onItemSelected() together.
            connect(action, &QAction::triggered, this, [this, i, t] { onItemSelected(i, t); });
        }
        strip->addCard(card);
        categoryButtons_.append(card);
    }
    root->addWidget(strip);
}

void HrMainPage::buildHeader(QVBoxLayout* root)
{
    auto* header = new QWidget(this);
    header->setMinimumHeight(56);
    auto* row = new QHBoxLayout(header);
    backButton_ = iconButton(header, 0xe5c4, HrPageWords()("Back to Employees", "العودة إلى الموظفين"), "hrBack");
    connect(backButton_, &QToolButton::clicked, this, &HrMainPage::onBackFromEmployeeDetails);
    // An employee's name as typed (one with tags in it was drawn as markup),
    // elided when long (a long one was cut).
    title_ = new ElidedTitle(header);
    title_->setObjectName(QStringLiteral("hrTitle"));
    QFont big = enlargedFont(title_->font(), 1.4);
    big.setBold(true);
    title_->setFont(big);
    searchField_ = new QLineEdit(header);
    searchField_->setObjectName(QStringLiteral("hrSearchField"));
    searchField_->setMinimumWidth(220);
    searchField_->addAction(MaterialIcons::icon(kSearchGlyph, QColor(0x6B, 0x72, 0x80), 18), QLineEdit::LeadingPosition);
    // textEdited fires for typing but not for setText() or clear(), so the code can reset the
    // field without coming back into setSearchText().
    connect(searchField_, &QLineEdit::textEdited, this, &HrMainPage::setSearchText);
    searchToggle_ = iconButton(header, kSearchGlyph, HrPageWords()("Search", "بحث"), "hrSearchToggle");
    connect(searchToggle_, &QToolButton::clicked, this, &HrMainPage::toggleSearch);
    filterButton_ = iconButton(header, 0xe152, HrPageWords()("Filter", "تصفية"), "hrFilter");
    connect(filterButton_, &QToolButton::clicked, this, &HrMainPage::showFilterMenu);
    exportButton_ = iconButton(header, 0xe2c4, HrPageWords()("Export", "تصدير"), "hrExport");
    connect(exportButton_, &QToolButton::clicked, this, [this] { showMessage(HrPageWords()("Export coming soon", "التصدير قريباً")); });
    listViewButton_ = iconButton(header, 0xe896, HrPageWords()("List view", "عرض القائمة"), "hrListView");
    orgChartButton_ = iconButton(header, 0xe97a, HrPageWords()("Org chart", "الهيكل التنظيمي"), "hrOrgChart");
    for (auto* b : {listViewButton_, orgChartButton_}) {
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
    }
    // The pair sits in one rounded, bordered box; the chosen one is tinted.
    viewToggle_ = new QFrame(header);
    viewToggle_->setObjectName(QStringLiteral("hrViewToggle"));
    viewToggle_->setStyleSheet(QStringLiteral(
        "#hrViewToggle { border: 1px solid palette(mid); border-radius: 10px; }"
        "#hrViewToggle QToolButton { border: none; border-radius: 8px; padding: 4px; }"
        "#hrViewToggle QToolButton:hover { background: palette(alternate-base); }"
        "#hrViewToggle QToolButton:checked { background: rgba(59, 130, 246, 0.18); }"));
    auto* toggleRow = new QHBoxLayout(viewToggle_);
    toggleRow->setContentsMargins(3, 3, 3, 3);
    toggleRow->setSpacing(2);
    listViewButton_->setParent(viewToggle_);
    orgChartButton_->setParent(viewToggle_);
    toggleRow->addWidget(listViewButton_);
    toggleRow->addWidget(orgChartButton_);
    // A click flips a checkable button by itself, even off when it was the chosen one.
    // setShowOrgChart() ends in refreshHeader(), which sets both buttons from showOrgChart_, so
    // exactly one of them stays checked.
    connect(listViewButton_, &QToolButton::clicked, this, [this] { setShowOrgChart(false); });
    connect(orgChartButton_, &QToolButton::clicked, this, [this] { setShowOrgChart(true); });
    addButton_ = new QPushButton(header);
    addButton_->setObjectName(QStringLiteral("hrAddButton"));
    // A pill: the radius is half the fixed height (a larger one is drawn square).
    addButton_->setFixedHeight(36);
    addButton_->setStyleSheet(QStringLiteral("QPushButton { border-radius: 18px; padding: 0 18px; }"));
    // The key is read at the click, so the one button serves whichever tab is open then.
    connect(addButton_, &QPushButton::clicked, this, [this] { handleAction(currentTab().actionKey); });
    row->addWidget(backButton_);
    row->addWidget(title_);
    row->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{searchField_, searchToggle_, filterButton_, exportButton_,
                                                      viewToggle_})
        row->addWidget(w);
    row->addSpacing(8);
    row->addWidget(addButton_);
    root->addWidget(header);
}

// Has no fallback for a bad index: onItemSelected() checks both indexes before it stores them, and
// other code that sets them must do the same.
const HrTabItem& HrMainPage::currentTab() const
{
    return hrTabCategories().at(categoryIndex_).items.at(tabIndex_);
}

// A filter the user picked wins over the tab's default. The result is empty when neither is set.
std::optional<QString> HrMainPage::effectiveFilter() const
{
    return filterValue_ ? filterValue_ : currentTab().defaultFilter;
}

// The whole text, even while the header shows it elided.
QString HrMainPage::title() const { return title_->fullText(); }

// A second call for a key replaces the first, so a dialog set after construction takes the place
// of the one from installDialogs().
void HrMainPage::setAddDialog(const QString& actionKey, AddDialog dialog) { dialogs_.insert(actionKey, std::move(dialog)); }

// Opens the application dialog, and opens it again after an employee has been made on the way.
// True means that an application was saved; an employee added before a final cancel still ends in
// false.
bool HrMainPage::runAddApplication(QWidget* parent)
{
    QPointer<HrMainPage> self(this);
    std::optional<QString> candidate;
    try {
        for (;;) {
            ApplicationDialog dialog(context_(), std::nullopt, parent);
            if (candidate) dialog.chooseCandidate(*candidate);
            if (dialog.exec() == QDialog::Accepted) {
                if (self) showMessage(dialog.successMessage());
                return true;
            }
            const AddDialog addEmployee = dialogs_.value(QStringLiteral("add_employee"));
            if (!self || !dialog.addEmployeeFirstRequested() || !addEmployee) return false;
            // The employee the wizard made is the one the list did not hold before.
            QSet<QString> before;
            for (const Employee& e : EmployeeService(context_()).getAllEmployees()) before.insert(e.id);
            if (!addEmployee(parent) || !self) return false;
            // The wizard answers whether it saved, not whom, so the ids before and after are
            // compared. With a and b before and a, b and c after, c becomes the candidate. If
            // several are new the last in the list wins; if none is, the dialog opens again with
            // nobody chosen.
            candidate.reset();
            for (const Employee& e : EmployeeService(context_()).getAllEmployees())
                if (!before.contains(e.id)) candidate = e.id;
        }
    } catch (const NoOpenDatabaseError&) {
        return false;
    }
}

void HrMainPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Every page is built in the language shown: a change makes the shown
    // one anew, once the change has reached every widget.
    if (event->type() == QEvent::LanguageChange && !relanguage_) {
        // Stays set until the timer fires, so several LanguageChange events in one turn lead to
        // one rebuild.
        relanguage_ = true;
        QTimer::singleShot(0, this, [this] {
            relanguage_ = false;
            // The language is not part of the page key, and refreshPage() keeps a page whose key
            // is unchanged. Emptying the key forces a new page.
            pageKey_.clear();
            rebuild();
        });
    }
}

// Header and page are both derived from the state fields, so a handler sets its fields first and
// calls this after.
void HrMainPage::rebuild()
{
    refreshHeader();
    refreshPage();
}

// Writes the header and the category cards from the state fields, and can run as often as needed.
// A theme change calls it without refreshPage(), so it must not count on a new page being made.
void HrMainPage::refreshHeader()
{
    const auto& l = AppLocalizations::of(this);
    const auto& categories = hrTabCategories();
    for (int i = 0; i < int(categoryButtons_.size()); ++i) {
        auto* card = categoryButtons_[i];
        const auto& category = categories[i];
        QStringList first;
        // Up to three labels make the overview, and an ellipsis tells of more: a category of five
        // shows "A, B, C…", one of three "A, B, C". U+060C is the Arabic comma.
        for (size_t t = 0; t < category.items.size() && t < 3; ++t) first << category.items[t].label.in(l);
        QString overview = first.join(l.localeName() == QLatin1String("en") ? QStringLiteral(", ")
                                                                            : QStringLiteral("\u060C "));
        if (category.items.size() > 3) overview += QStringLiteral("\u2026");
        card->setCategory(category.label.in(l), hrCategoryIcon(i), category.color, int(category.items.size()),
                          overview);
        card->setCurrent(i == categoryIndex_, i == categoryIndex_ ? currentTab().label.in(l) : QString());
        // Menu entry t stands for item t, in the order in which buildCategoryRow() added them.
        const auto actions = card->menu()->actions();
        for (int t = 0; t < int(actions.size()); ++t) {
            actions[t]->setText(category.items[t].label.in(l));
            // The list of the current category marks its open tab; the others mark none.
            actions[t]->setCheckable(true);
            actions[t]->setChecked(i == categoryIndex_ && t == tabIndex_);
        }
    }
    const auto& tab = currentTab();
    const bool details = selectedEmployee_.has_value();
    refreshTips();
    backButton_->setVisible(details);
    // Back points to where the page came from: rightwards on a right-to-left page.
    const char16_t back = layoutDirection() == Qt::RightToLeft ? 0xe5c8 : 0xe5c4;  // arrow forward / back
    backButton_->setIcon(headerIcon(back));
    backButton_->setProperty("glyph", int(back));
    // The name in its own direction: on an Arabic page "<b>Omar</b> Khalil"
    // read "b>Omar</b> Khalil>".
    title_->setFullText(details ? textInLine(selectedEmployee_->fullName(), layoutDirection() == Qt::RightToLeft)
                                : tab.label.in(l));
    // While an employee's details are shown the tab's own controls are hidden, whatever the tab
    // allows. Their state is kept for the way back.
    const bool controls = !details;
    const QString label = tab.label.in(l);
    searchField_->setPlaceholderText(l.localeName() == QLatin1String("en")
                                         ? QStringLiteral("Search ") + label.toLower() + QStringLiteral("...")
                                         : QStringLiteral("بحث في ") + label + QStringLiteral("..."));
    searchField_->setVisible(controls && tab.showSearch && isSearchOpen_);
    searchToggle_->setVisible(controls && tab.showSearch);
    searchToggle_->setToolTip(isSearchOpen_ ? HrPageWords()("Close search", "إغلاق البحث") : HrPageWords()("Search", "بحث"));
    const char16_t searchGlyph = isSearchOpen_ ? MaterialIcons::close : kSearchGlyph;
    searchToggle_->setIcon(headerIcon(searchGlyph));
    searchToggle_->setProperty("glyph", int(searchGlyph));
    filterButton_->setVisible(controls && tab.showFilter);
    filterButton_->setIcon(headerIcon(char16_t(filterButton_->property("glyph").toInt())));
    exportButton_->setIcon(headerIcon(char16_t(exportButton_->property("glyph").toInt())));
    // Marks the filter button while the filter differs from the tab's default. Picking the default
    // by hand takes the mark away again, as the values are compared and not whether one was
    // picked.
    const bool highlighted = !tab.filterOptions.empty() && effectiveFilter() != tab.defaultFilter;
    filterButton_->setProperty("highlighted", highlighted);
    filterButton_->setStyleSheet(highlighted ? QStringLiteral("QToolButton { background: palette(highlight); }")
                                             : QString());
    exportButton_->setVisible(controls && tab.showExport);
    listViewButton_->setVisible(controls && tab.showViewToggle);
    orgChartButton_->setVisible(controls && tab.showViewToggle);
    viewToggle_->setVisible(controls && tab.showViewToggle);
    listViewButton_->setChecked(!showOrgChart_);
    orgChartButton_->setChecked(showOrgChart_);
    // The chosen one in the highlight colour, the other in a secondary one.
    const QColor highlight(0x3B, 0x82, 0xF6);
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    listViewButton_->setIcon(MaterialIcons::icon(0xe896, showOrgChart_ ? secondary : highlight, 20));  // list
    orgChartButton_->setIcon(MaterialIcons::icon(0xe97a, showOrgChart_ ? highlight : secondary, 20));  // account tree
    const auto action = tab.getActionLabel(l);
    addButton_->setVisible(controls && action.has_value());
    addButton_->setText(action.value_or(QString()));
    addButton_->setToolTip(action.value_or(QString()));
    // The add button is filled with the primary: its glyph in the label's colour.
    addButton_->setIcon(MaterialIcons::icon(tab.actionIcon, AppTheme::current().scheme.onPrimary, 18));
    addButton_->setProperty("actionIcon", int(tab.actionIcon));
}

void HrMainPage::refreshTips()
{
    // Set once, the glyph buttons kept naming themselves in the language the
    // page was first built in.
    const HrPageWords words;
    backButton_->setToolTip(words("Back to Employees", "العودة إلى الموظفين"));
    filterButton_->setToolTip(words("Filter", "تصفية"));
    exportButton_->setToolTip(words("Export", "تصدير"));
    listViewButton_->setToolTip(words("List view", "عرض القائمة"));
    orgChartButton_->setToolTip(words("Org chart", "الهيكل التنظيمي"));
}

// Turns the exception for nobody signed in into an empty result, so makePage() can fall back to a
// placeholder. Other exceptions pass through.
std::optional<HrServiceContext> HrMainPage::signedInContext() const
{
    try {
        return context_();
    } catch (const NoOpenDatabaseError&) {
        return std::nullopt;
    }
}

// Does not return null: refreshPage() uses the page without a check, so a new branch must end in a
// page too. The order decides what is shown: a selected employee comes before the tab, and a tab's
// fixed text before its builder.
HrTabPage* HrMainPage::makePage() const
{
    if (selectedEmployee_) {
        // Without a context, or when makeDetailsPage() answers null, a placeholder with the
        // employee's name is shown instead of the tab.
        if (const auto context = signedInContext())
            if (HrTabPage* details = EmployeeScreens::makeDetailsPage(*context, *selectedEmployee_, contacts_))
                return details;
        return new HrPlaceholderPage(textInLine(selectedEmployee_->fullName(), layoutDirection() == Qt::RightToLeft));
    }
    const auto& tab = currentTab();
    if (tab.fixedText) return new HrPlaceholderPage(tab.fixedText->in(AppLocalizations::of(this)));
    // Nobody signed in, or a builder that cannot make its page: the placeholder.
    if (tab.builder)
        if (const auto context = signedInContext())
            if (HrTabPage* page = tab.builder(*context)) return page;
    return new HrPlaceholderPage(tab.label.in(AppLocalizations::of(this)));
}

void HrMainPage::refreshPage()
{
    // The key names what a page was built for: tab 1 of category 0 at refresh 3 is "page_0_1_3",
    // with "_emp_" and the id added for an employee. Search text, filter and org chart are not in
    // it, so typing does not replace the page but reaches it through setValues().
    QString key = QStringLiteral("page_%1_%2_%3").arg(categoryIndex_).arg(tabIndex_).arg(refreshCounter_);
    if (selectedEmployee_) key += QStringLiteral("_emp_") + selectedEmployee_->id;
    const auto& tab = currentTab();
    const HrPageValues all{searchQuery_, effectiveFilter(), showOrgChart_, refreshCounter_};
    if (key != pageKey_ || !page_) {
        if (page_) {
            // Hidden at once, because deleteLater() waits for the event loop and the old page
            // would stand beside the new one until then.
            page_->hide();
            page_->deleteLater();  // it may be the sender of the signal that brought us here
        }
        page_ = makePage();
        pageKey_ = key;
        page_->setParent(this);
        page_->setObjectName(QStringLiteral("hrPage"));
        pageArea_->addWidget(page_);
        // A page can ask to be made anew only if its tab takes refreshes; the two signals below
        // are connected for every page.
        if (tab.takes & takesOnRefresh) connect(page_, &HrTabPage::refreshRequested, this, &HrMainPage::triggerRefresh);
        connect(page_, &HrTabPage::viewEmployeeRequested, this, &HrMainPage::onViewEmployee);
        connect(page_, &HrTabPage::messageRequested, this, &HrMainPage::showMessage);
    }
    // Runs for a kept page and a new one alike. A details page gets takesNothing, since search and
    // filter belong to the tab behind it.
    page_->setValues(narrowedTo(all, selectedEmployee_ ? takesNothing : tab.takes));
}

// Starts the tab from its defaults: search closed and emptied, list view, default filter, no
// employee. Indexes outside the registry are ignored. Picking the open tab again keeps its page,
// unless an employee was shown, but resets the values it gets.
void HrMainPage::onItemSelected(int categoryIndex, int tabIndex)
{
    const auto& categories = hrTabCategories();
    if (categoryIndex < 0 || categoryIndex >= int(categories.size())) return;
    if (tabIndex < 0 || tabIndex >= int(categories[categoryIndex].items.size())) return;
    categoryIndex_ = categoryIndex;
    tabIndex_ = tabIndex;
    isSearchOpen_ = false;
    searchQuery_.clear();
    searchField_->clear();
    showOrgChart_ = false;
    filterValue_ = currentTab().defaultFilter;
    selectedEmployee_.reset();
    rebuild();
}

void HrMainPage::onViewEmployee(const Employee& employee)
{
    // Stored before rebuild(), which replaces the page the employee came from.
    selectedEmployee_ = employee;
    rebuild();
}

// Just the employee is dropped: tab, search and filter are as before, so the way back leads to the
// same list. The page itself is a new one, as the key has lost its "_emp_" part.
void HrMainPage::onBackFromEmployeeDetails()
{
    selectedEmployee_.reset();
    rebuild();
}

void HrMainPage::triggerRefresh()
{
    // The counter is part of the page key: going from 3 to 4 turns "page_0_1_3" into "page_0_1_4",
    // so the page is made anew and not just given new values.
    ++refreshCounter_;
    rebuild();
}

void HrMainPage::toggleSearch()
{
    isSearchOpen_ = !isSearchOpen_;
    // Closing empties the query along with the field, or the page would stay narrowed by a text no
    // longer in view.
    if (!isSearchOpen_) {
        searchQuery_.clear();
        searchField_->clear();
        searchField_->clearFocus();
    }
    rebuild();
    // Follows rebuild(), which has made the field visible by then.
    if (isSearchOpen_) searchField_->setFocus(Qt::OtherFocusReason);
}

void HrMainPage::setSearchText(const QString& text)
{
    searchQuery_ = text;
    // While the user types, the field already holds the text, and setting it again would send the
    // cursor to the end. This is for a text that comes from elsewhere.
    if (searchField_->text() != text) searchField_->setText(text);
    rebuild();
}

void HrMainPage::setFilterValue(const QString& value)
{
    filterValue_ = value;
    rebuild();
}

void HrMainPage::setShowOrgChart(bool on)
{
    showOrgChart_ = on;
    rebuild();
}

void HrMainPage::showFilterMenu()
{
    const auto& tab = currentTab();
    if (tab.filterOptions.empty()) {
        showMessage(HrPageWords()("Filter coming soon", "التصفية قريباً"));
        return;
    }
    const auto& l = AppLocalizations::of(this);
    QMenu menu(this);
    const auto current = effectiveFilter();
    for (const auto& option : tab.filterOptions) {
        QAction* action = menu.addAction(option.label.in(l));
        action->setCheckable(true);
        // Goes by effectiveFilter(), so the tab's default is ticked until the user picks something
        // else.
        action->setChecked(current == option.value);
        if (current == option.value) {
            QFont bold = action->font();
            bold.setBold(true);
            action->setFont(bold);
        }
        const QString value = option.value;
        connect(action, &QAction::triggered, this, [this, value] { setFilterValue(value); });
    }
    // Opens at the lower left corner of the button and blocks until the menu closes, which is why
    // the menu can live on the stack.
    menu.exec(filterButton_->mapToGlobal(QPoint(0, filterButton_->height())));
}

void HrMainPage::showMessage(const QString& text)
{
    EnhancedSnackBar::showInfo(this, text);
    emit messageShown(text);
}

// A missing key gives a notice with the button's label, a key with a dialog runs it, and a key
// without one gives a notice again.
void HrMainPage::handleAction(const std::optional<QString>& key)
{
    if (!key) {
        // Leave and Benefits carry a button but no dialog yet: say so rather than do nothing.
        if (const auto label = currentTab().getActionLabel(AppLocalizations::of(this)))
            showMessage(*label + HrPageWords()(" coming soon", " قريباً"));
        return;
    }
    if (dialogs_.contains(*key)) {
        // The flag asks runAddDialog() for the success message; the dialogs made by addDialog()
        // show their own.
        runAddDialog(*key, *key == QLatin1String("add_employee"));
        return;
    }
    // The key is a code: an Arabic notice names the button the user pressed instead.
    const HrPageWords words;
    if (words.english) showMessage(QStringLiteral("Action \"") + *key + QStringLiteral("\" coming soon"));
    else showMessage(currentTab().getActionLabel(AppLocalizations::of(this)).value_or(*key) + QStringLiteral(" قريباً"));
}

void HrMainPage::runAddDialog(const QString& key, bool employeeWizard)
{
    // Taken by value, so the function stays whole while it runs, even if setAddDialog() replaces
    // the entry meanwhile.
    const AddDialog dialog = dialogs_.value(key);
    // A dialog runs an event loop of its own, in which the page may be deleted. The pointer is
    // then null, and nothing of the page is touched afterwards.
    QPointer<HrMainPage> self(this);
    const bool saved = dialog(this);
    if (!self || !saved) return;
    if (employeeWizard) showMessage(HrPageWords()("Employee created successfully", "تم إنشاء الموظف بنجاح"));
    // Reached after a save only: the page is made anew, while a cancel leaves it with its scroll
    // position and selection.
    triggerRefresh();
}

}  // namespace orvo

#include "moc_hr_main_page.cpp"
