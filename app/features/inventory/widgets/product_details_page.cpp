/*
 * Builds and runs the product details page: a top bar, a header, a conflict notice, the name, the
 * picture and the tabs, drawn from the shared state_. The constructor fills state_, builds the
 * widgets, queues the loads and then refreshes; the loads fill in the rest as they finish. Editing
 * starts in enableEditing, and a snapshot of the loaded values is the baseline that stored changes
 * must not disturb. Database notifications lead to a reread of the product, which is taken over
 * only when there are no unsaved edits. A theme change redraws the coloured parts, while a
 * language change rebuilds the widgets on the next turn of the event loop.
 */
#include "app/features/inventory/widgets/product_details_page.h"

#include "app/widgets/navigator.h"

#include "app/core/app_logger.h"
#include "app/core/switch_ids.h"
#include "app/data/app_database.h"
#include "app/features/inventory/services/product_attribute_service.h"
#include "app/features/inventory/widgets/product_attributes_tab.h"
#include "app/features/inventory/widgets/product_details_dialogs.h"
#include "app/features/inventory/widgets/product_information_tab.h"
#include "app/features/inventory/widgets/product_organisation_tab.h"
#include "app/features/inventory/widgets/product_packaging_tab.h"
#include "app/features/inventory/widgets/product_text.h"
#include "app/features/packaging/services/packaging_service.h"
#include "app/services/sync/sync_conflict_store.h"
#include "app/features/warehouse/services/stock_count_records.h"
#include "app/theme/app_fonts.h"
#include "app/theme/app_theme.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/literal_text.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/product_image_cache.h"
#include "app/widgets/theme_change.h"
#include "base/sqlite/connection.h"

#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QImageReader>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

constexpr char16_t kCameraIcon = 0xe412;
constexpr char16_t kBagIcon = 0xf1cc;

}  // namespace

// Must run before the page is constructed: the two flags decide there which tabs are built and
// which loads are queued.
void ProductDetailsPage::readFeatureSwitches(ProductDetailsOptions& options,
                                             const std::function<bool(const QString& featureId)>& featureOn)
{
    options.packagingEnabled = featureOn(switches::packaging.name());
    options.attributesEnabled = featureOn(switches::productAttributes.name());
}

namespace {

// The selected tab is filled, so its symbol turns to the on-primary colour.
QIcon productTabIcon(char16_t glyph)
{
    const ColorSchemeData& scheme = AppTheme::current().scheme;
    QIcon icon;
    // The Off pixmap serves the unselected tabs and the On one the selected tab;
    // IconBesideLabelTabBar picks between them when it paints.
    icon.addPixmap(MaterialIcons::icon(glyph, scheme.primary, 18).pixmap(18, 18), QIcon::Normal, QIcon::Off);
    icon.addPixmap(MaterialIcons::icon(glyph, scheme.onPrimary, 18).pixmap(18, 18), QIcon::Normal, QIcon::On);
    return icon;
}

}  // namespace

ProductDetailsPage::ProductDetailsPage(AppDatabase& db, ProductDetailsOptions options,
                                       std::shared_ptr<ProductDetailsPrompts> prompts, QWidget* parent)
    : QWidget(parent), db_(db), options_(std::move(options)), prompts_(std::move(prompts))
{
    // Without prompts from the caller the page uses its own dialogs, so the later calls through
    // prompts_ need no null check.
    if (!prompts_) prompts_ = std::make_shared<ProductDetailsDialogs>();
    setObjectName(QStringLiteral("product_details_page"));
    if (options_.products) products_ = *options_.products;
    categories_ = options_.categories;
    state_.isEditing_ = options_.startInEditMode;
    state_.currentIndex_ = options_.productIndex;
    // The state is filled before the widgets are built and the loads started, because startLoads
    // takes the product's id from it.
    state_.fillFrom(options_.product);
    buildLayout();
    // Needs the tabs to exist: it calls informationTab_ at once, not only from the deferred loads.
    startLoads(true);
    refresh();
    followStoredProduct();
    refreshConflictNotice();
    // A theme switched while the page shows: the symbols and tints it drew in the old one's colours.
    ThemeChange::whenApplied(this, [this] {
        // A tab's glyph is kept as its tab data, since the finished icon has the old theme's
        // colours in its pixels.
        for (int i = 0; i < tabs_->count(); ++i)
            tabs_->setTabIcon(i, productTabIcon(char16_t(tabs_->tabBar()->tabData(i).toInt())));
        applyTabStripLook();
        refreshTopBar();
        refreshHeader();
        refreshNameAndImage();
    });
}

