// The main window's top-bar way into the assistant overlay: a search-field
// look-alike with the "Ctrl+K" cap (its tooltip names the key too); a click,
// Enter or Space opens the overlay. UI thread.
#pragma once

#include <QAbstractButton>

namespace orvo {

class ZibboHeaderBar : public QAbstractButton {
    Q_OBJECT
public:
    explicit ZibboHeaderBar(int maxWidth = 320, QWidget* parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    [[nodiscard]] QString searchHint() const;
    void nameInLanguage();
    int maxWidth_;
};

}  // namespace orvo
