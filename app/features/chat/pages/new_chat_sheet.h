// Finding a person in the backend's user directory to start a direct chat:
// every change of the field asks the directory at once for usernames that
// contain the trimmed text as typed; an answer to an older text is dropped.
// Picking a row reports the user; the messages page opens the chat the way
// its arrangement shows it. Also the directory row both sheets list. UI thread.
#pragma once

#include "app/features/chat/pages/messages_page_services.h"

#include <QColor>
#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;

namespace orvo {

// The quiet grey of "@name" lines and unset marks, in a shade that reads on
// the theme's list rows (light and dark).
[[nodiscard]] QColor quietOnListRows();

// The sheets' search fields: the search icon at the start (the action's
// object name given), and the query aligned to the reading side.
void addSearchIcon(QLineEdit* field, const char* name);
// A line edit places its caret by what it holds: empty, or holding Latin
// words, it starts at the left of an Arabic sheet. This starts it on the
// side the page reads from; call again on a direction change.
void alignToReadingSide(QLineEdit* field);
// The results area's wait: a busy bar, centred.
[[nodiscard]] QWidget* busyPlace(QWidget* parent, const char* name);

// One directory user: initial avatar, name, "@" and the username, and a trailing word or mark.
class DirectoryUserRow : public QWidget {
    Q_OBJECT
public:
    DirectoryUserRow(const DirectoryUser& user, int avatarRadius, QWidget* parent = nullptr);
    void setTrailing(const QString& text, const QColor& color, bool chip);
    // A drawn icon of the icon font as the trailing mark ("glyph" property kept).
    void setTrailingIcon(char16_t glyph, const QColor& color);
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] QString initial() const;

private:
    QLabel* avatar_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QLabel* trailing_ = nullptr;
};

class NewChatSheet : public QWidget {
    Q_OBJECT
public:
    explicit NewChatSheet(MessagesPageServices& services, QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit& searchField() { return *field_; }
    [[nodiscard]] const std::vector<DirectoryUser>& results() const { return results_; }
    [[nodiscard]] bool isLoading() const { return loading_; }
    [[nodiscard]] QString emptyTitle() const;
    [[nodiscard]] DirectoryUserRow* rowAt(int row) const;
    void pickRow(int row);

signals:
    void userPicked(const orvo::DirectoryUser& user);
    void answered();  // a directory answer (or failure) was applied (tests)
    void closeRequested();  // its close button or Escape

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void search(const QString& text);
    void showResults(std::vector<DirectoryUser> users);

    MessagesPageServices& services_;
    QLineEdit* field_ = nullptr;
    QStackedWidget* area_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyHint_ = nullptr;
    std::vector<DirectoryUser> results_;
    bool loading_ = false;
    int generation_ = 0;
};

}  // namespace orvo
