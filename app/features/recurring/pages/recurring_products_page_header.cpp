// The Services page's header: the two tab cards, the title, the search
// fields and their toggle, the filter and add buttons; built once, redrawn
// with the tab, the search and the filters.
#include "app/features/recurring/pages/recurring_products_page.h"
#include "app/features/recurring/pages/recurring_products_page_parts.h"

#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/theme_change.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

using recurring_page::inLanguage;

// Private-use code points: they give a picture only in the icon font, so they are drawn through
// MaterialIcons and not as text.
constexpr char16_t kSearchIcon = 0xe8b6;
constexpr char16_t kCloseIcon = 0xe5cd;
constexpr char16_t kTuneIcon = 0xe429;
constexpr char16_t kAddIcon = 0xe145;

// Logical pixels. Bar, gap and icon add up to 4 + 6 + 22 = 32; buildTabBar sets the same sum as
// the icon size, and a smaller size there would shrink the picture.
constexpr int kTabIcon = 22;
constexpr int kTabBar = 4;
constexpr int kTabGap = 6;

// A tab card's icon, led by the accent bar while its tab is current; the
// bar's room stays empty otherwise so the label does not move.
QIcon tabIcon(char16_t code, const QColor& accent, bool current, bool rightToLeft, qreal dpr)
{
    // The pixmap is sized in device pixels, but drawing stays in logical ones once the ratio is
    // set: at a ratio of 2 it holds 64 x 44 pixels and is still painted as 32 x 22.
    QPixmap canvas(QSize(kTabBar + kTabGap + kTabIcon, kTabIcon) * dpr);
    canvas.setDevicePixelRatio(dpr);
    // A new pixmap starts with undefined content, so it has to be cleared before the first stroke.
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    if (current) {
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        // The bar sits on the leading side: x 0 to 4 from left to right, and 6 + 22 = 28 to 32
        // from right to left, with the icon then at 10 or at 0. It is 22 - 4 = 18 high and starts
        // at 2, which centres it.
        p.drawRoundedRect(QRectF(rightToLeft ? kTabGap + kTabIcon : 0, 2, kTabBar, kTabIcon - 4), 2, 2);
    }
    p.drawPixmap(QPointF(rightToLeft ? 0 : kTabBar + kTabGap, 0), MaterialIcons::pixmap(code, accent, kTabIcon, dpr));
    return QIcon(canvas);
}

}  // namespace

// The order of the `tabs` entries must match the Tab enum: the index is cast to Tab on a click and
// compared with tab_ in redrawHeader.
void RecurringProductsPage::buildTabBar(QVBoxLayout* column)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    const struct {
        const char* label;
        const char* arabic;
        char16_t icon;
        QColor accent;
    } tabs[] = {{"Subscriptions", "الاشتراكات", 0xe8f8, AppTheme::current().colors.accentIndigo},
                {"Recurring Products", "المنتجات المتكررة", 0xe040, AppTheme::current().colors.accentGreen}};
    for (int i = 0; i < 2; ++i) {
        auto* card = new QPushButton(MaterialIcons::icon(tabs[i].icon, tabs[i].accent, 22),
                                     inLanguage(english(), tabs[i].label, tabs[i].arabic), mainLayer_);
        card->setObjectName(QStringLiteral("tab%1").arg(i));
        card->setCheckable(true);
        card->setCursor(Qt::PointingHandCursor);
        card->setMinimumHeight(52);
        // `tabs` ends with this method, so the accent and glyph are kept on the card itself, where
        // redrawHeader reads them back for every redraw.
        card->setProperty("accent", tabs[i].accent);
        card->setProperty("iconCode", int(tabs[i].icon));
        card->setIconSize(QSize(kTabBar + kTabGap + kTabIcon, kTabIcon));
        connect(card, &QPushButton::clicked, this, [this, i] { setTab(Tab(i)); });
        tabButtons_[i] = card;
        row->addWidget(card, 1);
    }
    column->addLayout(row);
}

