// The assistant's full-window start page: the product's mark, one large
// query field with its answers right below, five quick links to the main
// pages and a menu of every page of the business application. A link or a
// menu entry leaves the page through `onNavigateToApp`; a chosen answer is
// acted on as the overlay does. One search per 150 ms pause; only the newest
// query's answer shows, and clearing the field cancels the pending search and
// drops any answer still in flight. UI thread.
#pragma once

#include "app/features/assistant/services/zibbo_response.h"
#include "app/features/assistant/widgets/zibbo_grid_menu.h"
#include "app/features/assistant/widgets/zibbo_query_run.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QLabel;
class QListView;
class QScrollArea;
class QToolButton;

namespace orvo {

class ZibboService;
class ZibboResultModel;
class ZibboResultTile;
class ZibboSearchBar;

class ZibboHomePage : public QWidget {
    Q_OBJECT
public:
    using NavigateToApp = std::function<void(const QString& pageKey)>;
    // Starts a query and gives its number (the service's search by default).
    using Searcher = std::function<int(const QString&)>;
    using ResultHandler = std::function<void(QWidget* context, const ZibboResult&)>;

    struct Hooks {
        Searcher searcher;
        ResultHandler onResult;                // ZibboOverlay::handleResultSelection by default
        ZibboGridMenu::SwitchProbe isEnabled;  // required: whether a module is switched on
    };
    struct QuickAction {
        QString key;
        QString icon;
        QString label;
    };

    static constexpr int debounceMilliseconds = ZibboQueryRun::debounceMilliseconds;

    [[nodiscard]] static const std::vector<QuickAction>& quickActions();
    // The space above the mark: half the page less 186, held in 24..300.
    [[nodiscard]] static int topSpace(int pageHeight);

    // `service` answers the searches and outlives the page.
    ZibboHomePage(ZibboService& service, NavigateToApp onNavigateToApp, Hooks hooks, QWidget* parent = nullptr);
    ~ZibboHomePage() override;

    [[nodiscard]] ZibboSearchBar* searchBar() const { return bar_; }
    [[nodiscard]] ZibboResultModel* resultModel() const { return model_; }
    [[nodiscard]] QListView* resultList() const { return list_; }
    [[nodiscard]] QToolButton* menuButton() const { return menuButton_; }
    [[nodiscard]] QLabel* productWord() const { return word_; }
    // The open app menu, or nullptr.
    [[nodiscard]] ZibboGridMenu* gridMenu() const;
    [[nodiscard]] QAbstractButton* quickAction(const QString& key) const;
    [[nodiscard]] bool showsQuickActions() const;
    [[nodiscard]] bool showsAnswers() const;
    [[nodiscard]] bool showsNoResults() const;
    // What is said in place of answers when the search failed; empty otherwise.
    [[nodiscard]] QString failureText() const;
    [[nodiscard]] bool isLoading() const { return query_.isLoading(); }
    [[nodiscard]] QTimer& debounceTimer() { return query_.timer(); }

    // Runs the pending search now (tests stand in for the 150 ms timer).
    void flushPendingSearch();
    void receiveResponse(int queryNumber, const ZibboResponse& response);
    void receiveFailure(int queryNumber);
    // The menu button toggles the menu; a click outside it closes it.
    void showGridMenu();
    void hideGridMenu();
    // Empties the field and the answers and takes the focus from the field.
    void clearSearch();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildPage();
    QWidget* buildBranding(QWidget* parent);
    QWidget* buildInlineResults(QWidget* parent);
    QWidget* buildQuickActions(QWidget* parent);
    void onQueryChanged(const QString& text);
    void search(const QString& text);
    bool handleKey(const QKeyEvent* key);
    void moveSelection(int step);
    void chooseForEnter();
    void selectResult(int flatIndex);
    void navigateTo(const QString& pageKey);
    void tapOutside(const QPoint& globalPosition);
    void showState();
    [[nodiscard]] int listContentHeight() const;

    NavigateToApp onNavigateToApp_;
    Hooks hooks_;
    QToolButton* menuButton_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* column_ = nullptr;
    QWidget* topSpacer_ = nullptr;
    QLabel* word_ = nullptr;
    ZibboSearchBar* bar_ = nullptr;
    QWidget* busy_ = nullptr;
    QLabel* noResults_ = nullptr;
    // The last search failed: the line under the field says so, and no earlier answer stands in.
    bool failed_ = false;
    QString noResultsWords_;  // both in the language the page was made in
    QString failedWords_;
    QWidget* panel_ = nullptr;
    QListView* list_ = nullptr;
    ZibboResultModel* model_ = nullptr;
    ZibboResultTile* tile_ = nullptr;
    QWidget* quick_ = nullptr;
    QPointer<QWidget> menuLayer_;
    ZibboQueryRun query_;
};

}  // namespace orvo
