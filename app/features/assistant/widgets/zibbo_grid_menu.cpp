/*
 * Builds the menu of pages, grouped under headings, and reports the key of the entry clicked.
 * categories() decides from the language and the switches what is listed; the constructor turns
 * that list into headers and rows inside a scroll area and fixes the menu's size from the widest
 * and the total height. The page id ties it together: it is the row's object name, the key sent by
 * selected() and the name entry() searches for.
 */
#include "app/features/assistant/widgets/zibbo_grid_menu.h"
#include "app/features/assistant/widgets/zibbo_glyphs.h"

#include "app/theme/app_fonts.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orvo {
namespace {

constexpr int kMenuRowHeight = 40;
constexpr int kMenuMaxHeight = 400;

// One entry: icon and label, highlighted under the pointer.
class GridMenuRow : public ZibboGlyphButton {
public:
    GridMenuRow(QString icon, const QString& label, QWidget* parent) : ZibboGlyphButton(std::move(icon), label, parent) {
        setFixedHeight(kMenuRowHeight);
    }
    [[nodiscard]] QSize sizeHint() const override {
        // Start margin, glyph box, gap, text and end space: a text 100 pixels wide asks for 174.
        // These numbers go with the boxes in paintEvent(), so change them together or labels may
        // be cut.
        return {16 + 22 + 12 + fontMetrics().horizontalAdvance(text()) + 24, kMenuRowHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            QColor hover = palette().color(QPalette::Highlight);
            hover.setAlphaF(0.08F);
            p.fillRect(rect(), hover);
        }
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Painting coordinates are not mirrored, so right-to-left places the boxes by hand. At a
        // width of 174 the glyph box starts at 16, or at 136 when mirrored, and the label keeps 12
        // pixels clear of the far edge either way.
        const QRect glyphBox(rtl ? width() - 16 - 22 : 16, (height() - 22) / 2, 22, 22);
        QColor dim = palette().color(QPalette::Text);
        dim.setAlphaF(0.7F);
        p.setPen(dim);
        p.setFont(ZibboGlyphs::font(20));
        p.drawText(glyphBox, Qt::AlignCenter, glyph());
        p.setPen(palette().color(QPalette::Text));
        p.setFont(font());
        const QRect label = rtl ? QRect(12, 0, glyphBox.left() - 24, height())
                                : QRect(glyphBox.right() + 12, 0, width() - glyphBox.right() - 24, height());
        p.drawText(label, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), text());
    }
};

QWidget* menuHeader(const ZibboMenuCategory& category, const QString& text, QWidget* parent) {
    auto* strip = new QWidget(parent);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(16, 10, 16, 4);
    row->setSpacing(8);
    auto* glyph = new QLabel(category.icon, strip);
    glyph->setFont(ZibboGlyphs::font(16));
    auto* label = new QLabel(text, strip);
    QFont bold = AppFonts::scaled(label->font(), 0.85);
    bold.setBold(true);
    label->setFont(bold);
    for (QLabel* part : {glyph, label}) {
        QPalette palette = part->palette();
        // A QLabel draws its text in the WindowText role, so that role is given the highlight
        // colour.
        palette.setColor(QPalette::WindowText, palette.color(QPalette::Highlight));
        part->setPalette(palette);
    }
    row->addWidget(glyph);
    row->addWidget(label, 1);
    return strip;
}

}  // namespace

