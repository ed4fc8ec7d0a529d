/*
 * Runs one modal search from keystroke to chosen answer. Typed text goes to query_, which calls
 * search() after a pause; the searcher returns a number, and a reply is shown only if query_
 * accepts that number. showState() then picks the page and place() sizes the panel to it. A choice
 * is stored in chosen_ and ends exec(), after which show() acts on it. The overlay stays as a
 * hidden child of its window, so reset() must clear whatever one opening leaves behind.
 */
#include "app/features/assistant/widgets/zibbo_overlay.h"

#include "app/core/app_logger.h"
#include "app/features/assistant/services/zibbo_service.h"
#include "app/features/assistant/widgets/zibbo_dim_label.h"
#include "app/features/assistant/widgets/zibbo_glyphs.h"
#include "app/features/assistant/widgets/zibbo_answer_list.h"
#include "app/features/assistant/widgets/zibbo_result_model.h"
#include "app/features/assistant/widgets/zibbo_result_tile.h"
#include "app/features/assistant/widgets/zibbo_search_bar.h"
#include "app/l10n/program_language.h"
#include "app/pages/busy_spinner.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QItemSelectionModel>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <utility>

namespace orvo {
namespace {

// The values are page indexes in states_, so buildPanel() must add the pages in this order.
enum Page { emptyPage, loadingPage, noResultsPage, resultsPage };
constexpr int kBarHeight = 48;
constexpr int kFooterHeight = 36;
constexpr int kCardMargin = 16;  // room for the card's shadow
// A QPointer, so it turns null by itself when the window deletes its overlay.
QPointer<ZibboOverlay> currentOverlay;
// keptFor() finds a window's overlay by this name alone; show() gives it to the overlays it
// builds, so one constructed directly is not found.
const QString kKeptName = QStringLiteral("zibboKeptOverlay");

// A footer key in a bordered cap, painted (a style sheet per label costs
// more than the whole rest of the first frame).
class FooterKeyCap : public QWidget {
public:
    FooterKeyCap(QString key, QWidget* parent) : QWidget(parent), key_(std::move(key)) {
        QFont small = font();
        small.setPixelSize(11);
        setFont(small);
        // Measured after setFont(), since the metrics follow the widget's font; the 10 extra
        // pixels leave 5 on each side of the key.
        setFixedSize(fontMetrics().horizontalAdvance(key_) + 10, 18);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(palette().color(QPalette::Mid));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        p.setPen(ZibboSearchBar::dimmedText(palette()));
        p.drawText(rect(), Qt::AlignCenter, key_);
    }

private:
    QString key_;
};

QLabel* footerLabel(const QString& text, QWidget* parent) {
    auto* label = new ZibboDimLabel(
        text, [](const QWidget& self) { return ZibboSearchBar::dimmedText(self.palette()); }, parent);
    label->setObjectName(QStringLiteral("zibboFooterText"));
    QFont small = label->font();
    small.setPixelSize(11);
    label->setFont(small);
    return label;
}

// A footer hint: the key in its cap, then what it does (its label is named
// `name` so the words can follow the program's language).
QWidget* keyHint(const QString& key, const QString& name, QWidget* parent) {
    auto* hint = new QWidget(parent);
    auto* row = new QHBoxLayout(hint);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(new FooterKeyCap(key, hint), 0, Qt::AlignVCenter);
    QLabel* label = footerLabel(QString(), hint);
    // Replaces the name footerLabel() gave. applyLanguage() looks the label up by it and fills in
    // the words, which is why the label starts empty.
    label->setObjectName(name);
    row->addWidget(label, 0, Qt::AlignVCenter);
    return hint;
}

}  // namespace

ZibboOverlay::ZibboOverlay(QWidget* window, ZibboService& service, Searcher searcher)
    : QDialog(window, Qt::Dialog | Qt::FramelessWindowHint), service_(service),
      query_(this, [this](const QString& text) { search(text); }) {
    setSearcher(std::move(searcher));
    setModal(true);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&service_, &ZibboService::responseReady, this, &ZibboOverlay::receiveResponse);
    // The signal's message is dropped; the user reads failedWords_ instead.
    connect(&service_, &ZibboService::searchFailed, this, [this](int number, const QString&) { receiveFailure(number); });
    buildPanel();
    coverWindow();
    currentOverlay = this;
}

// An empty searcher means the service's own search. reset() comes through here too, so a searcher
// given for one opening does not carry over to the next.
void ZibboOverlay::setSearcher(Searcher searcher) {
    searcher_ = searcher ? std::move(searcher)
                         : Searcher([this](const QString& text) { return service_.search(text); });
}

