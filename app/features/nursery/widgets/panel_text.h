#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

namespace orvo {

// A label of what someone typed (a name, a note): shown as written, never
// read as markup, so "<b>Sam</b>" is not a bold "Sam".
inline QLabel* typedText(const QString& text, QWidget* parent = nullptr)
{
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    return l;
}

// A label's text starts at its page's start side whatever its script: a
// Latin name on an Arabic page sat at the far side, away from its caption.
inline void alignToStart(QLabel* label)
{
    label->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (label->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
}

// A wrapped label in the side panels' print: `pointSize` points, semi-bold when asked. `Label` is QLabel or a
// panel's own kind of it. Its text is plain: the panels show typed names and notes.
template <typename Label = QLabel>
QLabel* panelText(const QString& text, QWidget* parent, int pointSize = 10, bool bold = false)
{
    auto* l = new Label(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    QFont f = l->font();
    f.setPointSize(pointSize);
    if (bold) f.setWeight(QFont::DemiBold);
    l->setFont(f);
    l->setWordWrap(true);
    alignToStart(l);
    return l;
}

}  // namespace orvo
