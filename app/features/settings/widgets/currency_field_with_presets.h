// A compact number field of the currency precision table: the user types a
// value or picks one of a few presets from the menu at its end. It keeps no
// setting: it reports each new value and shows what its owner passes back,
// never overwriting text while the user types in it. Integers travel as
// whole doubles. UI thread; owned by its page.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QMenu;
class QToolButton;

namespace orvo {

class CurrencyFieldWithPresets : public QWidget {
    Q_OBJECT
public:
    struct Options {
        double value = 0;
        QList<double> presets;
        std::function<QString(double)> format;
        // Null when the text does not read.
        std::function<std::optional<double>(const QString&)> parse;
        std::function<void(double)> onChanged;
    };

    explicit CurrencyFieldWithPresets(Options options, QWidget* parent = nullptr);

    // The owner's value: the text follows unless the field has the focus.
    void setValue(double value);
    [[nodiscard]] double value() const { return options_.value; }
    [[nodiscard]] QLineEdit* lineEdit() const { return edit_; }
    [[nodiscard]] QToolButton* presetButton() const { return button_; }
    // Opens the presets below the field; the menu while it is open.
    void showPresets();
    [[nodiscard]] QMenu* presetMenu() const { return menu_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void submitValue();

    Options options_;
    QLineEdit* edit_ = nullptr;
    QToolButton* button_ = nullptr;
    QMenu* menu_ = nullptr;
    bool hadFocus_ = false;
};

}  // namespace orvo
