// The contact side panel's figures: the tiles of orders, balance and tasks,
// and the attendance card with its tap into the student's record.
#include "app/features/contacts/pages/contact_side_panel.h"

#include "app/features/contacts/widgets/contact_tasks_dialog.h"
#include "app/features/shared_contacts/widgets/contact_text.h"
#include "app/l10n/bidi_text.h"
#include "app/pages/screen_parts.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/theme_change.h"

#include <QMouseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orvo {

// The value label is left blank here. refreshFigures writes to attendanceValue_ without a null
// check, so this card has to exist before the first refresh.
QWidget* ContactSidePanel::attendanceCard(QWidget* parent)
{
    auto* card = ScreenParts::card(parent, QStringLiteral("attendanceCard"));
    auto* row = new QHBoxLayout(card);
    row->addWidget(ScreenParts::icon(0xe86c, AppTheme::current().colors.success, 22, card));
    auto* col = new QVBoxLayout;
    col->addWidget(new QLabel(contactText("Attendance", "الحضور"), card));
    attendanceValue_ = new QLabel(card);
    attendanceValue_->setObjectName(QStringLiteral("attendanceValue"));
    QFont f = attendanceValue_->font();
    f.setPointSize(13);
    f.setWeight(QFont::Bold);
    attendanceValue_->setFont(f);
    col->addWidget(attendanceValue_);
    row->addLayout(col, 1);
    // A drawn chevron at the end, pointing on in the reading direction: the
    // text glyph "›" stood about 10 px high.
    const bool rtl = card->layoutDirection() == Qt::RightToLeft;
    QLabel* chevron = ScreenParts::icon(rtl ? char16_t(0xe5cb) : char16_t(0xe5cc), AppTheme::current().colors.textSecondary, 22, card);
    chevron->setObjectName(QStringLiteral("attendanceChevron"));
    row->addWidget(chevron);
    // A tap anywhere on the card opens the contact's attendance history.
    card->setCursor(Qt::PointingHandCursor);
    // eventFilter knows the card by attendanceCard_, so the pointer is kept below. A release over
    // one of the text labels gets here too, since a QLabel without links or selectable text passes
    // mouse events on to its parent.
    card->installEventFilter(this);
    attendanceCard_ = card;
    return card;
}

// Two unrelated watches share this filter: the scroll area's content is measured and its event
// goes on to the base class, while a left release on the attendance card is acted on and consumed.
bool ContactSidePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (detailsScroll_ && watched == detailsScroll_->widget() && event->type() == QEvent::LayoutRequest) {
        // Content and scroll bar have to fit side by side: content needing 300 px beside a 14 px
        // bar gives 314. LayoutRequest is the moment to measure, as Qt posts it when something in
        // the content's layout has changed.
        const int needed = detailsScroll_->widget()->minimumSizeHint().width() +
                           detailsScroll_->verticalScrollBar()->sizeHint().width();
        if (detailsScroll_->minimumWidth() != needed) detailsScroll_->setMinimumWidth(needed);
    }
    if (watched == attendanceCard_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        openAttendance();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ContactSidePanel::openAttendance()
{
    // Without an id there is no record to open, and the tap does nothing.
    if (!contact_.id) return;
    ScreenParts::openRoute(this, routes::studentAttendance, routes::StudentAttendanceArgs{*contact_.id, contact_.name});
}

// Tile just holds pointers: the parent owns the button and the button owns its labels, so
// returning it by value copies no widget. The value label stays empty until refreshFigures fills
// it.
ContactSidePanel::Tile ContactSidePanel::figureTile(QWidget* parent, const QString& caption, char16_t glyph,
                                                    const QColor& colour, std::function<void()> tap,
                                                    const QString& objectName)
{
    Tile t;
    t.button = new QPushButton(parent);
    t.button->setObjectName(objectName);
    t.button->setFlat(true);
    // A push button works out its size from its own text and icon, and this one has neither, so
    // the room for its three labels is set by hand.
    t.button->setMinimumHeight(84);
    auto* v = new QVBoxLayout(t.button);
    // Glyphs of the bundled icon font: the system fonts may lack emoji.
    t.icon = new QLabel(t.button);
    t.icon->setFixedSize(18, 18);
    t.icon->setObjectName(objectName + QStringLiteral("Icon"));
    t.icon->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    t.value = new QLabel(t.button);
    t.value->setObjectName(objectName + QStringLiteral("Value"));
    t.value->setAlignment(Qt::AlignCenter);
    auto* cap = new QLabel(caption, t.button);
    cap->setAlignment(Qt::AlignCenter);
    cap->setStyleSheet(QStringLiteral("font-size: 11px; border: none; background: transparent;"));
    v->addWidget(t.icon, 0, Qt::AlignHCenter);
    v->addWidget(t.value);
    v->addWidget(cap);
    setTileColour(t, glyph, colour);
    connect(t.button, &QPushButton::clicked, this, std::move(tap));
    return t;
}

// One colour drives the border, fill, icon and figure. It is kept in tone so that a tile can be
// painted again later without its caller naming the colour.
void ContactSidePanel::setTileColour(Tile& tile, char16_t glyph, const QColor& colour)
{
    tile.tone = colour;
    // HexArgb keeps the alpha, which a plain name() would drop: 0x1E88E5 at alpha 20 becomes
    // #141e88e5 for the fill, and at alpha 80 #501e88e5 for the border.
    tile.button->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 10px; background: %2; }")
            .arg(QColor(colour.red(), colour.green(), colour.blue(), 80).name(QColor::HexArgb),
                 QColor(colour.red(), colour.green(), colour.blue(), 20).name(QColor::HexArgb)));
    tile.icon->setPixmap(MaterialIcons::pixmap(glyph, colour, 18));
    // A pixmap can't tell which glyph it was drawn from; the theme handler in figureRow reads it
    // back from this property.
    tile.icon->setProperty("glyph", int(glyph));
    // The figure in the tile's tone, deepened until it reads on the tinted tile.
    const QColor tileFill = toneOver(QColor(colour.red(), colour.green(), colour.blue(), 20),
                                     AppTheme::current().components.card.color);
    tile.value->setStyleSheet(
        QStringLiteral("color: %1; font-weight: 700; font-size: 13px; border: none; background: transparent;")
            .arg(readableTone(colour, tileFill, 5.2).name()));
}

