/*
 * Builds and measures the list of answers and turns key presses into highlight moves or a choice.
 * The list takes no focus, so its owner receives the keys and passes them to handleKey(), whose
 * move callback can lead to moveHighlight().
 */
#include "app/features/assistant/widgets/zibbo_answer_list.h"

#include "app/features/assistant/widgets/zibbo_list_scroller.h"
#include "app/features/assistant/widgets/zibbo_result_model.h"
#include "app/features/assistant/widgets/zibbo_result_tile.h"

#include <QKeyEvent>
#include <QListView>

namespace orvo {

QListView* ZibboAnswerList::create(ZibboResultModel* model, ZibboResultTile* tile, QWidget* context, QWidget* parent) {
    auto* list = new QListView(parent);
    list->setModel(model);
    // The view does not take ownership of the model or the tile; both have to outlive it.
    list->setItemDelegate(tile);
    list->setFrameShape(QFrame::NoFrame);
    list->setFocusPolicy(Qt::NoFocus);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setMouseTracking(true);
    list->viewport()->setAutoFillBackground(false);
    // With context as the receiver, the connection ends when that widget is destroyed.
    QObject::connect(tile, &ZibboResultTile::copyRequested, context,
                     [context](const CalculationResult& result) { ZibboResultTile::copyToClipboard(context, result); });
    return list;
}

int ZibboAnswerList::rowsHeight(const QListView* list, int width) {
    int height = 0;
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.rect = QRect(0, 0, width, 0);
    const QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row)
        height += list->itemDelegate()->sizeHint(option, model->index(row, 0)).height();
    return height;
}

void ZibboAnswerList::moveHighlight(ZibboResultModel* model, QListView* list, int step) {
    const int n = model->resultCount();
    if (n == 0) return;
    // Adding n keeps a step back from going negative: with 5 answers, 0 - 1 + 5 gives 4, and 4 + 1
    // + 5 wraps to 0. Zero answers returned above, as the remainder would divide by zero.
    model->setSelectedIndex((model->selectedIndex() + step + n) % n);
    ZibboListScroller::scrollToCentre(list, model->rowOfFlatIndex(model->selectedIndex()));
}

bool ZibboAnswerList::handleKey(const QKeyEvent* key, const std::function<void(int step)>& move,
                                const std::function<void()>& choose) {
    switch (key->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        // A repeat is still reported as handled, so a held key does not reach the caller's other
        // key handling.
        if (!key->isAutoRepeat()) move(key->key() == Qt::Key_Down ? 1 : -1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!key->isAutoRepeat()) choose();
        return true;
    default:
        return false;
    }
}

}  // namespace orvo
