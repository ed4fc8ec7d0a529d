// An employment status ("active", "on_leave", "terminated", anything else)
// as a pill with its display text and colours. The rules are public so the
// employee list's painter draws the same pill. UI thread.
#pragma once

#include <QColor>
#include <QLabel>

namespace orvo {

class StatusBadgeWidget : public QLabel {
    Q_OBJECT
public:
    explicit StatusBadgeWidget(const QString& status, QWidget* parent = nullptr);

    [[nodiscard]] static QString displayText(const QString& status);
    [[nodiscard]] static QColor textColor(const QString& status);
    [[nodiscard]] static QColor backgroundColor(const QString& status);
};

}  // namespace orvo