namespace {

// A stored column as the page names its field.
QString productFieldLabel(const QString& column)
{
    static const struct {
        const char* column;
        const char* english;
        const char* arabic;
    } kLabels[] = {
        {"name", "Product Name", "اسم المنتج"}, {"price", "Price", "السعر"},        {"cost", "Cost", "التكلفة"},
        {"barcode", "Barcode", "الباركود"},       {"qr_code", "QR Code", "رمز QR"},  {"category_name", "Category", "الفئة"},
        {"subcategory_name", "Subcategory", "الفئة الفرعية"}, {"is_active", "Status", "الحالة"},
        {"type", "Type", "النوع"},                {"image", "Picture", "الصورة"},
    };
    // "qr_code" gives "QR Code" or its Arabic label; a column that isn't in the table is shown
    // under its stored name.
    for (const auto& l : kLabels)
        if (column == QLatin1String(l.column)) return productText(l.english, l.arabic);
    return column;
}

}  // namespace

// Built hidden; refreshConflictNotice shows it when there is something to tell. The clicked
// handler reads the product's id when pressed, so it fits whichever product is then on show.
QWidget* ProductDetailsPage::buildConflictNotice()
{
    conflictNotice_ = new QFrame(this);
    conflictNotice_->setObjectName(QStringLiteral("product_sync_conflict_notice"));
    conflictNotice_->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(conflictNotice_);
    conflictText_ = new QLabel(conflictNotice_);
    conflictText_->setObjectName(QStringLiteral("product_sync_conflict_text"));
    conflictText_->setWordWrap(true);
    row->addWidget(conflictText_, 1);
    auto* dismiss = new QPushButton(productText("Dismiss", "إخفاء"), conflictNotice_);
    dismiss->setObjectName(QStringLiteral("product_sync_conflict_dismiss"));
    connect(dismiss, &QPushButton::clicked, this, [this] {
        try {
            // Both tables are marked because the notice joins the product's own conflicts with its
            // stock counts. If marking fails, the notice is still hidden, but records left unseen
            // bring it back at the next refresh.
            SyncConflictStore(db_.connection()).markRowSeen(QStringLiteral("products"), state_.currentProduct_.id);
            SyncConflictStore(db_.connection()).markRowSeen(QStringLiteral("warehouse_stock"), state_.currentProduct_.id);
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Could not mark the product's conflict records seen"), error);
        }
        conflictNotice_->hide();
    });
    row->addWidget(dismiss, 0, Qt::AlignTop);
    conflictNotice_->hide();
    return conflictNotice_;
}