// Creates the widgets and wires them up. What depends on the tab, the search or the load, such as
// the add button's text and the toggle's icon, is left to redrawHeader, which must run before the
// header is complete.
void RecurringProductsPage::buildHeader(QVBoxLayout* column)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* title = new QLabel(inLanguage(english(), "Services", "الخدمات"), mainLayer_);
    QFont bold = title->font();
    bold.setPixelSize(22);
    bold.setBold(true);
    title->setFont(bold);
    row->addWidget(title);
    row->addStretch(1);
    const QIcon search = MaterialIcons::icon(kSearchIcon, AppTheme::current().colors.textSecondary, 18);
    subscriptionSearch_ = new QLineEdit(mainLayer_);
    subscriptionSearch_->setObjectName(QStringLiteral("subscriptionSearch"));
    subscriptionSearch_->setPlaceholderText(inLanguage(english(), "Search subscriptions...", "البحث في الاشتراكات..."));
    productSearch_ = new QLineEdit(mainLayer_);
    productSearch_->setObjectName(QStringLiteral("productSearch"));
    productSearch_->setPlaceholderText(inLanguage(english(), "Search by name or barcode...", "البحث بالاسم أو الباركود..."));
    // Both fields take a place in the row but start hidden; redrawHeader shows at most one, so
    // they appear to share one spot.
    for (QLineEdit* field : {subscriptionSearch_, productSearch_}) {
        field->setFixedWidth(250);
        field->addAction(search, QLineEdit::LeadingPosition);
        field->hide();
        row->addWidget(field);
    }
    // Each tab keeps its own query, so typing in one field leaves the other tab's list alone. The
    // text is stored in lower case ("Gym" becomes "gym"), so whatever it is matched against must
    // be lowered too.
    connect(subscriptionSearch_, &QLineEdit::textChanged, this, [this](const QString& text) {
        subscriptionQuery_ = text.toLower();
        redrawSubscriptions();
    });
    connect(productSearch_, &QLineEdit::textChanged, this, [this](const QString& text) {
        productQuery_ = text.toLower();
        redrawProducts();
    });
    searchToggle_ = new QToolButton(mainLayer_);
    searchToggle_->setObjectName(QStringLiteral("searchToggle"));
    searchToggle_->setAutoRaise(true);
    connect(searchToggle_, &QToolButton::clicked, this, &RecurringProductsPage::toggleSearch);
    row->addWidget(searchToggle_);
    filterButton_ = new QToolButton(mainLayer_);
    filterButton_->setObjectName(QStringLiteral("filterButton"));
    filterButton_->setAutoRaise(true);
    filterButton_->setToolTip(inLanguage(english(), "Filter", "تصفية"));
    connect(filterButton_, &QToolButton::clicked, this, &RecurringProductsPage::showFilterPopup);
    row->addWidget(filterButton_);
    addButton_ = new QPushButton(mainLayer_);
    addButton_->setObjectName(QStringLiteral("addButton"));
    addButton_->setCursor(Qt::PointingHandCursor);
    // 42 high, so its 20 radius rounds it into a pill: a style sheet drops a radius that the two corners of a side
    // do not fit in, and the button drew square.
    addButton_->setFixedHeight(42);
    styleAddButton();
    // Colours are written into style sheets and icons as fixed values, so a theme change does not
    // reach them by itself; both must be built again.
    ThemeChange::whenApplied(addButton_, [this] {
        styleAddButton();
        redrawHeader();
    });
    // One button serves both tabs, and the tab is looked up at the click, so no rewiring is needed
    // when it changes.
    connect(addButton_, &QPushButton::clicked, this, [this] {
        if (tab_ == kSubscriptionsTab)
            showSubscribeDialog();
        else
            addNewService();
    });
    row->addSpacing(8);
    row->addWidget(addButton_);
    column->addLayout(row);
}

void RecurringProductsPage::styleAddButton()
{
    // Deep enough for the white text in either theme.
    addButton_->setIcon(MaterialIcons::icon(kAddIcon, Qt::white, 18));
    addButton_->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:20px;"
                                             "padding:0 18px;font-size:13px;font-weight:600;}")
                                  .arg(readableTone(AppTheme::current().scheme.primary, Qt::white).name()));
}

