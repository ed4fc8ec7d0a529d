// Tabs as card-like buttons: an icon and a name each,
// in its own accent colour; the chosen one raised on the surface colour,
// outlined and shadowed in its accent with a short bar before its icon, the
// other muted. The change of look runs over 200 ms. UI thread; owned by the page.
#pragma once

#include <QColor>
#include <QTabBar>

class QVariantAnimation;

namespace orvo {

class CardTabStrip : public QTabBar {
    Q_OBJECT
public:
    explicit CardTabStrip(QWidget* parent = nullptr);

    // Adds a tab with its icon (Material Icons) and accent colour.
    int addCardTab(const QString& label, char16_t icon, const QColor& accent);
    // How far each tab is drawn as the chosen one, 0 to 1.
    [[nodiscard]] qreal chosenShare(int index) const;
    [[nodiscard]] QColor accentOf(int index) const;

protected:
    [[nodiscard]] QSize tabSizeHint(int index) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Card {
        char16_t icon;
        QColor accent;
    };
    QList<Card> cards_;
    int from_ = 0;
    qreal progress_ = 1;
    QVariantAnimation* fade_ = nullptr;
};

}  // namespace orvo
