/*
 * Shows a search field with its answers, a row of quick links and a pop-up app menu on one page.
 * Typed text goes to query_, which calls back search(); the searcher answers a number, and the
 * service's signals bring the response or failure back under that number. Both handlers store the
 * outcome in model_ and failed_, and showState() derives from these, query_ and the field's text
 * which parts are visible. So a change to any of them has to be followed by showState(). Choosing
 * an answer, by press or Enter, ends in selectResult(); quick links and menu entries end in
 * navigateTo().
 */
#include "app/features/assistant/pages/zibbo_home_page.h"
#include "app/l10n/program_language.h"
#include "app/widgets/material_icons.h"

#include "app/features/assistant/services/zibbo_service.h"
#include "app/features/assistant/widgets/zibbo_answer_list.h"
#include "app/features/assistant/widgets/zibbo_glyphs.h"
#include "app/features/assistant/widgets/zibbo_overlay.h"
#include "app/features/assistant/widgets/zibbo_result_model.h"
#include "app/features/assistant/widgets/zibbo_result_tile.h"
#include "app/features/assistant/widgets/zibbo_search_bar.h"
#include "app/l10n/app_localizations.h"
#include "app/pages/busy_spinner.h"
#include "app/widgets/app_icon.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace orvo {
namespace {

constexpr int kColumnMaxWidth = 700;
// Includes the panel's 4 px upper and 8 px lower margin, which is why the list itself is held to
// 400 - 12 = 388.
constexpr int kPanelMaxHeight = 400;

QColor dimmedText(const QPalette& palette) {
    QColor color = palette.color(QPalette::Text);
    // Softer than the text, still readable on the page.
    color.setAlphaF(0.9F);
    return color;
}

// A quick link: its icon above its label, both dimmed, in a round button.
class QuickActionTile : public ZibboGlyphButton {
public:
    QuickActionTile(QString icon, const QString& label, QWidget* parent)
        : ZibboGlyphButton(std::move(icon), label, parent) {
        setFixedSize(88, 80);
    }

protected:
    // Draws everything itself and never calls the base painter. The glyph takes y 12 to 44 and the
    // label y 48 to 68 of the 80 px height, so a larger font in either needs new rectangles.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            QColor ink = palette().color(QPalette::Highlight);
            ink.setAlphaF(0.08F);
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 40, 40);
        }
        p.setPen(dimmedText(palette()));
        p.setFont(ZibboGlyphs::font(28));
        p.drawText(QRect(0, 12, width(), 32), Qt::AlignCenter, glyph());
        QFont small = font();
        small.setPixelSize(12);
        p.setFont(small);
        p.drawText(QRect(0, 48, width(), 20), Qt::AlignCenter, text());
    }
};

// The transparent layer under the open app menu: a press outside the menu
// closes it.
class MenuBarrier : public QWidget {
public:
    MenuBarrier(std::function<void()> onOutside, QWidget* parent)
        : QWidget(parent), onOutside_(std::move(onOutside)) {}

protected:
    // The press is accepted here and goes no further, so closing the menu does not also reach the
    // page's mousePressEvent() and clear the search.
    void mousePressEvent(QMouseEvent*) override { onOutside_(); }

private:
    std::function<void()> onOutside_;
};

}  // namespace

// The key does three jobs: it is the page key given to navigateTo(), the tile's object name that
// quickAction() looks up, and the key of the Arabic label in shownActionLabel().
const std::vector<ZibboHomePage::QuickAction>& ZibboHomePage::quickActions() {
    static const std::vector<QuickAction> actions{
        {QStringLiteral("pos"), QStringLiteral("point_of_sale"), QStringLiteral("POS")},
        {QStringLiteral("inventory"), QStringLiteral("inventory_2"), QStringLiteral("Inventory")},
        {QStringLiteral("sales"), QStringLiteral("sell"), QStringLiteral("Sales")},
        {QStringLiteral("contacts"), QStringLiteral("people"), QStringLiteral("Contacts")},
        {QStringLiteral("calendar"), QStringLiteral("calendar_today"), QStringLiteral("Calendar")},
    };
    return actions;
}

