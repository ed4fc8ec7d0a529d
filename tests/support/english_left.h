// English words left on a screen of an Arabic program: every caption,
// button, hint, tab, choice, title, table heading and row a plain delegate
// paints in `window` is gathered and
// any run of two Latin letters that is not a stored value the caller names
// (a person's name, a code, an e-mail address) is a finding naming the widget
// and its text.
#pragma once

#include "tests/support/readability.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemDelegate>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabBar>
#include <QTextEdit>

#include <algorithm>

namespace orvo::test {

// A stored value that may stay as typed, and why.
struct KeptText {
    QString text;
    const char* reason;
};

namespace detail {

// The texts the person reads on `widget` itself (not its children).
inline QStringList ownTexts(QWidget* widget)
{
    QStringList texts{widget->toolTip()};
    if (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget)) texts << shownText(widget);
    if (auto* line = qobject_cast<QLineEdit*>(widget)) texts << line->placeholderText();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) texts << plain->placeholderText();
    if (auto* edit = qobject_cast<QTextEdit*>(widget)) texts << edit->placeholderText();
    if (auto* box = qobject_cast<QGroupBox*>(widget)) texts << box->title();
    if (auto* spin = qobject_cast<QSpinBox*>(widget)) texts << spin->prefix() << spin->suffix() << spin->specialValueText();
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        texts << combo->placeholderText();
        for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    }
    if (auto* tabs = qobject_cast<QTabBar*>(widget))
        for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i) << tabs->tabToolTip(i);
    // A view's rows as its plain delegate paints them; a delegate of the
    // program's own paints its own words (read by the page's own tests).
    auto* view = qobject_cast<QAbstractItemView*>(widget);
    if (view && view->model() && !qobject_cast<QComboBox*>(view->parentWidget())) {
        const QMetaObject* delegate = view->itemDelegate() ? view->itemDelegate()->metaObject() : nullptr;
        const QAbstractItemModel* model = view->model();
        if (delegate == &QStyledItemDelegate::staticMetaObject || delegate == &QItemDelegate::staticMetaObject)
            for (int r = 0; r < std::min(model->rowCount(view->rootIndex()), 40); ++r)
                for (int c = 0; c < model->columnCount(view->rootIndex()); ++c) {
                    const QModelIndex index = model->index(r, c, view->rootIndex());
                    texts << index.data(Qt::DisplayRole).toString() << index.data(Qt::ToolTipRole).toString();
                }
        if (auto* table = qobject_cast<QTableView*>(view); table && table->horizontalHeader()->isVisibleTo(table))
            for (int c = 0; c < model->columnCount(view->rootIndex()); ++c)
                texts << model->headerData(c, Qt::Horizontal).toString();
    }
    return texts;
}

}  // namespace detail

// "<class> <objectName>: '<text>'" for each English text shown in `window`.
[[nodiscard]] inline QStringList englishLeft(QWidget* window, const QList<KeptText>& kept)
{
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]{2,}"));
    // Codes written as such everywhere: a record's "#id" or a colour's
    // "#FB8C00", an e-mail address, a web address.
    static const QRegularExpression codes(QStringLiteral("#[\\w-]+|\\S+@\\S+\\.\\w+|https?://\\S+"));
    QList<QWidget*> widgets{window};
    for (QWidget* child : window->findChildren<QWidget*>())
        if (child->isVisibleTo(window)) widgets << child;
    QStringList findings;
    const auto judge = [&](const QWidget* widget, QString text) {
        const QString shown = text;
        // Longest first, so a name inside a longer one goes whole.
        QList<KeptText> sorted = kept;
        std::sort(sorted.begin(), sorted.end(), [](const KeptText& a, const KeptText& b) { return a.text.size() > b.text.size(); });
        for (const KeptText& k : sorted) text.remove(k.text, Qt::CaseInsensitive);
        text.remove(codes);
        if (text.contains(latin))
            findings << QStringLiteral("%1 %2: '%3'")
                            .arg(QLatin1String(widget->metaObject()->className()), widget->objectName(), shown.simplified());
    };
    if (qobject_cast<QDialog*>(window) || window->isWindow()) judge(window, window->windowTitle());
    for (QWidget* widget : widgets)
        for (const QString& text : detail::ownTexts(widget))
            if (!text.isEmpty()) judge(widget, text);
    findings.removeDuplicates();
    return findings;
}

}  // namespace orvo::test
