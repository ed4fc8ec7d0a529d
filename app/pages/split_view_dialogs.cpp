/*
 * Shows two dialogs about the split view and passes the user's choice to a callback; neither
 * changes the split itself. The set-up dialog collects a direction and a page: the direction is
 * kept in `axis_` until a click on a page chip closes the dialog and reports both. The pane dialog
 * draws a miniature of the present split, with one hover-animated tile for each pane, and sends a
 * tile's click, Cancel and any other closing through finish(). Both are opened without blocking
 * and delete themselves when closed, so a caller must not keep the returned pointer beyond that.
 */
#include "app/pages/split_view_dialogs.h"

#include "app/pages/home_controller.h"
#include "app/pages/home_page_catalog.h"
#include "app/services/layout/split_view_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"
#include "app/widgets/literal_text.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {
constexpr char16_t kTouchApp = 0xe913;

// Replaces the colour's alpha, from 0 to 1, rather than multiplying it; the caller's colour is
// untouched because it comes in by value.
QColor faded(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

constexpr char16_t kCheckCircle = 0xe86c;

// One pane of the miniature: under the pointer it takes a stronger colour, an
// outline, a 15 % larger icon and a check badge in its corner, over 200 ms.
class PaneTile : public QPushButton {
public:
    static constexpr int kHoverMs = 200;

    // `hover_` is a member and also a child of the tile. Members are destroyed before the QObject
    // base deletes its children, so the animation has left the child list by then and is not
    // deleted twice.
    PaneTile(const QColor& color, QWidget* parent) : QPushButton(parent), color_(color), hover_(this)
    {
        // Set once here so that the property can be read before the first hover.
        setProperty("hoverProgress", 0.0);
        setAttribute(Qt::WA_Hover);
        setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none}"));
        hover_.setDuration(kHoverMs);
        connect(&hover_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            // Stored first, since both the glyph and paintEvent() are drawn from it. The glyph is
            // a label of its own and needs a new pixmap for each step; update() repaints only what
            // the tile draws.
            progress_ = value.toDouble();
            setProperty("hoverProgress", progress_);  // read by tests
            if (glyph_) glyph_->setPixmap(glyphPixmap());
            update();
        });
    }
    // Takes a label that must not be null and must live as long as the tile is animated; the pane
    // dialog makes it a child of the tile.
    void setGlyph(QLabel* glyph)
    {
        glyph_ = glyph;
        // Reserves the height of the fully grown icon, 24 x 1.15 = 27.6 rounded up to 28, so the
        // texts below do not move while it grows.
        glyph_->setMinimumHeight(int(std::ceil(kIcon * 1.15)));
        glyph_->setPixmap(glyphPixmap());
    }
protected:
    void enterEvent(QEnterEvent* event) override
    {
        QPushButton::enterEvent(event);
        animateTo(1.0);
    }
    void leaveEvent(QEvent* event) override
    {
        QPushButton::leaveEvent(event);
        animateTo(0.0);
    }
    // The base class is not called, so the button draws no frame or text of its own; the labels on
    // the tile are child widgets and paint themselves on top.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor primary = AppTheme::current().scheme.primary;
        QColor fill = color_;
        const double base = color_.alphaF();
        // Moves from the tile's own alpha to twice that, capped at 1: a base of 0.18 gives 0.27
        // halfway and 0.36 under a resting pointer.
        fill.setAlphaF(float(base + (std::min(1.0, base * 2) - base) * progress_));
        painter.setBrush(fill);
        painter.setPen(progress_ > 0 ? QPen(faded(primary, progress_), 2) : Qt::NoPen);
        // Inset by 1 px because the 2 px outline is centred on its path; on the bare edge its
        // outer half would be cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        if (progress_ <= 0) return;
        painter.setOpacity(progress_);
        // 20 px wide and 6 px from the top and the trailing edge: on a tile 158 px wide it starts
        // at x = 132 and ends 6 px before the edge. Right to left, visualRect() mirrors it to x =
        // 6.
        const QRect badge = QStyle::visualRect(layoutDirection(), rect(), QRect(width() - 26, 6, 20, 20));
        painter.drawPixmap(badge, MaterialIcons::pixmap(kCheckCircle, primary, 20, devicePixelRatioF()));
    }

