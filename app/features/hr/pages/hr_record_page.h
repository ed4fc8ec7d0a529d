// The frame of every people record page: it loads a family's records and
// makes their cards on a worker (a late load never overwrites a newer one;
// the loading state shows meanwhile), keeps the cards the search and filter
// let through, paints them in a list, tells a tap from the edit and delete
// buttons, asks before a delete and reloads after a save or a delete. The
// family declares the rest (HrRecordFamily). UI thread; owned by the shell.
#pragma once

#include "app/features/hr/pages/hr_record_family.h"
#include "app/features/hr/pages/hr_record_list_model.h"
#include "app/features/hr/pages/hr_tab_page.h"

#include <functional>
#include <optional>
#include <vector>

class QKeyEvent;
class QLabel;
class QListView;
class QStackedWidget;

namespace orvo {

class HrRecordDelegate;

class HrRecordPage : public HrTabPage {
    Q_OBJECT
public:
    // Asks the user; true to go on.
    using Confirm = std::function<bool(QWidget* parent, const QString& title, const QString& text)>;

    explicit HrRecordPage(HrRecordFamily family, QWidget* parent = nullptr);
    // A page of the family, named `objectName`.
    [[nodiscard]] static HrRecordPage* create(HrRecordFamily family, const QString& objectName);
    ~HrRecordPage() override;

    void setValues(const HrPageValues& values) override;
    void setConfirm(Confirm confirm) { confirm_ = std::move(confirm); }
    // The question before a delete as the program asks it: "Cancel" and a red "Delete".
    static bool askToDelete(QWidget* parent, const QString& title, const QString& text);

    // Starts a load; loads asked for before the event loop turns fold into
    // the last one.
    void reload();
    // Runs what a click at `action` on the shown card `row` does.
    void activate(int row, HrCardAction action);
    // What the empty state's button does.
    void addFromEmptyState();

    [[nodiscard]] bool isLoading() const { return loading_; }
    [[nodiscard]] HrRecordListModel* listModel() const { return model_; }
    [[nodiscard]] QListView* listView() const { return view_; }
    // The empty state's two lines as shown.
    [[nodiscard]] QStringList emptyTexts() const;
    // The card rectangle of a shown row and of one of its buttons, in the
    // view's viewport.
    [[nodiscard]] QRect cardRect(int row) const;
    [[nodiscard]] QRect buttonRect(int row, HrCardAction action) const;
    // The tooltip of the card button under `pos` (viewport coordinates); empty elsewhere.
    [[nodiscard]] QString toolTipAt(const QPoint& pos) const;

    // Shows the "Actions" button on the rows `shown` answers true for; its
    // click emits cardActionsRequested.
    void setCardActions(std::function<bool(int row)> shown);
    // Shows those rows' moves as icon buttons (glyph, colour, tooltip) in the
    // button's place; a click on one emits cardMoveRequested.
    void setInlineCardMoves(std::function<std::vector<HrCardButton>(int row)> moves);
    // The place of shown row `row`'s move button `index`; empty when there is none.
    [[nodiscard]] QRect moveButtonRect(int row, int index) const;

signals:
    void loaded();
    // The "Actions" button of shown row `row` was clicked; `at` is the
    // button's lower corner on screen, where its menu opens.
    void cardActionsRequested(int row, const QPoint& at);
    // The move button `index` of shown row `row` was clicked.
    void cardMoveRequested(int row, int index);

private:
    void buildViews();
    void startLoad(int generation);
    void applyLoad(int generation, std::optional<std::vector<HrRecordEntry>> entries);
    void showCurrentView();
    void showEmptyState();
    void removeRecord(const QVariant& record);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Return or Space taps the current card, F2 edits it, Delete deletes it,
    // the menu key (or Shift+F10) opens its moves; true when the key was one.
    bool cardKey(const QKeyEvent& key);
    void showMovesMenu(int row);
    // Back in the list after a load, where the keys were before it.
    void restoreKeys();

    HrRecordFamily family_;
    Confirm confirm_;
    HrRecordListModel* model_ = nullptr;
    HrRecordDelegate* delegate_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QListView* view_ = nullptr;
    QLabel* orgChartLabel_ = nullptr;
    int generation_ = 0;
    bool loading_ = true;
    // The keys were in the list when a load began (or the dialog it follows opened).
    bool keysInList_ = false;
    int keysRow_ = -1;
};

}  // namespace orvo
