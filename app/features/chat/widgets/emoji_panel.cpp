/*
 * Builds an emoji picker and applies its picks to a text field. Tabs, a search field and a delete
 * button stand above a stack of three pages: the grid, a busy bar and a "no results" label. Tabs
 * and search both end in showGrid, which fills the model with catalog indexes and chooses the
 * page; searches run on the worker pool and come back to the UI thread's objects through
 * onFutureReply. Picks and deletes edit the field through a text cursor, placed according to
 * fieldHadFocus_, and then call onTextChanged_.
 */
#include "app/features/chat/widgets/emoji_panel.h"
#include "app/features/chat/models/chat_texts.h"

#include "app/features/chat/models/emoji_catalog.h"
#include "app/features/chat/widgets/chat_glyphs.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include "base/workers/worker_pool.h"
#include "chat/state/future_reply.h"

#include <QAbstractListModel>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace orvo {

namespace {

// Material Icons: smiling face, paw, cutlery, aeroplane, ticket (this
// font has no football), light bulb, tag, flag; then search and backspace.
constexpr char16_t kTabIcons[EmojiCatalog::categoryCount] = {0xe7f2, 0xe91d, 0xe56c, 0xe539,
                                                             0xe53f, 0xe0f0, 0xe9ef, 0xe153};
constexpr char16_t kSearchIcon = 0xe8b6;
constexpr char16_t kBackspaceIcon = 0xe14a;

// The category bar's scroll buttons: under the program's sheet they draw no
// arrow and let the cut tab show through, so each is painted here, a chevron
// on the row's own ground, dimmed at the end it cannot go past.
class ScrollArrowPainter final : public QObject {
public:
    using QObject::QObject;

protected:
    // Paints the button in place of its own paint event; returning true keeps the button from
    // drawing over it. Events other than paint pass through, so clicks still work.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* button = qobject_cast<QToolButton*>(watched);
        if (!button || event->type() != QEvent::Paint) return QObject::eventFilter(watched, event);
        QPainter painter(button);
        painter.fillRect(button->rect(), button->palette().color(QPalette::Window));
        QColor ink = AppTheme::current().scheme.onSurface;
        if (!button->isEnabled()) ink.setAlphaF(0.38f);
        const char16_t glyph = button->arrowType() == Qt::LeftArrow ? chat_glyphs::chevronLeft : chat_glyphs::chevronRight;
        const QPixmap arrow = MaterialIcons::pixmap(glyph, ink, 20, button->devicePixelRatioF());
        // The logical size is used, not the pixel size: at a device ratio of 2 a 20-pixel glyph
        // holds 40 pixels across, and centring by those would shift it.
        QRect place(QPoint(0, 0), arrow.deviceIndependentSize().toSize());
        place.moveCenter(button->rect().center());
        painter.drawPixmap(place, arrow);
        return true;
    }
};

QFont emojiFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Noto Color Emoji"), font.defaultFamily()});
    font.setPixelSize(24);
    return font;
}

// One emoji centred in its square cell, never elided.
class EmojiCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws only the hover ground and the text. The base class is not called, so no selection or
    // focus mark appears and nothing shortens the emoji to an ellipsis.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(option.rect, option.palette.color(QPalette::Midlight));
        painter->setFont(option.font);
        painter->drawText(option.rect, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
    }
    // Follows the view's grid, so fitCells alone decides the cell size; 32 by 32 serves when the
    // delegate is used without a list view.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        const auto* view = qobject_cast<const QListView*>(option.widget);
        return view ? view->gridSize() : QSize(32, 32);
    }
};

}  // namespace

