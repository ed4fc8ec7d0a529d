/*
 * Shows one transfer order, reading all it needs in the constructor and then building either the
 * full page or an error page. The order comes first, since its warehouse ids are needed for the
 * next reads, and each line is paired with its product's name. The reads finish before the page's
 * first widget is made, so a failed read reaches buildError while the dialog is still bare. The
 * page is a scrolled column with a Close button fixed below it.
 */
#include "app/features/warehouse/widgets/transfer_order_details_dialog.h"

#include "app/data/app_database.h"
#include "app/data/tables/catalogue_tables.h"
#include "app/features/warehouse/services/transfer_service.h"
#include "app/features/warehouse/services/warehouse_service.h"
#include "app/features/warehouse/widgets/transfer_dialog_parts.h"
#include "app/features/warehouse/widgets/transfer_status_style.h"
#include "app/models/business_rule_error.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/material_icons.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvo {

namespace {

// Bare declarations without a selector, so they can stand inside a named rule (the cards) or
// directly on one label with more declarations after them. The closing semicolon is needed for the
// second use.
QString neutralBox() { return QStringLiteral("background: %1; border-radius: 8px;").arg(appColors().surfaceVariant.name()); }

QWidget* infoCard(QWidget* parent, const QString& label, const QString& value, char16_t icon, const QColor& color)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("infoCard"));
    // The rule names the card, so the fill and the rounded corners stay on it. Bare declarations
    // on a container would pass down to the labels inside as well.
    card->setStyleSheet(QStringLiteral("QFrame#infoCard { %1 }").arg(neutralBox()));
    auto* col = new QVBoxLayout(card);
    auto* top = new QHBoxLayout;
    auto* i = new QLabel(card);
    i->setPixmap(MaterialIcons::pixmap(icon, color, 16));
    auto* l = new QLabel(label, card);
    l->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: bold; color: %1;").arg(appColors().textSecondary.name()));
    top->addWidget(i);
    top->addWidget(l, 1);
    col->addLayout(top);
    auto* v = atReadingStart(new QLabel(value, card));
    // The value label can be found by its caption. The caption is already translated, so this
    // object name changes with the language.
    v->setObjectName(label);
    v->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 500;"));
    col->addWidget(v);
    return card;
}

// One figure under its caption. The fill, the border and the ink are all derived from the single
// `color`, so a caller picks just the hue.
QWidget* quantityBox(QWidget* parent, const QString& label, qint64 value, const QColor& color)
{
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("quantityInfo"));
    QColor fill = color;
    fill.setAlphaF(0.1);
    QColor border = color;
    border.setAlphaF(0.3);
    // HexArgb keeps the alpha set above; the plain name() gives only red, green and blue and would
    // paint both colours solid.
    box->setStyleSheet(QStringLiteral("QFrame#quantityInfo { background: %1; border: 1px solid %2; border-radius: 6px; }")
                           .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    auto* col = new QVBoxLayout(box);
    auto* l = new QLabel(label, box);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("font-size: 11px; font-weight: bold; color: %1; border: none; background: transparent;")
                         .arg(appColors().textSecondary.name()));
    auto* v = new QLabel(QString::number(value), box);
    v->setAlignment(Qt::AlignCenter);
    // The figure keeps its hue, deep enough to read on the box's tint.
    const QColor ink = readableTone(color, toneOver(fill, dialogSurface()));
    v->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: %1; border: none; background: transparent;")
                         .arg(ink.name()));
    col->addWidget(l);
    col->addWidget(v);
    return box;
}

}  // namespace

