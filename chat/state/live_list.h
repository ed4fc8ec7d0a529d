// The latest list a live query of the chat database delivered, shared by every
// reader of one registration, so that all of them follow one query. Lives on
// the UI thread, owned by its view-state container.
#pragma once

#include "chat/database/chat_database.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace orvo::chat {

class LiveListSignals : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void listChanged();
    void failed(const QString& error);
};

template <class Row>
class LiveList : public LiveListSignals {
public:
    // `start` begins the live query with the receivers it is given.
    using Starter = std::function<ChatWatch(QObject*, std::function<void(const std::vector<Row>&)>,
                                            std::function<void(const QString&)>)>;

    explicit LiveList(Starter start, QObject* parent = nullptr) : LiveListSignals(parent), start_(std::move(start))
    {
        restart();
    }

    // None until the first delivery.
    [[nodiscard]] const std::optional<std::vector<Row>>& list() const { return list_; }
    // Ends the query, forgets its list and starts it again (the chat list on
    // resume).
    void restart()
    {
        watch_.stop();
        ++generation_;
        if (list_) {
            list_.reset();
            emit listChanged();
        }
        if (!start_) return;
        const int generation = generation_;
        watch_ = start_(
            this,
            [this, generation](const std::vector<Row>& rows) {
                if (generation != generation_) return;
                list_ = rows;
                emit listChanged();
            },
            [this](const QString& error) { emit failed(error); });
    }

private:
    Starter start_;
    ChatWatch watch_;
    std::optional<std::vector<Row>> list_;
    int generation_ = 0;
};

}  // namespace orvo::chat
