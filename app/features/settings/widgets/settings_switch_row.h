// A row of a settings card with a semi-bold title, an optional description
// below it and a switch at the end; or, `stacked`, the title above its switch
// at the reading start (a pair beside a field). UI thread.
#pragma once

#include <QWidget>

class QCheckBox;

namespace orvo {

class SettingsSwitchRow : public QWidget {
    Q_OBJECT
public:
    enum class Shape { row, stacked };
    SettingsSwitchRow(const QString& title, const QString& description, bool value, QWidget* parent = nullptr,
                      Shape shape = Shape::row);
    [[nodiscard]] QCheckBox* toggle() const { return switch_; }
    [[nodiscard]] const QString& title() const { return title_; }

signals:
    // The user flipped the switch; the switch shows the new position only once the owner sets it.
    void toggled(bool wanted);

private:
    QString title_;
    QCheckBox* switch_;
};

}  // namespace orvo
