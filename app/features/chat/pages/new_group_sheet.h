// Making a group: its name, members found in the user directory (350 ms
// after the last key, at most 25, an older answer dropped) and kept as chips
// in the order chosen, and "Create", enabled only with a name, a member and
// no creation under way, so a second press makes no second group. A failure
// shows "Could not create group: " and the reason and keeps everything for a
// retry. UI thread.
#pragma once

#include "app/features/chat/pages/messages_page_services.h"

#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace orvo {

class NewGroupSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int searchDelayMs = 350;
    static constexpr int maxResults = 25;

    explicit NewGroupSheet(MessagesPageServices& services, QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit& nameField() { return *name_; }
    [[nodiscard]] QLineEdit& searchField() { return *field_; }
    [[nodiscard]] QPushButton& createButton() { return *create_; }
    [[nodiscard]] const std::vector<DirectoryUser>& results() const { return results_; }
    [[nodiscard]] const std::vector<DirectoryUser>& selected() const { return selected_; }
    [[nodiscard]] bool isSelected(const QString& userId) const;
    [[nodiscard]] QString emptyText() const;
    [[nodiscard]] const QString& lastError() const { return lastError_; }
    void toggleRow(int row);
    void removeChip(int index);
    void create();

signals:
    // The group's local chat and the name it was made under.
    void created(const orvo::chat::Chat& chat, const QString& name);
    void answered();
    void failed(const QString& message);
    void closeRequested();  // its close button or Escape

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void scheduleSearch(const QString& text);
    void search(const QString& text);
    void showResults();
    void showChips();
    void refreshCreate();
    void toggle(const DirectoryUser& user);

    MessagesPageServices& services_;
    QLineEdit* name_ = nullptr;
    QLineEdit* field_ = nullptr;
    QPushButton* create_ = nullptr;
    QListWidget* chips_ = nullptr;
    QStackedWidget* area_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* empty_ = nullptr;
    QTimer* timer_ = nullptr;
    std::vector<DirectoryUser> results_;
    std::vector<DirectoryUser> selected_;
    bool searching_ = false;
    bool creating_ = false;
    int generation_ = 0;
    QString lastError_;
};

}  // namespace orvo
