// The user-name field offscreen over a directory whose answers the test holds
// and releases: when it searches, what the floating card shows and where,
// what a press inside or outside it does, the progress while the directory
// works, Enter against the directory, and a late answer after the field left.
#include "app/features/shared_contacts/services/supabase_user_service.h"
#include "app/features/shared_contacts/widgets/username_autocomplete.h"
#include "app/pages/busy_spinner.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"
#include "app/widgets/field_icon.h"
#include "app/widgets/material_icons.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <deque>

namespace orvo::test {
namespace {

// A directory that keeps every question until the test answers it.
class HeldDirectory : public UserDirectory {
public:
    QList<UserProfile> people;
    QStringList searched;
    std::deque<std::function<void()>> pending;

    void usernameExists(const QString& name, std::function<void(bool)> answer) override
    {
        bool found = false;
        for (const UserProfile& p : people) found = found || p.username == name;
        pending.push_back([answer, found] { answer(found); });
    }
    void searchUsersByName(const QString& text, int, std::function<void(QList<UserProfile>)> answer) override
    {
        searched << text;
        QList<UserProfile> found;
        for (const UserProfile& p : people)
            if (p.username.contains(text, Qt::CaseInsensitive) || p.displayName.contains(text, Qt::CaseInsensitive))
                found.append(p);
        pending.push_back([answer, found] { answer(found); });
    }
    void findUser(const QString&, std::function<void(std::optional<UserProfile>)> answer) override
    {
        pending.push_back([answer] { answer(std::nullopt); });
    }
    void answerAll()
    {
        while (!pending.empty()) {
            auto next = std::move(pending.front());
            pending.pop_front();
            next();
        }
    }
};

UserProfile person(const char* username, const char* display)
{
    return UserProfile{QString::fromLatin1(username) + QStringLiteral("-id"), QString::fromLatin1(username),
                       QString::fromLatin1(display), std::nullopt, {}, {}};
}

class UsernameAutocompleteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
        directory = std::make_shared<HeldDirectory>();
        directory->people = {person("rana_h", "Rana Haddad"), person("rami", "rami"), person("ranim", ""),
                             person("karim", "Karim Sleiman")};
        window = std::make_unique<QWidget>();
        window->resize(520, 420);
        auto* v = new QVBoxLayout(window.get());
        other = new QLineEdit(window.get());
        v->addWidget(other);
        field = new SupabaseUsernameAutocomplete(SupabaseUserService(directory), window.get());
        v->addWidget(field);
        v->addStretch();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        field->setFocus();
    }
    void TearDown() override
    {
        window.reset();
        qApp->setStyleSheet(QString());
    }
    // Types, lets every held search answer, and waits for the panel to follow.
    void typeAndAnswer(const QString& text)
    {
        QTest::keyClicks(field, text);
        directory->answerAll();
        QCoreApplication::processEvents();
    }
    // The shown one: a closed card is only hidden until the loop deletes it.
    QWidget* shown(const char* name) const
    {
        for (QWidget* w : window->findChildren<QWidget*>(QString::fromLatin1(name)))
            if (w->isVisible()) return w;
        return nullptr;
    }
    QWidget* card() const { return shown("usernameSuggestionCard"); }
    QWidget* layer() const { return shown("usernameSuggestionLayer"); }
    QWidget* rowOf(const QString& username) const
    {
        QListWidget* list = field->suggestionList();
        for (int i = 0; list && i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toString() == username) return list->itemWidget(list->item(i));
        return nullptr;
    }
    bool clearButtonShown() const
    {
        for (auto* b : field->findChildren<QToolButton*>())
            if (b->isVisible()) return true;
        return false;
    }

    std::shared_ptr<HeldDirectory> directory;
    std::unique_ptr<QWidget> window;
    QLineEdit* other = nullptr;
    SupabaseUsernameAutocomplete* field = nullptr;
};