namespace {

// A quick action's label in the page's language, by its page key.
QString shownActionLabel(const ZibboHomePage::QuickAction& action, bool english)
{
    if (english) return action.label;
    static const std::pair<const char*, const char*> arabic[] = {{"pos", "نقطة البيع"},
                                                                 {"inventory", "المخزون"},
                                                                 {"sales", "مبيعات"},
                                                                 {"contacts", "جهات الاتصال"},
                                                                 {"calendar", "التقويم"}};
    for (const auto& [key, label] : arabic)
        if (action.key == QLatin1String(key)) return QString::fromUtf8(label);
    // A key without an Arabic row falls back to its English label, so a new quick action needs a
    // row above as well.
    return action.label;
}

// Any program language other than Arabic gets the English words.
bool assistantIsEnglish()
{
    return !programIsArabic();
}

}  // namespace

// Moves the content down with the page's height, within limits: 800 gives 400 - 186 = 214, 400
// gives 14 and is raised to 24, 1000 gives 314 and is cut to 300.
int ZibboHomePage::topSpace(int pageHeight) { return std::clamp(pageHeight / 2 - 186, 24, 300); }

ZibboHomePage::ZibboHomePage(ZibboService& service, NavigateToApp onNavigateToApp, Hooks hooks, QWidget* parent)
    : QWidget(parent),
      onNavigateToApp_(std::move(onNavigateToApp)),
      hooks_(std::move(hooks)),
      query_(this, [this](const QString& text) { search(text); }) {
    // The module switches have no default and are handed to the app menu later, so their absence
    // is caught here and not at the first opening.
    if (!hooks_.isEnabled) throw std::invalid_argument("the assistant's page needs the module switches");
    // A caller that brings its own searcher leaves the service uninitialised here. The default
    // closures keep the service by reference, so it must outlive the page.
    if (!hooks_.searcher) {
        if (!service.isInitialized()) service.initialize();
        hooks_.searcher = [&service](const QString& text) { return service.search(text); };
    }
    if (!hooks_.onResult) {
        hooks_.onResult = [&service](QWidget* context, const ZibboResult& result) {
            ZibboOverlay::handleResultSelection(service, context, result);
        };
    }
    setObjectName(QStringLiteral("zibboHomePage"));
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    // These signals carry answers to searches made anywhere through the service, the overlay's
    // included; the handlers sort out this page's own by number.
    connect(&service, &ZibboService::responseReady, this, &ZibboHomePage::receiveResponse);
    connect(&service, &ZibboService::searchFailed, this, [this](int number, const QString&) { receiveFailure(number); });
    // showState() reads the field and the model and sets the parts' visibility, so all of them
    // must have been built first.
    buildPage();
    showState();
}

ZibboHomePage::~ZibboHomePage() {
    // The destructor body runs before the members and child widgets are destroyed, so both calls
    // still work on a whole page.
    query_.stop();
    hideGridMenu();
}

