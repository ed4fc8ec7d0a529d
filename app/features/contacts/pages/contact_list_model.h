// The contacts the list shows: the filtered list (a pure function of the
// source, the search text and the type filter), paged 40 then 20 more at a
// time as fetch-more, with one progress row while more remain. Holds the
// student badges and the selected id that the card delegate paints. UI
// thread; owned by the contacts page.
#pragma once

#include "app/models/contact.h"

#include <QAbstractListModel>
#include <QSet>

#include <vector>

namespace orvo {

class ContactListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int kFirstPage = 40;
    static constexpr int kPageStep = 20;
    enum Role { contactRole = Qt::UserRole + 1, progressRole, selectedRole, studentRole };

    explicit ContactListModel(QObject* parent = nullptr);

    // The active or the deleted contacts; the model keeps its own copy.
    void setSource(std::vector<Contact> contacts);
    void setSearch(const QString& search);
    void setTypeFilter(const QString& typeFilter);
    void setStudentIds(QSet<QString> ids);
    void setSelectedId(const std::optional<QString>& id);
    // Back to the first page (search change, filter choice).
    void resetPaging();

    [[nodiscard]] const std::vector<Contact>& source() const { return source_; }
    [[nodiscard]] const std::vector<const Contact*>& filtered() const { return filtered_; }
    [[nodiscard]] int displayedCount() const { return displayed_; }
    [[nodiscard]] const QString& search() const { return search_; }
    [[nodiscard]] const QString& typeFilter() const { return typeFilter_; }
    [[nodiscard]] const QSet<QString>& studentIds() const { return studentIds_; }
    [[nodiscard]] const std::optional<QString>& selectedId() const { return selectedId_; }
    // The card's contact, or nullptr for the progress row.
    [[nodiscard]] const Contact* contactAt(int row) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    void refilter();
    [[nodiscard]] int cardRows() const;

    std::vector<Contact> source_;
    std::vector<const Contact*> filtered_;
    QString search_;
    QString typeFilter_ = QStringLiteral("all");
    QSet<QString> studentIds_;
    std::optional<QString> selectedId_;
    int displayed_ = kFirstPage;
};

}  // namespace orvo
