// Asks which part of a repeated task a delete takes: this occurrence or the
// whole series. A notice names the task as part of a series; each choice is
// a card with its title and what it deletes. Modal, UI thread.
#pragma once

#include <QDialog>
#include <QString>

namespace orvo {

class TaskDeleteScopeDialog : public QDialog {
    Q_OBJECT
public:
    explicit TaskDeleteScopeDialog(QWidget* parent = nullptr);
    // "single", "series", or empty when the dialog is dismissed.
    [[nodiscard]] static QString ask(QWidget* parent);
    [[nodiscard]] const QString& choice() const { return choice_; }

private:
    QWidget* option(const QString& name, char16_t icon, const QColor& colour, const QString& title, const QString& subtitle,
                    const QString& value);

    QString choice_;
};

}  // namespace orvo
