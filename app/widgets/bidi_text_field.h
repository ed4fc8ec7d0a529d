// The chat composer's multi-line field: lays its text out right to left or
// left to right after the first strong letter typed, without a setting, and
// lets Enter submit while Shift+Enter inserts a line break. The direction is
// forgotten when the field is emptied. UI thread; owned by its parent widget.
#pragma once

#include <QPlainTextEdit>
#include <QString>

#include <functional>

class QTextDocument;

namespace orvo {

class BidiTextField : public QPlainTextEdit {
    Q_OBJECT
public:
    enum class Direction { none, rightToLeft, leftToRight };

    struct Options {
        int minLines = 1;
        int maxLines = 5;  // beyond this the field scrolls
        std::function<void()> onSubmitted;
        // A document kept by someone else (the composer's text); none: the field's own.
        QTextDocument* document = nullptr;
    };

    explicit BidiTextField(Options options, QWidget* parent = nullptr);
    explicit BidiTextField(QWidget* parent = nullptr) : BidiTextField(Options{}, parent) {}

    [[nodiscard]] Direction direction() const { return direction_; }
    // The direction the first strong letter of `text` chooses: Hebrew, Arabic,
    // Syriac, Thaana, N'Ko and their presentation forms are right to left, the
    // ASCII letters left to right; every other character is skipped.
    [[nodiscard]] static Direction detect(const QString& text);

    void setOnSubmitted(std::function<void()> onSubmitted) { options_.onSubmitted = std::move(onSubmitted); }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

signals:
    void directionChanged(orvo::BidiTextField::Direction direction);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A style sheet or font that comes later changes a line's height.
    void changeEvent(QEvent* event) override;

private:
    void onTextChanged();
    void applyDirection();
    void fitHeight();
    [[nodiscard]] int heightForLines(int lines) const;

    Options options_;
    Direction direction_ = Direction::none;
    bool applying_ = false;
};

}  // namespace orvo
