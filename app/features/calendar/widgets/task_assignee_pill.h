// One assignee of a task as a chip tinted with its colour: an avatar or
// icon, the name cut to 120 pixels, and a remove mark. Pressing the mark
// asks for removal; pressing anywhere else asks to change the assignees.
// UI thread; owned by the details dialog's assignee section.
#pragma once

#include <QColor>
#include <QFrame>
#include <QPixmap>

namespace orvo {

class TaskAssigneePill : public QFrame {
    Q_OBJECT
public:
    TaskAssigneePill(const QColor& colour, char16_t icon, const QString& label, const QPixmap& avatar = {},
                     QWidget* parent = nullptr);

    [[nodiscard]] const QString& label() const { return label_; }

signals:
    void removeRequested();
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString label_;
};

}  // namespace orvo
