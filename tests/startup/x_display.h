// A throw-away X server (Xvfb) for process tests that drive the real window
// as a person would: keys typed and clicks made with xdotool, the screen
// grabbed with ImageMagick. The display number is the one Xvfb picks itself
// (-displayfd), so tests running beside each other never share one. The
// server ends with the object.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvo::test {

class XDisplay {
public:
    XDisplay(int width = 1280, int height = 800);
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // ":N", or empty when the server did not start (error() says why).
    [[nodiscard]] const QString& name() const { return name_; }
    [[nodiscard]] const QString& error() const { return error_; }

    // `base` with DISPLAY set to this server and Qt's offscreen choice removed.
    [[nodiscard]] QProcessEnvironment environmentFor(QProcessEnvironment base) const;

    // Runs xdotool with `arguments` on this display; its output, or nothing
    // when it failed or did not end within the guard time.
    std::optional<QString> xdotool(const QStringList& arguments, int guardMs = 30000) const;
    // The id of the first visible window whose title is exactly `title`,
    // waiting for it up to the guard time.
    [[nodiscard]] std::optional<QString> findWindow(const QString& title, int guardMs = 30000) const;
    // The first visible window whose name matches the xdotool `pattern`.
    [[nodiscard]] std::optional<QString> findWindowNamed(const QString& pattern, int guardMs = 30000) const;
    // `text` as a pattern that matches it literally.
    [[nodiscard]] static QString literalPattern(const QString& text);
    // The window's place on the screen.
    [[nodiscard]] std::optional<QRect> windowGeometry(const QString& window) const;
    // How many visible windows whose class is `windowClass` are mapped now.
    [[nodiscard]] int visibleWindows(const QString& windowClass) const;
    // The whole screen into a PNG file; true when written.
    bool grab(const QString& path) const;

private:
    QProcess server_;
    QString name_;
    QString error_;
};

}  // namespace orvo::test
