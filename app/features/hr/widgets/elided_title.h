// A title on one line: text longer than the room it is given is elided at
// its end and shown whole in its tooltip, so a long name neither widens its
// page nor is cut. Plain text only. UI thread; owned by its parent.
#pragma once

#include <QLabel>

namespace orvo {

class ElidedTitle : public QLabel {
public:
    using QLabel::QLabel;

    void setFullText(const QString& text);
    [[nodiscard]] const QString& fullText() const { return full_; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    QString full_;
};

}  // namespace orvo
