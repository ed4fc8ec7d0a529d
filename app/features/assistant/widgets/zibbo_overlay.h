// The assistant's quick-access dialog: a query field over the window that
// answers while the user types, a keyboard-driven highlight over the answers,
// and one choice that closes the dialog and is then acted on. Modal and
// frameless over the whole window; its dimmed barrier closes it on a click.
// One search per 150 ms pause; only the answer of the newest query is shown,
// and emptying the field drops any answer still in flight. show() builds one
// overlay per window and keeps it hidden between openings (building it costs
// more than showing it); each opening starts empty. UI thread.
#pragma once

#include "app/features/assistant/services/zibbo_response.h"
#include "app/features/assistant/widgets/zibbo_query_run.h"

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QListView;
class QStackedWidget;

namespace orvo {

class ZibboResultModel;
class ZibboResultTile;
class ZibboSearchBar;
class ZibboService;

class ZibboOverlay : public QDialog {
    Q_OBJECT
public:
    // Starts a query and gives its number (the service's search by default).
    using Searcher = std::function<int(const QString&)>;
    using ResultHandler = std::function<void(QWidget* context, const ZibboResult&)>;

    static constexpr int debounceMilliseconds = ZibboQueryRun::debounceMilliseconds;

    // `service` answers the queries and outlives the overlay.
    ZibboOverlay(QWidget* window, ZibboService& service, Searcher searcher = {});
    ~ZibboOverlay() override;

    // Opens the overlay over the window of `context` and waits until it
    // closes; the chosen answer, acted on (by `handler`, else
    // handleResultSelection) while `context` still exists; none when dismissed.
    static std::optional<ZibboResult> show(QWidget* context, ZibboService& service, const ResultHandler& handler = {},
                                           Searcher searcher = {});
    using QDialog::show;
    // An action goes to the service's executeAction, a found record to
    // navigateToResult; a calculation or a sales answer needs nothing.
    static void handleResultSelection(ZibboService& service, QWidget* context, const ZibboResult& result);
    // The overlay on screen, or nullptr.
    [[nodiscard]] static ZibboOverlay* current();
    // The overlay show() keeps for `window`, or nullptr before its first opening.
    [[nodiscard]] static ZibboOverlay* keptFor(const QWidget* window);

    [[nodiscard]] static int panelWidth(int windowWidth);
    [[nodiscard]] static QString elapsedText(qint64 milliseconds);

    [[nodiscard]] ZibboSearchBar* searchBar() const { return bar_; }
    [[nodiscard]] ZibboResultModel* resultModel() const { return model_; }
    [[nodiscard]] QListView* resultList() const { return list_; }
    [[nodiscard]] QWidget* panel() const { return panel_; }
    [[nodiscard]] QTimer& debounceTimer() { return query_.timer(); }
    [[nodiscard]] bool isLoading() const { return query_.isLoading(); }
    [[nodiscard]] bool showsNoResults() const;
    // What is said in place of answers when the search failed; empty otherwise.
    [[nodiscard]] QString failureText() const;
    [[nodiscard]] QString footerTimeText() const;
    [[nodiscard]] const std::optional<ZibboResult>& chosen() const { return chosen_; }

    // Back to a fresh opening: empty field, no answers, nothing awaited or
    // chosen, the first answer highlighted, covering the whole window.
    void reset(Searcher searcher = {});
    // Runs the pending search now (tests stand in for the 150 ms timer).
    void flushPendingSearch();
    void receiveResponse(int queryNumber, const ZibboResponse& response);
    void receiveFailure(int queryNumber);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildPanel();
    void applyLanguage();
    void setSearcher(Searcher searcher);
    void onQueryChanged(const QString& text);
    void search(const QString& text);
    void moveSelection(int step);
    void chooseForEnter();
    void chooseHighlighted();
    void choose(int flatIndex);
    void showState();
    [[nodiscard]] QString noneText() const;
    void place();
    void coverWindow();
    [[nodiscard]] int listContentHeight() const;
    [[nodiscard]] const QImage& cardImage(const QSize& size);

    ZibboService& service_;
    Searcher searcher_;
    QWidget* panel_ = nullptr;
    ZibboSearchBar* bar_ = nullptr;
    QStackedWidget* states_ = nullptr;
    QListView* list_ = nullptr;
    QLabel* time_ = nullptr;
    ZibboResultModel* model_ = nullptr;
    ZibboResultTile* tile_ = nullptr;
    ZibboQueryRun query_;
    std::optional<ZibboResult> chosen_;
    // The last search failed: its place says so, and no earlier answer stands in.
    bool failed_ = false;
    QString noResultsWords_;  // both in the language of the latest opening
    QString failedWords_;
    QImage card_;
    // The window as it was when the overlay opened, already dimmed.
    QImage backdrop_;
    QColor cardColour_;
};

}  // namespace orvo
