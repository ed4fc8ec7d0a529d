// The parts the warehouse pages share: the header bar with its title, count
// and buttons, the body that starts with a loading ring, the empty state, the
// card list in its margins and the newest-wins load on a worker. UI thread;
// each part is owned by the given parent.
#pragma once

#include "app/features/warehouse/widgets/worker_read.h"

#include <QMargins>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class QAbstractItemDelegate;
class QAbstractItemModel;
class QColor;
class QFrame;
class QHBoxLayout;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QWidget;

namespace orvo::sql {
class ChangeSubscription;
}

namespace orvo {

// A page's body of stacked states, first the one shown while the page loads:
// a small turning ring in its centre.
[[nodiscard]] QStackedWidget* makeLoadingStack(QWidget* parent);

// The filled header button that adds an item: a white plus before `text`,
// which is also its tip.
[[nodiscard]] QPushButton* makeHeaderAddButton(QWidget* parent, const QString& objectName, const QString& text);

// A page's header: a frame with a line along its foot and the row of its parts.
struct PageHeaderBar {
    QFrame* frame = nullptr;
    QHBoxLayout* row = nullptr;
};
[[nodiscard]] PageHeaderBar makePageHeader(QWidget* parent, const QString& objectName, int sideMargin, int topMargin);

// The page's title in semi-bold: `pixels` high where given, else `scale` times its usual size.
[[nodiscard]] QLabel* makePageTitle(QWidget* parent, const QString& text, double scale, int pixels = 0);

// The rounded count beside a page's title ("countBadge").
[[nodiscard]] QLabel* makeCountBadge(QWidget* parent, const QString& text);

// A flat icon button in the secondary text colour, named `objectName` where given.
[[nodiscard]] QToolButton* makeHeaderIconButton(QWidget* parent, const QString& objectName, char16_t icon,
                                                const QString& tip);

// The thin upright line between two groups of a header's parts.
[[nodiscard]] QFrame* makeHeaderDivider(QWidget* parent, const QString& objectName, int height, const QColor& colour);

// The body shown when a list has nothing: a large icon over a centred line
// ("emptyText"), and `action` under it where given.
struct EmptyState {
    QWidget* box = nullptr;
    QLabel* text = nullptr;
};
[[nodiscard]] EmptyState makeEmptyState(QWidget* parent, char16_t icon, const QString& text, QWidget* action = nullptr);

// Makes `list` a transparent, frameless list of painted cards over `model`
// and puts it in a box with the page's `margins`; returns the box.
[[nodiscard]] QWidget* makeCardListBox(QWidget* parent, QListView* list, const QString& objectName,
                                       QAbstractItemModel* model, QAbstractItemDelegate* delegate, QMargins margins);

// Runs `changed` once per turn of the loop after committed writes touched any
// of `tables`, while `owner` lives; the watch ends with the returned handle.
[[nodiscard]] std::unique_ptr<sql::ChangeSubscription> watchTablesOf(QObject* owner, AppDatabase& db, QStringList tables,
                                                                     std::function<void()> changed);

// readOnWorker, where only the newest of a page's loads shows: `serial`
// counts them, and a load that a newer one has overtaken is dropped.
template <typename Work, typename Done>
void loadNewestOnWorker(QObject* owner, quint64& serial, const QString& path, Work work, Done done)
{
    using Result = std::invoke_result_t<Work, AppDatabase&>;
    readOnWorker(owner, path, std::move(work), [mine = ++serial, &serial, done = std::move(done)](QFuture<Result> future) {
        if (mine != serial) return;  // a newer load is on its way
        done(std::move(future));
    });
}

}  // namespace orvo
