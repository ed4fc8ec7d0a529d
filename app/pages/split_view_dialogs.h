// The two questions of the split view: the set-up dialog (direction and the
// second page, as chips in fixed groups without the page on show) and the
// pane choice ("Replace Pane": a miniature of the split whose first tile
// answers "left" and second "right"). Both are modal, open at once and
// answer through a callback; closing them any other way answers nothing.
// UI thread; each deletes itself when closed.
#pragma once

#include "app/pages/dialog_answer.h"

#include <QDialog>

#include <functional>
#include <optional>

class QAbstractButton;

namespace orvo {

class SplitSetupDialog : public QDialog {
    Q_OBJECT
public:
    using Chosen = std::function<void(Qt::Orientation axis, const QString& key)>;

    static SplitSetupDialog* open(QWidget* parent, const QString& currentKey, Chosen chosen);

    [[nodiscard]] QStringList offeredKeys() const { return offered_; }
    [[nodiscard]] QAbstractButton* chip(const QString& key) const;
    [[nodiscard]] Qt::Orientation axis() const { return axis_; }

private:
    SplitSetupDialog(QWidget* parent, const QString& currentKey, Chosen chosen);
    void chooseAxis(Qt::Orientation axis);

    Chosen chosen_;
    Qt::Orientation axis_ = Qt::Horizontal;
    QAbstractButton* sideBySide_ = nullptr;
    QAbstractButton* topBottom_ = nullptr;
    QStringList offered_;
};

class PaneSelectionDialog : public QDialog {
    Q_OBJECT
public:
    using Chosen = std::function<void(std::optional<QString> pane)>;

    // Tile titles: the title of each pane's page in the active language.
    static PaneSelectionDialog* open(QWidget* parent, const QString& key, Chosen chosen);

private:
    PaneSelectionDialog(QWidget* parent, const QString& key, Chosen chosen);
    void finish(std::optional<QString> pane) { answer_.give(this, std::move(pane)); }

    DialogAnswer<std::optional<QString>> answer_;
};

}  // namespace orvo
