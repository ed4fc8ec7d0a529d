// ScheduledOrdersPage: the strip under the header, with a chip per status
// and its count, the grouping in force and, while selecting, the bulk buttons.
#include "app/features/calendar/pages/scheduled_orders_page.h"

#include "app/features/calendar/pages/scheduled_order_palette.h"
#include "app/features/calendar/pages/scheduled_orders_proxy.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <cmath>

namespace orvo {

namespace pal = scheduled_palette;

namespace {

double luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QString textOn(const QColor& fill)
{
    return 1.05 / (luminance(fill) + 0.05) >= 4.5 ? QStringLiteral("white") : QStringLiteral("#212121");
}

}  // namespace

// The chips in a strip that scrolls sideways when the page is narrower than they are.
QWidget* ScheduledOrdersPage::buildChips()
{
    chipScroll_ = new QScrollArea;
    chipScroll_->setObjectName(QStringLiteral("chipStrip"));
    chipScroll_->setFrameShape(QFrame::NoFrame);
    chipScroll_->setWidgetResizable(true);
    chipScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll_->setStyleSheet(QStringLiteral("#chipStrip, #chipRow { background: transparent; }"));
    chipScroll_->viewport()->setAutoFillBackground(false);
    chipRow_ = new QWidget;
    chipRow_->setObjectName(QStringLiteral("chipRow"));
    chipLayout_ = new QHBoxLayout(chipRow_);
    chipLayout_->setContentsMargins(0, 0, 0, 0);
    chipScroll_->setWidget(chipRow_);
    // Refitted when its width changes and when the chips, shown after the event loop takes them up, are laid out.
    chipScroll_->installEventFilter(this);
    chipRow_->installEventFilter(this);
    return chipScroll_;
}

// As tall as the chips, and the scroll bar's height more only while they overflow.
void ScheduledOrdersPage::fitChipStrip()
{
    const QSize wanted = chipRow_->sizeHint();
    const bool overflows = wanted.width() > chipScroll_->width();
    chipScroll_->setFixedHeight(wanted.height() + (overflows ? chipScroll_->horizontalScrollBar()->sizeHint().height() : 0));
}

// One chip per status with its count; the chosen one filled.
void ScheduledOrdersPage::addStatusChips()
{
    struct Chip {
        const char* key;
        const char* icon;
        const char* en;
        const char* ar;
    };
    const Chip chips[] = {{"open", "○", "Open", "مفتوح"},
                          {"overdue", "⚠", "Overdue", "متأخر"},
                          {"complete", "✓", "Complete", "مكتمل"},
                          {"cancelled", "⊘", "Cancelled", "ملغى"},
                          {"all", "☰", "All", "الكل"}};
    for (const Chip& c : chips) {
        const QString key = QString::fromLatin1(c.key);
        auto* chip = new QPushButton(
            QStringLiteral("%1 %2  %3").arg(QString::fromUtf8(c.icon), t(c.en, c.ar)).arg(proxy_->countFor(key)));
        chip->setObjectName(QStringLiteral("chip_") + key);
        const bool on = proxy_->statusKey() == key;
        // The chosen one filled with the chip's colour, in both themes; white text where it reads, near-black on
        // orange or green. The others outlined in it on no fill (the program's button fill would make every
        // chip look chosen).
        QColor outline = chipColor(key);
        outline.setAlphaF(0.5);
        const QColor fill = chipColor(key);
        chip->setStyleSheet(on ? QStringLiteral("background: %1; color: %2; font-weight: 600; border-radius: 14px; "
                                                "padding: 5px 12px;")
                                     .arg(fill.name(), textOn(fill))
                               : QStringLiteral("background: transparent; color: %1; border: 1px solid %2; "
                                                "border-radius: 14px; padding: 5px 12px;")
                                     .arg(palette().color(QPalette::Text).name(), outline.name(QColor::HexArgb)));
        connect(chip, &QPushButton::clicked, this, [this, key] { setStatusKey(key); });
        chipLayout_->addWidget(chip);
    }
}

// The grouping in force, as a chip that ends it.
void ScheduledOrdersPage::addGroupingChip()
{
    const QString grouping = proxy_->groupingKey();
    if (grouping == QLatin1String("none")) return;
    const QString label = grouping == QLatin1String("date")       ? t("by date", "حسب التاريخ")
                          : grouping == QLatin1String("customer") ? t("by customer", "حسب العميل")
                                                                  : t("by time", "حسب الوقت");
    auto* chip = new QPushButton(label + QStringLiteral("  ✕"));
    chip->setObjectName(QStringLiteral("groupingChip"));
    // A tint of the primary over the page, its text a shade of it that reads there, in either theme (a fixed
    // pale blue stood out as a light chip on the dark page).
    const QColor page = palette().color(QPalette::Window);
    const QColor primary = AppTheme::current().scheme.primary;
    const QColor shown = QColor::fromRgbF(page.redF() + (primary.redF() - page.redF()) * 0.14,
                                          page.greenF() + (primary.greenF() - page.greenF()) * 0.14,
                                          page.blueF() + (primary.blueF() - page.blueF()) * 0.14);
    QColor border = primary;
    border.setAlphaF(0.5);
    chip->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2; color: %3; "
                                       "border-radius: 14px; padding: 5px 12px;")
                            .arg(shown.name(), border.name(QColor::HexArgb), readableTone(primary, shown).name()));
    connect(chip, &QPushButton::clicked, this, [this] { proxy_->setGroupingKey(QStringLiteral("none")); });
    chipLayout_->addWidget(chip);
}

// The round bulk buttons while chosen orders can still be acted on.
void ScheduledOrdersPage::addBulkActions()
{
    if (!multiSelect_ || selectedIds_.isEmpty() || selectedActionableOrders().empty()) return;
    // Drawn icons, 14 px: the stopwatch character had its top cut off in the 30 px circle.
    const auto fab = [this](const QString& name, char16_t icon, const QColor& color, void (ScheduledOrdersPage::*action)()) {
        auto* b = new QToolButton;
        b->setObjectName(name);
        b->setIcon(MaterialIcons::icon(icon, color, 14));
        b->setIconSize(QSize(14, 14));
        b->setFixedSize(30, 30);
        QColor bg = color;
        bg.setAlphaF(0.1);
        QColor frame = color;
        frame.setAlphaF(0.3);
        b->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 15px;")
                             .arg(color.name(), bg.name(QColor::HexArgb), frame.name(QColor::HexArgb)));
        connect(b, &QToolButton::clicked, this, action);
        chipLayout_->addWidget(b);
    };
    fab(QStringLiteral("bulkComplete"), 0xe5ca, pal::success(), &ScheduledOrdersPage::bulkComplete);  // check
    fab(QStringLiteral("bulkPostpone"), 0xe8b5, chipColor(QStringLiteral("cancelled")),                 // schedule
        &ScheduledOrdersPage::bulkPostpone);
    fab(QStringLiteral("bulkCancel"), 0xe5cd, pal::error(), &ScheduledOrdersPage::bulkCancel);  // close
}

QColor ScheduledOrdersPage::chipColor(const QString& statusKey)
{
    // A theme's red can be too light for either ink on a filled chip: darkened until white reads on it.
    if (statusKey == QLatin1String("overdue")) return readableTone(pal::error(), Qt::white);
    if (statusKey == QLatin1String("complete")) return pal::success();
    // Postponing shares it: an order put off is neither done nor gone.
    if (statusKey == QLatin1String("cancelled")) return pal::warning();
    return pal::primary();
}

}  // namespace orvo
