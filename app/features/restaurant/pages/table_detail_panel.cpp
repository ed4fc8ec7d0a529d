#include "app/features/restaurant/pages/table_detail_panel.h"

#include "app/widgets/bottom_sheet_place.h"
#include "app/widgets/flow_layout.h"
#include "app/features/restaurant/services/tables_texts.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvo {

using tables_text::pick;

namespace {

// A 1 px rule the application sheet draws in the theme's divider colour (a
// sunken frame drew two dark and light lines, the same in every theme).
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("panelDivider"));
    line->setProperty("role", QStringLiteral("divider"));
    line->setFixedHeight(1);
    return line;
}

QString actionName(TableDetailPanel::Action action)
{
    return QStringLiteral("action_%1").arg(int(action));
}

}  // namespace

TableDetailPanel::TableDetailPanel(TablePanelData data, std::function<void(Action)> onAction, const QDateTime& now,
                                   QWidget* parent)
    : QDialog(parent), data_(std::move(data)), onAction_(std::move(onAction))
{
    setLayoutDirection(tables_text::arabic() ? Qt::RightToLeft : Qt::LeftToRight);
    setWindowTitle(pick("Table", "طاولة") + QLatin1Char(' ') + data_.displayName);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(windowTitle(), this);
    title->setTextFormat(Qt::PlainText);  // it carries the table's typed name
    title->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: 700;"));
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("panelClose"));
    close->setIcon(MaterialIcons::icon(MaterialIcons::close, AppTheme::current().colors.textSecondary, 20));
    close->setIconSize(QSize(20, 20));
    close->setAutoRaise(true);
    close->setToolTip(pick("Close", "إغلاق"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(close);
    column->addLayout(titleRow);
    column->addWidget(divider(this));
    buildRows(column, now);
    buildActions(column);
    setMinimumWidth(420);
    // A bottom sheet never taller than 90 % of the window it covers, nor wider than it.
    const QWidget* host = parent ? parent->window() : nullptr;
    const int height = host ? host->height() : (screen() ? screen()->availableGeometry().height() : 800);
    setMaximumHeight(height * 9 / 10);
    if (host && host->width() >= 420) setMaximumWidth(host->width());
    // A taller sheet grows upwards: its bottom stays on the window's.
    BottomSheetPlace::keep(this, [this](int width) { return heightAt(width); });
}

void TableDetailPanel::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // A window does not grow for a wrapping row by itself: ask for the height its lines take.
    const int needed = actionsFlow_->heightForWidth(actions_->width());
    if (actions_->minimumHeight() != needed) actions_->setMinimumHeight(needed);
}

int TableDetailPanel::heightAt(int width)
{
    // As tall as its lines take at that width: the actions wrap over fewer lines on a wide sheet.
    const QMargins margins = layout()->contentsMargins();
    actions_->setMinimumHeight(actionsFlow_->heightForWidth(width - margins.left() - margins.right()));
    layout()->activate();
    return minimumSizeHint().height();
}

