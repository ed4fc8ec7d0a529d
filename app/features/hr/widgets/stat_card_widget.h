// One figure of the people dashboard: a title, the value, and at most one
// badge: the trend of a subtitle (up in success tones, down in error tones,
// or level in grey when nothing changed), or "Action" when the figure needs
// attention. UI thread.
#pragma once

#include <QFrame>

#include <optional>

class QLabel;

namespace orvo {

class StatCardWidget : public QFrame {
    Q_OBJECT
public:
    enum class Trend { up, down, level };

    StatCardWidget(const QString& title, const QString& value, const std::optional<QString>& subtitle,
                   bool isPositive, bool needsAction, QWidget* parent = nullptr);
    // A subtitle with its trend; `level` reads as neither good nor bad news.
    StatCardWidget(const QString& title, const QString& value, const QString& subtitle, Trend trend,
                   QWidget* parent = nullptr);

    [[nodiscard]] QString value() const;
    // The badge's text ("" without one) and its tone: "up", "down", "level" or "warning".
    [[nodiscard]] QString badgeText() const;
    [[nodiscard]] QString badgeTone() const { return tone_; }

private:
    // `tone`: the badge's colour, as #RRGGBB.
    void build(const QString& title, const QString& value, const QString& badge, const QString& tone);

    QLabel* value_ = nullptr;
    QLabel* badge_ = nullptr;
    QString tone_;
};

}  // namespace orvo