void ProductDetailsPage::refreshConflictNotice()
{
    // Null until buildLayout has run.
    if (!conflictNotice_) return;
    const QString id = state_.currentProduct_.id;
    std::vector<SyncConflict> records;
    std::vector<StockCountRecord> counts;
    // A product not yet saved has no id, so both lists stay empty and the notice is hidden.
    if (!id.isEmpty()) {
        try {
            records = SyncConflictStore(db_.connection()).unseenForRow(QStringLiteral("products"), id);
            // If this second read throws, the conflicts read just before are still shown; the
            // failure is only logged.
            counts = StockCountRecords(db_.connection()).forProduct(id, true);
        } catch (const std::exception& error) {
            AppLogger::e(QStringLiteral("Could not read the product's conflict records"), error);
        }
    }
    if (records.empty() && counts.empty()) {
        conflictNotice_->hide();
        return;
    }
    // Values and device names keep their own direction inside an Arabic sentence.
    const auto isolated = [](const QString& text) { return QChar(0x2068) + text + QChar(0x2069); };
    const QLocale locale(productPageIsArabic() ? QLocale::Arabic : QLocale::English);
    QStringList lines;
    for (const SyncConflict& c : records) {
        const QString at = c.keptAt.isValid() ? locale.toString(c.keptAt.toLocalTime(), QLocale::ShortFormat) : QString();
        // The six texts go in through one arg call, which replaces the markers in a single pass. A
        // stored value such as "50%2" is therefore shown as it is and not filled with another
        // argument, as chained calls could do.
        lines << productText("%1 was changed on two devices: \"%2\" from %3 (%4) replaced \"%5\" from %6.",
                             "تم تغيير %1 على جهازين: \"%2\" من %3 (%4) حلّ محل \"%5\" من %6.")
                     .arg(productFieldLabel(c.column), isolated(c.keptValue), isolated(c.keptDevice), isolated(at),
                          isolated(c.lostValue), isolated(c.lostDevice));
    }
    for (const StockCountRecord& r : counts) lines << r.sentence(productPageIsArabic());
    conflictText_->setText(lines.join(QLatin1Char('\n')));
    conflictNotice_->show();
}

ProductDetailsPage::~ProductDetailsPage() = default;

void ProductDetailsPage::followStoredProduct()
{
    // The callback holds a QPointer instead of this, so a notification or timer that comes after
    // the page is gone finds null.
    const QPointer<ProductDetailsPage> self(this);
    storedChanges_ = std::make_unique<sql::ChangeSubscription>(db_.connection().subscribe([self](const QSet<QString>& tables) {
        // One reread covers a burst: while it is pending, further notifications return here. If
        // ten writes touch products in one turn, the product is read once.
        if (!self || self->storedChangePending_ ||
            !(tables.contains(QStringLiteral("products")) || tables.contains(QStringLiteral("sync_conflicts"))))
            return;
        self->storedChangePending_ = true;
        // Put off to the next turn, so the database isn't read from inside its own change
        // notification.
        QTimer::singleShot(0, self, [self] {
            if (!self) return;
            // Cleared before the reads, so a change that arrives during them queues another round.
            self->storedChangePending_ = false;
            self->takeStoredChanges();
            self->refreshConflictNotice();  // also when the product itself is unchanged
        });
    }));
}

void ProductDetailsPage::takeStoredChanges()
{
    const QString id = state_.currentProduct_.id;
    if (id.isEmpty()) return;
    std::optional<Product> stored;
    try {
        stored = ProductEditorService(db_).loadProduct(id);
    } catch (const std::exception& error) {
        AppLogger::e(QStringLiteral("Could not reread the product shown"), error);
        return;
    }
    // A product that can't be found any more stays on show as it was. An equal one needs no
    // refresh, which also covers changes to other rows of the table.
    if (!stored || *stored == state_.currentProduct_) return;
    // Edits in progress stay as typed; their save weighs them against this.
    if (state_.hasUnsavedChanges() || state_.selectedImage_) return;
    // Noted before the fields are replaced. The snapshot is then taken again from the new values;
    // otherwise they would differ from the old baseline and count as the user's unsaved edits.
    const bool snapshot = state_.hasSnapshot();
    refreshFieldsFrom(*stored);
    if (snapshot) state_.captureSnapshot();
    // The page's list holds its own copy of the product, which has to follow too. The index is
    // checked because it may be unset or beyond the list.
    if (!products_.empty() && state_.currentIndex_ && *state_.currentIndex_ < int(products_.size()))
        products_[*state_.currentIndex_] = *stored;
    refresh();
}