// A flat list of positions in EmojiCatalog::all(), not of emoji texts. Each number given to
// setEmojis must be a valid position there, since data() looks it up unchecked; a row past the
// list's end gives an empty value.
class EmojiGridModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    void setEmojis(std::vector<int> emojis)
    {
        // The whole list is swapped inside a reset, so the view drops the rows and indexes it held
        // for the old one.
        beginResetModel();
        emojis_ = std::move(emojis);
        endResetModel();
    }
    [[nodiscard]] const std::vector<int>& emojis() const { return emojis_; }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(emojis_.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(emojis_.size())) return {};
        const EmojiCatalog::Emoji& emoji = EmojiCatalog::all()[std::size_t(emojis_[std::size_t(index.row())])];
        if (role == Qt::DisplayRole) return emoji.text;
        if (role == Qt::ToolTipRole) return emoji.names.value(0);
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        return {};
    }

private:
    std::vector<int> emojis_;
};

// The field must not be null, as it is used at once; onTextChanged may be empty.
EmojiPanel::EmojiPanel(QPlainTextEdit* field, std::function<void()> onTextChanged, QWidget* parent)
    : QWidget(parent), field_(field), watchedField_(field), onTextChanged_(std::move(onTextChanged))
{
    setObjectName(QStringLiteral("emojiPanel"));
    MaterialIcons::ensureLoaded();
    field_->installEventFilter(this);
    // A field that already has the focus sends no new FocusIn, so its state is read here once.
    fieldHadFocus_ = field_->hasFocus();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopRow());
    // A 1 px rule in the theme's divider colour (a plain frame line takes the text colour).
    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("emojiPanelDivider"));
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("#emojiPanelDivider { background: %1; border: none; }")
                               .arg(AppTheme::current().colors.divider.name()));
    column->addWidget(divider);
    column->addWidget(buildBody(), 1);
    // Comes last, because it needs the model, the grid and the stack that buildBody makes.
    showCategory(0);
}

QWidget* EmojiPanel::buildTopRow()
{
    const ThemeData& theme = AppTheme::current();
    auto* top = new QWidget(this);
    top->setFixedHeight(46);
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(4, 0, 4, 0);
    tabs_ = new QTabBar(top);
    tabs_->setObjectName(QStringLiteral("emojiTabs"));
    tabs_->setExpanding(false);
    tabs_->setUsesScrollButtons(true);
    tabs_->setDrawBase(false);
    tabs_->setIconSize(QSize(20, 20));
    for (char16_t icon : kTabIcons) tabs_->addTab(MaterialIcons::icon(icon, theme.scheme.onSurface, 20), QString());
    // Narrow tabs, so all eight stand beside the search field in a
    // conversation pane of a 1024-pixel window; narrower still, the bar scrolls.
    tabs_->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 6px 2px; width: 28px; border: none; }"
                                        "QTabBar::tab:selected { border-bottom: 2px solid %1; }")
                             .arg(theme.scheme.primary.name()));
    auto* arrows = new ScrollArrowPainter(tabs_);
    for (QToolButton* button : tabs_->findChildren<QToolButton*>()) button->installEventFilter(arrows);
    // Connected only after the tabs are added: the first addTab makes its tab current and would
    // call showCategory before the search field and the grid exist. While a query is typed, a tab
    // click changes only the tab; its category appears when the query is cleared.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) {
        if (search_->text().trimmed().isEmpty()) showCategory(tab);
    });
    row->addWidget(tabs_, 1);
    search_ = new QLineEdit(top);
    search_->setObjectName(QStringLiteral("emojiSearch"));
    search_->setPlaceholderText(chat_text::pick("Search\u2026", "بحث\u2026"));
    search_->setFixedWidth(180);
    // Dense, so the program's roomy field padding still fits the 46-pixel row.
    search_->setStyleSheet(QStringLiteral("QLineEdit#emojiSearch, QLineEdit#emojiSearch:focus { padding: 4px 6px; font-size: 14px; }"));
    search_->setClearButtonEnabled(true);
    search_->addAction(MaterialIcons::icon(kSearchIcon, theme.scheme.onSurface, 18), QLineEdit::LeadingPosition);
    connect(search_, &QLineEdit::textChanged, this, &EmojiPanel::onSearchChanged);
    row->addWidget(search_);
    auto* del = new QToolButton(top);
    del->setObjectName(QStringLiteral("emojiDelete"));
    del->setToolTip(chat_text::pick("Delete", "حذف"));
    del->setIcon(MaterialIcons::icon(kBackspaceIcon, theme.scheme.onSurface, 22));
    del->setIconSize(QSize(22, 22));
    del->setFixedSize(36, 36);
    del->setAutoRaise(true);
    // Without focus of its own, the button leaves the caret and the focus in the text field when
    // clicked; the grid does the same.
    del->setFocusPolicy(Qt::NoFocus);
    connect(del, &QToolButton::clicked, this, &EmojiPanel::deleteLastChar);
    row->addWidget(del);
    return top;
}

