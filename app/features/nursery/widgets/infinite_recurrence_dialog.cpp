/*
 * Builds a confirmation question as one column: a warning header, a wrapped text and a row with
 * two buttons. All the work happens in the constructor and no state of its own is kept, so the
 * answer is simply the QDialog result. Texts are picked through an EventEditorTexts made from the
 * parent, and colours are read from the theme while the dialog is built.
 */
#include "app/features/nursery/widgets/infinite_recurrence_dialog.h"
#include "app/features/nursery/widgets/dialog_parts.h"

#include "app/features/nursery/widgets/event_editor_texts.h"
#include "app/theme/app_theme.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/text_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

InfiniteRecurrenceDialog::InfiniteRecurrenceDialog(QWidget* parent) : QDialog(parent)
{
    const EventEditorTexts t(parent);
    const AppColors& colors = appColors();
    // Set before the heading label is made, since that label copies its words from windowTitle().
    setWindowTitle(t.pick("Infinite Recurrence", "تكرار غير محدود"));
    setMaximumWidth(440);
    auto* column = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    auto* icon = glyphLabel(this, MaterialIcons::warning, colors.warning, 28);
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("title"));
    TextLook::apply(title, 18, QFont::Bold, colors.textStrong);
    header->addWidget(icon);
    header->addWidget(title, 1);
    column->addLayout(header);
    auto* text = new QLabel(t.pick("This recurring event has no end date or occurrence limit. It will continue "
                                   "indefinitely.\n\nDo you want to proceed?",
                                   "هذه الفعالية المتكررة ليس لها تاريخ انتهاء أو حد لعدد التكرارات. ستستمر إلى "
                                   "أجل غير مسمى.\n\nهل تريد المتابعة؟"),
                            this);
    text->setObjectName(QStringLiteral("text"));
    // Wrapping lets the long sentences fit within the 440 pixel limit set above.
    text->setWordWrap(true);
    column->addWidget(text);
    auto* cancel = new QPushButton(t.pick("Cancel", "إلغاء"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* proceed = new QPushButton(t.pick("Continue Anyway", "المتابعة على أي حال"), this);
    proceed->setObjectName(QStringLiteral("continueButton"));
    proceed->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; "
                                          "padding: 8px 16px; font-weight: 600; }")
                               .arg(colors.warningDark.name()));
    // Only the confirming button is connected here; Cancel is handed to cancelConfirmRow together
    // with the dialog.
    connect(proceed, &QPushButton::clicked, this, &QDialog::accept);
    column->addLayout(cancelConfirmRow(this, cancel, proceed));
}

}  // namespace orvo