namespace {

// The tab strip's buttons show their icon and label together in the middle of
// the tab, the icon before the label in the reading direction: Qt's tabs put
// the icon at the tab's edge, far from a short label. The shapes (fill,
// border, hover, rounded ends) stay the sheet's.
class IconBesideLabelTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;
    // Pixels: the icon's side, the gap between icon and label, and the space kept free at each end
    // of a tab.
    static constexpr int kIcon = 18, kGap = 8, kPadding = 14;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        const ColorSchemeData& scheme = AppTheme::current().scheme;
        for (int i = 0; i < count(); ++i) {
            QStyleOptionTab option;
            initStyleOption(&option, i);
            const QIcon icon = option.icon;
            const QString text = option.text;
            // Icon and label are kept aside and emptied in the option, so the style draws only the
            // tab's shape and both can be painted by hand on top.
            option.icon = QIcon();
            option.text.clear();
            painter.drawControl(QStyle::CE_TabBarTabShape, option);
            const bool selected = i == currentIndex();
            QFont font = this->font();
            // Measured and drawn in the same weight. The selected label is bold and so wider, and
            // may be cut sooner than the same label unselected.
            font.setWeight(selected ? QFont::Bold : QFont::Medium);
            painter.setFont(font);
            QString shown = text;
            // Turns the label's mnemonic form into plain text: "Organization && Details" passes
            // through a placeholder, single marker ampersands are dropped, and the result is
            // "Organization & Details". Dropping them first would lose the real one as well.
            shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
            shown.remove(QLatin1Char('&'));
            shown.replace(QStringLiteral("\x01"), QStringLiteral("&"));
            const QFontMetrics metrics(font);
            const QRect tab = option.rect;
            // A tab 200 wide leaves 200 - 28 - 18 - 8 = 146 for the label; a longer one ends in an
            // ellipsis. Never below zero, however narrow the tab.
            const int room = std::max(0, tab.width() - 2 * kPadding - kIcon - kGap);
            shown = metrics.elidedText(shown, Qt::ElideRight, room);
            const int group = kIcon + kGap + metrics.horizontalAdvance(shown);
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            // With a label 100 wide the group is 18 + 8 + 100 = 126, so in a tab of 200 it starts
            // 37 from the left edge. Right to left, the icon takes the group's right end and the
            // label starts at its left.
            const int start = tab.left() + (tab.width() - group) / 2;
            const QRect iconAt(rtl ? start + group - kIcon : start, tab.center().y() - kIcon / 2 + 1, kIcon, kIcon);
            const QRect textAt(rtl ? start : start + kIcon + kGap, tab.top(), group - kIcon - kGap, tab.height());
            icon.paint(&painter, iconAt, Qt::AlignCenter, isTabEnabled(i) ? QIcon::Normal : QIcon::Disabled,
                       selected ? QIcon::On : QIcon::Off);
            painter.setPen(selected ? scheme.onPrimary : scheme.onSurface);
            painter.drawText(textAt, Qt::AlignVCenter | Qt::AlignHCenter | Qt::TextSingleLine, shown);
        }
    }
};

class ProductTabWidget : public QTabWidget {
public:
    // The bar has to be set before the first tab is added, which is why the constructor does it.
    explicit ProductTabWidget(QWidget* parent) : QTabWidget(parent) { setTabBar(new IconBesideLabelTabBar(this)); }
};

// A tab taller than the window scrolls: without this the page's minimum height
// is the tallest tab's, and a window held below it squeezes the tiles until their
// labels are cut and their values gone.
QScrollArea* scrollingProductTab(QWidget* tab)
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(tab->objectName() + QStringLiteral("_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The tab grows with the viewport; with the horizontal bar off, whatever doesn't fit in width
    // can't be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(tab);
    return scroll;
}

}  // namespace

