// A sheet on the bottom edge of the window it opens over: centred along that
// edge, never wider than the window nor taller than nine tenths of it, as
// tall as its contents at the width it gets. A sheet opened from a dialog
// rests on the main window's edge, not the dialog's. Kept there as it shows,
// when its size or its contents change and when that window moves or
// resizes. UI thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class QWidget;

namespace orvo {

class BottomSheetPlace : public QObject {
public:
    // The height a sheet's contents take at a width.
    using HeightAt = std::function<int(int width)>;

    // Keeps `sheet` on the bottom edge of the window over which it opens. An
    // empty `heightAt` takes the sheet's layout's height for the width, else
    // its size hint's height. A `topRadius` rounds its two upper corners, cut
    // out of the window itself (a translucent window's corners are black
    // without a compositor).
    static void keep(QWidget* sheet, HeightAt heightAt = {}, int topRadius = 0);
    // The window a sheet with this parent rests on: the parent's window, or
    // the window under it when that is a dialog opened over another.
    [[nodiscard]] static QWidget* hostOf(const QWidget* sheet);
    // Where a sheet of `width` x `height` goes on `host`'s bottom edge: the
    // width within [min(minWidth, host), host], the height within nine tenths of it.
    [[nodiscard]] static QRect placeOn(const QRect& host, int width, int minWidth, int height);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BottomSheetPlace(QWidget* sheet, HeightAt heightAt, int topRadius);
    void place();
    void roundTop();

    QWidget* sheet_;
    HeightAt heightAt_;
    int topRadius_ = 0;
    QPointer<QWidget> host_;
    bool placing_ = false;
};

}  // namespace orvo