private:
    static constexpr int kIcon = 24;
    void animateTo(double target)
    {
        hover_.stop();
        // Starts from the present progress and not from the far end, so a pointer that leaves at
        // 0.4 fades from 0.4 to 0 without a jump. The way back still takes the full duration.
        hover_.setStartValue(progress_);
        hover_.setEndValue(target);
        hover_.start();
    }
    [[nodiscard]] QPixmap glyphPixmap() const
    {
        // Whole pixel sizes only: 24 at rest, 26 halfway (25.8) and 28 at the end (27.6).
        const int size = qRound(kIcon * (1.0 + 0.15 * progress_));
        return MaterialIcons::pixmap(kTouchApp, AppTheme::current().scheme.primary, size, devicePixelRatioF());
    }

    QColor color_;
    QVariantAnimation hover_;
    QLabel* glyph_ = nullptr;
    double progress_ = 0.0;
};
}  // namespace

// Uses the parent's top-level window, so the dialog belongs to the whole window and not to the
// widget that asked for it; a null parent is accepted.
SplitSetupDialog* SplitSetupDialog::open(QWidget* parent, const QString& currentKey, Chosen chosen)
{
    auto* dialog = new SplitSetupDialog(parent ? parent->window() : nullptr, currentKey, std::move(chosen));
    // Named in full because the static open() of this class hides the inherited one.
    dialog->QDialog::open();
    return dialog;
}

// Finds a chip by the object name the constructor gives it, so the prefix must stay the same in
// both places; nullptr for a key that was not offered.
QAbstractButton* SplitSetupDialog::chip(const QString& key) const
{
    return findChild<QAbstractButton*>(QStringLiteral("splitChip_") + key);
}

