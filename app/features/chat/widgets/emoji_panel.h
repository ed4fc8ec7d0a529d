// The emoji panel under the composer: eight category tabs, a search field
// and a delete key over an eight-column grid. It edits the composer field's
// text at its caret (or replaces its selection) and reports each edit. The
// search runs off the UI thread; only the answer to the query still typed is
// shown. UI thread; owned by the composer.
#pragma once

#include <QPointer>
#include <QPlainTextEdit>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QTabBar;

namespace orvo {

class EmojiGridModel;

class EmojiPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelHeight = 310;
    static constexpr int columns = 8;
    static constexpr char noResultsText[] = "No emojis found";

    // `field` is the composer's text field; it outlives the panel.
    EmojiPanel(QPlainTextEdit* field, std::function<void()> onTextChanged, QWidget* parent = nullptr);
    ~EmojiPanel() override;

    void insertEmoji(const QString& emoji);
    void deleteLastChar();
    [[nodiscard]] int currentCategory() const;
    void setCurrentCategory(int category);
    // The emojis the grid shows now (tests, grabs).
    [[nodiscard]] QStringList shownEmojis() const;
    [[nodiscard]] bool searching() const;

signals:
    // A search's answer is on screen.
    void searchShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildTopRow();
    QWidget* buildBody();
    void onSearchChanged(const QString& text);
    void showCategory(int category);
    void showGrid(std::vector<int> emojis);
    void fitCells();

    QPointer<QPlainTextEdit> field_;  // goes first when the composer goes
    const QObject* watchedField_;     // compared only: it may be half destroyed
    std::function<void()> onTextChanged_;
    bool fieldHadFocus_ = false;
    QTabBar* tabs_ = nullptr;
    QLineEdit* search_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QListView* grid_ = nullptr;
    QLabel* empty_ = nullptr;
    EmojiGridModel* model_ = nullptr;
    std::shared_ptr<const std::vector<bool>> displayable_;
};

}  // namespace orvo