void TableDetailPanel::buildRows(QVBoxLayout* column, const QDateTime& now)
{
    auto* grid = new QGridLayout;
    grid->setColumnMinimumWidth(0, 100);
    grid->setColumnStretch(1, 1);
    int row = 0;
    auto add = [&](const QString& label, const QString& value, const char* name) {
        auto* key = new QLabel(label, this);
        key->setStyleSheet(QStringLiteral("font-weight: 500;"));
        auto* text = new QLabel(value, this);
        text->setObjectName(QString::fromLatin1(name));
        // Beside its label on the reading side, whatever script the value is in ("2h 5 min" in Arabic).
        text->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter |
                           (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
        grid->addWidget(key, row, 0);
        grid->addWidget(text, row++, 1);
    };
    add(pick("Status", "الحالة"), tables_text::statusLabel(data_.status), "status");
    add(pick("Guests", "الضيوف"), QString::number(data_.table.capacity), "guests");
    if (data_.showTimeElapsed && data_.order) {
        const qint64 msecs = data_.order->updatedAt.toQDateTime().msecsTo(now);
        add(pick("Time", "الوقت"), TablesManagementController::formatDuration(msecs), "time");
    }
    column->addLayout(grid);
    if (!data_.order) return;
    column->addWidget(divider(this));
    auto* order = new QLabel(pick("Current order ", "الطلب الحالي ") + QLatin1Char('#') +
                                 QString::number(data_.order->invoiceId),
                             this);
    order->setStyleSheet(QStringLiteral("font-weight: 600;"));
    column->addWidget(order);
    const QString total = data_.total ? QString::number(*data_.total, 'f', 2) : QStringLiteral("—");
    auto* summary = new QLabel(pick("Items", "الأصناف") + QStringLiteral(": ") + QString::number(data_.itemCount) +
                                   QStringLiteral("   ") + pick("Total", "الإجمالي") + QStringLiteral(": ") + total,
                               this);
    summary->setObjectName(QStringLiteral("orderSummary"));
    column->addWidget(summary);
    if (data_.replacedLines) {
        // Where two tills' edits of this order met: what the later one replaced,
        // so staff can put it back (the sync page keeps the record too).
        auto* replaced = new QLabel(tables_text::replacedLines(*data_.replacedLines), this);
        replaced->setObjectName(QStringLiteral("replacedLines"));
        replaced->setTextFormat(Qt::PlainText);
        replaced->setWordWrap(true);
        replaced->setStyleSheet(QStringLiteral("color: %1; font-weight: 500;")
                                    .arg(readableTone(AppTheme::current().colors.warning, palette().color(backgroundRole())).name()));
        column->addWidget(replaced);
    }
}

void TableDetailPanel::buildActions(QVBoxLayout* column)
{
    struct Entry {
        Action action;
        QString label;
        bool filled;
        char16_t icon;
    };
    const bool reserved = data_.status == QLatin1String("reserved");
    std::vector<Entry> entries{{Action::viewOrder, pick("View order", "عرض الطلب"), true, 0xe8b0},  // receipt
                               {Action::addItems, pick("Add items", "إضافة أصناف"), true, 0xe145},   // add
                               {Action::bill, pick("Bill", "الفاتورة"), true, 0xe8a1},               // payment
                               {Action::transfer, pick("Transfer", "تحويل"), false, 0xe8d4},         // swap_horiz
                               {Action::merge, pick("Merge", "دمج"), false, 0xe252}};                // merge_type
    if (data_.enableReservations) {
        // event_busy / event_available
        entries.push_back({Action::toggleReserved, reserved ? pick("Unreserve", "إلغاء الحجز") : pick("Reserve", "حجز"),
                           false, reserved ? char16_t(0xe615) : char16_t(0xe614)});
    }
    entries.push_back({Action::clear, pick("Clear", "مسح"), false, 0xe0b8});  // clear_all
    const ThemeData& theme = AppTheme::current();
    // Wrapped over as many lines as the sheet's width needs.
    auto* actions = new QWidget(this);
    actions->setObjectName(QStringLiteral("actions"));
    auto* flow = new FlowLayout(actions, 8);
    for (const Entry& entry : entries) {
        const QColor ink = entry.filled ? theme.scheme.onPrimary : theme.scheme.primary;
        auto* button = new QPushButton(MaterialIcons::icon(entry.icon, ink, 18), entry.label, actions);
        button->setObjectName(actionName(entry.action));
        button->setProperty("filled", entry.filled);
        if (!entry.filled) button->setProperty("variant", QStringLiteral("outlined"));
        // The outlined ones have a 1 px border: a clear one of the same width
        // keeps the filled ones as tall, and their labels on one line with them.
        else button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid transparent; }"));
        button->setDefault(false);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, action = entry.action] { onAction_(action); });
        flow->addWidget(button);
    }
    column->addSpacing(8);
    column->addWidget(actions);
    actions_ = actions;
    actionsFlow_ = flow;
}

QPushButton* TableDetailPanel::button(Action action) const
{
    return findChild<QPushButton*>(actionName(action));
}

}  // namespace orvo

#include "moc_table_detail_panel.cpp"
