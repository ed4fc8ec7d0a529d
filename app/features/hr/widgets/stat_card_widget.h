// One figure of the people dashboard: a title, the value, and at most one
// badge: the trend of a subtitle (up in success tones when positive, else
// down in error tones), or "Action" when the figure needs attention. UI thread.
#pragma once

#include <QFrame>

#include <optional>

class QLabel;

namespace orvo {

class StatCardWidget : public QFrame {
    Q_OBJECT
public:
    StatCardWidget(const QString& title, const QString& value, const std::optional<QString>& subtitle,
                   bool isPositive, bool needsAction, QWidget* parent = nullptr);

    [[nodiscard]] QString value() const;
    // The badge's text ("" without one) and whether it is drawn in the up tones.
    [[nodiscard]] QString badgeText() const;
    [[nodiscard]] QString badgeTone() const { return tone_; }

private:
    QLabel* value_ = nullptr;
    QLabel* badge_ = nullptr;
    QString tone_;
};

}  // namespace orvo
