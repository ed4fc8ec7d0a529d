// The till's keys for a cashier at the keyboard, one list for the help
// dialog (F1, the keyboard button) and for the hints on the controls they
// work. UI thread.
#pragma once

#include <QString>

#include <vector>

class QDialog;
class QWidget;

namespace orvo {

struct TillKey {
    QString keys;  // as pressed: "F2", "Ctrl+Enter"
    QString does;  // in the program's language
};

class TillKeysHelp {
public:
    [[nodiscard]] static std::vector<TillKey> keys();
    // "Choose the customer (F2)": a control's hint with its key.
    [[nodiscard]] static QString hint(const QString& text, const QString& key);
    // The list in a dialog over `parent`; it closes on Escape or Close.
    static QDialog* show(QWidget* parent);
};

}  // namespace orvo