void ContactSidePanel::tapOrders()
{
    // The count is tested before the id, so a contact with no orders gets the message whether or
    // not it has an id.
    if (figures_.orderCount < 1)
        EnhancedSnackBar::showInfo(this, contactText("No orders for this contact", "لا توجد طلبات لجهة الاتصال هذه"));
    else if (contact_.id)
        setView(View::orders);
}

void ContactSidePanel::tapTasks()
{
    if (figures_.openTaskCount < 1) {
        EnhancedSnackBar::showInfo(this, contactText("No open tasks for this contact",
                                                     "لا توجد مهام مفتوحة لجهة الاتصال هذه"));
    } else if (contact_.id && db_) {
        // The contact's open tasks; a task chosen there opens its details.
        ContactTasksDialog::open(this, *db_, contact_, false,
                                 [self = QPointer<ContactSidePanel>(this)] {
                                     // The panel may be gone by the time the dialog calls back;
                                     // the QPointer is then null and the reload is skipped.
                                     if (self) self->reloadFigures();
                                 });
    }
}

QWidget* ContactSidePanel::figureRow(QWidget* parent)
{
    const auto& colors = AppTheme::current().colors;
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    orders_ = figureTile(row, contactText("Orders", "الطلبات"), char16_t(0xe8cc), QColor(0x1E88E5), [this] { tapOrders(); },
                         QStringLiteral("ordersTile"));
    tasks_ = figureTile(row, contactText("Tasks", "المهام"), char16_t(0xe85d), colors.warning, [this] { tapTasks(); },
                        QStringLiteral("tasksTile"));
    balance_ = figureTile(row, contactText("Balance", "الرصيد"), char16_t(0xe850), colors.success,
                          [this] {
                              if (contact_.id) setView(View::statement);
                          },
                          QStringLiteral("balanceTile"));
    // Matches the colour and glyph the balance tile was just built with, so a first balance of
    // zero or more repaints nothing.
    shownOwes_ = true;
    h->addWidget(orders_.button, 1);
    h->addWidget(tasks_.button, 1);
    h->addWidget(balance_.button, 1);
    // The tiles' tints and figures, and the type chip, are worked out from the
    // theme's card colour: made again in a new theme.
    ThemeChange::whenApplied(row, [this] {
        const ThemeData& theme = AppTheme::current();
        // Orders has a fixed blue, so its stored tone is used again; the other two take their
        // colours from the new theme.
        setTileColour(orders_, char16_t(orders_.icon->property("glyph").toInt()), orders_.tone);
        setTileColour(tasks_, char16_t(tasks_.icon->property("glyph").toInt()), theme.colors.warning);
        const bool owes = shownOwes_.value_or(true);
        setTileColour(balance_, char16_t(balance_.icon->property("glyph").toInt()),
                      owes ? theme.colors.success : theme.scheme.error);
        // Emptied before the call, so refreshProfile starts with no remembered value.
        shownIndividual_.reset();
        refreshProfile();
    });
    return row;
}

// Needs the widgets made by attendanceCard and figureRow. While loading_ is set the three tiles
// show dots, whatever figures_ holds.
void ContactSidePanel::refreshFigures()
{
    // Opened by a right-to-left mark in Arabic: a bare "—" or "3/4" holds no
    // letter to set its direction and stood at the far side.
    attendanceValue_->setText(sentenceStart(layoutDirection() == Qt::RightToLeft) + attendanceText(figures_.attendance, loading_));
    const QString dots = QStringLiteral("...");
    orders_.value->setText(loading_ ? dots : QString::number(figures_.orderCount));
    tasks_.value->setText(loading_ ? dots : QString::number(figures_.openTaskCount));
    balance_.value->setText(loading_ ? dots : balanceText(figures_.balanceUsd));
    // Zero falls on the success side: 0 gives the success colour, -0.01 the error colour with the
    // other glyph.
    const bool owes = figures_.balanceUsd >= 0;
    // An empty optional differs from both true and false, so a cleared shownOwes_ also leads to a
    // repaint.
    if (shownOwes_ != owes) {
        setTileColour(balance_, owes ? char16_t(0xe850) : char16_t(0xe5db),
                      owes ? AppTheme::current().colors.success : AppTheme::current().scheme.error);
        shownOwes_ = owes;
    }
    settleLayout();
}

}  // namespace orvo
