// A stack of full-page routes, the root one of which the root view owns. Named
// routes come from a route factory; the root navigator is reachable without a
// widget (root()) so services can replace the route or find the window for a
// dialog. UI thread; pages belong to the navigator while they are on it.
#pragma once

#include <QPointer>
#include <QStackedWidget>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace orvo {

class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    // The page of a named route, or nullptr when there is no such route.
    using RouteFactory = std::function<QWidget*(const QString& name, const QVariantMap& arguments)>;
    using PopCallback = std::function<void(const QVariant& result)>;

    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    void setRouteFactory(RouteFactory factory) { factory_ = std::move(factory); }

    void push(QWidget* page, PopCallback onPopped = {});
    // False (and nothing changes) for a name the factory does not know.
    bool pushNamed(const QString& name, const QVariantMap& arguments = {}, PopCallback onPopped = {});
    void pushReplacement(QWidget* page);
    bool pushReplacementNamed(const QString& name, const QVariantMap& arguments = {});
    // Removes the top page; false at the first page.
    bool pop(const QVariant& result = {});

    [[nodiscard]] int depth() const { return static_cast<int>(routes_.size()); }
    [[nodiscard]] QWidget* currentPage() const;

    // The navigator of the root view (the first one made, until it goes).
    [[nodiscard]] static Navigator* root();
    // Where a page opened from `from` goes: the nearest stack holding `from`
    // that keeps what is opened on it (a pane of a split window), else the
    // root one, over the whole window.
    [[nodiscard]] static Navigator* forOpening(QWidget* from);
    void setKeepsOpenedPages(bool keeps) { keepsOpenedPages_ = keeps; }
    [[nodiscard]] bool keepsOpenedPages() const { return keepsOpenedPages_; }
    // A page's own way back: off the navigator holding it when it is that
    // navigator's top route (nothing when another route covers it); a page
    // on no navigator, shown as a window of its own, is closed.
    static void leave(QWidget* page);
    // The first field Tab reaches on `page` that one can change (text, number
    // or choice), where a page that chose none starts; nullptr when none.
    [[nodiscard]] static QWidget* firstField(QWidget* page);
    // Where the keys go on `page` as it is opened: its first field, else the
    // first control Tab reaches on it; nullptr when it has neither.
    [[nodiscard]] static QWidget* firstStop(QWidget* page);

signals:
    void routeChanged();

private:
    struct Route {
        QPointer<QWidget> page;
        PopCallback onPopped;
    };

    void removeRoute(Route route);

    RouteFactory factory_;
    std::vector<Route> routes_;
    bool keepsOpenedPages_ = false;
};

}  // namespace orvo