void ProductDetailsPage::applyTabStripLook()
{
    // One strip of equal buttons, rounded only at its two outer ends (which
    // trade places in a right-to-left page).
    QTabBar* bar = tabs_->tabBar();
    tabs_->setDocumentMode(true);
    bar->setExpanding(true);
    bar->setElideMode(Qt::ElideRight);
    bar->setDrawBase(false);
    const ColorSchemeData& scheme = AppTheme::current().scheme;
    const QColor primary = scheme.primary;
    // Style sheet corners are physical, left or right, while the first tab stands at the reading
    // start. Right to left, the first tab therefore gets its rounded corners on the right.
    const bool rtl = tabs_->layoutDirection() == Qt::RightToLeft;
    const QString start = rtl ? QStringLiteral("right") : QStringLiteral("left");
    const QString end = rtl ? QStringLiteral("left") : QStringLiteral("right");
    // The sheet has the colours and corners written into it, so it must be set again after a
    // change of theme or direction. The hover fill is the primary colour at alpha 28 of 255, about
    // 11 percent.
    bar->setStyleSheet(
        QStringLiteral("QTabBar::tab { background: transparent; color: %1; border: 1px solid %2; border-radius: 0;"
                       " padding: 9px 14px; margin: 0; font-weight: 500; }"
                       "QTabBar::tab:hover:!selected { background: %3; }"
                       "QTabBar::tab:selected { background: %4; color: %5; font-weight: 700; border-color: %4; }"
                       "QTabBar::tab:first { border-top-%6-radius: 8px; border-bottom-%6-radius: 8px; }"
                       "QTabBar::tab:last { border-top-%7-radius: 8px; border-bottom-%7-radius: 8px; }"
                       "QTabBar::tab:only-one { border-radius: 8px; }")
            .arg(scheme.onSurface.name(), appColors().border.name(),
                 QColor(primary.red(), primary.green(), primary.blue(), 28).name(QColor::HexArgb), primary.name(),
                 scheme.onPrimary.name(), start, end));
}

void ProductDetailsPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // tabs_ is tested because change events can arrive before buildLayout has made the widgets.
    if (event->type() == QEvent::LayoutDirectionChange && tabs_) {
        applyTabStripLook();
        // The Actions button's arrow follows its word in the new direction.
        refreshHeader();
    }
    // Once the change has reached every widget of the old build.
    if (event->type() == QEvent::LanguageChange && tabs_ && !languageQueued_) {
        // Several language events before the rebuild lead to one rebuild only;
        // buildAgainInLanguage clears the flag.
        languageQueued_ = true;
        QTimer::singleShot(0, this, &ProductDetailsPage::buildAgainInLanguage);
    }
}

void ProductDetailsPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyHeaderWidth();
    // The strip's width is known once the layout has placed it.
    QTimer::singleShot(0, this, [self = QPointer<ProductDetailsPage>(this)] {
        // How the name breaks depends on the strip's width, so the name is laid out again after
        // each resize.
        if (self) self->refreshNameAndImage();
    });
}

QString ProductDetailsPage::nameInTwoLines(const QString& name) const
{
    // Inside the strip's padding, beside its icon.
    const int width = std::max(40, nameStrip_->width() - nameStrip_->iconSize().width() - 40);
    const QFontMetrics metrics(nameStrip_->font());
    // Used only to find where the first line breaks. The second line needs no width of its own,
    // since just its start is read.
    QTextLayout layout(name, nameStrip_->font());
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(width);
    QTextLine second = layout.createLine();
    layout.endLayout();
    // The name fits on one line and is returned unchanged, without a line break.
    if (!second.isValid()) return name;
    // Everything after the first break is joined into the second line and cut with an ellipsis.
    // With a strip 364 wide and an icon 24 wide, each line has 364 - 24 - 40 = 300; the width
    // never goes below 40.
    const QString rest = name.mid(second.textStart());
    return name.mid(first.textStart(), first.textLength()).trimmed() + QLatin1Char('\n') +
           metrics.elidedText(rest.trimmed(), Qt::ElideRight, width);
}