TEST_F(UsernameAutocompleteTest, SearchesFromTheSecondCharacterAndShowsOnlyWhatItFinds)
{
    struct Step {
        const char* typed;  // appended to the field
        QStringList searchedSoFar;
        bool panelOpen;
    };
    const std::vector<Step> steps{
        {" r", {}, false},                                    // one character after trimming: nothing asked
        {"a", {QStringLiteral("ra")}, true},                  // " ra" searches the trimmed two
        {"zz", {QStringLiteral("ra"), QStringLiteral("raz"), QStringLiteral("razz")}, false},  // nobody: no panel
    };
    for (const Step& s : steps) {
        typeAndAnswer(QString::fromLatin1(s.typed));
        EXPECT_EQ(directory->searched, s.searchedSoFar) << s.typed;
        EXPECT_EQ(field->isPanelOpen(), s.panelOpen) << s.typed;
    }
    EXPECT_EQ(field->text(), QStringLiteral(" razz"));  // a search that finds nobody keeps the text

    // Back to one character closes an open panel.
    field->clear();
    typeAndAnswer(QStringLiteral("ra"));
    ASSERT_TRUE(field->isPanelOpen());
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_FALSE(field->isPanelOpen());
}

TEST_F(UsernameAutocompleteTest, RowsShowTheDisplayNameAndTheUserNameOnlyWhenTheyDiffer)
{
    typeAndAnswer(QStringLiteral("ra"));
    ASSERT_TRUE(field->isPanelOpen());
    struct Case {
        const char* username;
        const char* shownName;
        const char* handle;  // nullptr: one line only
    };
    const std::vector<Case> cases{
        {"rana_h", "Rana Haddad", "@rana_h"},
        {"rami", "rami", nullptr},   // display name equal to the user name
        {"ranim", "ranim", nullptr}, // no display name
    };
    for (const Case& c : cases) {
        QWidget* row = rowOf(QString::fromLatin1(c.username));
        ASSERT_NE(row, nullptr) << c.username;
        EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("suggestionName"))->text(), QString::fromLatin1(c.shownName));
        auto* handle = row->findChild<QLabel*>(QStringLiteral("suggestionUsername"));
        EXPECT_EQ(handle ? handle->text() : QString(), c.handle ? QString::fromLatin1(c.handle) : QString()) << c.username;
        EXPECT_NE(row->findChild<QLabel*>(QStringLiteral("suggestionAvatar")), nullptr) << c.username;
        EXPECT_GE(row->findChild<QLabel*>(QStringLiteral("suggestionName"))->font().weight(), QFont::DemiBold);
    }
    grabToPng(window.get(), QStringLiteral("username_autocomplete_suggestions"));
}

// The card is white in every theme, and its rows read on it in the dark
// theme too: the program's light label colour left "bob" grey on white.
TEST_F(UsernameAutocompleteTest, RowsReadOnTheWhiteCardInEveryTheme)
{
    const ThemeData theme = AppTheme::current();
    const QPalette palette = QApplication::palette();
    const auto restore = qScopeGuard([&] {
        AppTheme::setCurrent(theme);
        QApplication::setPalette(palette);
        qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
    });
    for (const AppThemeOption option : {AppThemeOption::lightOceanBlue, AppThemeOption::dark}) {
        SCOPED_TRACE(option == AppThemeOption::dark ? "dark" : "light");
        AppTheme::setCurrent(AppTheme::forOption(option));
        QApplication::setPalette(AppTheme::current().palette());
        qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
        field->clear();
        typeAndAnswer(QStringLiteral("ra"));
        ASSERT_TRUE(field->isPanelOpen());
        QWidget* shownCard = card();
        ASSERT_TRUE(shownCard);
        const QImage image = shownCard->grab().toImage();
        for (const char* label : {"suggestionName", "suggestionUsername"}) {
            auto* text = rowOf(QStringLiteral("rana_h"))->findChild<QLabel*>(QLatin1String(label));
            ASSERT_TRUE(text) << label;
            const QRect area(text->mapTo(shownCard, QPoint(0, 0)) * image.devicePixelRatio(),
                             text->size() * image.devicePixelRatio());
            EXPECT_GE(test::textContrast(image, area), 4.5) << label;
        }
    }
}

