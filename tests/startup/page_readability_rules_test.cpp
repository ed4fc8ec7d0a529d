// The page check's hover rule on screens of its own: a hover that moves
// another control is a finding, and a control something else moved (a late
// load, here the pointer leaving the first button) is not laid at the door
// of the hovers after it.
#include "tests/startup/page_readability.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orvo {
namespace {

// Shows `shown` (above another button, so it moves down) on the pointer's
// entering, or on its leaving.
class ShowsOn : public QPushButton {
public:
    ShowsOn(const QString& name, QWidget* shown, QEvent::Type when) : QPushButton(name), shown_(shown), when_(when)
    {
        setObjectName(name);
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == when_) shown_->show();
        return QPushButton::event(e);
    }

private:
    QWidget* shown_;
    QEvent::Type when_;
};

TEST(PageReadabilityRules, AHoverThatMovesAControlIsAFindingAndALaterMoveIsNot)
{
    const struct {
        QEvent::Type when;
        QStringList findings;
    } cases[] = {
        {QEvent::Enter, {QStringLiteral("hovering QPushButton 'first' moves QPushButton 'last'")}},
        {QEvent::Leave, {}},
    };
    for (const auto& c : cases) {
        QWidget screen;
        auto* column = new QVBoxLayout(&screen);
        auto* banner = new QLabel(QStringLiteral("Saved"));
        banner->setFixedHeight(40);
        banner->hide();
        column->addWidget(new ShowsOn(QStringLiteral("first"), banner, c.when));
        column->addWidget(new QPushButton(QStringLiteral("second")));
        column->addWidget(banner);
        auto* last = new QPushButton(QStringLiteral("last"));
        last->setObjectName(QStringLiteral("last"));
        column->addWidget(last);
        column->addStretch();
        screen.resize(300, 400);
        screen.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(test::PageReadability::hoverMoves(screen).join(QLatin1Char('\n')).toStdString(),
                  c.findings.join(QLatin1Char('\n')).toStdString())
            << int(c.when);
    }
}

}  // namespace
}  // namespace orvo