SplitSetupDialog::SplitSetupDialog(QWidget* parent, const QString& currentKey, Chosen chosen)
    : QDialog(parent), chosen_(std::move(chosen))
{
    setObjectName(QStringLiteral("splitSetupDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(HomePageCatalog::tr2("Split View", "تقسيم الشاشة"));
    setLayoutDirection(HomePageCatalog::isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    setFixedWidth(520);
    const ThemeData& theme = AppTheme::current();
    const QColor primary = theme.scheme.primary;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 24);
    layout->setSpacing(12);

    auto* heading = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(HomePageCatalog::tr2("Split View", "تقسيم الشاشة"), this);
    TextLook::apply(title, 18, QFont::DemiBold, theme.scheme.onSurface);
    auto* line = new QLabel(HomePageCatalog::tr2("Open two apps side by side", "افتح تطبيقين جنباً إلى جنب"), this);
    TextLook::apply(line, 13, QFont::Normal, theme.colors.textSecondary);
    texts->addWidget(title);
    texts->addWidget(line);
    heading->addLayout(texts, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("splitSetupClose"));
    close->setAutoRaise(true);
    close->setIcon(MaterialIcons::icon(MaterialIcons::close, theme.colors.textSecondary, 20));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    heading->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(heading);

    // Chips and options carry their own fill and text colour: the program's
    // button style would fill them all.
    const QColor textColour = theme.scheme.onSurface;
    auto* directions = new QHBoxLayout;
    const auto option = [&](const QString& name, const QString& text, char16_t glyph) {
        // The chosen option is filled, its icon and text in the on-primary
        // colour; the other is outlined. Both states are plain pixmaps: a
        // theme-following icon draws one colour whatever its state, which left
        // the chosen glyph primary on the primary fill.
        QIcon icon;
        icon.addPixmap(MaterialIcons::pixmap(glyph, primary, 20, devicePixelRatioF()), QIcon::Normal, QIcon::Off);
        icon.addPixmap(MaterialIcons::pixmap(glyph, theme.scheme.onPrimary, 20, devicePixelRatioF()), QIcon::Normal, QIcon::On);
        // A single ampersand in a button's text marks a shortcut letter and is not drawn, which
        // matters for "Top & Bottom".
        auto* button = new QPushButton(icon, literalAmpersands(text), this);
        button->setObjectName(name);
        button->setCheckable(true);
        button->setMinimumHeight(40);
        // The checked rule stands after the hover rule: both weigh the same, so the later one wins
        // and the chosen option keeps its fill under the pointer.
        button->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:%4;border:1px solid %1;border-radius:8px;"
                                             "padding:6px 12px}QPushButton:hover{background:%2}"
                                             "QPushButton:checked{background:%3;color:%5;border-color:%3;font-weight:600}")
                                  .arg(ThemeStyleSheet::color(theme.colors.border), ThemeStyleSheet::color(faded(primary, 0.08)),
                                       primary.name(), textColour.name(), theme.scheme.onPrimary.name()));
        directions->addWidget(button);
        return button;
    };
    sideBySide_ = option(QStringLiteral("splitSideBySide"), HomePageCatalog::tr2("Side by Side", "جنباً إلى جنب"),
                         MaterialIcons::verticalSplit);
    topBottom_ = option(QStringLiteral("splitTopBottom"), HomePageCatalog::tr2("Top & Bottom", "أعلى وأسفل"),
                        MaterialIcons::horizontalSplit);
    // The two options are not in an exclusive group. A click first toggles the button itself, so
    // clicking the chosen one would clear it; chooseAxis() then sets both states again.
    // setChecked() does not emit clicked, so this does not loop.
    connect(sideBySide_, &QAbstractButton::clicked, this, [this] { chooseAxis(Qt::Horizontal); });
    connect(topBottom_, &QAbstractButton::clicked, this, [this] { chooseAxis(Qt::Vertical); });
    layout->addLayout(directions);
    // Side by side is the start value. The call needs both buttons, so it must stay below their
    // creation.
    chooseAxis(Qt::Horizontal);

    auto* select = new QLabel(HomePageCatalog::tr2("Select an app", "اختر تطبيقاً"), this);
    TextLook::apply(select, 13, QFont::DemiBold, theme.scheme.onSurface);
    layout->addWidget(select);
    // The groups stand in one block: on a low screen it scrolls as a whole,
    // and the last group's row is never taken for the dialog's own buttons.
    auto* groups = new QWidget(this);
    groups->setObjectName(QStringLiteral("splitPageGroups"));
    auto* groupColumn = new QVBoxLayout(groups);
    groupColumn->setContentsMargins(0, 0, 0, 0);
    groupColumn->setSpacing(layout->spacing());
    layout->addWidget(groups);
    // Each group gets a caption and a grid of its own, so the row and column counters start again
    // at 0.
    for (const PageGroup& group : HomePageCatalog::splitSetupGroups(currentKey)) {
        auto* caption = new QLabel(group.caption.toUpper(), groups);
        TextLook::apply(caption, 10, QFont::Bold, theme.colors.textSecondary);
        groupColumn->addWidget(caption);
        auto* chips = new QGridLayout;
        chips->setSpacing(8);
        int column = 0;
        int row = 0;
        for (const QString& key : group.keys) {
            auto* chip = new QPushButton(MaterialIcons::icon(HomePageCatalog::icon(key), primary, 18),
                                         HomePageCatalog::title(key), groups);
            chip->setObjectName(QStringLiteral("splitChip_") + key);
            chip->setCursor(Qt::PointingHandCursor);
            chip->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:%4;border:1px solid %1;"
                                               "border-radius:16px;padding:6px 12px}"
                                               "QPushButton:hover{background:%2;border-color:%3}")
                                    .arg(ThemeStyleSheet::color(theme.colors.border), ThemeStyleSheet::color(faded(primary, 0.1)),
                                         primary.name(), textColour.name()));
            connect(chip, &QPushButton::clicked, this, [this, key] {
                // The callback and the direction are taken out of the dialog before it closes, so
                // the call below does not depend on its members. Closing in another way, by the
                // close button or Escape, runs no callback.
                auto chosen = std::move(chosen_);
                const Qt::Orientation axis = axis_;
                accept();
                if (chosen) chosen(axis, key);
            });
            chips->addWidget(chip, row, column);
            // Four chips to a row: with six keys the fifth goes to row 1, column 0.
            if (++column == 4) {
                column = 0;
                ++row;
            }
            // Keeps the keys in the order in which they are shown.
            offered_ << key;
        }
        groupColumn->addLayout(chips);
    }
}

