// The texts a user reads on a widget's labels, markup resolved as Qt draws
// it: a name or caption from someone else must read exactly as typed.
#pragma once

#include "tests/support/readability.h"

#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace orvo::test {

[[nodiscard]] inline QStringList shownLabelTexts(const QWidget& root)
{
    QStringList out;
    for (const QLabel* label : root.findChildren<QLabel*>()) out << writtenText(label);
    return out;
}

}  // namespace orvo::test
