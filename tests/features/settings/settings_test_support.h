// What the settings tests share: a clock the test moves by hand, a category
// page with one card and edits the test controls, and finding the hub's
// widgets.
#pragma once

#include "app/features/settings/pages/settings_category_page.h"
#include "app/features/settings/widgets/highlightable_settings_card.h"
#include "app/features/settings/widgets/settings_timeline.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace orvo::test {

// Whether `label` shows its text with every character as typed: one that
// reads a tag as markup drops the tag and comes out narrower.
inline bool showsTextAsTyped(const QLabel* label)
{
    const int typed = QFontMetrics(label->font()).horizontalAdvance(label->text());
    return label->sizeHint().width() - label->contentsMargins().left() - label->contentsMargins().right() >= typed - 1;
}

// Delayed steps wait until the test advances the clock past them.
class ManualTimeline : public SettingsTimeline {
public:
    void after(int ms, QObject* context, std::function<void()> step) override
    {
        steps_.push_back({now_ + ms, seq_++, context, std::move(step)});
    }
    // Runs every step due by now + ms, in time order (also those scheduled meanwhile).
    void advance(int ms)
    {
        const qint64 target = now_ + ms;
        for (;;) {
            auto due = std::min_element(steps_.begin(), steps_.end(), [](const Step& a, const Step& b) {
                return a.at != b.at ? a.at < b.at : a.seq < b.seq;
            });
            if (due == steps_.end() || due->at > target) break;
            Step step = std::move(*due);
            steps_.erase(due);
            now_ = step.at;
            if (step.context) step.run();
        }
        now_ = target;
    }
    [[nodiscard]] qint64 now() const { return now_; }

private:
    struct Step {
        qint64 at;
        int seq;
        QPointer<QObject> context;
        std::function<void()> run;
    };
    std::vector<Step> steps_;
    qint64 now_ = 0;
    int seq_ = 0;
};

// A page with edits: one card titled `title`, a dirty flag and a save that
// succeeds or fails as the test says.
class FakeCategoryPage : public QWidget, public SettingsCategoryPage {
public:
    FakeCategoryPage(const QString& title, const SettingsPageContext& context) : context_(context)
    {
        auto* column = new QVBoxLayout(this);
        card = new HighlightableSettingsCard({title, 0xe0af, context.highlightNotifier, {}, true},
                                             new QLabel(QStringLiteral("content of ") + title));
        column->addWidget(card);
        column->addStretch(1);
    }
    void edit()
    {
        dirty = true;
        if (context_.onSettingsChanged) context_.onSettingsChanged();
    }
    bool hasUnsavedChanges() const override { return dirty; }
    void saveSettings(std::function<void(bool)> done) override
    {
        ++saves;
        if (saveSucceeds) dirty = false;
        done(saveSucceeds);
    }
    void reload() override
    {
        ++reloads;
        dirty = false;
    }

    HighlightableSettingsCard* card = nullptr;
    bool dirty = false;
    bool saveSucceeds = true;
    int saves = 0;
    int reloads = 0;

private:
    SettingsPageContext context_;
};

template <typename T>
T* visibleChild(const QWidget* parent, const QString& name)
{
    for (T* w : parent->findChildren<T*>(name))
        if (w->isVisible()) return w;
    return nullptr;
}

}  // namespace orvo::test
