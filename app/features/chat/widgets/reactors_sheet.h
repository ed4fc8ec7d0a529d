// Who reacted with what to one message: an "All" badge and one per emoji,
// then a row per (emoji, person), the names read in one request when the
// sheet opens (the raw id stands in for a name that is not found, and for
// all of them when the read fails). The signed-in user's rows say "You" and
// take the reaction back on a tap, closing the sheet. It does not follow
// later changes of the reactions. UI thread.
#pragma once

#include <QDialog>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QListWidget;
class QProgressBar;

namespace orvo {

class ReactorsSheet : public QDialog {
    Q_OBJECT
public:
    using Names = std::function<QFuture<QHash<QString, QString>>(const QStringList& userIds)>;

    ReactorsSheet(const QString& reactions, const QString& currentUserId, const Names& names,
                  std::function<void(const QString& emoji)> remove, QWidget* parent = nullptr);

    [[nodiscard]] bool isLoading() const { return loading_; }
    [[nodiscard]] QStringList badges() const;
    // "name|emoji" per row; "You|tap to remove|emoji" for the user's own.
    [[nodiscard]] QStringList rows() const;
    [[nodiscard]] int nameReads() const { return reads_; }
    // A tap on row `index` (tests).
    void tapRow(int index);

private:
    void fill(const QHash<QString, QString>& names);

    QString me_;
    std::vector<std::pair<QString, QString>> pairs_;  // (emoji, user)
    std::function<void(const QString&)> remove_;
    bool loading_ = true;
    int reads_ = 0;
    QList<QLabel*> badges_;
    QStringList badgeTexts_;
    int listCap_ = 320;
    QProgressBar* progress_ = nullptr;
    QListWidget* list_ = nullptr;
};

}  // namespace orvo
