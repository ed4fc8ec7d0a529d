// The signed-in home: the main window's home page from the page registry
// (an empty page until the main window registers itself). UI thread.
#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace orvo {

class MainAppHome : public QWidget {
    Q_OBJECT
public:
    explicit MainAppHome(QWidget* parent = nullptr);

    // The key of the main window's initial page; none at start.
    [[nodiscard]] const std::optional<QString>& initialPageKey() const { return initialPageKey_; }

private:
    std::optional<QString> initialPageKey_;
};

}  // namespace orvo
