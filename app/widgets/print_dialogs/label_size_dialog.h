// "Select Label Size": asks which size a delivery label is printed or saved
// at, listing the label size table in its order, "70x80" chosen each time it
// opens. UI thread; owned by its parent.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QButtonGroup;

namespace orvo {

class LabelSizeDialog : public QDialog {
    Q_OBJECT
public:
    explicit LabelSizeDialog(QWidget* parent = nullptr);

    [[nodiscard]] QString selectedKey() const { return selected_; }
    void select(const QString& key);
    // "70x80mm", or "A4" without "mm".
    [[nodiscard]] static QString entryTitle(const QString& key);
    // "70.0mm × 80.0mm".
    [[nodiscard]] static QString entrySubtitle(double widthMm, double heightMm);

    // Opens it for `page`; `done` gets the chosen key, or nullopt when cancelled.
    static void ask(QWidget* page, std::function<void(std::optional<QString>)> done);

private:
    QButtonGroup* group_ = nullptr;
    QString selected_;
};

}  // namespace orvo