// Runs at construction and again from buildAgainInLanguage, which first deletes the old layout and
// widgets. It sets the page's widget pointers anew, so a pointer to a built widget must not be
// kept across a rebuild.
void ProductDetailsPage::buildLayout()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(24, 24, 24, 24);
    root->setSpacing(12);
    root->addWidget(buildTopBar());
    root->addWidget(buildHeader());
    root->addWidget(buildConflictNotice());

    auto* main = new QHBoxLayout;
    main->setSpacing(16);
    auto* card = new QVBoxLayout;
    card->addWidget(buildNameBlock());
    tabs_ = new ProductTabWidget(this);
    tabs_->setObjectName(QStringLiteral("product_tabs"));
    informationTab_ = new ProductInformationTab(*this);
    organisationTab_ = new ProductOrganisationTab(*this);
    // Each tab keeps its glyph, to draw it again in another theme's colours.
    const auto addTab = [this](QWidget* page, char16_t glyph, const QString& label) {
        // addTab returns the tab's index, which tells setTabData where to keep the glyph.
        tabs_->tabBar()->setTabData(tabs_->addTab(page, productTabIcon(glyph), label), int(glyph));
    };
    addTab(scrollingProductTab(informationTab_), 0xe88e,
                  productText("Product Information", "معلومات المنتج"));
    addTab(scrollingProductTab(organisationTab_), 0xe0af,
                  productText("Organization && Details", "التنظيم والتفاصيل"));
    // With a feature off, its tab isn't built, which is why packagingTab_ and attributesTab_ are
    // tested before use elsewhere.
    if (options_.packagingEnabled) {
        packagingTab_ = new ProductPackagingTab(*this);
        addTab(scrollingProductTab(packagingTab_), 0xe1a1, productText("Packaging", "التغليف"));
    }
    if (options_.attributesEnabled) {
        attributesTab_ = new ProductAttributesTab(*this);
        addTab(scrollingProductTab(attributesTab_), 0xe429,
                      productText("Product attributes", "خصائص المنتج"));
    }
    applyTabStripLook();
    card->addWidget(tabs_, 1);
    main->addLayout(card, 1);

    image_ = new QToolButton(this);
    image_->setObjectName(QStringLiteral("product_image"));
    image_->setToolTip(productText("Product image", "صورة المنتج"));
    image_->setFixedSize(160, 160);
    image_->setIconSize(QSize(150, 150));
    connect(image_, &QToolButton::clicked, this, [this] {
        // Editing starts before the picker opens, so the page stays in edit mode even if no
        // picture is chosen. An empty path changes nothing, and the QPointer covers a page closed
        // while the picker was open.
        enableEditing();
        const QPointer<ProductDetailsPage> self(this);
        prompts_->pickImage(this, [self](const QString& path) {
            if (self && !path.isEmpty()) self->markImagePicked(path);
        });
    });
    main->addWidget(image_, 0, Qt::AlignTop);
    root->addLayout(main, 1);
}

// The stack's order matters: index 0 is the strip for reading and index 1 the editor, as
// refreshNameAndImage selects them.
QWidget* ProductDetailsPage::buildNameBlock()
{
    nameStack_ = new QStackedWidget(this);
    nameStrip_ = new QPushButton(nameStack_);
    nameStrip_->setObjectName(QStringLiteral("product_name_strip"));
    nameStrip_->setIcon(MaterialIcons::icon(kBagIcon, palette().color(QPalette::Highlight), 24));
    nameStrip_->setFlat(true);
    nameStrip_->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px; background: transparent; "
                                             "color: palette(window-text); border: 1px solid palette(mid); "
                                             "border-radius: 8px; }"));
    // A long name wraps within the strip instead of widening the page.
    nameStrip_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    nameStrip_->setMinimumWidth(120);
    connect(nameStrip_, &QPushButton::clicked, this, &ProductDetailsPage::enableEditing);
    auto* editor = new QWidget(nameStack_);
    auto* column = new QVBoxLayout(editor);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(productText("Product Name", "اسم المنتج"), editor));
    nameField_ = new QLineEdit(editor);
    nameField_->setObjectName(QStringLiteral("product_name_textfield"));
    nameField_->setPlaceholderText(productText("Enter product name", "أدخل اسم المنتج"));
    QFont big = nameField_->font();
    big = AppFonts::scaled(big, 1.5);
    big.setBold(true);
    nameField_->setFont(big);
    // textEdited fires for typing only, not for setText, so refreshNameAndImage can fill the field
    // without coming back here.
    connect(nameField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        state_.texts_.name = text;
        textsEdited();
    });
    // Enter only ends the typing in this field; it saves nothing by itself.
    connect(nameField_, &QLineEdit::returnPressed, nameField_, [this] { nameField_->clearFocus(); });
    column->addWidget(nameField_);
    nameStack_->addWidget(nameStrip_);
    nameStack_->addWidget(editor);
    return nameStack_;
}