TEST_F(UsernameAutocompleteTest, TheCardSitsUnderTheFieldAndScrollsBeyond200Pixels)
{
    for (int i = 0; i < 10; ++i)
        directory->people.append(person(qPrintable(QStringLiteral("ra_%1").arg(i)), qPrintable(QStringLiteral("Ra %1").arg(i))));
    typeAndAnswer(QStringLiteral("ra"));
    ASSERT_TRUE(field->isPanelOpen());
    ASSERT_NE(card(), nullptr);
    const QRect fieldRect(field->mapTo(window.get(), QPoint(0, 0)), field->size());
    const QRect cardRect(card()->mapTo(window.get(), QPoint(0, 0)), card()->size());
    EXPECT_EQ(cardRect.top(), fieldRect.bottom() + 1 + 4);
    EXPECT_EQ(cardRect.left(), fieldRect.left());
    EXPECT_EQ(cardRect.width(), fieldRect.width());
    EXPECT_EQ(cardRect.height(), 200);
    EXPECT_EQ(field->suggestionList()->count(), 10);  // the directory's limit
    EXPECT_GT(field->suggestionList()->verticalScrollBar()->maximum(), 0);

    // The card follows the field when the window is resized or the field moves
    // (as a scrolled form moves it).
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"window resized", [&] { window->resize(700, 420); }},
        {"field moved", [&] { field->move(field->x() + 30, field->y() + 50); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        QCoreApplication::processEvents();
        const QPoint at = field->mapTo(window.get(), QPoint(0, field->height() + 4));
        EXPECT_EQ(card()->geometry().topLeft(), at) << what;
        EXPECT_EQ(card()->width(), field->width()) << what;
    }
}

TEST_F(UsernameAutocompleteTest, APressChoosesARowOrClosesTheCard)
{
    typeAndAnswer(QStringLiteral("ra"));
    ASSERT_TRUE(field->isPanelOpen());
    // A press outside the card closes it and keeps the text.
    QTest::mouseClick(layer(), Qt::LeftButton, {}, QPoint(window->width() - 5, window->height() - 5));
    EXPECT_FALSE(field->isPanelOpen());
    EXPECT_EQ(field->text(), QStringLiteral("ra"));

    // Pressing the field with text and suggestions opens it again.
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(field->isPanelOpen());

    // A press on a row takes its user name, closes the card, drops the focus
    // and satisfies the form; one more letter does not.
    QListWidget* list = field->suggestionList();
    QListWidgetItem* item = list->item(0);
    const QString chosen = item->data(Qt::UserRole).toString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    EXPECT_EQ(field->text(), chosen);
    EXPECT_EQ(field->confirmedUsername(), chosen);
    EXPECT_FALSE(field->isPanelOpen());
    EXPECT_FALSE(field->hasFocus());
    EXPECT_TRUE(field->validationError().isEmpty());
    EXPECT_EQ(directory->searched, QStringList{QStringLiteral("ra")});  // taking a row searches nothing
    field->setFocus();
    field->end(false);
    QTest::keyClicks(field, QStringLiteral("x"));
    EXPECT_EQ(field->validationError(), QStringLiteral("Please select a username from the suggestions."));
}

TEST_F(UsernameAutocompleteTest, ProgressShowsWhileTheDirectoryWorks)
{
    typeAndAnswer(QStringLiteral("ra"));
    ASSERT_TRUE(field->isPanelOpen());
    EXPECT_FALSE(field->isSearching());
    EXPECT_TRUE(clearButtonShown());

    // A new search over an open card: progress in the field and in place of the rows.
    QTest::keyClicks(field, QStringLiteral("n"));
    EXPECT_TRUE(field->isSearching());
    EXPECT_FALSE(clearButtonShown());
    EXPECT_TRUE(field->findChild<BusySpinner*>()->isVisible());
    EXPECT_FALSE(field->suggestionList()->isVisible());
    directory->answerAll();
    EXPECT_FALSE(field->isSearching());
    EXPECT_FALSE(field->findChild<BusySpinner*>()->isVisible());
    ASSERT_TRUE(field->isPanelOpen());
    EXPECT_TRUE(field->suggestionList()->isVisible());
    EXPECT_EQ(field->suggestionList()->count(), 2);  // rana_h, ranim

    // The clear button empties the field, forgets the name and closes the card.
    field->selectSuggestion(QStringLiteral("ranim"));
    for (auto* b : field->findChildren<QToolButton*>())
        if (b->isVisible()) QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(field->confirmedUsername().isEmpty());
}