void ZibboOverlay::coverWindow() {
    QWidget* window = parentWidget();
    if (!window) return;
    // The overlay is a top-level window, so its geometry is in screen coordinates and the window's
    // corner has to be mapped.
    setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    // The window is drawn under the dim from a copy: a see-through top-level
    // window shows black where no compositor blends it with what is behind.
    backdrop_ = window->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&backdrop_);
    // The painter works in device-independent units: at ratio 2 a 1000 x 800 window gives a 2000 x
    // 1600 image that is filled as 1000 x 800. Dimming it here once saves paintEvent() from doing
    // so on each frame.
    p.fillRect(QRect(QPoint(0, 0), backdrop_.deviceIndependentSize().toSize()), QColor(0, 0, 0, 138));
}

void ZibboOverlay::reset(Searcher searcher) {
    setSearcher(std::move(searcher));
    query_.forget();  // an answer still in flight belongs to the last opening
    // choose() returns early while chosen_ holds an answer, so a leftover one would block every
    // choice in the new opening.
    chosen_.reset();
    failed_ = false;
    setResult(0);
    bar_->field()->clear();
    model_->setResponse(std::nullopt);
    time_->clear();
    time_->hide();
    list_->scrollToTop();
    // The page and the overlay's new size must both be set before place() below, which computes
    // the panel's geometry from them.
    states_->setCurrentIndex(emptyPage);
    applyLanguage();
    coverWindow();
    place();
    currentOverlay = this;
}

// Stops the query run while the panel still exists; members and child widgets are destroyed only
// after this body.
ZibboOverlay::~ZibboOverlay() { query_.stop(); }

void ZibboOverlay::buildPanel() {
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("zibboPanel"));
    // The card and its shadow are painted by the overlay under the panel.

    bar_ = new ZibboSearchBar({QString(), true, false, false, true}, panel_);
    // The filter sees the field's key presses before the field does, so the keys that drive the
    // answers work while the focus stays in the text.
    bar_->field()->installEventFilter(this);
    connect(bar_, &ZibboSearchBar::changed, this, &ZibboOverlay::onQueryChanged);
    connect(bar_, &ZibboSearchBar::submitted, this, [this] { chooseForEnter(); });
    connect(bar_, &ZibboSearchBar::escapePressed, this, &QDialog::reject);

    states_ = new QStackedWidget(panel_);
    states_->addWidget(new QWidget(states_));
    auto* busy = new QWidget(states_);
    auto* busyColumn = new QVBoxLayout(busy);
    busyColumn->setContentsMargins(0, 12, 0, 12);
    busyColumn->addWidget(new BusySpinner(28, busy), 0, Qt::AlignCenter);
    states_->addWidget(busy);

    auto* none = new QWidget(states_);
    auto* noneColumn = new QVBoxLayout(none);
    auto* noneIcon = new QLabel(QStringLiteral("search_off"), none);
    noneIcon->setFont(ZibboGlyphs::font(40));
    noneIcon->setAlignment(Qt::AlignCenter);
    auto* noneText = new QLabel(none);
    noneText->setObjectName(QStringLiteral("zibboNoResults"));
    noneText->setAlignment(Qt::AlignCenter);
    noneColumn->addStretch();
    noneColumn->addWidget(noneIcon);
    noneColumn->addWidget(noneText);
    noneColumn->addStretch();
    states_->addWidget(none);

    auto* results = new QWidget(states_);
    auto* resultsColumn = new QVBoxLayout(results);
    resultsColumn->setContentsMargins(0, 0, 0, 0);
    resultsColumn->setSpacing(0);
    auto* divider = new QFrame(results);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    // A plain line frame is drawn in the WindowText colour, so that role is given the lighter
    // Midlight shade.
    QPalette line = divider->palette();
    line.setColor(QPalette::WindowText, line.color(QPalette::Midlight));
    divider->setPalette(line);
    model_ = new ZibboResultModel(this);
    tile_ = new ZibboResultTile(this);
    list_ = ZibboAnswerList::create(model_, tile_, this, results);
    // A transparent base lets the card painted by the overlay show through behind the answers.
    QPalette clear = list_->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    list_->setPalette(clear);
    connect(tile_, &ZibboResultTile::tapped, this, &ZibboOverlay::choose);
    // The highlighted answer is the list's selected row too, so assistive tools
    // read which answer Enter takes (the tile paints the highlight itself).
    const auto selectHighlighted = [this] {
        const QModelIndex row = model_->index(model_->rowOfFlatIndex(model_->selectedIndex()));
        list_->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
    };
    connect(model_, &QAbstractItemModel::modelReset, this, selectHighlighted);
    connect(model_, &QAbstractItemModel::dataChanged, this, selectHighlighted);

    auto* footer = new QWidget(results);
    footer->setFixedHeight(kFooterHeight);
    auto* hints = new QHBoxLayout(footer);
    hints->setContentsMargins(14, 0, 14, 0);
    hints->setSpacing(14);
    hints->addWidget(keyHint(QStringLiteral("↑↓"), QStringLiteral("zibboHintNavigate"), footer));
    hints->addWidget(keyHint(QStringLiteral("↵"), QStringLiteral("zibboHintSelect"), footer));
    hints->addWidget(keyHint(QStringLiteral("esc"), QStringLiteral("zibboHintClose"), footer));
    hints->addStretch();
    time_ = footerLabel(QString(), footer);
    hints->addWidget(time_);
    resultsColumn->addWidget(divider);
    resultsColumn->addWidget(list_, 1);
    resultsColumn->addWidget(footer);
    states_->addWidget(results);

    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar_);
    column->addWidget(states_, 1);
    // Only now do all the labels exist that applyLanguage() finds by name, and the model and pages
    // that showState() reads.
    applyLanguage();
    showState();
}