QWidget* EmojiPanel::buildBody()
{
    body_ = new QStackedWidget(this);
    model_ = new EmojiGridModel(this);
    grid_ = new QListView(body_);
    grid_->setObjectName(QStringLiteral("emojiGrid"));
    grid_->setModel(model_);
    grid_->setItemDelegate(new EmojiCellDelegate(grid_));
    grid_->setMouseTracking(true);
    // The viewport is watched besides the panel itself, because a scroll bar coming or going
    // changes its width while the panel keeps its size.
    grid_->viewport()->installEventFilter(this);
    grid_->setViewMode(QListView::IconMode);
    grid_->setMovement(QListView::Static);
    grid_->setResizeMode(QListView::Adjust);
    grid_->setUniformItemSizes(true);
    grid_->setFont(emojiFont());
    grid_->setFrameShape(QFrame::NoFrame);
    grid_->setFocusPolicy(Qt::NoFocus);
    grid_->setSpacing(0);
    body_->setContentsMargins(4, 4, 4, 4);
    grid_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(grid_, &QListView::clicked, this, [this](const QModelIndex& index) {
        insertEmoji(index.data(Qt::DisplayRole).toString());
    });
    auto* busy = new QProgressBar(body_);
    busy->setObjectName(QStringLiteral("emojiSearching"));
    // An empty range makes the bar run without a percentage, as the search reports no progress.
    busy->setRange(0, 0);
    busy->setMaximumSize(120, 6);
    auto* busyPage = new QWidget(body_);
    auto* busyLayout = new QVBoxLayout(busyPage);
    busyLayout->addWidget(busy, 0, Qt::AlignCenter);
    empty_ = new QLabel(chat_text::pick(noResultsText, "لم يُعثر على رموز تعبيرية"), body_);
    empty_->setObjectName(QStringLiteral("emojiNoResults"));
    empty_->setAlignment(Qt::AlignCenter);
    // The order counts: searching() and onSearchChanged know the busy page by its index, 1.
    body_->addWidget(grid_);
    body_->addWidget(busyPage);
    body_->addWidget(empty_);
    return body_;
}

EmojiPanel::~EmojiPanel()
{
    if (field_) field_->removeEventFilter(this);
}

// Only looks on and lets the events pass. fieldHadFocus_ turns true with the first focus and stays
// so after the focus leaves, because the caret then still marks the user's place.
bool EmojiPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watchedField_ && event->type() == QEvent::FocusIn) fieldHadFocus_ = true;
    // grid_ is tested because the field's filter is installed before the grid is built.
    if (grid_ && watched == grid_->viewport() && event->type() == QEvent::Resize) fitCells();
    return QWidget::eventFilter(watched, event);
}

void EmojiPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitCells();
}

void EmojiPanel::fitCells()
{
    // Eight square cells across, 4 px around the grid.
    const int cell = std::max(28, grid_->viewport()->width() / columns);
    // Setting the size lays the grid out again and may resize the viewport, which leads back here;
    // skipping an unchanged size ends that round.
    if (grid_->gridSize() != QSize(cell, cell)) grid_->setGridSize(QSize(cell, cell));
}

