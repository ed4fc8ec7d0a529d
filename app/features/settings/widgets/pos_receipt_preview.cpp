/*
 * Draws a sample receipt from fixed items and the head's names and logo, top to bottom in one
 * column. The constructor does all the work once, so changed settings need a new preview. The
 * helpers append to the end of the column, so the order of the calls is the order on the slip. The
 * shown text is also gathered in lines_, where an amount row becomes one string.
 */
#include "app/features/settings/widgets/pos_receipt_preview.h"

#include "app/features/settings/widgets/settings_icons.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace orvo {

namespace {
// Fixed colours and not the theme's, because the slip stays white in a dark theme too.
const QColor kInk(0x21, 0x21, 0x21);
const QColor kMuted(0x75, 0x75, 0x75);

// Always two decimals and a point, whatever the system locale: 30 gives "$30.00".
QString money(double amount)
{
    return QStringLiteral("$") + QString::number(amount, 'f', 2);
}
}  // namespace

PosReceiptPreview::PosReceiptPreview(const Head& head, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("posReceiptPreview"));
    setStyleSheet(QStringLiteral("#posReceiptPreview { background: white; border: 1px solid #e0e0e0; border-radius: 8px; }"));
    setFixedWidth(260);
    setLayoutDirection(Qt::LeftToRight);  // the sample is English in both languages
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(4);
    auto* logo = new QLabel(this);
    logo->setAlignment(Qt::AlignCenter);
    QPixmap picture;
    // Missing logo data and data that does not decode as an image both end at the store icon, and
    // showsLogo_ is set only for a real picture.
    if (head.logo && picture.loadFromData(*head.logo)) {
        // Fits the picture into 64 by 64 without distorting it: 200 by 100 becomes 64 by 32.
        logo->setPixmap(picture.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        showsLogo_ = true;
    } else {
        logo->setPixmap(MaterialIcons::pixmap(SettingsIcons::store, kMuted, 40));
    }
    column->addWidget(logo);
    // The names are the user's text: shown as typed, never read as markup,
    // and a long one wraps inside the slip.
    auto* name = new QLabel(head.companyName, this);
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    name->setAlignment(Qt::AlignCenter);
    TextLook::apply(name, 15, QFont::Bold, kInk);
    column->addWidget(name);
    auto* server = new QLabel(QStringLiteral("Server: ") + head.serverName, this);
    server->setTextFormat(Qt::PlainText);
    server->setWordWrap(true);
    server->setAlignment(Qt::AlignCenter);
    TextLook::apply(server, 12, QFont::Normal, kMuted);
    column->addWidget(server);
    // The server line is read back from its label, so the recorded text has the same prefix as the
    // shown one.
    lines_ << head.companyName << server->text();
    addDivider();
    const struct {
        const char* name;
        int quantity;
        double price;
    } items[] = {{"Sample Item", 1, 10.0}, {"Another Item", 2, 15.0}, {"Third Item", 1, 8.5}};
    // The lines are 1 x 10.00, 2 x 15.00 and 1 x 8.50, so the subtotal is 48.50, the tax 4.85 and
    // the total 53.35.
    double subtotal = 0;
    for (const auto& item : items) {
        addLine(QStringLiteral("%1 x%2").arg(QString::fromLatin1(item.name)).arg(item.quantity),
                money(item.quantity * item.price));
        subtotal += item.quantity * item.price;
    }
    addDivider();
    const double tax = subtotal * 0.10;
    addLine(QStringLiteral("Subtotal"), money(subtotal));
    addLine(QStringLiteral("Tax (10%)"), money(tax));
    addDivider();
    addLine(QStringLiteral("Total"), money(subtotal + tax), true);
    for (const QString& text : {head.thankYou, QStringLiteral("by zibbo")}) {
        auto* label = new QLabel(text, this);
        label->setAlignment(Qt::AlignCenter);
        TextLook::apply(label, 11, QFont::Normal, kMuted);
        column->addWidget(label);
        lines_ << text;
    }
}

// The start text takes the spare width, which pushes the amount to the right edge.
void PosReceiptPreview::addLine(const QString& start, const QString& end, bool bold)
{
    auto* row = new QHBoxLayout;
    auto* left = new QLabel(start, this);
    auto* right = new QLabel(end, this);
    TextLook::apply(left, 12, bold ? QFont::Bold : QFont::Normal, kInk);
    TextLook::apply(right, 12, bold ? QFont::Bold : QFont::Normal, kInk);
    row->addWidget(left, 1);
    row->addWidget(right);
    // The cast holds because the constructor installs a QVBoxLayout before it adds the first line.
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    // Recorded as, for example, "Another Item x2 | $30.00".
    lines_ << start + QStringLiteral(" | ") + end;
}

// Dividers carry no text and leave no entry in lines_.
void PosReceiptPreview::addDivider()
{
    auto* line = new QFrame(this);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #e0e0e0;"));
    layout()->addWidget(line);
}

}  // namespace orvo

#include "moc_pos_receipt_preview.cpp"
