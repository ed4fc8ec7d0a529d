// Reordering Tab stops keeps the window's focus chain one ring: a frame's
// stops placed first, a rebuilt row put back, then a page made on its own
// and added, as the people page swaps its pages. Qt's chain splits when a
// compound widget (one whose focus proxy is its own part) is moved apart
// from its part; the frame's stops were then off the ring pages join.
#include "app/widgets/tab_place.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace tab_place_test {

// Walks the chain from the window; true when it is one ring holding every
// Tab stop of the window that shows.
testing::AssertionResult oneRing(QWidget* window)
{
    QList<QWidget*> ring;
    QWidget* w = window;
    do {
        if (ring.contains(w)) {
            std::string names;
            for (QWidget* r : ring) names += std::string(r->metaObject()->className()) + " ";
            return testing::AssertionFailure() << "the chain loops back before the window, after: " << names;
        }
        ring << w;
        w = w->nextInFocusChain();
    } while (w && w != window && ring.size() < 10000);
    if (w != window) return testing::AssertionFailure() << "the chain does not come back to the window";
    for (QWidget* child : window->findChildren<QWidget*>())
        if ((child->focusPolicy() & Qt::TabFocus) && child->isVisible() && !ring.contains(child))
            return testing::AssertionFailure()
                   << child->metaObject()->className() << " '" << child->objectName().toStdString()
                   << "' is off the window's ring";
    return testing::AssertionSuccess();
}

// A compound with its part, or none: what a header row or a page may hold.
QWidget* makeControl(const QString& kind, QWidget* parent)
{
    if (kind == QLatin1String("tabs")) {
        auto* tabs = new QTabWidget(parent);
        tabs->addTab(new QLineEdit, QStringLiteral("One"));
        tabs->addTab(new QLineEdit, QStringLiteral("Two"));
        return tabs;
    }
    if (kind == QLatin1String("spin")) return new QSpinBox(parent);
    if (kind == QLatin1String("combo")) {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        return combo;
    }
    return new QPushButton(kind, parent);
}

struct Frame {
    QWidget window;
    QWidget* owner = nullptr;  // the frame, no stop itself
    QWidget* rail = nullptr;
    QWidget* header = nullptr;
    QWidget* pageArea = nullptr;
    QWidget* page = nullptr;

    explicit Frame(const QString& kind)
    {
        auto* top = new QVBoxLayout(&window);
        owner = new QWidget(&window);
        owner->setFocusPolicy(Qt::ClickFocus);
        top->addWidget(owner);
        auto* row = new QHBoxLayout(owner);
        rail = new QWidget(owner);
        auto* railColumn = new QVBoxLayout(rail);
        for (int i = 0; i < 3; ++i) railColumn->addWidget(new QPushButton(QStringLiteral("Entry"), rail));
        row->addWidget(rail);
        auto* content = new QWidget(owner);
        auto* column = new QVBoxLayout(content);
        header = new QWidget(content);
        auto* headerRow = new QHBoxLayout(header);
        headerRow->addWidget(new QPushButton(QStringLiteral("Split"), header));
        headerRow->addWidget(makeControl(kind, header));
        headerRow->addWidget(new QPushButton(QStringLiteral("Add"), header));
        column->addWidget(header);
        pageArea = new QWidget(content);
        new QVBoxLayout(pageArea);
        column->addWidget(pageArea);
        row->addWidget(content);
        swapPage(kind);
    }

    // As the people page does: made with no parent, then adopted and laid out.
    void swapPage(const QString& kind)
    {
        if (page) {
            page->hide();
            page->deleteLater();
        }
        page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(new QPushButton(QStringLiteral("Row"), page));
        layout->addWidget(makeControl(kind, page));
        page->setParent(pageArea);
        pageArea->layout()->addWidget(page);
        page->show();
    }

    // The frame's order: rail first, then the header read along its row,
    // here right to left, which sorts a compound's part before or after it.
    void keepFrameOrder(bool reversed)
    {
        QList<QWidget*> stops = orvo::tabStopsLaidOut(rail);
        QList<QWidget*> row = orvo::tabStopsLaidOut(header);
        if (reversed) std::reverse(row.begin(), row.end());
        orvo::placeTabStopsFirst(owner, stops << row);
    }
};

struct Step {
    const char* name;
    std::function<void(Frame&, const QString& kind)> run;
};

TEST(TabPlace, ReordersKeepTheWindowOneRing)
{
    const QList<Step> steps = {
        {"frame order", [](Frame& f, const QString&) { f.keepFrameOrder(false); }},
        {"frame order, right to left", [](Frame& f, const QString&) { f.keepFrameOrder(true); }},
        {"header put back", [](Frame& f, const QString&) { orvo::keepTabPlace(f.header); }},
        {"page's stops first", [](Frame& f, const QString&) { orvo::placeTabStopsFirst(f.owner, orvo::tabStopsLaidOut(f.page)); }},
        {"page's stops before Add",
         [](Frame& f, const QString&) {
             orvo::placeTabStopsBefore(orvo::tabStopsLaidOut(f.page), f.header->findChildren<QPushButton*>().last());
         }},
        {"page put back", [](Frame& f, const QString&) { orvo::keepTabPlace(f.pageArea); }},
        {"page swapped", [](Frame& f, const QString& kind) { f.swapPage(kind); }},
    };
    for (const QString& kind : {QStringLiteral("plain"), QStringLiteral("tabs"), QStringLiteral("spin"), QStringLiteral("combo")}) {
        Frame frame(kind);
        frame.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame.window));
        ASSERT_TRUE(oneRing(&frame.window)) << kind.toStdString() << ", as built";
        // Twice round: a split shows on a later step or a later page.
        for (int round = 0; round < 2; ++round)
            for (const Step& step : steps) {
                step.run(frame, kind);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                ASSERT_TRUE(oneRing(&frame.window)) << kind.toStdString() << ", after " << step.name;
            }
        // A page made after all of it is reached from the frame by Tab.
        frame.swapPage(kind);
        QWidget* w = frame.rail->findChild<QPushButton*>();
        int hops = 0;
        while (w != frame.page->findChild<QPushButton*>() && hops++ < 1000) w = w->nextInFocusChain();
        EXPECT_LT(hops, 1000) << kind.toStdString() << ": the new page is not on the frame's ring";
    }
}

}  // namespace tab_place_test
