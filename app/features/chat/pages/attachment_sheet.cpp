/*
 * Builds two kinds of dialog whose buttons close them and then run a caller's action. The
 * constructor moves the options into the sheet and makes one tile for each; a click goes through
 * tap, which finds the option again by its name. The camera dialog keeps no such list, so each
 * button's handler holds its own action. In both, the action is queued on the application object,
 * because the dialog deletes itself on closing. Sizes and colours are read from the theme when a
 * part is built or painted.
 */
#include "app/features/chat/pages/attachment_sheet.h"
#include "app/features/chat/models/chat_texts.h"

#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

QColor primaryContainer()
{
    const ThemeData& theme = AppTheme::current();
    const QColor p = theme.scheme.primary;
    const QColor s = theme.scheme.surface;
    return QColor::fromRgbF(float(p.redF() * 0.25 + s.redF() * 0.75), float(p.greenF() * 0.25 + s.greenF() * 0.75),
                            float(p.blueF() * 0.25 + s.blueF() * 0.75));
}

// The tile's picture: a 48 × 48 rounded square holding the 24-pixel icon.
QIcon tileIcon(char16_t icon, qreal ratio)
{
    // The pixmap is allocated in device pixels, 96 × 96 at a ratio of 2, and then told its ratio,
    // so the drawing below stays in 48-unit coordinates and comes out sharp.
    QPixmap square(QSize(48, 48) * ratio);
    square.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined, so the corners outside the rounded square have to be
    // cleared.
    square.fill(Qt::transparent);
    QPainter painter(&square);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, 48, 48), 12, 12);
    painter.fillPath(path, primaryContainer());
    // An offset of 12 centres the icon: 12 + 24 + 12 = 48.
    painter.drawPixmap(12, 12, MaterialIcons::pixmap(icon, AppTheme::current().scheme.primary.darker(130), 24, ratio));
    painter.end();
    return QIcon(square);
}

}  // namespace

// An empty title selects the attachment variant, with its own object name and window title and no
// heading. The tiles are made from `options_`, since the parameter has already been moved from.
AttachmentSheet::AttachmentSheet(const QString& title, std::vector<AttachmentOption> options, QWidget* parent)
    : QDialog(parent), options_(std::move(options))
{
    MaterialIcons::ensureLoaded();
    setObjectName(title.isEmpty() ? QStringLiteral("attachmentSheet") : QStringLiteral("gallerySheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title.isEmpty() ? chat_text::pick("Attach", "إرفاق") : title);
    setMaximumWidth(maxWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 20);
    column->setSpacing(16);
    if (!title.isEmpty()) {
        auto* heading = new QLabel(title, this);
        heading->setObjectName(QStringLiteral("attachmentSheetTitle"));
        heading->setAlignment(Qt::AlignCenter);
        heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
        column->addWidget(heading);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    for (const AttachmentOption& option : options_) {
        auto* tile = new QToolButton(this);
        tile->setObjectName(option.name);
        tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tile->setAutoRaise(true);
        tile->setIcon(tileIcon(option.icon, devicePixelRatioF()));
        tile->setIconSize(QSize(48, 48));
        tile->setText(option.label);
        tile->setMinimumWidth(80);
        const QString name = option.name;
        // The handler keeps a copy of the name, not a reference to the option. Names must differ
        // within a sheet, because tap runs the first match.
        connect(tile, &QToolButton::clicked, this, [this, name] { tap(name); });
        row->addStretch(1);
        row->addWidget(tile);
    }
    // One more stretch than there are tiles: three tiles get four equal gaps, including the outer
    // two.
    row->addStretch(1);
    column->addLayout(row);
    setFixedWidth(maxWidth);
}

QColor AttachmentSheet::edgeColor()
{
    QColor edge = AppTheme::current().scheme.onSurface;
    edge.setAlphaF(0.25f);
    return edge;
}

// Round above, square below: the rectangle reaches a radius past the bottom.
QPainterPath AttachmentSheet::outline(const QRectF& r)
{
    QPainterPath path;
    // On a sheet 120 high the rectangle is 140 high, so its lower curves start at 120, just out of
    // view, and the sides run straight to the bottom.
    path.addRoundedRect(r.adjusted(0, 0, 0, topRadius), topRadius, topRadius);
    return path;
}

// The mask depends on the size, so it is cut again at every resize.
void AttachmentSheet::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Cut out of the window itself: a translucent window's corners are black without a compositor.
    setMask(QRegion(outline(QRectF(rect())).toFillPolygon().toPolygon()));
}

void AttachmentSheet::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A one-pixel pen is centred on its path; the half-pixel inset in paintEvent keeps the whole
    // line inside the widget and its mask.
    painter.setPen(QPen(edgeColor(), 1));
    // The top and side edges; the bottom one stands on the conversation's own.
    painter.drawPath(outline(QRectF(rect()).adjusted(0.5, 0.5, -0.5, 0)));
}

// An unknown name does nothing and leaves the sheet open; an option without an action only closes
// it.
void AttachmentSheet::tap(const QString& name)
{
    for (const AttachmentOption& option : options_) {
        if (option.name != name) continue;
        // Copied before the sheet closes, so the action no longer depends on `options_`.
        std::function<void()> action = option.onTap;
        // The sheet goes first; its action runs after.
        accept();
        // With the sheet as context the queued call would be dropped once the sheet is deleted;
        // the application object outlives it.
        if (action) QTimer::singleShot(0, qApp, action);
        return;
    }
}

// Returns the dialog without showing it. Since it deletes itself on closing, a caller must not
// keep a plain pointer beyond that.
QDialog* AttachmentSheet::cameraDialog(bool canCapture, std::function<void()> onPhoto, std::function<void()> onVideo,
                                       QWidget* parent)
{
    MaterialIcons::ensureLoaded();
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("cameraDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(chat_text::pick("Camera", "الكاميرا"));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    auto* title = new QLabel(chat_text::pick("Camera", "الكاميرا"), dialog);
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 600;"));
    column->addWidget(title);
    if (!canCapture) {
        auto* text = new QLabel(chat_text::pick(noCamera, "لا تتوفر كاميرا على هذا الجهاز."), dialog);
        text->setObjectName(QStringLiteral("cameraDialogText"));
        column->addWidget(text);
    }
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    const QColor primary = AppTheme::current().scheme.primary;
    auto* cancel = new QPushButton(chat_text::pick("Cancel", "إلغاء"), dialog);
    cancel->setObjectName(QStringLiteral("cameraCancel"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addWidget(cancel);
    // Capturing by reference is fine here because this helper is called only before the function
    // returns. The click handler outlives it and therefore owns its copies.
    const auto capture = [&](const QString& name, char16_t icon, const QString& label, std::function<void()> action) {
        auto* button = new QPushButton(MaterialIcons::icon(icon, primary, 20), label, dialog);
        button->setObjectName(name);
        button->setEnabled(canCapture);
        if (!canCapture) {
            auto* half = new QGraphicsOpacityEffect(button);
            half->setOpacity(0.5);
            button->setGraphicsEffect(half);
        }
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, action = std::move(action)] {
            dialog->accept();
            if (action) QTimer::singleShot(0, qApp, action);
        });
        row->addWidget(button);
    };
    capture(QStringLiteral("cameraPhoto"), camera, chat_text::pick("Photo", "صورة"), std::move(onPhoto));
    capture(QStringLiteral("cameraVideo"), videocam, chat_text::pick("Video", "فيديو"), std::move(onVideo));
    column->addLayout(row);
    return dialog;
}

}  // namespace orvo
