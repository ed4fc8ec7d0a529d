// Small helpers for chains of futures on one owner's thread: a ready value, a
// pause on that thread's event loop, and steps run one after the other.
// Header-only.
#pragma once

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace orvo::chat {

class FutureSteps {
public:
    // Finishes after `delay` on the thread of `context`; cancelled when the context goes first.
    [[nodiscard]] static QFuture<void> after(std::chrono::milliseconds delay, QObject* context)
    {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        QFuture<void> future = promise->future();
        QTimer::singleShot(delay, context, [promise] { promise->finish(); });
        return future;
    }

    // `step` for each item, each started when the one before has finished; a
    // failed step ends the run with its failure.
    template <class Item>
    [[nodiscard]] static QFuture<void> inTurn(QObject* context, QList<Item> items,
                                              std::function<QFuture<void>(const Item&)> step)
    {
        return next(context, std::make_shared<QList<Item>>(std::move(items)), 0, std::move(step));
    }

private:
    template <class Item>
    static QFuture<void> next(QObject* context, std::shared_ptr<QList<Item>> items, qsizetype index,
                              std::function<QFuture<void>(const Item&)> step)
    {
        if (index >= items->size()) return QtFuture::makeReadyFuture();
        return step(items->at(index))
            .then(context, [context, items, index, step] { return next(context, items, index + 1, step); })
            .unwrap();
    }
};

}  // namespace orvo::chat
