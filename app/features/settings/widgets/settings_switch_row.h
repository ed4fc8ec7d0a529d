// A row of a settings card with a semi-bold title, an optional description
// below it and a switch at the end. UI thread.
#pragma once

#include <QWidget>

class QCheckBox;

namespace orvo {

class SettingsSwitchRow : public QWidget {
    Q_OBJECT
public:
    SettingsSwitchRow(const QString& title, const QString& description, bool value, QWidget* parent = nullptr);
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
