#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

namespace orvo {

// A wrapped label in the side panels' print: `pointSize` points, semi-bold when asked. `Label` is QLabel or a
// panel's own kind of it.
template <typename Label = QLabel>
QLabel* panelText(const QString& text, QWidget* parent, int pointSize = 10, bool bold = false)
{
    auto* l = new Label(text, parent);
    QFont f = l->font();
    f.setPointSize(pointSize);
    if (bold) f.setWeight(QFont::DemiBold);
    l->setFont(f);
    l->setWordWrap(true);
    return l;
}

}  // namespace orvo
