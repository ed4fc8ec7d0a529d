// The selection, the bulk buttons and the questions and messages around a write.
#include "app/widgets/document_list/order_list_page.h"

#include "app/widgets/document_list/orders_proxy_model.h"
#include "app/theme/readable_tone.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/material_icons.h"

#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvo {

// Blocks until the user answers and returns true only for the yes button; Cancel, Escape and
// closing the window all count as no. When confirmer_ is set it answers instead and no dialog is
// built.
bool OrderListPage::ask(const OrderQuestion& question)
{
    if (confirmer_) return confirmer_(question);
    QDialog dialog(this);
    dialog.setWindowTitle(question.title);
    dialog.setMinimumWidth(320);
    auto* column = new QVBoxLayout(&dialog);
    // The dialog has no frame of its own on every theme: its words keep a margin.
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto* title = new QLabel(question.title, &dialog);
    title->setStyleSheet(QStringLiteral("font-size:18px;font-weight:bold;"));
    auto* text = new QLabel(question.message, &dialog);
    text->setWordWrap(true);
    column->addWidget(title);
    column->addWidget(text);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* no = new QPushButton(t("Cancel", "إلغاء"), &dialog);
    no->setFlat(true);
    auto* yes = new QPushButton(question.yesText, &dialog);
    yes->setObjectName(QStringLiteral("questionYes"));
    // The action's hue, deepened until its white text reads (the success
    // green and the lighter blues are too pale under white as they stand).
    yes->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border-radius:6px;padding:6px 14px;}")
                           .arg(readableTone(question.yesColor, Qt::white).name()));
    row->addWidget(no);
    row->addWidget(yes);
    column->addLayout(row);
    connect(no, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(yes, &QPushButton::clicked, &dialog, &QDialog::accept);
    // exec() runs a nested event loop, so other events of the page can be handled before this
    // returns.
    return dialog.exec() == QDialog::Accepted;
}

void OrderListPage::message(const QString& text, const QColor& color, std::chrono::milliseconds shownFor)
{
    // The text and colour are recorded before the bar is shown; the duration is not kept.
    messages_.push_back({text, color});
    EnhancedSnackBar::showCustom(this, color, QIcon(), text, {}, {}, shownFor);
}

void OrderListPage::refresh()
{
    if (onRefresh_) onRefresh_();
}

// Runs the action only if none of the ids is already in a guarded action, and marks them busy
// meanwhile. True means the action ran, not that it succeeded.
bool OrderListPage::guarded(const QList<qint64>& ids, const std::function<void()>& action)
{
    // All ids are checked before the first is marked: with 4 free and 7 busy the call returns
    // false and 4 stays unmarked. It also lets a list name the same id twice.
    for (qint64 id : ids) {
        if (busy_.contains(id)) return false;
    }
    for (qint64 id : ids) busy_.insert(id);
    // The action may end with the page destroyed, so no member is touched afterwards unless this
    // pointer still holds.
    QPointer<OrderListPage> self(this);
    action();
    if (self) {
        for (qint64 id : ids) busy_.remove(id);
        if (kind_.redrawAfterAction) refreshView();
    }
    return true;
}

// Selection.

void OrderListPage::enterMultiSelectMode(std::optional<qint64> id)
{
    // Starts from an empty selection each time. Without an id the mode is on with nothing
    // selected, and rebuildBulkButtons() then shows no buttons.
    multiSelect_ = true;
    selected_.clear();
    if (id) selected_.insert(*id);
    refreshView();
}

void OrderListPage::exitMultiSelectMode()
{
    multiSelect_ = false;
    selected_.clear();
    refreshView();
}

void OrderListPage::toggleOrderSelection(qint64 id)
{
    // remove() reports whether the id was selected. Taking out the last one also leaves the mode:
    // with only 5 selected, toggling 5 ends it.
    if (selected_.remove(id)) {
        if (selected_.isEmpty()) multiSelect_ = false;
    } else {
        selected_.insert(id);
    }
    refreshView();
}

void OrderListPage::selectAllVisible()
{
    // Adds to the selection, so ids chosen earlier stay even if their rows are no longer shown.
    // Documents without an id are skipped.
    for (const Invoice& invoice : proxy_->shownInvoices()) {
        if (invoice.id) selected_.insert(*invoice.id);
    }
    refreshView();
}

void OrderListPage::deselectAll()
{
    // Unlike toggling off the last order, this keeps multi-select mode on.
    selected_.clear();
    refreshView();
}

QStringList OrderListPage::bulkButtonNames() const
{
    QStringList names;
    for (int i = 0; i < bulk_->count(); ++i) {
        // Spacing items have no widget and fall out at the cast. An enabled button gets a trailing
        // "+".
        if (auto* button = qobject_cast<QToolButton*>(bulk_->itemAt(i)->widget()))
            names << button->objectName() + (button->isEnabled() ? QStringLiteral("+") : QString());
    }
    return names;
}

void OrderListPage::rebuildBulkButtons()
{
    while (QLayoutItem* item = bulk_->takeAt(0)) {
        // Deleting a layout item does not delete its widget. The button goes later because its own
        // click may have led here.
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    if (!multiSelect_ || selected_.isEmpty()) return;
    addBulkButtons();
}

void OrderListPage::addBulkButton(const char* name, const QString& tip, const QColor& color, bool enabled, char16_t icon,
                                  const std::function<void()>& run, bool held)
{
    // A disallowed button turns grey and faded, while a held one keeps its colour and merely takes
    // no clicks.
    const QColor shown = enabled ? color : QColor::fromRgba(0xFFBDBDBD);
    auto* button = new QToolButton(tabRow_);
    button->setObjectName(QString::fromLatin1(name));
    if (!tip.isEmpty()) button->setToolTip(tip);
    button->setFixedSize(30, 30);
    button->setIcon(MaterialIcons::icon(icon, shown, 14));
    button->setEnabled(enabled && !held);
    button->setStyleSheet(QStringLiteral("QToolButton{background:rgba(%1,%2,%3,26);border:1px solid rgba(%1,%2,%3,77);"
                                         "border-radius:8px;}")
                              .arg(shown.red()).arg(shown.green()).arg(shown.blue()));
    if (!enabled) {
        auto* effect = new QGraphicsOpacityEffect(button);
        effect->setOpacity(0.55);
        button->setGraphicsEffect(effect);
    }
    connect(button, &QToolButton::clicked, this, run);
    // The count is read before the gap is added: 12 before the first button, 8 before each later
    // one.
    if (kind_.spacedBulkButtons) bulk_->addSpacing(bulk_->count() == 0 ? 12 : 8);
    bulk_->addWidget(button);
}

}  // namespace orvo