void ZibboHomePage::buildPage() {
    menuButton_ = new QToolButton(this);
    menuButton_->setIcon(MaterialIcons::icon(0xe5d2, palette().color(QPalette::Text), 24));
    menuButton_->setIconSize(QSize(24, 24));
    menuButton_->setToolTip(assistantIsEnglish() ? QStringLiteral("Menu") : QStringLiteral("القائمة"));
    menuButton_->setAccessibleName(menuButton_->toolTip());
    menuButton_->setAutoRaise(true);
    // A click on the menu button must not take the keyboard focus away from the search field.
    menuButton_->setFocusPolicy(Qt::NoFocus);
    menuButton_->setFixedSize(40, 40);
    menuButton_->setCursor(Qt::PointingHandCursor);
    connect(menuButton_, &QToolButton::clicked, this, &ZibboHomePage::showGridMenu);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("zibboHomeContent"));
    // This filter and the column's are in place before bar_ is made, so eventFilter() passes
    // events through while bar_ is null.
    content->installEventFilter(this);
    column_ = new QWidget(content);
    // Past 700 px the column stops growing and the layout below centres it in the width left over.
    column_->setMaximumWidth(kColumnMaxWidth);
    column_->installEventFilter(this);
    auto* centred = new QHBoxLayout(content);
    centred->setContentsMargins(24, 0, 24, 0);
    centred->addWidget(column_, 1);

    // Has no height of its own; resizeEvent() sets it from topSpace().
    topSpacer_ = new QWidget(column_);
    bar_ = new ZibboSearchBar({assistantIsEnglish() ? QStringLiteral("search, calculate, or ask...")
                                         : QStringLiteral("ابحث أو احسب أو اسأل..."),
                               true, true, false, false},
                              column_);
    bar_->field()->installEventFilter(this);
    connect(bar_, &ZibboSearchBar::changed, this, &ZibboHomePage::onQueryChanged);
    connect(bar_, &ZibboSearchBar::escapePressed, this, &ZibboHomePage::clearSearch);

    // A small ring below the field while an answer is awaited.
    auto* busy = new QWidget(column_);
    auto* busyColumn = new QVBoxLayout(busy);
    busyColumn->setContentsMargins(0, 16, 0, 0);
    busyColumn->addWidget(new BusySpinner(24, busy), 0, Qt::AlignCenter);
    busy_ = busy;
    noResultsWords_ = inProgramLanguage("No results found", "لا توجد نتائج");
    failedWords_ = inProgramLanguage("Could not search. Try again.", "تعذّر البحث. حاول مرة أخرى.");
    // One label serves both messages: showState() swaps the words by failed_, and showsNoResults()
    // and failureText() tell the two cases apart by the same flag.
    noResults_ = new QLabel(noResultsWords_, column_);
    noResults_->setAlignment(Qt::AlignCenter);
    QPalette dim = noResults_->palette();
    // A QLabel paints its text with WindowText, while dimmedText() starts from the Text colour.
    dim.setColor(QPalette::WindowText, dimmedText(dim));
    noResults_->setPalette(dim);

    auto* layout = new QVBoxLayout(column_);
    layout->setContentsMargins(0, 0, 0, 24);
    layout->setSpacing(0);
    layout->addWidget(topSpacer_);
    layout->addWidget(buildBranding(column_));
    layout->addSpacing(28);
    layout->addWidget(bar_);
    // No gap here: the answers' panel has to touch the field for the two to read as one block.
    layout->addSpacing(0);
    layout->addWidget(buildInlineResults(column_));
    layout->addWidget(busy_, 0, Qt::AlignHCenter);
    layout->addWidget(noResults_);
    layout->addSpacing(24);
    layout->addWidget(buildQuickActions(column_));
    layout->addStretch(1);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(content);
    scroll_->viewport()->setAutoFillBackground(false);
    // setWidget() switches the content's background filling on, so it can be switched off only
    // after that call; the page's own background then shows through.
    content->setAutoFillBackground(false);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 0);
    page->setSpacing(0);
    // AlignLeading follows the layout direction: the button sits at the upper left, or at the
    // upper right in a right-to-left layout.
    page->addWidget(menuButton_, 0, Qt::AlignLeading | Qt::AlignTop);
    page->addWidget(scroll_, 1);
}

