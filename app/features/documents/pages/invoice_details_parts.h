// What the sections of the document details page share: their texts, the
// tinted boxes they sit in and the tones that read on those boxes.
#pragma once

#include "app/features/documents/widgets/return_dialog_look.h"
#include "app/theme/app_theme.h"
#include "app/theme/readable_tone.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QString>

namespace orvo::invoice_details {

inline QLabel* sectionText(const QString& text, QWidget* parent, const QString& style = {})
{
    auto* label = new QLabel(text, parent);
    // Names, notes and addresses are what someone typed, never markup.
    label->setTextFormat(Qt::PlainText);
    if (!style.isEmpty()) label->setStyleSheet(style);
    return label;
}

inline QFrame* tintedFrame(const QString& name, const QColor& color, double fill, double border, QWidget* parent = nullptr)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setStyleSheet(ReturnDialogLook::tintedBox(name, color, fill, border));
    return frame;
}

// What the card is painted on: every tinted box and coloured text sits on it.
inline QColor cardSurface()
{
    return AppTheme::current().scheme.surface;
}

// `tone` deepened (or lightened on a dark card) until it reads on `tint` at
// `alpha` over the card.
inline QColor readableOnTint(const QColor& tone, const QColor& tint, double alpha)
{
    QColor fill = tint;
    fill.setAlphaF(float(alpha));
    return readableTone(tone, toneOver(fill, cardSurface()));
}

}  // namespace orvo::invoice_details