// Builds the header's look anew from tab_, searchOpen_, loading_ and the filters, so it may run
// any number of times and should follow a change to any of them. It uses the widgets unchecked:
// buildTabBar and buildHeader must have run.
void RecurringProductsPage::redrawHeader()
{
    const auto& colors = AppTheme::current().colors;
    const QColor primary = AppTheme::current().scheme.primary;
    for (int i = 0; i < 2; ++i) {
        QPushButton* card = tabButtons_[i];
        const bool current = int(tab_) == i;
        // A click flips a checkable button's own state, so pressing the current tab would leave it
        // unchecked; tab_ decides here instead.
        card->setChecked(current);
        const QColor accent = card->property("accent").value<QColor>();
        // Markers are filled by number, not by place: %6, the last argument, is the text colour
        // near the front. The current tab gets a 2px border in its accent and weight 600, the
        // other a 1px border in the theme's colour and weight 400.
        card->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%6;border:%2px solid %3;border-radius:12px;"
                                           "padding:10px 16px;font-size:14px;font-weight:%4;text-align:%5;}")
                                .arg(AppTheme::current().cardColor.name(), current ? QStringLiteral("2") : QStringLiteral("1"),
                                     current ? accent.name() : colors.border.name(),
                                     current ? QStringLiteral("600") : QStringLiteral("400"),
                                     layoutDirection() == Qt::RightToLeft ? QStringLiteral("right") : QStringLiteral("left"),
                                     palette().color(QPalette::WindowText).name()));
        card->setIcon(tabIcon(char16_t(card->property("iconCode").toInt()), accent, current,
                              layoutDirection() == Qt::RightToLeft, devicePixelRatioF()));
        if (!current) {
            // Passing null also deletes the card's old shadow, so a tab that becomes current again
            // gets a new one below.
            card->setGraphicsEffect(nullptr);
            continue;
        }
        // The shadow is reused while the tab stays current. The card owns it, and setting a new
        // effect on each redraw would delete and rebuild it for nothing.
        auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(card->graphicsEffect());
        if (!shadow) {
            shadow = new QGraphicsDropShadowEffect(card);
            card->setGraphicsEffect(shadow);
        }
        QColor glow = accent;
        // 70 of 255, about 27 percent opaque.
        glow.setAlpha(70);
        shadow->setColor(glow);
        shadow->setBlurRadius(12);
        shadow->setOffset(0, 2);
    }
    // One searchOpen_ serves both tabs: while it is set, the field of the current tab shows and
    // the other stays hidden.
    subscriptionSearch_->setVisible(searchOpen_ && tab_ == kSubscriptionsTab);
    productSearch_->setVisible(searchOpen_ && tab_ == kProductsTab);
    searchToggle_->setIcon(MaterialIcons::icon(searchOpen_ ? kCloseIcon : kSearchIcon,
                                               palette().color(QPalette::Text), 22));
    searchToggle_->setToolTip(searchOpen_ ? inLanguage(english(), "Close Search", "إغلاق البحث") : inLanguage(english(), "Search", "بحث"));
    filterButton_->setIcon(MaterialIcons::icon(kTuneIcon, filterButtonTinted() ? primary : palette().color(QPalette::Text), 22));
    addButton_->setText(tab_ == kSubscriptionsTab ? inLanguage(english(), "Add Subscription", "إضافة اشتراك") : inLanguage(english(), "Add Service", "إضافة خدمة"));
    // Hidden during a load, since the actions behind it work on data_: before the first lists
    // arrive showSubscribeDialog would find no products and say so.
    addButton_->setVisible(!loading_);
}

// Tells whether the current tab's list is narrowed or grouped. The starting status "active"
// already counts, so the button is tinted from the start. On the subscriptions tab, status "all"
// with any grouping is tinted too; only "all" with "none" is plain.
bool RecurringProductsPage::filterButtonTinted() const
{
    if (tab_ == kProductsTab) return productStatus_ != QLatin1String("all");
    return subscriptionStatus_ != QLatin1String("all") || groupBy_ != QLatin1String("none");
}

}  // namespace orvo
