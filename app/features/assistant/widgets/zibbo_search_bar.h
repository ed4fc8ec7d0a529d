// The assistant's query field in three looks: embedded in the overlay (no
// frame), the home page's large pill, and a standard framed field. Reports
// every edit, the submit key and Escape (once per press, repeats ignored).
// The "Ctrl+K" key cap shows at the end while the field is empty and not
// focused, never in the large look. UI thread.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace orvo {

class ZibboSearchBar : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString hintText;
        bool autofocus = false;
        bool isLarge = false;
        bool hasResultsBelow = false;
        bool isEmbedded = false;
    };

    explicit ZibboSearchBar(Options options, QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* field() const { return field_; }
    [[nodiscard]] QString text() const;
    [[nodiscard]] const Options& options() const { return options_; }
    void setHasResultsBelow(bool below);
    [[nodiscard]] bool showsKeyCap() const;
    [[nodiscard]] bool showsClearButton() const;
    [[nodiscard]] bool drawsFrame() const { return !options_.isEmbedded; }
    // Empties the field, reports "" and gives the focus back to the field.
    void clear();
    // Dimmed text that still reads on the window colour: most of the way
    // from the window colour to the text colour (the border colour does not read).
    [[nodiscard]] static QColor dimmedText(const QPalette& palette);

signals:
    void changed(const QString& text);
    void submitted(const QString& text);
    void escapePressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void followReadingSide();

    Options options_;
    QLabel* icon_;
    QLineEdit* field_;
    QToolButton* clear_;
    QLabel* keyCap_;
    bool focused_ = false;
    bool autofocused_ = false;
};

}  // namespace orvo