// The overlay's own words in the program's language, as its answers are;
// run at every opening, since a kept overlay outlives a change of language.
void ZibboOverlay::applyLanguage() {
    bar_->field()->setPlaceholderText(inProgramLanguage("Search, calculate, or ask...", "ابحث أو احسب أو اسأل..."));
    const auto set = [this](const char* name, const char* english, const char* arabic) {
        if (auto* label = findChild<QLabel*>(QLatin1String(name))) label->setText(inProgramLanguage(english, arabic));
    };
    // Both texts are kept so that showState() can switch between them at any time. They must be
    // set before noneText() is called below, which returns one of them.
    noResultsWords_ = inProgramLanguage("No results found", "لا توجد نتائج");
    failedWords_ = inProgramLanguage("Could not search. Try again.", "تعذّر البحث. حاول مرة أخرى.");
    if (auto* label = findChild<QLabel*>(QStringLiteral("zibboNoResults"))) label->setText(noneText());
    set("zibboHintNavigate", "Navigate", "تنقّل");
    set("zibboHintSelect", "Select", "اختيار");
    set("zibboHintClose", "Close", "إغلاق");
}

// A window 500 wide gives 450 and one of 700 gives 630; from 701 on the panel stays at 600.
int ZibboOverlay::panelWidth(int windowWidth) {
    return windowWidth > 700 ? 600 : static_cast<int>(windowWidth * 0.9);
}

// Zero or less gives an empty text, 12 gives "12ms". receiveResponse() hides the label under the
// same condition.
QString ZibboOverlay::elapsedText(qint64 milliseconds) {
    return milliseconds > 0 ? QStringLiteral("%1ms").arg(milliseconds) : QString();
}

ZibboOverlay* ZibboOverlay::current() { return currentOverlay.data(); }

ZibboOverlay* ZibboOverlay::keptFor(const QWidget* window) {
    return window != nullptr ? window->findChild<ZibboOverlay*>(kKeptName, Qt::FindDirectChildrenOnly) : nullptr;
}

// A failed search uses the same page as an empty answer, so failed_ is what tells the two apart.
bool ZibboOverlay::showsNoResults() const { return states_->currentIndex() == noResultsPage && !failed_; }

QString ZibboOverlay::failureText() const {
    return failed_ && states_->currentIndex() == noResultsPage ? noneText() : QString();
}

QString ZibboOverlay::noneText() const {
    return failed_ ? failedWords_ : noResultsWords_;
}

// isHidden() reports only an explicit hide of the label itself, so the text can be read even while
// the overlay is not on screen.
QString ZibboOverlay::footerTimeText() const { return time_->isHidden() ? QString() : time_->text(); }

void ZibboOverlay::onQueryChanged(const QString& text) { query_.typed(text); }

void ZibboOverlay::flushPendingSearch() { query_.flush(); }

void ZibboOverlay::search(const QString& text) {
    failed_ = false;
    // Text of spaces alone counts as empty and starts no search; other text goes to the searcher
    // untrimmed.
    if (text.trimmed().isEmpty()) {
        // An answer still in flight belongs to a text that is gone.
        query_.forget();
        model_->setResponse(std::nullopt);
        showState();
        return;
    }
    // The page is brought up to date before the searcher runs. The number it returns goes to
    // query_, which later decides by it whether a reply is the awaited one.
    query_.started();
    showState();
    query_.awaits(searcher_(text));
}

