// Process-wide first-use work that a page's first paint would otherwise pay
// for in one long UI-thread turn: a font's files opened and its glyphs
// rasterised (Qt keeps font engines per thread), a style's icons, the image
// plugins. Queued steps run one an idle turn after start, each a few
// milliseconds; the plugins load on a worker. UI thread.
#pragma once

#include <QFont>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace orvo {

class IdleWarmUp {
public:
    // A step answers false while it must wait (it runs again a little later).
    using Step = std::function<bool()>;

    // Steps queued under a name run once per process, whoever asks again;
    // `steps` is called on the name's first turn, not by add().
    static void add(const QString& name, const std::function<std::vector<Step>()>& steps);
    // As add(), for the pages behind the sign-in: queued once a user is signed
    // in (at once when one is), so the login window neither runs nor keeps them.
    static void addAfterSignIn(const QString& name, const std::function<std::vector<Step>()>& steps);
    [[nodiscard]] static bool isDone();

    // Steps: the text laid out in the font (its font files found and opened,
    // shaped); laid out and drawn (its glyphs rasterised too). A costly font,
    // such as the colour emoji one, takes the two in turns of their own.
    [[nodiscard]] static Step layOutText(const QFont& font, const QString& text);
    [[nodiscard]] static Step drawText(const QFont& font, const QString& text);
    // A throw-away widget from `make` polished, laid out and painted off screen
    // at `size`: the first of a class pays for its style sheet rules, its
    // style's fonts and its code being paged in, which a page's first paint
    // paid for otherwise.
    [[nodiscard]] static Step renderOffScreen(std::function<QWidget*()> make, QSize size);
    // A step that waits for the image plugins, loaded on a worker from its
    // first turn (after the first paint), then runs.
    [[nodiscard]] static Step afterImagePlugins(std::function<void()> run);
};

}  // namespace orvo
