// A text area as tall as its lines under whatever frame, padding and font the
// program-wide style gives it: sized before the theme's font and padding came,
// a two-line area showed one line and a scroll bar even when empty. UI thread.
#pragma once

#include <QPlainTextEdit>

namespace orvo {

class FittedTextArea : public QPlainTextEdit {
public:
    FittedTextArea(int lines, QWidget* parent);

protected:
    bool event(QEvent* event) override;

private:
    void fitLines();

    int lines_;
};

}  // namespace orvo
