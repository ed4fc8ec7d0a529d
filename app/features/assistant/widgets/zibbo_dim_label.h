// A label of the assistant's screens drawn in a colour worked out from its
// palette when it is painted (a hint, a key cap, the search glyph), so it
// follows a theme change even in a screen kept hidden between openings. Its
// frame, if it has one, is drawn as a QLabel's. UI thread.
#pragma once

#include <QLabel>

#include <functional>

namespace orvo {

class ZibboDimLabel : public QLabel {
    Q_OBJECT
public:
    using Tint = std::function<QColor(const QWidget&)>;

    ZibboDimLabel(const QString& text, Tint tint, QWidget* parent = nullptr);
    void setTint(Tint tint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tint tint_;
};

}  // namespace orvo
