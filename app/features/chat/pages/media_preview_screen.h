// The full page between picking pictures and videos and sending them: one
// page per item, a strip of thumbnails with a tile to add more, a caption,
// the view-once switch and the send button. It can remove items (never the
// last), replace a picture by an edited copy and ask for more items. It
// sends nothing itself: on send it closes, and after that hands the list,
// the trimmed caption (none when blank) and the view-once choice to
// `onSend`. Pictures are decoded off the UI thread at the size shown. UI
// thread.
#pragma once

#include "app/features/chat/models/attachment_rules.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QToolButton;

namespace orvo {

class MediaPreviewPages;
class MediaPreviewPictures;
class MediaPreviewStrip;

class MediaPreviewScreen : public QDialog {
    Q_OBJECT
public:
    using Items = std::vector<MediaPreviewItem>;
    // Asks the composer for more; `done` gets what was picked (empty: nothing).
    using AddMore = std::function<void(std::function<void(Items)> done)>;
    using Send = std::function<void(const Items& items, const std::optional<QString>& caption, bool viewOnce)>;
    // Opens the editor on a picture; `done` gets the edited file, or none.
    using Edit = std::function<void(const QString& path, std::function<void(std::optional<QString>)> done)>;

    static constexpr int stripHeight = 88;
    static constexpr int tileSize = 64;

    MediaPreviewScreen(Items items, AddMore onAddMore, Send onSend, QWidget* parent = nullptr);
    ~MediaPreviewScreen() override;

    // Makes ahead what the first preview would make on the UI thread as it
    // opens (styles, glyphs, the strip's tiles), one piece a turn, for a
    // window of that size; called as the gallery's dialog opens. Once per run.
    static void warmUp(const QSize& windowSize);
    [[nodiscard]] static bool isWarm();

    // The editor; unset: the picture editor page.
    void setEditor(Edit edit) { edit_ = std::move(edit); }

    [[nodiscard]] const Items& items() const { return items_; }
    [[nodiscard]] int focusedIndex() const { return focused_; }
    [[nodiscard]] bool isViewOnce() const { return viewOnce_; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] bool offersEdit() const;
    [[nodiscard]] bool showsCloseButtons() const { return items_.size() >= 2; }
    [[nodiscard]] MediaPreviewPictures& pictures() const { return *pictures_; }
    [[nodiscard]] QPlainTextEdit& caption() const { return *caption_; }

    void setFocusedIndex(int index);
    void removeAt(int index);
    void addMore();
    void editFocused();
    void toggleViewOnce();
    void send();

private:
    QWidget* buildTitleBar();
    QWidget* buildBottomBar();
    void refresh();

    Items items_;
    AddMore onAddMore_;
    Send onSend_;
    Edit edit_;
    int focused_ = 0;
    bool viewOnce_ = false;
    bool sent_ = false;
    MediaPreviewPictures* pictures_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* editButton_ = nullptr;
    MediaPreviewPages* pages_ = nullptr;
    MediaPreviewStrip* strip_ = nullptr;
    QScrollArea* stripArea_ = nullptr;
    QPlainTextEdit* caption_ = nullptr;
    QToolButton* viewOnceButton_ = nullptr;
    QToolButton* sendButton_ = nullptr;
};

}  // namespace orvo
