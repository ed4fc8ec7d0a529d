// The card that offers a downloaded installer: a half-dark backdrop over the
// whole window and a 320 px card in its middle with the installer's name,
// "Later" and "Install Now". A click on the backdrop or "Later" removes it,
// "Install Now" removes it and asks for the install, and it removes itself
// after ten seconds. Each card is its own: several may be shown, and each
// timer removes only its card. Texts in the language active when it is
// shown. UI thread; a child of the window it covers, deleted when it closes.
#pragma once

#include <QString>
#include <QWidget>

class QFrame;

namespace orvo {

class UpdateCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCardWidth = 320;
    static constexpr int kLifetimeMs = 10000;

    // Covers `window` (its top-level widget) at once.
    UpdateCard(QWidget* window, const QString& installerFileName);

    [[nodiscard]] QFrame* card() const { return card_; }

signals:
    void installRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* buildBand(const QString& installerFileName, bool arabic);
    QWidget* buildBody(bool arabic);
    void dismiss();

    QFrame* card_ = nullptr;
    bool dismissed_ = false;
};

}  // namespace orvo
