// The logic of the dialog's category list, apart from its widgets: the rows
// a typed text shows (known categories sorted by their lower-case form,
// filtered by the trimmed text), the highlight moved by the arrow keys with
// wrap-around, Enter's choice, the create row, and where the 200-pixel list
// of 48-pixel rows scrolls to show the highlight. UI thread.
#pragma once

#include <QStringList>

#include <optional>

namespace orvo {

class ExpenseCategoryPicker {
public:
    static constexpr int kRowHeight = 48;
    static constexpr int kListHeight = 200;

    explicit ExpenseCategoryPicker(QStringList known = {});

    void setKnown(QStringList known) { known_ = std::move(known); }
    [[nodiscard]] const QStringList& known() const { return known_; }
    // Adds the trimmed text to the end of the known categories (not when blank).
    void create(const QString& typed);

    // The text as typed; every edit highlights the first row.
    void setText(const QString& text);
    [[nodiscard]] const QString& text() const { return text_; }
    [[nodiscard]] QStringList rows() const;
    [[nodiscard]] int highlighted() const { return highlighted_; }
    void setHighlighted(int row) { highlighted_ = row; }
    // Drawn in the primary colour and bold: the highlighted row and the one equal to the text.
    [[nodiscard]] bool isEmphasised(int row) const;
    // "Create: "<text>"" is offered: the text is not empty and no known category in any case.
    [[nodiscard]] bool offersCreate() const;

    void moveDown();
    void moveUp();
    // Enter: the highlighted row's name, or the first row's; none without rows.
    [[nodiscard]] std::optional<QString> enterChoice() const;
    // The list offset that shows `row` from `offset`.
    [[nodiscard]] static int scrollTarget(int row, int offset);

private:
    QStringList known_;
    QString text_;
    int highlighted_ = -1;
};

}  // namespace orvo
