// The till's word that it works without the server: shown, without a click,
// while the server does not answer, with how many sales and other changes
// wait to go up and since when the till has been offline. It also tells,
// once, what a sync sent again after the server was restored or replaced by
// its replica. Lives on the UI thread in the till's tab bar; reads the
// signed-in file's backlog there (an index walk per table).
#pragma once

#include "app/features/pos/widgets/till_page_ports.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

class QLabel;
class QTimer;

namespace orvo {

class AppDatabase;

class TillOfflineMarker : public QWidget {
    Q_OBJECT
public:
    // How often the counts are read again while offline.
    static constexpr int kRefreshMs = 5000;

    TillOfflineMarker(AppDatabase& db, TillServerState server, QWidget* parent = nullptr);

    // What the marker says now (empty while online); tests read it.
    [[nodiscard]] QString text() const;
    // Reads the connection state and the counts again.
    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    void setOffline(bool offline);
    void tellRestoredServer();

    AppDatabase& db_;
    TillServerState server_;
    QLabel* label_ = nullptr;
    QTimer* timer_ = nullptr;
    std::optional<QDateTime> offlineSince_;
};

}  // namespace orvo
