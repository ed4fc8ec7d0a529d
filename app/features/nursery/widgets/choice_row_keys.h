// A row of buttons that stand for one choice (the event's colour circles) as
// one Tab stop: only the chosen button (else the first) takes Tab; the arrows
// choose the next or previous one, Left and Right turned around on a
// right-to-left form, and Space or Return choose the focused one. A choice
// made by a click moves the stop with it. UI thread; owned by the row.
#pragma once

#include <QObject>
#include <QPointer>

#include <vector>

class QAbstractButton;

namespace orvo {

class ChoiceRowKeys : public QObject {
public:
    // Watches `buttons` (children of one row); a click on one chooses it.
    ChoiceRowKeys(std::vector<QAbstractButton*> buttons, QObject* parent);
    // The button that is chosen now (-1: none); it becomes the Tab stop.
    void setChosen(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] int indexOf(QObject* watched) const;
    void move(int from, int step);

    std::vector<QPointer<QAbstractButton>> buttons_;
};

}  // namespace orvo
