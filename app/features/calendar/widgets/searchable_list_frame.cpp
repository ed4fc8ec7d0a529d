#include "app/features/calendar/widgets/searchable_list_frame.h"

#include "app/widgets/deferred_delete.h"
#include "app/theme/muted_ink.h"
#include "app/widgets/material_icons.h"
#include "app/widgets/tab_place.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvo {

SearchableListFrame SearchableListFrame::build(QDialog* dialog, const QString& title, const QString& searchPlaceholder,
                                               QPushButton* footer)
{
    SearchableListFrame frame;
    // A dialog's closing action reads as a text button, as Cancel and Done do elsewhere.
    footer->setProperty("variant", QStringLiteral("text"));
    dialog->setWindowTitle(title);
    dialog->resize(360, 460);
    auto* v = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title);
    heading->setStyleSheet(QStringLiteral("font-size:18px;font-weight:600;"));
    v->addWidget(heading);
    frame.search = new QLineEdit;
    frame.search->setObjectName(QStringLiteral("search"));
    frame.search->setPlaceholderText(searchPlaceholder);
    frame.search->addAction(MaterialIcons::icon(0xe8b6, QColor(0xFF757575)), QLineEdit::LeadingPosition);
    v->addWidget(frame.search);
    // The search takes what is typed as the dialog opens.
    frame.search->setFocus(Qt::OtherFocusReason);
    frame.rows = new QWidget;
    frame.rowLayout = new QVBoxLayout(frame.rows);
    frame.rowLayout->setContentsMargins(0, 0, 0, 0);
    frame.rowLayout->setSpacing(0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(frame.rows);
    v->addWidget(scroll, 1);
    frame.list = scroll;
    frame.empty = new QLabel;
    frame.empty->setObjectName(QStringLiteral("emptyText"));
    frame.empty->setAlignment(Qt::AlignCenter);
    frame.empty->setWordWrap(true);
    frame.empty->setStyleSheet(QStringLiteral("color:%1;padding:24px;").arg(mutedInk()));
    // In the list's place when nothing matches, not under an empty list.
    v->addWidget(frame.empty, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(footer);
    v->addLayout(buttons);
    return frame;
}

void SearchableListFrame::clearRows()
{
    while (QLayoutItem* item = rowLayout->takeAt(0)) {
        deleteAfterSignal(item->widget());
        delete item;
    }
}

void SearchableListFrame::finishFill(int shown, const QString& emptyText)
{
    rowLayout->addStretch(1);
    empty->setText(emptyText);
    empty->setVisible(shown == 0);
    list->setVisible(shown > 0);
    // Rows made anew would be reached after the footer button.
    keepTabPlace(rows);
}

}  // namespace orvo