int EmojiPanel::currentCategory() const
{
    return tabs_->currentIndex();
}

void EmojiPanel::setCurrentCategory(int category)
{
    tabs_->setCurrentIndex(category);
}

// Empty while a search runs or has found nothing, although the model may still hold an earlier
// list.
QStringList EmojiPanel::shownEmojis() const
{
    QStringList shown;
    if (body_->currentWidget() != grid_) return shown;
    for (int i : model_->emojis()) shown << EmojiCatalog::all()[std::size_t(i)].text;
    return shown;
}

bool EmojiPanel::searching() const
{
    return body_->currentIndex() == 1;
}

void EmojiPanel::showCategory(int category)
{
    showGrid(EmojiCatalog::inCategory(category));
}

void EmojiPanel::showGrid(std::vector<int> emojis)
{
    // Read before the list is moved into the model, after which it can no longer be relied on.
    const bool none = emojis.empty();
    model_->setEmojis(std::move(emojis));
    body_->setCurrentWidget(none ? static_cast<QWidget*>(empty_) : grid_);
    grid_->scrollToTop();
    fitCells();
}

// Spaces around the query do not count, and a query of spaces alone goes back to the current tab's
// category. Any other text shows the busy page until its answer comes.
void EmojiPanel::onSearchChanged(const QString& text)
{
    const QString query = text.trimmed();
    if (query.isEmpty()) {
        showCategory(tabs_->currentIndex());
        return;
    }
    body_->setCurrentIndex(1);
    // The font is asked once, here on the UI thread; the worker only reads.
    if (!displayable_)
        displayable_ = std::make_shared<const std::vector<bool>>(EmojiCatalog::displayable(grid_->font()));
    QFuture<std::vector<int>> found =
        QtConcurrent::run(orvo::workerPool(), [query, shown = displayable_] { return EmojiCatalog::search(query, *shown); });
    chat::onFutureReply(found, this, [this, query](QFuture<std::vector<int>> done) {
        // A newer query is typed: its own search answers.
        if (search_->text().trimmed() != query) return;
        showGrid(done.result());
        emit searchShown();
    });
}

// Inserts at the caret, replacing a selection if there is one. In a field holding "hi" that never
// had the focus, the emoji goes after the "i" even if the caret stands at 0.
void EmojiPanel::insertEmoji(const QString& emoji)
{
    if (!field_) return;
    QTextCursor cursor = field_->textCursor();
    // A field never focused has no caret of the user's: the emoji goes last.
    if (!fieldHadFocus_ && !cursor.hasSelection()) cursor.movePosition(QTextCursor::End);
    cursor.insertText(emoji);
    // textCursor() gives a copy, so the field's own caret moves only when the cursor is set back.
    field_->setTextCursor(cursor);
    if (onTextChanged_) onTextChanged_();
}

// Deletes the selection, or else the one character before the caret. When there is nothing to
// delete it returns early and onTextChanged_ is not called.
void EmojiPanel::deleteLastChar()
{
    if (!field_) return;
    const QString text = field_->toPlainText();
    if (text.isEmpty()) return;
    QTextCursor cursor = field_->textCursor();
    if (!fieldHadFocus_ && !cursor.hasSelection()) cursor.movePosition(QTextCursor::End);
    if (cursor.hasSelection()) {
        cursor.removeSelectedText();
    } else {
        const int position = cursor.position();
        // A character may span several UTF-16 units. With the caret at 4 and a start of 2, units 2
        // and 3 are selected and go together, so no half of a surrogate pair is left behind.
        const int start = EmojiCatalog::previousCharacterStart(text, position);
        if (start == position) return;
        cursor.setPosition(start);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    field_->setTextCursor(cursor);
    if (onTextChanged_) onTextChanged_();
}

}  // namespace orvo
