/*
 * Builds a frameless, translucent dialog by hand and gives the tapped status back to the caller.
 * open() creates the sheet and shows it without blocking; the constructor lays out the handle, the
 * title and one row per status through option(). A click on a row closes the sheet first and then
 * runs the callback. Placing the sheet and cutting its corners wait for showEvent(), since both
 * depend on the size it is shown with.
 */
#include "app/features/nursery/widgets/student_status_sheet.h"

#include "app/l10n/program_language.h"
#include "app/pages/screen_parts.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace orvo {

// Returns before a choice is made. The pointer holds until the sheet closes and Qt deletes it, so
// a caller that keeps it longer needs a QPointer.
StudentStatusSheet* StudentStatusSheet::open(QWidget* parent, const std::optional<QString>& current,
                                             std::function<void(const QString&)> picked)
{
    auto* sheet = new StudentStatusSheet(parent, current, std::move(picked));
    // Qualified because the static open() of this class hides the one of QDialog, which makes the
    // dialog window-modal and returns at once.
    sheet->QDialog::open();
    return sheet;
}

// The dialog's parent is the top-level window of `parent`, so parentWidget() in showEvent() gives
// the window whose bottom edge the sheet sits on. With a null parent it is shown without being
// placed.
StudentStatusSheet::StudentStatusSheet(QWidget* parent, const std::optional<QString>& current,
                                       std::function<void(const QString&)> picked)
    : QDialog(parent ? parent->window() : nullptr, Qt::FramelessWindowHint | Qt::Dialog), picked_(std::move(picked))
{
    setObjectName(QStringLiteral("studentStatusSheet"));
    // A window does not take its parent's direction by itself.
    if (parent) setLayoutDirection(parent->layoutDirection());
    // Holds for Escape as well as for close(), since QDialog::done() honours it too.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(inProgramLanguage("Change Status", "تغيير الحالة"));
    const auto& theme = AppTheme::current();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* body = new QFrame(this);
    body->setObjectName(QStringLiteral("statusSheetBody"));
    // The id selector keeps the background and the radii off the labels and rows inside the body.
    body->setStyleSheet(QStringLiteral("#statusSheetBody { background: %1; border-top-left-radius: 20px;"
                                       " border-top-right-radius: 20px; }")
                            .arg(theme.cardColor.name()));
    outer->addWidget(body);
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(0, 12, 0, 16);
    v->setSpacing(4);
    auto* handle = new QFrame(body);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(theme.colors.neutralLight.name()));
    v->addWidget(handle, 0, Qt::AlignHCenter);
    auto* title = new QLabel(inProgramLanguage("Change Status", "تغيير الحالة"), body);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; padding: 12px 20px 8px 20px;"));
    v->addWidget(title);
    auto* line = new QFrame(body);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(theme.colors.divider.name()));
    v->addWidget(line);
    const auto& c = theme.colors;
    // An empty `current` equals none of the values, so no row is ticked then, and neither is one
    // for a status outside the three.
    const auto is = [&](const char* value) { return current == QLatin1String(value); };
    v->addWidget(option(QStringLiteral("active"), inProgramLanguage("Active", "نشط"), 0xe86c, c.successLight,
                        c.successBackground, is("active")));
    v->addWidget(option(QStringLiteral("inactive"), inProgramLanguage("Inactive", "غير نشط"), 0xe035, c.textSecondary,
                        c.surfaceVariant, is("inactive")));
    v->addWidget(option(QStringLiteral("graduated"), inProgramLanguage("Graduated", "متخرج"), 0xe80c, c.info,
                        c.infoBackground, is("graduated")));
}

QWidget* StudentStatusSheet::option(const QString& value, const QString& label, char16_t icon, const QColor& color,
                                    const QColor& background, bool selected)
{
    auto* row = new QPushButton(this);
    row->setObjectName(QStringLiteral("statusOption_") + value);
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    // A push button takes its size hint from its own text and icon, not from a layout put inside
    // it. The 40 px tile with 6 px above and below needs 52, which 56 covers.
    row->setMinimumHeight(56);
    row->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; }"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(20, 6, 20, 6);
    auto* tile = ScreenParts::icon(icon, color, 24, row);
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(background.name(QColor::HexArgb)));
    h->addWidget(tile);
    auto* text = new QLabel(label, row);
    text->setObjectName(QStringLiteral("statusOptionLabel"));
    if (selected) text->setStyleSheet(QStringLiteral("font-weight: bold; color: %1;").arg(color.name()));
    h->addWidget(text, 1);
    if (selected) h->addWidget(ScreenParts::icon(0xe5ca, color, 20, row));
    connect(row, &QPushButton::clicked, this, [this, value] {
        // Taken out of the member first, as close() schedules the sheet's deletion; the callback
        // then runs from this local, with the sheet already closed.
        auto picked = std::move(picked_);
        close();
        if (picked) picked(value);
    });
    return row;
}

void StudentStatusSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Rises from the bottom edge of the window it belongs to.
    if (QWidget* over = parentWidget()) {
        // Both are top-level windows, so the two geometries share screen coordinates. A window at
        // (100, 50) of 1000 x 800 with a sheet 300 high gives a width of 560, x = 100 + 220 = 320
        // and y = 50 + 800 - 300 = 550.
        const QRect area = over->geometry();
        const int width = qMin(area.width(), 560);
        adjustSize();
        const int height = sizeHint().height();
        setGeometry(area.x() + (area.width() - width) / 2, area.y() + area.height() - height, width, height);
    }
    // The rounded top corners cut out of the window itself: without a
    // compositor a translucent window's corners are black.
    QPainterPath shape;
    // The path is 20 px taller than the window, so its lower rounded corners fall outside and the
    // bottom edge stays square. It reads the final size and so has to come after setGeometry().
    shape.addRoundedRect(QRectF(0, 0, width(), height() + 20), 20, 20);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

}  // namespace orvo

#include "moc_student_status_sheet.cpp"