void ZibboOverlay::receiveResponse(int queryNumber, const ZibboResponse& response) {
    // If query 5 is awaited, a late answer to query 4 ends here and leaves the screen as it is.
    if (!query_.answers(queryNumber)) return;
    failed_ = false;
    model_->setResponse(response);
    time_->setText(elapsedText(response.elapsedMilliseconds));
    time_->setHidden(response.elapsedMilliseconds <= 0);
    // After the panel has its new height: scrolled while it was short, the
    // list would keep the first answer in view and hide its group's heading.
    showState();
    list_->scrollToTop();
    AppLogger::i(QStringLiteral("Assistant answer shown: %1 results").arg(model_->resultCount()));
    // Comes last, because an Enter pressed while the answer was awaited must take a result from
    // the new response, which the model holds only by now.
    if (query_.takeHeldEnter()) chooseHighlighted();
}

void ZibboOverlay::receiveFailure(int queryNumber) {
    if (!query_.fails(queryNumber)) return;
    // The answers on screen are an earlier text's: Enter must not take them.
    failed_ = true;
    model_->setResponse(std::nullopt);
    time_->clear();
    time_->hide();
    showState();
}

// Loading wins over a failure, and a failure over a response; with none of them the empty page
// shows and the panel shrinks to the search bar.
void ZibboOverlay::showState() {
    const auto& response = model_->response();
    Page page = emptyPage;
    if (query_.isLoading()) {
        page = loadingPage;
    } else if (failed_) {
        page = noResultsPage;
    } else if (response) {
        // Both counts must be positive: a response that reports a total but leaves the model
        // without results is shown as no results.
        page = response->totalCount > 0 && model_->resultCount() > 0 ? resultsPage : noResultsPage;
    }
    if (auto* label = findChild<QLabel*>(QStringLiteral("zibboNoResults"))) label->setText(noneText());
    states_->setCurrentIndex(page);
    place();
}

int ZibboOverlay::listContentHeight() const { return ZibboAnswerList::rowsHeight(list_, panel_->width()) + 8; }

void ZibboOverlay::place() {
    // A resize can call this before buildPanel() has made the panel.
    if (panel_ == nullptr) return;
    const int width = panelWidth(this->width());
    const int maxHeight = static_cast<int>(this->height() * 0.7);
    int content = kBarHeight;
    switch (states_->currentIndex()) {
    case loadingPage: content += 52; break;
    case noResultsPage: content += 140; break;
    case resultsPage: content += 1 + listContentHeight() + kFooterHeight; break;
    default: break;
    }
    // In an overlay 800 high the limit is 560. A list needing 308 makes 48 + 1 + 308 + 36 = 393,
    // placed at y = 203; a longer list stops at the limit and scrolls inside.
    const int height = std::min(content, maxHeight);
    panel_->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
    // The card and shadow are painted by the overlay, not by the panel, so moving the panel alone
    // would leave them at the old place.
    update();
}

void ZibboOverlay::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    bar_->field()->setFocus(Qt::OtherFocusReason);
}

// Keys reach the search field only once the window system has made this
// window the active one, which can come well after the show under load.
void ZibboOverlay::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The event also comes when the window loses activation; only gaining it is logged.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        AppLogger::i(QStringLiteral("Zibbo search overlay active"));
}

void ZibboOverlay::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    place();
}

void ZibboOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // 54 % black, copied rather than blended: the window is clear under it,
    // and blending a window-sized area wakes Qt's painting threads each frame.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (backdrop_.isNull()) {
        p.fillRect(rect(), QColor(0, 0, 0, 138));
    } else {
        // Covers whatever the copy does not reach, should the overlay be larger than the window
        // was when it was grabbed.
        p.fillRect(rect(), Qt::black);
        p.drawImage(QPoint(0, 0), backdrop_);
    }
    // The card image has clear corners and a half-transparent shadow, which must blend; in Source
    // mode they would overwrite the backdrop.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRect card = panel_->geometry();
    p.drawImage(card.topLeft() - QPoint(kCardMargin, kCardMargin), cardImage(card.size()));
}

