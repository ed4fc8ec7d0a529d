// The dialog's category input: a text field that searches the known
// categories in a list under it (shown while the field has the focus or the
// mouse is over the list), driven by the arrow keys and Enter, with a row
// that creates a category from the typed text. The rules live in
// ExpenseCategoryPicker. UI thread; a child of the dialog.
#pragma once

#include "app/features/expenses/widgets/expense_category_picker.h"

#include <QWidget>

class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class QVariantAnimation;

namespace orvo {

class ExpenseCategoryField : public QWidget {
    Q_OBJECT
public:
    ExpenseCategoryField(bool english, QWidget* parent = nullptr);

    [[nodiscard]] QString text() const;
    void setText(const QString& text);
    // The list's categories (the defaults, then those of the stored expenses).
    void setKnown(const QStringList& known);

    [[nodiscard]] const ExpenseCategoryPicker& picker() const { return picker_; }
    [[nodiscard]] QLineEdit* lineEdit() const { return edit_; }
    [[nodiscard]] QListWidget* list() const { return list_; }
    [[nodiscard]] QPushButton* createRow() const { return create_; }
    [[nodiscard]] bool isListShown() const;
    // Clicks a shown row by its position, as the mouse does.
    void clickRow(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void chooseRow(int row);
    void scrollHighlightedIntoView();
    [[nodiscard]] bool handleKey(int key);

    bool english_;
    ExpenseCategoryPicker picker_;
    QLineEdit* edit_ = nullptr;
    QToolButton* trailing_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* create_ = nullptr;
    QVariantAnimation* scroll_ = nullptr;
    bool hovered_ = false;
};

}  // namespace orvo
