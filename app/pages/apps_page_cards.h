// The cards of the Apps page and the grid they sit in: a module's card with
// its switch, a greyed coming-soon card. Private to the page. UI thread.
#pragma once

#include "app/pages/apps_page_model.h"

#include <QColor>
#include <QFrame>
#include <QWidget>

#include <functional>
#include <vector>

namespace orvo {

namespace apps_look {
class SwitchToggle;
// A greyed card of an app still to come: its glyph, its name and a "Soon" badge.
QFrame* comingSoonCard(const ComingSoonApp& app, QWidget* parent);

// Cards in rows: the number of columns follows the width, cards are 3.5 times
// as wide as high and 10 pixels apart; hidden cards take no place.
class Grid : public QWidget {
public:
    explicit Grid(QWidget* parent) : QWidget(parent) {}
    void setCards(std::vector<QWidget*> cards);
    [[nodiscard]] int columns() const { return AppsPageModel::columnsFor(width()); }
    void relayout();

protected:
    void resizeEvent(QResizeEvent*) override { relayout(); }

private:
    std::vector<QWidget*> cards_;
};

// One module: icon, name, description and switch. A tap on the switch asks to
// flip it; a tap anywhere else opens the module's functions.
class ModuleCard : public QFrame {
public:
    ModuleCard(const AppModuleInfo& info, bool on, std::function<void()> onSwitch, std::function<void()> onOpen,
               QWidget* parent);
    [[nodiscard]] bool isOn() const;
    void setOn(bool on, bool animate);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void applyLook();

    QColor accent_;
    std::function<void()> onOpen_;
    SwitchToggle* switch_;
};

}  // namespace apps_look
}  // namespace orvo
