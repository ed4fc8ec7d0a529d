// The "Change Status" sheet of the student details page: a panel that rises
// from the bottom of the window with the three stored statuses, the current
// one ticked. Answers the picked value once through its callback; a sheet
// dismissed otherwise answers nothing. UI thread; deletes itself on close.
#pragma once

#include <QDialog>

#include <functional>
#include <optional>

namespace orvo {

class StudentStatusSheet : public QDialog {
    Q_OBJECT
public:
    // Opens the sheet over `parent`'s window; `picked` runs after it closed.
    static StudentStatusSheet* open(QWidget* parent, const std::optional<QString>& current,
                                    std::function<void(const QString&)> picked);

protected:
    void showEvent(QShowEvent* event) override;

private:
    StudentStatusSheet(QWidget* parent, const std::optional<QString>& current, std::function<void(const QString&)> picked);
    QWidget* option(const QString& value, const QString& label, char16_t icon, const QColor& color,
                    const QColor& background, bool selected);

    std::function<void(const QString&)> picked_;
};

}  // namespace orvo
