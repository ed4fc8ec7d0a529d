// The frame the screens around a conversation share: a title bar with a back
// button, and a body that is a centred progress indicator, a centred message,
// or a centred column of at most a given width rebuilt on every read. It
// asks the screen below to close it (closeRequested, with the result), asks
// its confirmations through one hook (tests answer them) and shows short
// messages at the bottom. UI thread.
#pragma once

#include "app/features/chat/models/message_actions.h"

#include <QVariant>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QVBoxLayout;

namespace orvo {

class BottomNotice;

class InfoPageFrame : public QWidget {
    Q_OBJECT
public:
    // The confirmation and the label of its destructive button.
    using Confirm = std::function<bool(const ConfirmText& text, const QString& action)>;

    InfoPageFrame(const QString& title, int maxWidth, QWidget* parent = nullptr);

    void setConfirm(Confirm confirm) { confirm_ = std::move(confirm); }
    [[nodiscard]] QString titleText() const;
    // What the body shows now: the centred message, or empty.
    [[nodiscard]] QString messageText() const;
    [[nodiscard]] bool isLoading() const;
    [[nodiscard]] QWidget* content() const { return content_; }

    // A panel with a small heading; its layout is the panel's.
    [[nodiscard]] static QWidget* section(const QString& title, QWidget* parent);
    // A full-width tile: an icon of the icon font, a label, optional chevron.
    [[nodiscard]] static QPushButton* tile(char16_t glyph, const QString& label, const QColor& color, bool chevron,
                                           QWidget* parent);
    // An icon of the icon font drawn in a colour; the label keeps its code
    // point in the "glyph" property.
    [[nodiscard]] static QLabel* icon(char16_t glyph, const QColor& color, int pixels, QWidget* parent);
    [[nodiscard]] static QLabel* label(const QString& text, int pixels, bool bold, QWidget* parent);
    [[nodiscard]] static QString tileText(const QPushButton* tile);

signals:
    void closeRequested(const QVariant& result);
    void noticeShown(const QString& text);

protected:
    void showLoading();
    void showMessage(const QString& text);
    // An empty column to build the next content in; the one shown stays
    // until placeContent puts the new one in its place, whole.
    [[nodiscard]] QVBoxLayout* freshContent();
    // The content built since freshContent replaces the one shown, in one
    // step: no layout pass sees a page without it (the reader keeps their place).
    void placeContent();
    [[nodiscard]] bool confirm(const ConfirmText& text, const QString& action);
    void showNotice(const QString& text);
    // Re-reads with `refresh` every `milliseconds` while the page shows.
    void refreshWhileShown(int milliseconds, const std::function<void()>& refresh);
    [[nodiscard]] bool isRefreshing() const;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* title_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QLabel* message_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* holder_ = nullptr;  // the scroll area's widget, kept across re-reads
    QWidget* content_ = nullptr;  // the one being built or shown
    QWidget* shown_ = nullptr;    // the one in the holder's layout
    BottomNotice* notice_ = nullptr;
    QTimer* refreshTimer_ = nullptr;
    int maxWidth_;
    Confirm confirm_;
};

}  // namespace orvo
