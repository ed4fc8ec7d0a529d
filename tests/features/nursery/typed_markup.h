// Names and notes typed with markup in them ("<b>Sam</b>"): which labels of
// a page show such a text as formatting instead of the characters typed.
#pragma once

#include <QLabel>
#include <QStringList>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>

namespace orvo::test {

// The text of every label under `root` that holds one of `typed` and would
// draw it as markup; empty when each shows its characters as they stand.
inline QStringList labelsReadingMarkup(const QWidget* root, const QStringList& typed)
{
    QStringList found;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        const QString text = label->text();
        const bool holds = std::any_of(typed.begin(), typed.end(), [&](const QString& t) { return text.contains(t); });
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        if (holds && rich) found << text;
    }
    return found;
}

// How many labels under `root` show one of `typed`, as typed.
inline int labelsShowing(const QWidget* root, const QStringList& typed)
{
    int count = 0;
    for (const QLabel* label : root->findChildren<QLabel*>())
        for (const QString& t : typed)
            if (label->text().contains(t)) {
                ++count;
                break;
            }
    return count;
}

}  // namespace orvo::test