TransferOrderDetailsDialog::TransferOrderDetailsDialog(AppDatabase& db, const QString& transferOrderId, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("transferOrderDetailsDialog"));
    try {
        TransferService transfers(db);
        const auto order = transfers.getTransferOrderById(transferOrderId);
        // Thrown rather than handled here, so a missing order ends on the same error page as a
        // failed read.
        if (!order) throw BusinessRuleError(dialogText("Transfer order not found", "أمر النقل غير موجود"));
        const auto lineRows = transfers.getTransferOrderLines(transferOrderId);
        WarehouseService warehouses(db);
        // A warehouse that is not found does not stop the dialog: its card says "Unknown" and the
        // rest of the order is still shown.
        const auto source = warehouses.getWarehouseById(order->sourceWarehouseId);
        const auto destination = warehouses.getWarehouseById(order->destinationWarehouseId);
        std::vector<std::pair<db::TransferOrderLine, QString>> lines;
        // One product lookup for each line. The pairs keep the order of the lines, which is also
        // the order of the cards.
        for (const auto& line : lineRows) {
            // Deleted products keep their names here.
            const auto product = db.products().selectOne(QStringLiteral("WHERE id = ?"), {line.productId});
            lines.emplace_back(line, product ? product->name : dialogText("Unknown Product", "منتج غير معروف"));
        }
        buildContent(*order, source ? source->name : dialogText("Unknown", "غير معروف"),
                     destination ? destination->name : dialogText("Unknown", "غير معروف"), lines);
    } catch (const std::exception& error) {
        // The error's own words follow the translated prefix. They are read as UTF-8, because a
        // message thrown above may be Arabic.
        buildError(dialogText("Failed to load transfer order: ", "فشل تحميل أمر النقل: ") + QString::fromUtf8(error.what()));
    }
}