QWidget* ZibboHomePage::buildBranding(QWidget* parent) {
    auto* brand = new QWidget(parent);
    auto* column = new QVBoxLayout(brand);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* icon = new QLabel(brand);
    icon->setPixmap(AppIcon::pixmap(72, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    word_ = new QLabel(QStringLiteral("orvo"), brand);
    // The pixel face when the machine has it; Inter bold otherwise.
    QFont face;
    face.setFamilies({QStringLiteral("Pixelify Sans"), QStringLiteral("Inter")});
    face.setBold(true);
    face.setPixelSize(40);
    word_->setFont(face);
    word_->setAlignment(Qt::AlignCenter);
    QPalette primary = word_->palette();
    // Takes the highlight colour for the word, set as WindowText because that is what a label
    // paints with.
    primary.setColor(QPalette::WindowText, primary.color(QPalette::Highlight));
    word_->setPalette(primary);
    column->addWidget(icon);
    column->addWidget(word_);
    return brand;
}

// Model and tile are made before the list, which is created over both. The tile reports a tapped
// row, which goes to selectResult() just as Enter does.
QWidget* ZibboHomePage::buildInlineResults(QWidget* parent) {
    panel_ = new QWidget(parent);
    panel_->setObjectName(QStringLiteral("zibboInlineAnswers"));
    panel_->setAttribute(Qt::WA_StyledBackground);
    // Square upper corners: with the field's square lower ones the two read as one block.
    panel_->setStyleSheet(QStringLiteral(
        "#zibboInlineAnswers { background: palette(base); border: 1px solid palette(midlight); border-top: none;"
        " border-bottom-left-radius: 16px; border-bottom-right-radius: 16px; }"));
    model_ = new ZibboResultModel(this);
    tile_ = new ZibboResultTile(this);
    list_ = ZibboAnswerList::create(model_, tile_, this, panel_);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(tile_, &ZibboResultTile::tapped, this, &ZibboHomePage::selectResult);
    auto* inside = new QVBoxLayout(panel_);
    // The 1 px sides keep the list off the border. The 4 and 8 are the 12 taken from
    // kPanelMaxHeight wherever the list's height is set; change them together.
    inside->setContentsMargins(1, 4, 1, 8);
    inside->addWidget(list_);
    return panel_;
}

QWidget* ZibboHomePage::buildQuickActions(QWidget* parent) {
    quick_ = new QWidget(parent);
    auto* row = new QHBoxLayout(quick_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    for (const auto& action : quickActions()) {
        auto* tile = new QuickActionTile(action.icon, shownActionLabel(action, assistantIsEnglish()), quick_);
        // quickAction() finds the tile by this name among the row's direct children.
        tile->setObjectName(action.key);
        connect(tile, &QAbstractButton::clicked, this, [this, key = action.key] { navigateTo(key); });
        row->addWidget(tile);
    }
    row->addStretch(1);
    return quick_;
}

// Null while the menu is closed, since the menu exists only inside its layer.
ZibboGridMenu* ZibboHomePage::gridMenu() const {
    return menuLayer_ ? menuLayer_->findChild<ZibboGridMenu*>() : nullptr;
}

QAbstractButton* ZibboHomePage::quickAction(const QString& key) const {
    return quick_->findChild<QAbstractButton*>(key, Qt::FindDirectChildrenOnly);
}

// isHidden() tells what showState() last chose even before the page is on screen; isVisible()
// would be false as long as any parent is hidden.
bool ZibboHomePage::showsQuickActions() const { return !quick_->isHidden(); }
bool ZibboHomePage::showsAnswers() const { return !panel_->isHidden(); }
bool ZibboHomePage::showsNoResults() const { return !noResults_->isHidden() && !failed_; }

// Empty unless the failure message is the one being shown.
QString ZibboHomePage::failureText() const { return failed_ && !noResults_->isHidden() ? noResults_->text() : QString(); }

// Text of spaces alone counts as empty. For other text the last response stays in the model until
// a new one, a failure or a clearing replaces it.
void ZibboHomePage::onQueryChanged(const QString& text) {
    if (text.trimmed().isEmpty()) {
        // Emptying needs no search; an answer still in flight belongs to a text that is gone.
        query_.forget();
        failed_ = false;
        model_->setResponse(std::nullopt);
        showState();
        return;
    }
    query_.typed(text);
    showState();
}

void ZibboHomePage::flushPendingSearch() { query_.flush(); }

// Called back by query_ with the text to look for. The earlier failure is dropped and the state
// shown before the searcher runs; the number it returns goes to query_.awaits(), against which
// receiveResponse() and receiveFailure() check what arrives.
void ZibboHomePage::search(const QString& text) {
    if (text.trimmed().isEmpty()) return;
    failed_ = false;
    query_.started();
    showState();
    query_.awaits(hooks_.searcher(text));
}

void ZibboHomePage::receiveResponse(int queryNumber, const ZibboResponse& response) {
    // A number this page is not waiting for, such as that of a search made elsewhere, changes
    // nothing.
    if (!query_.answers(queryNumber)) return;
    failed_ = false;
    model_->setResponse(response);
    showState();
    list_->scrollToTop();
    // An Enter pressed before the answer came is carried out now. takeHeldEnter() stands first so
    // that the held key is used up even when there are no results, and the choice comes last
    // because selectResult() empties the model again.
    if (query_.takeHeldEnter() && model_->resultCount() > 0) selectResult(model_->selectedIndex());
}

void ZibboHomePage::receiveFailure(int queryNumber) {
    if (!query_.fails(queryNumber)) return;
    // The answers shown are an earlier text's: Enter must not take them.
    failed_ = true;
    model_->setResponse(std::nullopt);
    showState();
}

// Shared by Escape, a press outside and a chosen answer. query_ is told to forget first, so an
// answer arriving afterwards does not refill the emptied page.
void ZibboHomePage::clearSearch() {
    query_.forget();
    failed_ = false;
    bar_->field()->clear();
    bar_->field()->clearFocus();
    model_->setResponse(std::nullopt);
    showState();
}

// Works everything out afresh from the current state. Empty text leaves just the quick links; text
// with a search running shows the ring; text with an answered search shows either the panel or the
// message, so "milk" with a total count of 0 gives "No results found". A failure shows the message
// too, in its other words.
void ZibboHomePage::showState() {
    const bool hasText = !bar_->text().trimmed().isEmpty();
    const auto& response = model_->response();
    const bool answered = !query_.isLoading() && response.has_value();
    // The text is not looked at here, so code that empties the field must also clear the model's
    // response, or the panel would stay.
    const bool hasAnswers = answered && response->totalCount > 0 && model_->resultCount() > 0;
    busy_->setVisible(query_.isLoading());
    noResults_->setText(failed_ ? failedWords_ : noResultsWords_);
    noResults_->setVisible(hasText && !query_.isLoading() && (failed_ || (answered && !hasAnswers)));
    panel_->setVisible(hasAnswers);
    quick_->setVisible(!hasText);
    bar_->setHasResultsBelow(hasAnswers);
    // Short lists get their full height, longer ones scroll: 150 px of rows stay 150, 500 px are
    // cut to 388.
    if (hasAnswers) list_->setFixedHeight(std::min(listContentHeight(), kPanelMaxHeight - 12));
}

// Measured for the column's present width, so the result is out of date once the width changes;
// resizeEvent() asks again.
int ZibboHomePage::listContentHeight() const { return ZibboAnswerList::rowsHeight(list_, column_->width()) + 4; }

// True means the key is used up. An Escape repeated by holding the key is swallowed without
// clearing again.
bool ZibboHomePage::handleKey(const QKeyEvent* key) {
    if (key->key() == Qt::Key_Escape) {
        if (!key->isAutoRepeat()) clearSearch();
        return true;
    }
    return ZibboAnswerList::handleKey(
        key, [this](int step) { moveSelection(step); }, [this] { chooseForEnter(); });
}

void ZibboHomePage::moveSelection(int step) { ZibboAnswerList::moveHighlight(model_, list_, step); }

void ZibboHomePage::chooseForEnter() {
    // While query_ holds the key, nothing is chosen yet: the highlighted row may belong to an
    // earlier text. receiveResponse() takes the key up again.
    if (query_.holdEnter()) return;
    // With an empty model the count is 0, so no index passes and Enter does nothing.
    if (model_->selectedIndex() < model_->resultCount()) selectResult(model_->selectedIndex());
}

// An index outside the model is ignored.
void ZibboHomePage::selectResult(int flatIndex) {
    if (flatIndex < 0 || flatIndex >= model_->resultCount()) return;
    // Copied out first, because clearSearch() empties the model the result comes from.
    const ZibboResult chosen = model_->resultAt(flatIndex);
    clearSearch();
    hooks_.onResult(this, chosen);
}

void ZibboHomePage::navigateTo(const QString& pageKey) {
    // The callback may be empty; the quick links and menu entries then lead nowhere.
    if (onNavigateToApp_) onNavigateToApp_(pageKey);
}

// A second call while the menu is open closes it. The menu is a child of a layer that covers the
// page, so presses beside the menu land on the layer.
void ZibboHomePage::showGridMenu() {
    if (menuLayer_) {
        hideGridMenu();
        return;
    }
    if (!menuButton_->isVisible()) return;
    const bool english = AppLocalizations::of(this).localeName() == QLatin1String("en");
    auto* layer = new MenuBarrier([this] { hideGridMenu(); }, this);
    layer->setGeometry(rect());
    auto* menu = new ZibboGridMenu(english, hooks_.isEnabled, layer);
    const QRect button(menuButton_->mapTo(this, QPoint(0, 0)), menuButton_->size());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Right to left, the menu's right edge meets the button's. QRect::right() is the last pixel
    // inside, hence the + 1: a button at 752, 40 wide, ends at 792, and a 300 px menu starts at
    // 492.
    const int x = rtl ? button.right() + 1 - menu->width() : button.left();
    // The inner max() keeps the upper limit from going below 0 when the menu is wider than the
    // page; std::clamp() needs its limits in order.
    menu->move(std::clamp(x, 0, std::max(0, width() - menu->width())), button.bottom() + 4);
    connect(menu, &ZibboGridMenu::selected, this, [this](const QString& key) {
        // Closed before navigating, so the menu is not left open over the page when the callback
        // changes what is shown.
        hideGridMenu();
        navigateTo(key);
    });
    menuLayer_ = layer;
    // A child added to a page already on screen stays hidden until it is shown explicitly.
    layer->show();
    layer->raise();
}

void ZibboHomePage::hideGridMenu() {
    if (!menuLayer_) return;
    QWidget* layer = menuLayer_;
    // Cleared before the layer goes, so a further call returns at once and gridMenu() answers null
    // straight away.
    menuLayer_ = nullptr;
    layer->hide();
    // Deleted later, not now: this can run inside the layer's own press handler or the menu's
    // selected signal, and both objects must survive until that call returns.
    layer->deleteLater();
}

// Takes a global position because presses arrive from the page, its content and the column, each
// with its own coordinates. A hidden panel does not count as inside.
void ZibboHomePage::tapOutside(const QPoint& globalPosition) {
    // A press the field's icon, its padding or the answers' margins leave
    // unhandled comes up here too: those are inside, not outside.
    const auto over = [&globalPosition](const QWidget* part) {
        return part->isVisible() && part->rect().contains(part->mapFromGlobal(globalPosition));
    };
    if (over(bar_) || over(panel_)) return;
    if (!bar_->text().trimmed().isEmpty()) clearSearch();
}

bool ZibboHomePage::eventFilter(QObject* watched, QEvent* event) {
    // Events already arrive during buildPage(), before the search bar exists.
    if (bar_ == nullptr) return QWidget::eventFilter(watched, event);
    if (watched == bar_->field() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Escape in the field is left to the bar, whose escapePressed signal is connected to
        // clearSearch().
        if (key->key() != Qt::Key_Escape && handleKey(key)) return true;
    } else if (event->type() == QEvent::MouseButtonPress && watched != bar_->field()) {
        // The press is looked at but not consumed. One press can pass here for the column, then
        // for the content and then the page; after the first clearing the text is empty and the
        // rest do nothing.
        tapOutside(static_cast<const QMouseEvent*>(event)->globalPosition().toPoint());
    }
    return QWidget::eventFilter(watched, event);
}

// Serves keys that reach the page itself; those typed in the field come through eventFilter().
void ZibboHomePage::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(event)) QWidget::keyPressEvent(event);
}

void ZibboHomePage::mousePressEvent(QMouseEvent* event) {
    tapOutside(event->globalPosition().toPoint());
    QWidget::mousePressEvent(event);
}

void ZibboHomePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    topSpacer_->setFixedHeight(topSpace(height()));
    // Replaces the side margins set in buildPage(): 12 below a page width of 600, 24 from 600 up.
    const int margin = width() < 600 ? 12 : 24;
    scroll_->widget()->layout()->setContentsMargins(margin, 0, margin, 0);
    // The menu's layer is in no layout, so it has to be stretched by hand to go on covering the
    // page.
    if (menuLayer_) menuLayer_->setGeometry(rect());
    // The rows' height was measured for the old column width, so it is taken again while answers
    // are showing.
    if (showsAnswers()) list_->setFixedHeight(std::min(listContentHeight(), kPanelMaxHeight - 12));
}

}  // namespace orvo

#include "moc_zibbo_home_page.cpp"