// Returns the cached image while size, pixel ratio and colour are unchanged. A 600 x 393 panel
// gives 632 x 425 with the margins, or 1264 x 850 pixels at ratio 2.
const QImage& ZibboOverlay::cardImage(const QSize& size) {
    QColor base = palette().color(QPalette::Window);
    base.setAlpha(245);
    const qreal ratio = devicePixelRatioF();
    const QSize full = size + QSize(2 * kCardMargin, 2 * kCardMargin);
    if (card_.deviceIndependentSize().toSize() == full && card_.devicePixelRatio() == ratio && cardColour_ == base) {
        return card_;
    }
    // The card and a soft shadow 8 px down, drawn once per size: rounding
    // them anew on every frame cost most of the first frame.
    card_ = QImage(full * ratio, QImage::Format_ARGB32_Premultiplied);
    card_.setDevicePixelRatio(ratio);
    card_.fill(Qt::transparent);
    cardColour_ = base;
    QPainter p(&card_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF rect(kCardMargin, kCardMargin, size.width(), size.height());
    // Four growing layers overlap, so the shadow is darkest near the card, about 20 % black, and
    // fades outwards. The last reaches 8 px out and lies 8 px down, 16 below the card, which is
    // just what kCardMargin leaves; a larger shadow needs a larger margin.
    for (int step = 1; step <= 4; ++step) {
        p.setBrush(QColor(0, 0, 0, 14));
        p.drawRoundedRect(rect.translated(0, 8).adjusted(-2.0 * step, -2.0 * step, 2.0 * step, 2.0 * step),
                          14 + 2 * step, 14 + 2 * step);
    }
    p.setBrush(base);
    p.drawRoundedRect(rect, 14, 14);
    return card_;
}

void ZibboOverlay::mousePressEvent(QMouseEvent* event) {
    // Both are in the overlay's coordinates. The shadow is outside the panel, so a click on it
    // closes the dialog too.
    if (!panel_->geometry().contains(event->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

bool ZibboOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched != bar_->field() || event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Returning true for a handled key keeps the field from acting on the same press as well.
    if (ZibboAnswerList::handleKey(
            key, [this](int step) { moveSelection(step); }, [this] { chooseForEnter(); }))
        return true;
    return QDialog::eventFilter(watched, event);
}

void ZibboOverlay::moveSelection(int step) { ZibboAnswerList::moveHighlight(model_, list_, step); }

void ZibboOverlay::chooseForEnter() {
    // When holdEnter() returns true the key is kept for the answer on its way, and
    // receiveResponse() takes it up; otherwise the highlighted answer is chosen at once.
    if (!query_.holdEnter()) chooseHighlighted();
}

void ZibboOverlay::chooseHighlighted() {
    // Without answers the count is 0, so index 0 fails the test and Enter does nothing.
    if (model_->selectedIndex() < model_->resultCount()) choose(model_->selectedIndex());
}

void ZibboOverlay::choose(int flatIndex) {
    // The first choice wins: a second click or Enter before the dialog has closed changes nothing.
    if (chosen_ || flatIndex < 0 || flatIndex >= model_->resultCount()) return;
    chosen_ = model_->resultAt(flatIndex);
    accept();
}

std::optional<ZibboResult> ZibboOverlay::show(QWidget* context, ZibboService& service, const ResultHandler& handler,
                                              Searcher searcher) {
    if (context == nullptr) return std::nullopt;
    // exec() runs its own event loop, in which the caller, or the window and the overlay with it,
    // can be destroyed. Both are therefore held by QPointer and checked again afterwards.
    QPointer<QWidget> caller(context);
    QWidget* window = context->window();
    QPointer<ZibboOverlay> overlay = keptFor(window);
    if (overlay && overlay->isVisible()) return std::nullopt;  // already open
    if (overlay) {
        // A kept overlay goes on searching with the service it was built with; the one passed now
        // is used only to act on the choice.
        overlay->reset(std::move(searcher));
    } else {
        overlay = new ZibboOverlay(window, service, std::move(searcher));
        overlay->setObjectName(kKeptName);
    }
    overlay->exec();
    if (!overlay) return std::nullopt;  // the window went away meanwhile
    std::optional<ZibboResult> result = overlay->chosen();
    // Nothing of this opening may act later while it waits hidden.
    overlay->query_.stop();
    // The choice is acted on once the dialog has closed. If the caller is gone nothing is done
    // with it, yet it is still returned.
    if (result && caller) {
        if (handler) {
            handler(caller, *result);
        } else {
            handleResultSelection(service, caller, *result);
        }
    }
    return result;
}

void ZibboOverlay::handleResultSelection(ZibboService& service, QWidget*, const ZibboResult& result) {
    // get_if gives null for any other kind of answer, so those pass through both tests without
    // effect.
    if (const auto* action = std::get_if<ZibboActionResult>(&result)) {
        service.executeAction(action->action);
    } else if (const auto* found = std::get_if<ZibboSearchResult>(&result)) {
        service.navigateToResult(found->searchResult);
    }
}

}  // namespace orvo
