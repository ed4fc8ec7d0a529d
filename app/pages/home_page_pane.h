// One pane of the main window's content area: a page stack of its own whose
// first page is the page of the pane's key (a registered page, an empty area
// for "apps_menu", else "Coming Soon"). The stack is made when the key
// changes and kept across every other change, so a page keeps its edits,
// scroll position and inner pages while the frame redraws around it. Draws
// the 3-pixel outline while its pane blinks. A language change makes the
// page anew in the new language and direction, unless the page follows it
// itself (see setFollowsLanguage) or would lose edits or pushed pages. UI thread; owned by the content area.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace orvo {

class HomeController;
class Navigator;

class HomePagePane : public QWidget {
    Q_OBJECT
public:
    HomePagePane(HomeController* home, QString paneId, QWidget* parent = nullptr);

    // Shows the page of `key`; nothing happens while the pane shows it already.
    void showKey(const QString& key);
    void setBlinking(bool blinking);
    // In a split window a page opened from inside the pane stays in it
    // (see Navigator::forOpening); alone, it covers the window.
    void setKeepsOpenedPages(bool keeps);
    // The keys go to the page on show: the field it chose as it was made,
    // else its first field, else its first control (see Navigator::firstStop).
    void focusPage();

    [[nodiscard]] const QString& key() const { return key_; }
    [[nodiscard]] bool isBlinking() const { return blinking_; }
    // The first page of the pane's stack.
    [[nodiscard]] QWidget* page() const { return page_; }
    [[nodiscard]] Navigator* stack() const { return stack_; }

    // The page the router makes for a key, parented to nothing.
    [[nodiscard]] static QWidget* createPage(HomeController& home, const QString& key);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Outline;

    // After a language change: the page made anew, unless it follows the
    // language itself, has edits or has a page pushed over it.
    void remakeForLanguage();

    HomeController* home_;
    QString paneId_;
    QString key_;
    QString shownKey_;
    bool blinking_ = false;
    bool remakeQueued_ = false;
    bool keepsOpenedPages_ = false;
    Navigator* stack_ = nullptr;
    QPointer<QWidget> page_;
    QPointer<QWidget> chosenField_;
    Outline* outline_;
};

}  // namespace orvo