// The one place that changes the direction, so `axis_` and the two buttons always agree.
void SplitSetupDialog::chooseAxis(Qt::Orientation axis)
{
    axis_ = axis;
    sideBySide_->setChecked(axis == Qt::Horizontal);
    topBottom_->setChecked(axis == Qt::Vertical);
}

PaneSelectionDialog* PaneSelectionDialog::open(QWidget* parent, const QString& key, Chosen chosen)
{
    auto* dialog = new PaneSelectionDialog(parent ? parent->window() : nullptr, key, std::move(chosen));
    dialog->QDialog::open();
    return dialog;
}

PaneSelectionDialog::PaneSelectionDialog(QWidget* parent, const QString& key, Chosen chosen)
    : QDialog(parent), answer_(std::move(chosen))
{
    setObjectName(QStringLiteral("paneSelectionDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    const auto tr2 = HomePageCatalog::tr2;
    setWindowTitle(tr2("Replace Pane", "استبدال جزء"));
    const ThemeData& theme = AppTheme::current();
    // Read once, here: the tiles show the split as it stood when the dialog opened and do not
    // follow later changes.
    const SplitViewService& split = SplitViewService::instance();
    const bool sideBySide = split.splitDirection() == Qt::Horizontal;
    // Named from the pane's key in the language now active, as the header does.
    const auto paneTitle = [](const std::optional<QString>& title, const std::optional<QString>& id) {
        // The key goes before the stored title, which may have been saved in another language. A
        // missing or empty key falls back to that title, and without one to the catalogue's title
        // for an empty key.
        if (id && !id->isEmpty()) return HomePageCatalog::title(*id);
        return title.value_or(HomePageCatalog::title(QString()));
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    auto* titleRow = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(MaterialIcons::pixmap(MaterialIcons::verticalSplit, theme.scheme.primary, 24, devicePixelRatioF()));
    auto* title = new QLabel(windowTitle(), this);
    TextLook::apply(title, 18, QFont::DemiBold, theme.scheme.onSurface);
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);
    auto* line = new QLabel(
        tr2("Select which pane to replace with ", "اختر الجزء الذي يُستبدل بـ ") + HomePageCatalog::title(key), this);
    line->setAlignment(Qt::AlignCenter);
    layout->addWidget(line);

    auto* miniature = new QWidget(this);
    // The shape follows the split: wide for panes side by side, tall for stacked ones. Side by
    // side each tile gets about (320 - 3) / 2 = 158 px.
    miniature->setFixedSize(sideBySide ? QSize(320, 160) : QSize(180, 220));
    // The casts give both branches one type, as the conditional operator finds none between the
    // two layout classes by itself.
    QBoxLayout* tiles = sideBySide ? static_cast<QBoxLayout*>(new QHBoxLayout(miniature))
                                   : static_cast<QBoxLayout*>(new QVBoxLayout(miniature));
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(3);
    const auto tile = [&](const char* pane, const QString& label, const QString& pageTitle, const QColor& color) {
        auto* button = new PaneTile(color, miniature);
        button->setObjectName(QStringLiteral("paneTile_") + QLatin1String(pane));
        button->setCursor(Qt::PointingHandCursor);
        // A push button keeps a fixed height by default; expanding both ways lets the two tiles
        // fill the miniature.
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        auto* inner = new QVBoxLayout(button);
        auto* glyph = new QLabel(button);
        glyph->setAlignment(Qt::AlignCenter);
        button->setGlyph(glyph);
        auto* name = new QLabel(label, button);
        name->setAlignment(Qt::AlignCenter);
        TextLook::apply(name, 13, QFont::DemiBold, theme.scheme.onSurface);
        for (QLabel* part : {glyph, name}) {
            // The labels cover much of the tile; letting the mouse through leaves clicks and hover
            // to the button beneath.
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
            inner->addWidget(part);
        }
        // The page now in the pane, in a small box of its own on the tile.
        auto* box = new QFrame(button);
        box->setObjectName(QStringLiteral("paneTitleBox"));
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Selected by name so that the page label inside, itself a QFrame, does not get a second
        // background and rounding.
        box->setStyleSheet(QStringLiteral("QFrame#paneTitleBox{background:%1;border-radius:6px}")
                               .arg(ThemeStyleSheet::color(faded(theme.scheme.surface, 0.7))));
        auto* boxed = new QHBoxLayout(box);
        boxed->setContentsMargins(8, 3, 8, 3);
        auto* page = new QLabel(pageTitle, box);
        page->setAlignment(Qt::AlignCenter);
        page->setWordWrap(true);
        // A long page title wraps but gets no more than 34 px, which leaves the glyph and the
        // pane's name their room.
        page->setMaximumHeight(34);
        page->setAttribute(Qt::WA_TransparentForMouseEvents);
        TextLook::apply(page, 11, QFont::Normal, theme.colors.textSecondary);
        boxed->addWidget(page);
        inner->addWidget(box, 0, Qt::AlignHCenter);
        const QString answer = QString::fromLatin1(pane);
        // The answer is captured by value, since the click comes after this helper and its locals
        // are gone.
        connect(button, &QPushButton::clicked, this, [this, answer] { finish(answer); });
        tiles->addWidget(button);
    };
    // Each tile is named where it stands: right to left, the first pane is on the right.
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    const QString leftName = tr2("Left", "اليسار");
    const QString rightName = tr2("Right", "اليمين");
    // Only the name is mirrored. Right to left this tile stands on the right and is called
    // "Right", yet its answer is still kLeftPane, the pane's key and not its place on the screen.
    tile(HomeController::kLeftPane, sideBySide ? (mirrored ? rightName : leftName) : tr2("Top", "الأعلى"),
         paneTitle(split.leftPageTitle(), split.leftPageId()), faded(theme.scheme.primary, 0.18));
    tile(HomeController::kRightPane, sideBySide ? (mirrored ? leftName : rightName) : tr2("Bottom", "الأسفل"),
         paneTitle(split.rightPageTitle(), split.rightPageId()), faded(theme.scheme.secondary, 0.18));
    layout->addWidget(miniature, 0, Qt::AlignCenter);
    auto* hint = new QLabel(tr2("Tap a pane to replace it", "اضغط على جزء لاستبداله"), this);
    hint->setAlignment(Qt::AlignCenter);
    TextLook::apply(hint, 12, QFont::Normal, theme.colors.textSecondary);
    layout->addWidget(hint);
    auto* cancel = new QPushButton(tr2("Cancel", "إلغاء"), this);
    cancel->setObjectName(QStringLiteral("paneCancel"));
    // Push buttons in a dialog are auto-default, so Enter could otherwise press Cancel.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { finish(std::nullopt); });
    layout->addWidget(cancel, 0, Qt::AlignRight);
    // Covers the endings without a button, such as Escape or the title bar, so the caller is told
    // that no pane was chosen. It also fires when an answer closes the dialog, so finish() has to
    // bear a second call.
    connect(this, &QDialog::finished, this, [this] { finish(std::nullopt); });
}

}  // namespace orvo

#include "moc_split_view_dialogs.cpp"
