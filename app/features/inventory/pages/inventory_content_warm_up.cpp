// The products view's first-use work, done in idle turns after sign-in: its
// faces opened and their glyphs drawn, its header's icons drawn, a sample
// grid and header painted off screen (their classes' styles, the cards'
// frames and code paged in). The view's first paint paid for all of it.
#include "app/features/inventory/pages/inventory_content.h"

#include "app/features/inventory/models/inventory_product_model.h"
#include "app/features/inventory/pages/category_chip.h"
#include "app/features/inventory/pages/inventory_grid_view.h"
#include "app/features/inventory/widgets/product_text.h"
#include "app/theme/app_theme.h"
#include "app/widgets/idle_warm_up.h"
#include "app/widgets/material_icons.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QToolButton>

#include <memory>

namespace orvo {

namespace {

QFont pixelFont(int pixels, QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// The text laid out and drawn at each quarter pixel across: glyphs are kept
// per sub-pixel position, and the cards' texts land on all four.
IdleWarmUp::Step drawAtEveryOffset(const QFont& font, const QString& text)
{
    return [layOut = IdleWarmUp::layOutText(font, text), font, text] {
        layOut();
        QImage image(640, 128, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.setFont(font);
        for (int quarter = 0; quarter < 4; ++quarter) painter.drawText(QPointF(quarter / 4.0, 24 + 28 * quarter), text);
        return true;
    };
}

// The header's kinds of widget, styled as the page styles them.
QWidget* sampleHeader()
{
    const ThemeData& theme = AppTheme::current();
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    auto* title = new QLabel(productText("Products", "المنتجات"), header);
    title->setFont(pixelFont(18, QFont::DemiBold));
    row->addWidget(title);
    auto* count = new QToolButton(header);
    count->setAutoRaise(true);
    count->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    count->setIcon(MaterialIcons::icon(0xe6b1, theme.scheme.onSurface, 20));
    count->setText(QStringLiteral("20000"));
    row->addWidget(count);
    // The archived and price chips end in a cross the header's face lacks: the
    // fallback face is found and opened when the header is first laid out,
    // hidden chips included.
    auto* archived = new QToolButton(header);
    archived->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    archived->setText(productText("Archived", "مؤرشف") + QStringLiteral("  ✕"));
    row->addWidget(archived);
    auto* tools = new QFrame(header);
    tools->setObjectName(QStringLiteral("inventoryTools"));
    tools->setStyleSheet(QStringLiteral("#inventoryTools { border: 1px solid %1; border-radius: 10px; }").arg(theme.colors.border.name()));
    auto* inner = new QHBoxLayout(tools);
    auto* search = new QLineEdit(tools);
    search->setFrame(false);
    search->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; padding: 4px; }"));
    search->setPlaceholderText(productText("Search by name or barcode", "البحث بالاسم أو الباركود"));
    inner->addWidget(search);
    row->addWidget(tools);
    auto* add = new QToolButton(header);
    add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    add->setText(productText("Add Product", "إضافة منتج"));
    add->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border-radius: 10px; padding: 6px 12px; }")
                           .arg(theme.scheme.primary.name(), theme.scheme.onPrimary.name()));
    row->addWidget(add);
    row->addWidget(new CategoryChip(productText("All Products", "جميع المنتجات"), true, 0xe8f0, header));
    row->addWidget(new CategoryChip(QStringLiteral("Category"), false, 0xe8f0, header));
    return header;
}

// A few cards and list rows of both kinds, as the view paints them.
QWidget* sampleGrid(InventoryViewMode mode)
{
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* model = new InventoryProductModel(holder);
    std::vector<Product> products(4);
    for (std::size_t i = 0; i < products.size(); ++i) {
        Product& p = products[i];
        p.id = QStringLiteral("warm-up-%1").arg(i);
        p.name = i % 2 ? QStringLiteral("abcdefghijklmnopqrstuvwxyz 0123456789") : QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        p.categoryName = QStringLiteral("Category");
        p.price = 1.25 + double(i);
        p.type = i == 3 ? ProductType::service : ProductType::product;
    }
    model->setProducts(std::move(products));
    auto* grid = new InventoryGridView(model, nullptr, holder);
    grid->setMode(mode);
    layout->addWidget(grid);
    return holder;
}

}  // namespace

void InventoryContent::warmUp()
{
    IdleWarmUp::addAfterSignIn(QStringLiteral("inventory products"), [] {
        const ThemeData& theme = AppTheme::current();
        const QString sample = QStringLiteral("abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 $.,:-/");
        std::vector<IdleWarmUp::Step> steps;
        // The cards' and chips' faces and the title's.
        for (const auto& [pixels, weight] : {std::pair{14, QFont::DemiBold}, {12, QFont::DemiBold}, {13, QFont::Medium},
                                             {13, QFont::DemiBold}, {11, QFont::DemiBold}, {18, QFont::DemiBold}})
            steps.push_back(drawAtEveryOffset(pixelFont(pixels, weight), sample));
        // The header's and the grid's icons, in the colours the page draws them.
        steps.push_back([onSurface = theme.scheme.onSurface, secondary = theme.colors.textSecondary,
                         onPrimary = theme.scheme.onPrimary, primary = theme.scheme.primary, error = theme.colors.error,
                         info = theme.colors.info] {
            for (const char16_t code : {char16_t(0xe6b1), char16_t(0xe162), char16_t(0xe149), char16_t(0xe227),
                                        char16_t(0xe429), char16_t(0xe9b0), char16_t(0xe8ef), char16_t(0xe145),
                                        char16_t(0xe574)})
                (void)MaterialIcons::icon(code, onSurface, 20);
            (void)MaterialIcons::icon(0xe145, onPrimary, 20);
            (void)MaterialIcons::icon(0xe149, error, 20);
            (void)MaterialIcons::icon(0xe574, info, 20);
            for (const char16_t code : {char16_t(0xe5cd), char16_t(0xe8b6), char16_t(0xe429)})
                (void)MaterialIcons::icon(code, secondary, 18);
            (void)MaterialIcons::icon(0xe5cf, primary, 18);
            return true;
        });
        // The category chips' icons, chosen and not, as the chips draw them.
        steps.push_back([] {
            const qreal ratio = qApp->devicePixelRatio();
            for (const char* name : {"apps", "category", "subdirectory_arrow_right"})
                for (const QColor& ink : {QColor(Qt::white), QColor(0x75, 0x75, 0x75)})
                    (void)MaterialIcons::pixmap(inventoryIconCode(QString::fromLatin1(name)), ink, 18, ratio);
            return true;
        });
        steps.push_back(IdleWarmUp::renderOffScreen(&sampleHeader, {1168, 48}));
        steps.push_back(IdleWarmUp::renderOffScreen([] { return sampleGrid(InventoryViewMode::grid); }, {1168, 420}));
        return steps;
    });
}

}  // namespace orvo