QString TransferOrderDetailsDialog::formatDate(const sql::DateTime& value)
{
    // An all-numeric pattern, so a date looks alike in both languages. HH is the 24-hour clock:
    // seven past nine in the evening gives 21:07.
    return value.toLocal().toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Takes the place of buildContent when loading fails; each of the two sets up the dialog's own
// layout.
void TransferOrderDetailsDialog::buildError(const QString& message)
{
    setWindowTitle(dialogText("Error", "خطأ"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(dialogText("Error", "خطأ"), this);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    layout->addWidget(title);
    auto* text = new QLabel(message, this);
    text->setObjectName(QStringLiteral("errorText"));
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Replaces the label Qt gives its standard button, which follows Qt's translations and not the
    // program's language.
    buttons->button(QDialogButtonBox::Close)->setText(dialogText("Close", "إغلاق"));
    // Close has the reject role, so the box emits rejected when it is pressed. Without this
    // connection the button would do nothing.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Lays out the page from data already loaded and makes no reads of its own. From top to bottom it
// holds the number with its status chip, the four info cards, the reason if there is one, and a
// card for each line.
void TransferOrderDetailsDialog::buildContent(const db::TransferOrder& order, const QString& source,
                                              const QString& destination,
                                              const std::vector<std::pair<db::TransferOrderLine, QString>>& lines)
{
    setWindowTitle(dialogText("Transfer Order Details", "تفاصيل أمر النقل"));
    standOnDialogSurface(this);
    auto* outer = new QVBoxLayout(this);
    addDialogTitle(this, outer, dialogText("Transfer Order Details", "تفاصيل أمر النقل"), 18);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    // The column is 600 wide and the scroll area below at least 640. The 40 pixels between them
    // leave room for the vertical scroll bar, so nothing is cut off although the horizontal bar is
    // turned off.
    content->setFixedWidth(600);
    auto* col = new QVBoxLayout(content);
    col->setSpacing(16);

    auto* top = new QHBoxLayout;
    auto* number = atReadingStart(new QLabel(order.transferNumber, content));
    number->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 20px;"));
    top->addWidget(number, 1);
    const QColor tone = TransferStatusStyle::color(order.status);
    QColor soft = tone;
    soft.setAlphaF(0.2);
    auto* chip = new QLabel(TransferStatusStyle::detailsChipText(order.status), content);
    chip->setObjectName(QStringLiteral("statusChip"));
    // The chip's background is translucent, so the ink is worked out against that tint laid over
    // the dialog's surface, the colour the eye sees behind the text. The ink is written opaque,
    // the background with its alpha.
    chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 12px; padding: 4px 12px; "
                                       "font-size: 12px; font-weight: bold;")
                            .arg(readableTone(tone, toneOver(soft, dialogSurface())).name(),
                                 soft.name(QColor::HexArgb)));
    top->addWidget(chip);
    col->addLayout(top);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(16);
    grid->addWidget(infoCard(content, dialogText("Source Warehouse", "المستودع المصدر"), source, 0xe5d8, QColor(0x21, 0x96, 0xF3)), 0, 0);
    grid->addWidget(
        infoCard(content, dialogText("Destination Warehouse", "المستودع الوجهة"), destination, 0xe5db, QColor(0x4C, 0xAF, 0x50)), 0, 1);
    grid->addWidget(infoCard(content, dialogText("Created", "تاريخ الإنشاء"), formatDate(order.createdAt), 0xe916,
                             appColors().textSecondary), 1, 0);
    grid->addWidget(infoCard(content, dialogText("Updated", "آخر تحديث"), formatDate(order.updatedAt), 0xe889,
                             appColors().textSecondary), 1, 1);
    col->addLayout(grid);

    // A reason that is absent and one that is stored empty are treated alike: no box, and so no
    // heading with nothing under it.
    if (order.reason && !order.reason->isEmpty()) {
        auto* box = new QFrame(content);
        box->setObjectName(QStringLiteral("reasonBox"));
        box->setStyleSheet(QStringLiteral("QFrame#reasonBox { %1 }").arg(neutralBox()));
        auto* r = new QVBoxLayout(box);
        auto* h = new QLabel(dialogText("Reason", "السبب"), box);
        h->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: bold; color: %1;").arg(appColors().textSecondary.name()));
        r->addWidget(h);
        r->addWidget(atReadingStart(new QLabel(*order.reason, box)));
        col->addWidget(box);
    }
    col->addSpacing(8);
    auto* products = new QLabel(dialogText("Products", "المنتجات"), content);
    products->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    col->addWidget(products);
    // With no lines this message stands in for the cards, as the loop below then adds nothing.
    if (lines.empty()) {
        auto* none = new QLabel(dialogText("No products in this transfer order", "لا توجد منتجات في أمر النقل هذا"), content);
        none->setObjectName(QStringLiteral("noProducts"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("%1 padding: 16px;").arg(neutralBox()));
        col->addWidget(none);
    }
    for (const auto& [line, name] : lines) {
        auto* card = new QFrame(content);
        card->setObjectName(QStringLiteral("lineCard"));
        card->setStyleSheet(QStringLiteral("QFrame#lineCard { border: 1px solid %1; border-radius: 8px; }")
                                .arg(appColors().border.name()));
        auto* c = new QVBoxLayout(card);
        auto* n = atReadingStart(new QLabel(name, card));
        n->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; border: none;"));
        c->addWidget(n);
        auto* figures = new QHBoxLayout;
        figures->setSpacing(8);
        // Equal stretch gives the three figures a third of the row each, whatever their digits.
        // Requested and Received repeat the colours of the source and destination cards above.
        figures->addWidget(quantityBox(card, dialogText("Requested", "المطلوب"), line.quantity, QColor(0x21, 0x96, 0xF3)), 1);
        figures->addWidget(quantityBox(card, dialogText("Shipped", "المشحون"), line.quantityShipped, QColor(0xFF, 0x98, 0x00)), 1);
        figures->addWidget(quantityBox(card, dialogText("Received", "المستلم"), line.quantityReceived, QColor(0x4C, 0xAF, 0x50)), 1);
        c->addLayout(figures);
        if (line.notes && !line.notes->isEmpty()) {
            auto* notes = new QLabel(dialogText("Notes: ", "ملاحظات: ") + *line.notes, card);
            notes->setStyleSheet(QStringLiteral("font-size: 12px; font-style: italic; border: none; color: %1;")
                                     .arg(appColors().textSecondary.name()));
            c->addWidget(notes);
        }
        col->addWidget(card);
    }
    // Takes up spare height when the order is short, so the cards stay together at the top and are
    // not spread apart.
    col->addStretch(1);
    // Set once the content has its layout, as QScrollArea requires; the scroll area then owns it.
    scroll->setWidget(content);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumWidth(640);
    // The view asks for the content's height up to 560: a column 300 high gets 300 and needs no
    // scrolling, one 900 high gets 560 and scrolls.
    scroll->setMinimumHeight(qMin(content->sizeHint().height(), 560));
    // The scroll area takes any extra height. The Close button is added outside it, so it stays in
    // sight however long the order is.
    outer->addWidget(scroll, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(dialogText("Close", "إغلاق"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
}

}  // namespace orvo

#include "moc_transfer_order_details_dialog.cpp"