TEST_F(UsernameAutocompleteTest, EnterChecksTheTypedNameWithTheDirectory)
{
    struct Case {
        const char* typed;
        const char* typedOn;  // after Enter, before the directory answers
        const char* textAfter;
        const char* confirmedAfter;
        int refusals;
    };
    const std::vector<Case> cases{
        {"karim", "", "karim", "karim", 0},     // exact name, not chosen from the list
        {"Karim", "", "", "", 1},               // letter case counts
        {"nobody", "", "", "", 1},
        // An answer about a name typed on from is no answer about the field's:
        // nothing typed is cleared, nothing untold confirmed.
        {"nobod", "y", "nobody", "", 0},
        {"karim", "a", "karima", "", 0},
    };
    for (const Case& c : cases) {
        field->clear();
        QSignalSpy refused(field, &SupabaseUsernameAutocomplete::directoryRefused);
        typeAndAnswer(QString::fromLatin1(c.typed));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_FALSE(field->isPanelOpen()) << c.typed;
        EXPECT_TRUE(field->isValidating()) << c.typed;
        QTest::keyClicks(field, QString::fromLatin1(c.typedOn));
        directory->answerAll();
        EXPECT_FALSE(field->isValidating()) << c.typed;
        EXPECT_EQ(field->text(), QString::fromLatin1(c.textAfter)) << c.typed;
        EXPECT_EQ(field->confirmedUsername(), QString::fromLatin1(c.confirmedAfter)) << c.typed;
        ASSERT_EQ(refused.count(), c.refusals) << c.typed;
        if (c.refusals)
            EXPECT_EQ(refused.first().first().toString(),
                      QStringLiteral("Username does not exist in Supabase. Please select from the suggestions."));
    }
}

TEST_F(UsernameAutocompleteTest, LeavingTheScreenClosesTheCardAndLateAnswersChangeNothing)
{
    typeAndAnswer(QStringLiteral("ra"));
    ASSERT_TRUE(field->isPanelOpen());
    field->hide();
    EXPECT_FALSE(field->isPanelOpen());
    EXPECT_EQ(layer(), nullptr);
    QCoreApplication::processEvents();

    field->show();
    QTest::keyClicks(field, QStringLiteral("m"));
    ASSERT_EQ(directory->pending.size(), 1u);
    delete field;
    field = nullptr;
    directory->answerAll();  // the answer finds no field and nothing breaks
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("usernameSuggestionLayer")), nullptr);
}

// The form leads the field with an "@" icon: the typed name starts past it
// in both directions, also while the directory works and after it answers.
TEST_F(UsernameAutocompleteTest, TypedTextNeverRunsUnderTheLeadingIcon)
{
    constexpr int kIcon = 18;
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        field->clear();
        field->setLayoutDirection(direction);
        leadFieldWith(field, MaterialIcons::icon(0xe0e6, Qt::black, kIcon), kIcon);
        const auto textStartsPastTheIcon = [&] {
            QStyleOptionFrame option;
            option.initFrom(field);
            const QRect text = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field)
                                   .marginsRemoved(field->textMargins());
            // The icon is painted 8 pixels in from the leading edge.
            return direction == Qt::LeftToRight ? text.left() >= 8 + kIcon : text.right() <= field->width() - 8 - kIcon;
        };
        EXPECT_TRUE(textStartsPastTheIcon());
        QTest::keyClicks(field, QStringLiteral("ra"));
        ASSERT_TRUE(field->isSearching());
        EXPECT_TRUE(textStartsPastTheIcon()) << "while searching";
        directory->answerAll();
        QCoreApplication::processEvents();
        EXPECT_TRUE(textStartsPastTheIcon()) << "after the answer";
    }
}

}  // namespace
}  // namespace orvo::test