// The order here is the order on screen. With every switch off there are five categories and ten
// pages; with all on, seven and sixteen. Core and Business each hold at least one page without a
// switch, so no header is left without rows.
std::vector<ZibboMenuCategory> ZibboGridMenu::categories(bool english, const SwitchProbe& isEnabled) {
    // An empty probe counts as every switch being off.
    const auto on = [&](const char* id) { return isEnabled && isEnabled(QString::fromLatin1(id)); };
    // The labels go through UTF-8 because the Arabic ones do not fit Latin-1; ids and icon names
    // are plain ASCII.
    const auto text = [english](const char* en, const char* ar) {
        return english ? QString::fromUtf8(en) : QString::fromUtf8(ar);
    };
    const auto page = [&](const char* id, const char* en, const char* ar, const char* icon) {
        return ZibboMenuPage{QString::fromLatin1(id), QString::fromLatin1(icon), text(en, ar)};
    };
    std::vector<ZibboMenuCategory> result;
    ZibboMenuCategory core{text("Core", "الرئيسية"), QStringLiteral("home"), {}};
    if (on("pos")) core.pages.push_back(page("pos", "POS", "نقطة البيع", "point_of_sale"));
    core.pages.push_back(page("inventory", "Inventory", "المخزون", "inventory_2"));
    core.pages.push_back(page("calendar", "Calendar", "التقويم", "calendar_today"));
    result.push_back(std::move(core));
    result.push_back({text("Communication", "التواصل"), QStringLiteral("chat"),
                      {page("contacts", "Contacts", "جهات الاتصال", "people"),
                       page("messages", "Messenger", "المراسلة", "message")}});
    if (on("nursery")) {
        result.push_back({text("LMS", "تعليم"), QStringLiteral("school"),
                          {page("students", "Students", "الطلاب", "child_care"),
                           page("attendance", "Attendance", "الحضور", "fact_check")}});
    }
    result.push_back({text("Orders", "الطلبات"), QStringLiteral("receipt"),
                      {page("sales", "Sales", "مبيعات", "sell"), page("purchase", "Purchase", "شراء", "shopping_cart"),
                       page("scheduled", "Scheduled", "المجدولة", "schedule")}});
    ZibboMenuCategory business{text("Business", "الأعمال"), QStringLiteral("business"), {}};
    // The switch and the page have different ids here: recurring_subscriptions is asked for, while
    // the entry's key is recurring.
    if (on("recurring_subscriptions")) business.pages.push_back(page("recurring", "Recurring", "متكرر", "repeat"));
    if (on("expenses")) {
        business.pages.push_back(page("expenses", "Expenses", "المصروفات", "account_balance_wallet"));
    }
    business.pages.push_back(page("reports", "Reports", "التقارير", "bar_chart"));
    result.push_back(std::move(business));
    if (on("hr")) {
        result.push_back({text("Human Resources", "الموارد البشرية"), QStringLiteral("people"),
                          {page("hr", "Human Resources", "الموارد البشرية", "badge")}});
    }
    result.push_back({text("System", "النظام"), QStringLiteral("settings"),
                      {page("apps", "Apps", "التطبيقات", "apps"), page("settings", "Settings", "الإعدادات", "settings")}});
    return result;
}

// The switches are read once, here, so a menu already built does not change with them; a new one
// has to be made.
ZibboGridMenu::ZibboGridMenu(bool english, SwitchProbe isEnabled, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("zibboGridMenu"));
    setAttribute(Qt::WA_StyledBackground);
    // The selector by object name keeps the background and border off the child widgets, which a
    // bare rule would also style.
    setStyleSheet(QStringLiteral("#zibboGridMenu { background: palette(base); border: 1px solid palette(midlight);"
                                 " border-radius: 12px; }"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("zibboGridMenuContent"));
    content->setStyleSheet(QStringLiteral("#zibboGridMenuContent { background: transparent; }"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(0);
    int widest = 0;
    for (const auto& category : categories(english, isEnabled)) {
        // Upper case changes the English headings; Arabic has no case and stays as it is.
        headers_ << category.label.toUpper();
        QWidget* header = menuHeader(category, headers_.back(), content);
        widest = std::max(widest, header->sizeHint().width());
        column->addWidget(header);
        for (const auto& page : category.pages) {
            auto* row = new GridMenuRow(page.icon, page.label, content);
            row->setObjectName(page.id);
            widest = std::max(widest, row->sizeHint().width());
            keys_ << page.id;
            // The key is copied into the lambda because page belongs to the temporary list, which
            // is gone once the loop ends.
            connect(row, &QAbstractButton::clicked, this, [this, key = page.id] { emit selected(key); });
            column->addWidget(row);
        }
    }
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    // This has to follow setWidget(), which switches the content's background filling on.
    content->setAutoFillBackground(false);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(1, 1, 1, 1);
    frame->addWidget(scroll);
    // The 2 is the frame's one pixel margin at top and bottom. Content 398 high gives 400 and just
    // fits; 399 gives 401, so the menu stops at 400 and scrolls.
    const int height = content->sizeHint().height() + 2;
    const int scrollBar = height > kMenuMaxHeight ? scroll->verticalScrollBar()->sizeHint().width() : 0;
    // The scroll bar's width is added so that it does not cover the rows. A widest row of 180
    // still gives 222, or 222 plus the bar when the menu scrolls.
    setFixedSize(std::max(widest, 220) + 2 + scrollBar, std::min(height, kMenuMaxHeight));
}

// Null when no row has that key, as for a page whose switch was off when the menu was built.
QAbstractButton* ZibboGridMenu::entry(const QString& key) const {
    return findChild<QAbstractButton*>(key);
}

}  // namespace orvo

#include "moc_zibbo_grid_menu.cpp"
