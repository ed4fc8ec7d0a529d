#include "app/features/hr/pages/add_employee_step1_dialog.h"

#include "app/features/hr/services/employee_hiring_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractListModel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvo {

namespace {

QString circleLetter(const QString& name) { return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(); }

}  // namespace

// The shown contacts as rows, made when painted: tens of thousands of
// contacts refilter at each keystroke without building an item each.
class ContactRows : public QAbstractListModel {
public:
    ContactRows(const std::vector<db::Contact>& offered, const std::vector<int>& shown,
                const std::optional<db::Contact>& selected, QObject* parent)
        : QAbstractListModel(parent), offered_(offered), shown_(shown), selected_(selected)
    {
    }
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    [[nodiscard]] int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : int(shown_.size());
    }
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || index.row() >= int(shown_.size())) return {};
        const db::Contact& c = offered_[shown_[index.row()]];
        QString text = circleLetter(c.name) + QStringLiteral("   ") + c.name;
        if (c.phoneNumber && !c.phoneNumber->isEmpty()) text += QStringLiteral("  \u00B7  ") + *c.phoneNumber;
        if (selected_ && selected_->id == c.id) text += QStringLiteral("   \u2713");
        return text;
    }

private:
    const std::vector<db::Contact>& offered_;
    const std::vector<int>& shown_;
    const std::optional<db::Contact>& selected_;
};

AddEmployeeStep1Dialog::AddEmployeeStep1Dialog(HrServiceContext context, CreatePerson createPerson, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), createPerson_(std::move(createPerson))
{
    setObjectName(QStringLiteral("addEmployeeStep1"));
    setWindowTitle(QStringLiteral("Add New Employee"));
    setMaximumSize(400, 500);
    resize(400, 500);
    auto* root = new QVBoxLayout(this);
    buildHeader();
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("contactSearch"));
    search_->setPlaceholderText(QStringLiteral("Search contacts..."));
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, this, &AddEmployeeStep1Dialog::setSearchText);
    root->addWidget(search_);
    auto* create = new QPushButton(QStringLiteral("+  Create New Person"), this);
    create->setObjectName(QStringLiteral("createNewPerson"));
    create->setFlat(true);
    connect(create, &QPushButton::clicked, this, &AddEmployeeStep1Dialog::createNewPerson);
    root->addWidget(create);
    rows_ = new ContactRows(offered_, shown_, selected_, this);
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("contactList"));
    list_->setUniformItemSizes(true);
    list_->setModel(rows_);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { selectRow(index.row()); });
    empty_ = new QLabel(QStringLiteral("No contacts found"), this);
    empty_->setAlignment(Qt::AlignCenter);
    root->addWidget(list_, 1);
    root->addWidget(empty_, 1);
    auto* footer = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    next_ = new QPushButton(QStringLiteral("Next  \u2192"), this);
    next_->setObjectName(QStringLiteral("next"));
    next_->setDefault(true);
    next_->setEnabled(false);
    connect(next_, &QPushButton::clicked, this, &QDialog::accept);
    footer->addStretch(1);
    footer->addWidget(cancel);
    footer->addWidget(next_);
    root->addLayout(footer);
    loadContacts();
}

void AddEmployeeStep1Dialog::buildHeader()
{
    auto* title = new QLabel(QStringLiteral("Add New Employee"), this);
    title->setStyleSheet(QStringLiteral("font-size:18px;font-weight:600;"));
    auto* subtitle = new QLabel(QStringLiteral("Step 1 of 2: Select Person"), this);
    subtitle->setStyleSheet(QStringLiteral("color:palette(placeholder-text);"));
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(title);
    layout->addWidget(subtitle);
}

void AddEmployeeStep1Dialog::loadContacts()
{
    offered_ = EmployeeHiringService(context_).getHireableContacts();
    offeredTexts_ = EmployeeHiringService::searchTexts(offered_);
    shownQuery_ = search_->text().toLower();
    shown_ = EmployeeHiringService::search(offeredTexts_, shownQuery_);
    refreshList();
}

void AddEmployeeStep1Dialog::setSearchText(const QString& text)
{
    // The field's change signal brings the text back here.
    if (search_->text() != text) {
        search_->setText(text);
        return;
    }
    const QString query = text.toLower();
    // A query that contains the last one keeps a part of its answer.
    const bool narrower = query.contains(shownQuery_);
    shown_ = EmployeeHiringService::search(offeredTexts_, query, narrower ? &shown_ : nullptr);
    shownQuery_ = query;
    refreshList();
}

void AddEmployeeStep1Dialog::refreshList()
{
    rows_->reset();
    if (selected_)
        for (int row = 0; row < int(shown_.size()); ++row)
            if (offered_[shown_[row]].id == selected_->id) {
                list_->setCurrentIndex(rows_->index(row));
                break;
            }
    list_->setVisible(!shown_.empty());
    empty_->setVisible(shown_.empty());
}

void AddEmployeeStep1Dialog::selectRow(int shownRow)
{
    if (shownRow < 0 || shownRow >= int(shown_.size())) return;
    selected_ = offered_[shown_[shownRow]];
    next_->setEnabled(true);
    refreshList();
}

QStringList AddEmployeeStep1Dialog::shownNames() const
{
    QStringList names;
    for (int i : shown_) names << offered_[i].name;
    return names;
}

void AddEmployeeStep1Dialog::createNewPerson()
{
    if (!createPerson_) return;
    QPointer<AddEmployeeStep1Dialog> self(this);
    const std::optional<QString> id = createPerson_(this);
    if (!self || !id) return;
    loadContacts();
    for (const auto& c : offered_) {
        if (c.id != *id) continue;
        selected_ = c;
        accept();
        return;
    }
}

}  // namespace orvo

#include "moc_add_employee_step1_dialog.cpp"
