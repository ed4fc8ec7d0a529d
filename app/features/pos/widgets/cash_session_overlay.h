// The cover laid over the till area while the business sells only inside a
// cash session and none is open: a 70 % black layer that takes every mouse
// event, so the till beneath cannot be used (Tab passes its controls by),
// with a card in its middle whose one button starts a session. The card fades in each time the cover shows.
// UI thread; a child of the till's content area, kept at its full size by
// the cash session controller.
#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QPropertyAnimation;

namespace orvo {

class CashSessionOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 300;

    explicit CashSessionOverlay(std::function<void()> onStartSession, QWidget* parent = nullptr);
    [[nodiscard]] QPushButton* startButton() const { return start_; }
    [[nodiscard]] QWidget* card() const { return card_; }
    // The card has finished fading in.
    [[nodiscard]] bool isSettled() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildCard();
    void setTexts();
    void coverSiblings(bool cover);
    [[nodiscard]] bool covers(const QWidget* widget) const;

    std::function<void()> onStartSession_;
    QWidget* card_ = nullptr;
    QPushButton* start_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* line_ = nullptr;
    QPropertyAnimation* fade_ = nullptr;
};

}  // namespace orvo
