// The calendar page's "Create New Calendar" dialog: name, description and
// one of ten colour swatches; the new calendar becomes the chosen one.
#include "app/features/calendar/pages/calendar_page.h"

#include "app/core/app_logger.h"
#include "app/theme/app_theme.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace orvo {

namespace {

// Colours are 0xAARRGGBB. The two sets run in the same order, so a position means the same swatch
// in both themes, but the value handed on is the one shown: the second swatch gives 0xFFEF5350 in
// dark and 0xFFD32F2F in light.
std::array<quint32, 10> swatches(bool dark)
{
    if (dark)
        return {0xFF2196F3, 0xFFEF5350, 0xFF4CAF50, 0xFFFF9800, 0xFFBA68C8,
                0xFF26A69A, 0xFF808080, 0xFFFFD54F, 0xFF7986CB, 0xFF2196F3};
    return {0xFF2196F3, 0xFFD32F2F, 0xFF4CAF50, 0xFFFF9800, 0xFF9C27B0,
            0xFF009688, 0xFF9E9E9E, 0xFFFFC107, 0xFF3F51B5, 0xFF2196F3};
}

// A 40 px circle; the chosen one ringed in the primary colour with a check.
QIcon swatchIcon(quint32 argb, bool chosen)
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 3 px pen straddles the ellipse's edge, so the ring covers 1 to 47 of the 48 px pixmap
    // without clipping. Its inner edge at 4 leaves a 2 px transparent gap before the disc, which
    // starts at 6.
    if (chosen) {
        painter.setPen(QPen(AppTheme::current().scheme.primary, 3));
        painter.drawEllipse(QRectF(2.5, 2.5, 43, 43));
    }
    // Clears the ring's pen, which would otherwise outline the disc too.
    painter.setPen(Qt::NoPen);
    // fromRgba keeps the alpha byte; QColor's plain QRgb constructor would ignore it.
    painter.setBrush(QColor::fromRgba(argb));
    painter.drawEllipse(QRectF(6, 6, 36, 36));
    if (chosen) {
        painter.setPen(QPen(Qt::white, 3));
        painter.drawPolyline(QPolygonF({QPointF(16, 24), QPointF(22, 30), QPointF(33, 18)}));
    }
    return QIcon(pixmap);
}

}  // namespace

// Adds the label, combo box and note to the column at once, so they hold their place above the
// colours, and fills them when the offer arrives. The returned combo may still be empty when the
// user presses Create; its current data is then invalid, which means no group.
QComboBox* CalendarPage::addGroupChoice(QWidget* dialog, QVBoxLayout* column)
{
    // Hidden until the offer lands: the main-user check asks the server.
    auto* label = new QLabel(t("Group (optional)", "المجموعة (اختياري)"), dialog);
    auto* group = new QComboBox(dialog);
    group->setObjectName(QStringLiteral("calendarGroup"));
    group->setPlaceholderText(t("Select a group for this calendar", "اختر مجموعة لهذا التقويم"));
    auto* note = new QLabel(dialog);
    note->setObjectName(QStringLiteral("calendarGroupNote"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().colors.textSecondary.name()));
    // Hidden explicitly, because children not hidden themselves would appear when the dialog
    // opens.
    for (QWidget* part : {static_cast<QWidget*>(label), static_cast<QWidget*>(group), static_cast<QWidget*>(note)}) {
        part->hide();
        column->addWidget(part);
    }
    // The callback holds plain pointers to the dialog and its children, so it must not run once
    // the dialog is destroyed.
    controller_->loadGroupOffer(dialog, [this, dialog, label, group, note](const CalendarGroupOffer& offer) {
        if (!offer.nurseryEnabled) return;
        if (offer.groups.empty()) {
            note->setText(offer.mainUser
                              ? t("No active groups found. Create a group first to create group-specific calendars.",
                                  "لم يتم العثور على مجموعات نشطة. أنشئ مجموعة أولاً لإنشاء تقويمات خاصة بالمجموعة.")
                              : t("You are not an admin of any groups. Only group admins can create group-specific "
                                  "calendars.",
                                  "أنت لست مديراً لأي مجموعة. فقط مدراء المجموعات يمكنهم إنشاء تقويمات خاصة بالمجموعة."));
            note->show();
        } else {
            // Carries no data, so choosing it reads the same as choosing nothing.
            group->addItem(t("No Group (General Calendar)", "بدون مجموعة (تقويم عام)"));
            for (const db::StudentGroup& g : offer.groups) group->addItem(g.name, g.id);
            // With no current item the combo shows its placeholder instead of a preselected entry.
            group->setCurrentIndex(-1);
            label->show();
            group->show();
        }
        // The parts shown above need room that the dialog did not have while they were hidden.
        dialog->adjustSize();
        emit groupOfferShown();
    });
    return group;
}

