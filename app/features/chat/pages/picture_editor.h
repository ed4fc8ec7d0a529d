// The picture editor: crops a picked picture before it is sent. The picture
// is read and decoded for the view off the UI thread; "Done" cuts the frame
// from the whole picture (decoded under the allocation limit, off the UI
// thread) and writes it as "edited_<ms>" with the source's extension (".jpg"
// without one) into the temporary folder, encoded as JPEG (quality 100),
// BMP or ICO when the source is one, else PNG. The source file is never
// changed. The result is the new file's path; none when left by going back.
// UI thread.
#pragma once

#include <QDialog>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QToolButton;
class QProgressBar;
class QStackedWidget;

namespace orvo {

class PictureEditorCropView;

// What a save made: the new file, or why not (a crop the limit cannot
// hold, or a write that failed).
struct PictureEditorOutput {
    QString path;
    bool cropFailed = false;
    QString writeError;
};

class PictureEditor : public QDialog {
    Q_OBJECT
public:
    static constexpr int shownSide = 2048;  // the view's decode, at most

    PictureEditor(QString imagePath, QWidget* parent = nullptr);
    ~PictureEditor() override;

    // Opens the editor as a page over `parent`; `done` gets its result.
    static PictureEditor* open(const QString& imagePath, QWidget* parent,
                               std::function<void(std::optional<QString>)> done);

    [[nodiscard]] PictureEditorCropView& cropView() const { return *crop_; }
    [[nodiscard]] bool isLoaded() const { return loaded_; }
    [[nodiscard]] bool isSaving() const { return saving_; }
    [[nodiscard]] bool isSquare() const { return square_; }
    [[nodiscard]] const std::optional<QString>& result() const { return result_; }
    void toggleSquare();
    void save();

    // The cut itself (any thread): `crop` in source pixels, written into
    // `folder` at `ms`, the next millisecond when that name is taken.
    [[nodiscard]] static PictureEditorOutput cropAndWrite(const QString& source, const QRect& crop, const QString& folder,
                                                          qint64 ms, qint64 limit = 256LL * 1024 * 1024);
    // "edited_<ms>" and the source's extension, ".jpg" without one.
    [[nodiscard]] static QString outputName(const QString& source, qint64 ms);

signals:
    void loaded();
    // The source could not be read: the indicator stays and "Done" stays off.
    void unreadable();
    void saveEnded(bool ok);

private:
    void refresh();

    QString imagePath_;
    bool loaded_ = false;
    bool saving_ = false;
    bool square_ = false;
    std::optional<QString> result_;
    QStackedWidget* body_ = nullptr;
    PictureEditorCropView* crop_ = nullptr;
    QToolButton* frameButton_ = nullptr;
    QToolButton* done_ = nullptr;
    QProgressBar* savingBar_ = nullptr;
};

}  // namespace orvo
