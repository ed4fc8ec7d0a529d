// The small dialog that edits one cart line's note: Save stores the trimmed
// text (blank becomes no note), Clear removes it, Cancel leaves it.
// UI thread; modal over the cart panel, deletes itself when closed.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QPlainTextEdit;

namespace orvo {

class CartLineNoteDialog : public QDialog {
    Q_OBJECT
public:
    using Answer = std::function<void(const std::optional<QString>& note)>;
    CartLineNoteDialog(const std::optional<QString>& note, Answer answer, QWidget* parent = nullptr);

    [[nodiscard]] QPlainTextEdit* field() const { return field_; }
    void save();
    void clearNote();

private:
    QPlainTextEdit* field_ = nullptr;
    Answer answer_;
};

}  // namespace orvo