// Brings every part in line with state_. The optional tabs are skipped when they weren't built,
// and the required widgets must exist before the first call.
void ProductDetailsPage::refresh()
{
    refreshTopBar();
    refreshHeader();
    refreshConflictNotice();
    refreshNameAndImage();
    informationTab_->refresh();
    organisationTab_->refresh();
    if (packagingTab_) packagingTab_->refresh();
    if (attributesTab_) attributesTab_->refresh();
}

void ProductDetailsPage::textsEdited()
{
    // Only the header is redrawn while the user types; the field itself already shows the text.
    refreshHeader();
}

void ProductDetailsPage::refreshNameAndImage()
{
    nameStack_->setCurrentIndex(state_.isEditing_ ? 1 : 0);
    // Set only when different, because setText would move the cursor to the end in the middle of
    // typing.
    if (nameField_->text() != state_.texts_.name) nameField_->setText(state_.texts_.name);
    const QString name = state_.texts_.name;
    // The name is wrapped first and its ampersands escaped afterwards, so the escapes don't count
    // in the measured width and a "&" in a name isn't taken for a shortcut.
    nameStrip_->setText(productText("Product Name", "اسم المنتج") + QLatin1Char('\n') +
                        (name.isEmpty() ? productText("No name set", "لا يوجد اسم") : literalAmpersands(nameInTwoLines(name))));
    // A newly picked file comes before the image held in the product, and that before the one read
    // from the database. Just one source is tried: if it can't be decoded, the placeholder icon is
    // shown.
    QPixmap picture;
    if (state_.selectedImage_)
        picture.load(*state_.selectedImage_);
    else if (state_.currentProduct_.image && !state_.currentProduct_.image->isEmpty())
        picture.loadFromData(*state_.currentProduct_.image);
    else if (!state_.currentProduct_.id.isEmpty())
        picture = storedPicture(state_.currentProduct_.id);
    if (picture.isNull()) {
        image_->setIcon(MaterialIcons::icon(state_.isEditing_ ? kCameraIcon : 0xe439,
                                            palette().color(QPalette::PlaceholderText), 64));
        image_->setIconSize(QSize(64, 64));
    } else {
        // Cropped to fill the square: the icon would shrink a wider picture back inside it.
        const QPixmap filled = picture.scaled(150, 150, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // Cuts the middle out: a picture of 300 by 200 is scaled to 225 by 150, and 37 pixels are
        // left off at the left and 38 at the right.
        image_->setIcon(QIcon(filled.copy((filled.width() - 150) / 2, (filled.height() - 150) / 2, 150, 150)));
        image_->setIconSize(QSize(150, 150));
    }
    // While editing, the picture's place lies on a faint tint of the primary colour.
    const QColor primary = AppTheme::current().scheme.primary;
    const QString imageSheet =
        state_.isEditing_ ? QStringLiteral("QToolButton#product_image { background: %1; border: none; border-radius: 12px; }")
                                .arg(QColor(primary.red(), primary.green(), primary.blue(), 26).name(QColor::HexArgb))
                          : QString();
    // Compared first, since setting a sheet makes Qt style the button again, even with the same
    // text.
    if (image_->styleSheet() != imageSheet) image_->setStyleSheet(imageSheet);
    image_->setToolTip(state_.isEditing_ ? productText("Pick a picture", "اختر صورة")
                                         : productText("Product image", "صورة المنتج"));
}

void ProductDetailsPage::focusFirstField()
{
    // The name leads the form, but it stands after the header's fields in the focus chain.
    QWidget* field = state_.isEditing_ && nameField_->isVisibleTo(this) ? nameField_ : Navigator::firstField(this);
    if (field) field->setFocus(Qt::OtherFocusReason);
}

void ProductDetailsPage::enableEditing()
{
    // A second call must not take a new snapshot, as that would turn the edits made so far into
    // the baseline.
    if (state_.isEditing_) return;
    state_.isEditing_ = true;
    // While either load is still running the snapshot waits, and afterLoadsSettled takes it when
    // both are in. Taken now, it would lack the values still to come.
    if (!state_.isLoadingCustomFields_ && !state_.isLoadingVendors_) state_.captureSnapshot();
    refresh();
}

void ProductDetailsPage::markImagePicked(const QString& path)
{
    // A file that is no picture, or one the image cache refuses unread, would
    // be stored (and sent to every device) and then show nothing anywhere.
    QImageReader reader(path);
    if (!reader.canRead()) {
        prompts_->showMessage(this, productText("Error", "خطأ"),
                              productText("The file is not a picture that can be shown", "الملف ليس صورة يمكن عرضها"));
        return;
    }
    // The size is asked of the reader without decoding the whole picture, so an oversized one is
    // refused before its pixels take up memory. The product is computed in 64 bits: 60000 by 60000
    // is 3.6 thousand million, more than an int holds.
    const QSize pixels = reader.size();
    if (QFileInfo(path).size() > ProductImageCache::kMaxBytes ||
        qint64(pixels.width()) * pixels.height() > ProductImageCache::kMaxPixels) {
        prompts_->showMessage(this, productText("Error", "خطأ"),
                              productText("The picture is too large (at most 20 MB and 40 million pixels)",
                                          "الصورة كبيرة جداً (\u206620\u2069 ميغابايت و\u206640\u2069 مليون بكسل على الأكثر)"));
        return;
    }
    // Only the path is kept, and the file is read again at each refresh. From here on
    // takeStoredChanges leaves the page alone, so a stored change can't replace the choice.
    state_.selectedImage_ = path;
    if (auto* s = state_.snapshot()) s->hasNewImage = true;
    refreshNameAndImage();
}

int ProductDetailsPage::displayStockQuantity() const
{
    // Summed in 64 bits and narrowed only at the end. An empty breakdown, as for a service or
    // before the load, gives 0.
    qint64 sum = 0;
    for (const auto& w : warehouseStockBreakdown_) sum += w.displayStockQuantity;
    if (!state_.packageRelation_) return int(sum);
    // For a package the sum is the base product's stock, so it is converted with the number of
    // base units the relation gives.
    return int(PackagingService::packagesFromStock(sum, state_.packageRelation_->quantity));
}

void ProductDetailsPage::showWarehouseStockDialog()
{
    // A package has no stock figure of its own to adjust, so the user is sent to the base product
    // and no dialog opens.
    if (state_.packageRelation_) {
        EnhancedSnackBar::showInfo(this, productText("Package product quantity is calculated automatically from base "
                                                     "product stock. Edit the base product stock instead.",
                                                     "يتم حساب كمية منتج العبوة تلقائياً من مخزون المنتج الأساسي. "
                                                     "عدّل مخزون المنتج الأساسي بدلاً من ذلك."));
        return;
    }
    QPointer<ProductDetailsPage> self(this);
    std::function<void(const QString&)> adjust;
    // Without an adjustStock callback adjust stays empty, and the dialog receives no action to
    // run.
    if (options_.adjustStock) {
        adjust = [self](const QString& warehouseId) {
            if (!self) return;
            const Product& product = self->state_.currentProduct_;
            // Worked out when the adjustment is asked for, not when the dialog opens, so it goes
            // by the product and relation the page holds at that moment.
            const QString target = self->state_.packageRelation_ ? self->state_.packageRelation_->baseProductId : product.id;
            // Only a saved adjustment changes the figures; the stock dialog stays closed.
            self->options_.adjustStock(self, self->db_, target, product.name, warehouseId, [self](bool saved) {
                if (self && saved) self->loadWarehouseStockBreakdown();
            });
        };
    }
    // The dialog is given the breakdown and the loading flag as they stand now; a reload after a
    // saved adjustment refreshes the page's own figures.
    ProductDetailsDialogs::showWarehouseStock(this, warehouseStockBreakdown_, isLoadingWarehouseStock_, std::move(adjust));
}

}  // namespace orvo

#include "moc_product_details_page.cpp"