// Builds the form, opens it and returns at once; the calendar is created later, in the Create
// button's handler. State the handlers share must therefore outlive this call.
QWidget* CalendarPage::showCreateCalendarDialog()
{
    auto* dialog = pageDialog("createCalendarDialog", t("Create New Calendar", "إنشاء تقويم جديد"));
    auto* column = new QVBoxLayout(dialog);
    auto* heading = new QLabel(t("Create New Calendar", "إنشاء تقويم جديد"), dialog);
    heading->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: 700;"));
    column->addWidget(heading);
    auto* name = new QLineEdit(dialog);
    name->setObjectName(QStringLiteral("calendarName"));
    name->setPlaceholderText(t("Calendar Name", "اسم التقويم"));
    column->addWidget(name);
    auto* description = new QPlainTextEdit(dialog);
    description->setObjectName(QStringLiteral("calendarDescription"));
    description->setPlaceholderText(t("Description (optional)", "الوصف (اختياري)"));
    // Room for about three lines plus 16 px for the frame and margins: a line spacing of 15 gives
    // 61 px.
    description->setFixedHeight(description->fontMetrics().lineSpacing() * 3 + 16);
    column->addWidget(description);
    QComboBox* group = addGroupChoice(dialog, column);
    column->addWidget(new QLabel(t("Choose Color:", "اختر اللون:"), dialog));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    const auto colours = swatches(AppTheme::current().isDark());
    // Shared by the swatch handlers, redraw and the Create handler, which all run after this
    // function has returned. Starting with the first colour means there is always a choice.
    auto chosen = std::make_shared<quint32>(colours[0]);
    std::vector<QPushButton*> buttons;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        auto* swatch = new QPushButton(dialog);
        swatch->setFlat(true);
        swatch->setFixedSize(40, 40);
        swatch->setIconSize(QSize(40, 40));
        swatch->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
        buttons.push_back(swatch);
        row->addWidget(swatch);
    }
    row->addStretch(1);
    // Swatches compare by value, so two of the same colour show chosen together.
    auto redraw = [buttons, colours, chosen] {
        // Redraws every button, since the earlier choice must also lose its ring. Buttons and
        // colours are matched by index. At opening, 0xFF2196F3 is chosen, so the first and the
        // last swatch are both ringed.
        for (std::size_t i = 0; i < buttons.size(); ++i) buttons[i]->setIcon(swatchIcon(colours[i], colours[i] == *chosen));
    };
    for (std::size_t i = 0; i < buttons.size(); ++i)
        connect(buttons[i], &QPushButton::clicked, dialog, [redraw, chosen, argb = colours[i]] {
            *chosen = argb;
            redraw();
        });
    // Gives the buttons their first icons; until here they are blank.
    redraw();
    column->addLayout(row);
    auto* error = new QLabel(dialog);
    error->setObjectName(QStringLiteral("calendarNameError"));
    error->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().scheme.error.name()));
    error->hide();
    column->addWidget(error);
    auto* box = new QDialogButtonBox(dialog);
    box->addButton(t("Cancel", "إلغاء"), QDialogButtonBox::RejectRole);
    QPushButton* create = box->addButton(t("Create", "إنشاء"), QDialogButtonBox::AcceptRole);
    create->setObjectName(QStringLiteral("createCalendar"));
    connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Handles the button's own click rather than the box's accepted signal, so the dialog closes
    // only once the name has passed the check.
    connect(create, &QPushButton::clicked, dialog, [this, dialog, name, description, chosen, error, group] {
        // A name of spaces alone counts as empty. Returning here keeps the dialog open with the
        // other entries intact.
        if (name->text().trimmed().isEmpty()) {
            error->setText(t("Please enter a calendar name", "يرجى إدخال اسم التقويم"));
            error->show();
            return;
        }
        // Everything is read out before accept(), because the dialog and its fields do not outlast
        // closing.
        const QString text = name->text();
        const QString about = description->toPlainText();
        const quint32 colour = *chosen;
        const QVariant groupId = group->currentData();
        dialog->accept();
        // The dialog is already closed, so both outcomes are reported on the page. Exceptions are
        // caught here because Qt does not support them passing out of a slot.
        try {
            controller_->createCalendar(text, about, colour,
                                        groupId.isValid() ? std::optional<qint64>(groupId.toLongLong()) : std::nullopt);
            notify(QStringLiteral("Calendar created successfully"), CalendarActionOutcome::Tone::success);
        } catch (const std::exception& failure) {
            AppLogger::e(QStringLiteral("Error creating calendar"), failure);
            notify(QStringLiteral("Error creating calendar: %1").arg(QString::fromUtf8(failure.what())),
                   CalendarActionOutcome::Tone::error);
        }
    });
    column->addWidget(box);
    // open() does not block, so the focus can be set right after it and the caller gets a dialog
    // that is already showing.
    dialog->open();
    name->setFocus();
    return dialog;
}

}  // namespace orvo
