// The group editor and the member picker offscreen on a real business file:
// capacity text, the picture from a real file, a refused non-image, a
// repeated name, an emptied field on edit, and ticks hidden by a search.
#include "app/features/contacts/services/group_service.h"
#include "app/features/contacts/widgets/group_editor.h"
#include "app/features/contacts/widgets/group_member_picker.h"
#include "app/l10n/locale_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_style_sheet.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "tests/data/data_service/data_service_fixture.h"
#include "tests/support/readability.h"
#include "tests/support/screenshot.h"

#include <QComboBox>
#include <QFile>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace orvo::test {
namespace {

// Drives the group editor and the member picker without a user and checks what they store or
// return. The fixture puts a GroupService on the database of its base class, and each editor gets
// that service with a function that answers the picture request with a fixed path. A test fills
// the fields, calls save() and reads the groups back through stored(), so it judges what reached
// the database; refusals are read from the current snack bar card. The capacity and picker tests
// need no database and work on values built in memory.
class GroupEditorTest : public DataServiceFixture {
protected:
    // An editor whose picker hands back `picked`.
    std::unique_ptr<GroupEditor> editor(std::optional<Group> group = std::nullopt, QString picked = {})
    {
        // The path is captured by value, because the editor calls the function later, when this
        // method has long returned.
        return std::make_unique<GroupEditor>(*groups, std::move(group), nullptr,
                                             [picked](QWidget*) { return picked; });
    }
    // Reads from the service at each call, so a test sees the state after its last save and not an
    // earlier copy.
    [[nodiscard]] std::vector<Group> stored() const { return groups->getAllGroups(); }
    // With no card on screen the result is an empty string, which matches none of the expected
    // messages, so a missing card fails the comparison instead of crashing.
    [[nodiscard]] static QString lastMessage()
    {
        auto* card = EnhancedSnackBar::current();
        return card ? card->message() : QString();
    }

    void SetUp() override
    {
        // The base has to come first: the service is built on *db, which must exist by then.
        DataServiceFixture::SetUp();
        groups = std::make_unique<GroupService>(*db);
    }
    void TearDown() override
    {
        // The service goes before the database it was built on; the other way round it would be
        // left with a dangling reference.
        groups.reset();
        DataServiceFixture::TearDown();
    }

    std::unique_ptr<GroupService> groups;
};

TEST(GroupCapacityTest, WholeNumbersWithBlanksAndSignOnly)
{
    // Blanks around the number and a plus sign are accepted, a blank inside it is not. Digits of
    // other scripts count by their value: U+0661 U+0665 is 15 and U+06F3 is 3. Empty text and
    // "ten" both give no value, so a caller that treats them differently must look at the text
    // itself.
    const struct {
        const char* text;
        std::optional<qint64> capacity;
    } cases[] = {{" 15 ", 15}, {"15", 15}, {"+7", 7}, {"1.5", std::nullopt}, {"ten", std::nullopt},
                 {"", std::nullopt}, {"1 5", std::nullopt}, {"\u0661\u0665", 15}, {"\u06F3", 3}};
    for (const auto& c : cases) EXPECT_EQ(groupCapacityFromText(QString::fromUtf8(c.text)), c.capacity) << c.text;
}

TEST_F(GroupEditorTest, SavesNameTypeCapacityAndAPictureScaledTo300Wide)
{
    const QString picture = dir.filePath(QStringLiteral("wide.png"));
    // The picture is four times the kept width, so the factor is 300 / 1200 and the height of 800
    // becomes 200.
    QImage image(1200, 800, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture));
    auto e = editor(std::nullopt, picture);
    e->pickImage();
    e->nameField()->setText(QStringLiteral(" Yoga "));
    e->capacityField()->setText(QStringLiteral(" 15 "));
    // The type is found by the enum value stored with the entry, so neither the order of the box
    // nor its translated text matters.
    e->typeBox()->setCurrentIndex(e->typeBox()->findData(int(GroupType::gymClass)));
    ASSERT_TRUE(e->save());
    const auto groups = stored();
    ASSERT_EQ(groups.size(), 1u);
    // The name is stored with the blanks as typed; the capacity, typed with blanks as well, is
    // read as the number 15.
    EXPECT_EQ(groups[0].name, QStringLiteral(" Yoga "));
    EXPECT_EQ(groups[0].capacity, 15);
    EXPECT_EQ(groups[0].groupType, GroupType::gymClass);
    // A description never filled in is stored as no value, not as an empty string.
    EXPECT_FALSE(groups[0].description.has_value());
    ASSERT_TRUE(groups[0].image.has_value());
    const QImage kept = QImage::fromData(*groups[0].image, "JPEG");
    EXPECT_EQ(kept.size(), QSize(300, 200));
    EXPECT_EQ(e->saved()->capacity, 15);
    // saved() holds the group as it was entered, without the id the database gave it; whoever
    // needs the id must read the group back.
    EXPECT_FALSE(e->saved()->id.has_value());
}

TEST_F(GroupEditorTest, RefusesBlankNameTextFileAndRepeatedNameKeepingTheEntries)
{
    auto blank = editor();
    // Blanks alone count as no name, although blanks around a real name are kept.
    blank->nameField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(blank->save());
    // The editor is never shown here, so isVisible() would be false in any case; isHidden() tells
    // whether the label itself is hidden.
    EXPECT_FALSE(blank->nameError()->isHidden());

    // The file is called .png but holds words, so the refusal has to come from reading the
    // contents and not from the extension.
    const QString text = dir.filePath(QStringLiteral("notes.png"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("just some words, not a picture");
    file.close();
    auto notImage = editor(std::nullopt, text);
    notImage->pickImage();
    notImage->nameField()->setText(QStringLiteral("Chess"));
    notImage->capacityField()->setText(QStringLiteral("15"));
    EXPECT_FALSE(notImage->save());
    EXPECT_EQ(lastMessage(), QStringLiteral("Error saving group"));
    EXPECT_TRUE(stored().empty());
    // After a refusal the button must work again and the fields stay filled, so the user can
    // correct the entry and retry.
    EXPECT_TRUE(notImage->saveButton()->isEnabled());
    EXPECT_EQ(notImage->nameField()->text(), QStringLiteral("Chess"));

    (void)groups->createGroup(QStringLiteral("Gone"), {}, GroupType::club, {}, {});
    // A deleted group is no longer listed, yet its name stays taken: saving "Gone" again is
    // refused.
    ASSERT_TRUE(groups->deleteGroup(stored()[0].id.value()));
    auto repeated = editor();
    repeated->nameField()->setText(QStringLiteral("Gone"));
    EXPECT_FALSE(repeated->save());
    EXPECT_EQ(lastMessage(), QStringLiteral("Error saving group"));

    // A capacity that is no whole number is refused with its reason and the
    // form kept; it was once stored as "unlimited", clearing a kept capacity.
    auto chess = editor();
    chess->nameField()->setText(QStringLiteral("Chess"));
    // The second entry ends in a capital letter O, not a zero. "-2" is a whole number, but it is
    // refused with the same message.
    for (const char* typed : {"1.5", "3O", "-2"}) {
        chess->capacityField()->setText(QString::fromLatin1(typed));
        EXPECT_FALSE(chess->save()) << typed;
        EXPECT_EQ(lastMessage(), QStringLiteral("Capacity must be a whole number, or empty for unlimited")) << typed;
        EXPECT_TRUE(stored().empty()) << typed;
        EXPECT_TRUE(chess->saveButton()->isEnabled());
    }
    // Here empty text means unlimited and is saved, unlike "1.5", though groupCapacityFromText
    // gives no value for either.
    chess->capacityField()->setText(QString());
    ASSERT_TRUE(chess->save());
    EXPECT_FALSE(stored()[0].capacity.has_value());
}

TEST_F(GroupEditorTest, EditKeepsThePictureAndEmptiedFieldsClear)
{
    // These bytes are no real image. If saving decoded and encoded an untouched picture again, the
    // comparison at the end would fail.
    const qint64 id = groups->createGroup(QStringLiteral("Choir"), QStringLiteral("Fridays"), GroupType::club, 30,
                                          QByteArray("picture"));
    // Given a stored group, the editor opens in edit mode with the fields filled, and save()
    // changes that group under its id.
    auto e = editor(groups->getGroupById(id));
    EXPECT_EQ(e->capacityField()->text(), QStringLiteral("30"));
    e->descriptionField()->setPlainText(QString());
    e->capacityField()->setText(QString());
    ASSERT_TRUE(e->save());
    const auto g = groups->getGroupById(id);
    // An emptied field must overwrite the old value with none; if it were taken as "not changed",
    // "Fridays" and 30 would survive.
    EXPECT_FALSE(g->description.has_value());
    EXPECT_FALSE(g->capacity.has_value());
    EXPECT_EQ(g->image, QByteArray("picture"));
    EXPECT_EQ(g->groupType, GroupType::club);
}

// Every text of the editor reads, in English and Arabic, in the light and
// the dark theme (whose primary, behind the save button, is a light grey).
TEST_F(GroupEditorTest, ReadsInEnglishAndArabicInEveryTheme)
{
    const qint64 id = groups->createGroup(QStringLiteral("Morning Yoga"), QStringLiteral("Beginners, mats provided"),
                                          GroupType::gymClass, 20, std::nullopt);
    // Theme and palette are shared by the whole process, so both are copied before the first
    // change and put back after the loops.
    const ThemeData theme = AppTheme::current();
    const QPalette palette = QApplication::palette();
    for (const AppThemeOption option : {AppThemeOption::lightOceanBlue, AppThemeOption::dark}) {
        // The theme is set first, because the palette and the style sheet on the next lines are
        // built from AppTheme::current().
        AppTheme::setCurrent(AppTheme::forOption(option));
        QApplication::setPalette(AppTheme::current().palette());
        qApp->setStyleSheet(ThemeStyleSheet::build(AppTheme::current()));
        for (const char* language : {"en", "ar"}) {
            const bool arabic = QString::fromLatin1(language) == QLatin1String("ar");
            SCOPED_TRACE(std::string(language) + (option == AppThemeOption::dark ? " dark" : " light"));
            // Language and direction are two separate settings, and both must stand before the
            // editor is built with its texts.
            LocaleService::instance().setLocale(QString::fromLatin1(language), false);
            QGuiApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
            auto e = editor(groups->getGroupById(id));
            e->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(e.get()));
            EXPECT_EQ(e->windowTitle(), arabic ? QStringLiteral("تعديل المجموعة") : QStringLiteral("Edit Group"));
            auto* save = e->findChild<QPushButton*>(QStringLiteral("saveButton"));
            EXPECT_EQ(save->text(), arabic ? QStringLiteral("تحديث") : QStringLiteral("Update"));
            // Cancel and the save stand in one height, and Cancel is not filled as the save is.
            QPushButton* cancel = nullptr;
            // Cancel is found by its text in the current language, which also shows that the text
            // was translated.
            for (auto* b : e->findChildren<QPushButton*>())
                if (b->text() == (arabic ? QStringLiteral("إلغاء") : QStringLiteral("Cancel"))) cancel = b;
            ASSERT_TRUE(cancel);
            EXPECT_EQ(cancel->height(), save->height());
            // Takes the colour eight pixels from the left edge at half height, to hit the fill and
            // not the text. The point is scaled by the device pixel ratio, as the grabbed image
            // counts device pixels.
            const auto middleOf = [](QPushButton* b) {
                const QImage face = b->grab().toImage();
                return face.pixelColor(QPointF(QPointF(8, b->height() / 2.0) * face.devicePixelRatio()).toPoint()).rgb();
            };
            EXPECT_EQ(middleOf(save), AppTheme::current().scheme.primary.rgb());
            EXPECT_NE(middleOf(cancel), AppTheme::current().scheme.primary.rgb());
            {
                // The picker lives in a block of its own, so it is gone before the editor is
                // examined and grabbed.
                GroupMemberPicker picker({}, QStringLiteral("Swim"));
                picker.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
                QPushButton* pickerCancelByText = nullptr;
                for (auto* b : picker.findChildren<QPushButton*>())
                    if (b->text() == (arabic ? QStringLiteral("إلغاء") : QStringLiteral("Cancel"))) pickerCancelByText = b;
                ASSERT_TRUE(pickerCancelByText);
                EXPECT_EQ(pickerCancelByText->height(), picker.addButton()->height());
            }
            // The program's wheel filter, installed at start, keeps the type box from turning under the wheel.
            QStringList findings = unreadableTexts(e.get());
            // Drops just the findings with this ending; whatever else was found still fails the
            // check and is printed line by line.
            findings.removeIf([](const QString& f) { return f.endsWith(QLatin1String("turns under the wheel")); });
            EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
            grabToPng(e.get(), QStringLiteral("group_editor_%1%2")
                                   .arg(QString::fromLatin1(language), option == AppThemeOption::dark ? "_dark" : ""));
        }
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    LocaleService::instance().setLocale(QStringLiteral("en"), false);
    qApp->setStyleSheet(QString());
    AppTheme::setCurrent(theme);
    QApplication::setPalette(palette);
}

// The picker searches as the contacts list does: an Arabic name typed
// without its hamza, a phone in Arabic-Indic digits. Under an Arabic name
// its phone reads as written, the sign before the digits.
TEST(GroupMemberPickerTest, ArabicNamesAndPhonesAreFoundAndReadWhole)
{
    Contact ahmad;
    ahmad.id = QStringLiteral("a");
    ahmad.name = QStringLiteral("أحمد سعيد");
    ahmad.phoneNumber = QStringLiteral("+96171111111");
    const std::vector<Contact> offered{ahmad};
    // The second search is 7111 in Arabic-Indic digits. The third lies inside +96171111111, so a
    // phone is found by any part and not just by its beginning.
    for (const char* search : {"احمد", "٧١١١", "71111"})
        EXPECT_EQ(filterGroupCandidates(offered, QString::fromUtf8(search)).size(), 1u) << search;
    // The percent sign is an ordinary character here; taken as a wildcard it would match the
    // contact.
    EXPECT_TRUE(filterGroupCandidates(offered, QStringLiteral("%")).empty());

    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        GroupMemberPicker picker(offered, QStringLiteral("Swim"));
        picker.setLayoutDirection(direction);
        ASSERT_EQ(picker.list()->count(), 1);
        // Drawn as the list draws an item: its line break a line separator.
        QString row = picker.list()->item(0)->text();
        row.replace(QLatin1Char('\n'), QChar::LineSeparator);
        const qsizetype plus = row.indexOf(QLatin1Char('+'));
        ASSERT_GE(plus, 0);
        // The row is laid out by hand because the order on screen exists only after the
        // bidirectional reordering; the string itself would look right in both directions.
        QTextLayout layout(row, picker.list()->font());
        QTextOption option;
        option.setTextDirection(direction);
        layout.setTextOption(option);
        layout.beginLayout();
        // With 10000 as width no line wraps, so the line separator is what breaks the row.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) line.setLineWidth(10000);
        layout.endLayout();
        // Gives the x of a single character by its position in the string, taken from its glyph
        // after reordering.
        const auto left = [&](qsizetype at) { return layout.glyphRuns(int(at), 1).front().boundingRect().left(); };
        // Sign, first digit and the later "7111" must stand at growing x in both page directions.
        // On a right-to-left page an unprotected number could show its plus sign behind the
        // digits.
        EXPECT_LT(left(plus), left(plus + 1)) << int(direction);
        EXPECT_LT(left(plus + 1), left(row.indexOf(QStringLiteral("7111")))) << int(direction);
    }
}

TEST(GroupMemberPickerTest, TicksHiddenBySearchAreStillAdded)
{
    std::vector<Contact> offered;
    for (const auto& [id, name, phone] : {std::tuple{"a", "Rana Haddad", "+96170111222"},
                                          std::tuple{"b", "Omar", "+96103444555"},
                                          std::tuple{"c", "Lina", ""}}) {
        Contact c;
        c.id = QString::fromLatin1(id);
        c.name = QString::fromLatin1(name);
        // An empty phone leaves the field unset, so the list also holds a contact without a number
        // and the filter has to cope with it.
        if (*phone) c.phoneNumber = QString::fromLatin1(phone);
        offered.push_back(c);
    }
    // Names match on any part and without regard to case, "HADD" in "Rana Haddad".
    EXPECT_EQ(filterGroupCandidates(offered, QStringLiteral("HADD")).size(), 1u);
    EXPECT_EQ(filterGroupCandidates(offered, QStringLiteral("03444")).size(), 1u);
    // The search text is not trimmed: with its leading blank it is no part of "Omar".
    EXPECT_EQ(filterGroupCandidates(offered, QStringLiteral(" omar")).size(), 0u);
    Contact arabic;
    arabic.id = QStringLiteral("d");
    arabic.name = QString::fromUtf16(u"\u0625\u064A\u0645\u0627\u0646 \u0645\u0635\u0637\u0641\u0649");
    arabic.phoneNumber = QStringLiteral("+96176123456");
    std::vector<Contact> withArabic = offered;
    withArabic.push_back(arabic);
    // Typed without the hamza, with yeh for alef maqsura, or in Arabic-Indic digits.
    for (const char16_t* typed : {u"\u0627\u064A\u0645\u0627\u0646", u"\u0645\u0635\u0637\u0641\u064A", u"\u0667\u0666\u0661\u0662\u0663"}) {
        const auto found = filterGroupCandidates(withArabic, QString::fromUtf16(typed));
        // Exactly one hit among four contacts, so the folding of letters and digits must not widen
        // the search to the others.
        ASSERT_EQ(found.size(), 1u) << QString::fromUtf16(typed).toStdString();
        EXPECT_EQ(found[0].id, arabic.id);
    }

    GroupMemberPicker picker(offered, QStringLiteral("Swim"));
    EXPECT_EQ(picker.size(), QSize(500, 600));
    // With nothing ticked there is nothing to add, so the button is off and the bar with the count
    // is hidden.
    EXPECT_FALSE(picker.addButton()->isEnabled());
    EXPECT_TRUE(picker.selectionBar()->isHidden());
    // Ticked from the bottom up on purpose for the check of the order below: first Lina, then
    // Rana.
    picker.list()->item(2)->setCheckState(Qt::Checked);
    picker.list()->item(0)->setCheckState(Qt::Checked);
    picker.setSearchText(QStringLiteral("rana"));
    ASSERT_EQ(picker.list()->count(), 1);
    // The count comes from the ticks and not from the rows in view: Lina is hidden by the search
    // and still counted.
    EXPECT_EQ(picker.selectionBar()->text(), QStringLiteral("2 contact(s) selected"));
    picker.show();
    grabToPng(&picker, QStringLiteral("group_member_picker"));
    const auto chosen = picker.chosenContacts();
    ASSERT_EQ(chosen.size(), 2u);
    // The result follows the order of the offered contacts, not the order of ticking, and includes
    // the hidden Lina.
    EXPECT_EQ(chosen[0].name, QStringLiteral("Rana Haddad"));
    EXPECT_EQ(chosen[1].name, QStringLiteral("Lina"));
    // A search without a hit must leave a message in place of an empty list.
    picker.setSearchText(QStringLiteral("zzz"));
    EXPECT_EQ(picker.emptyLabel()->text(), QStringLiteral("No contacts found"));
}

}  // namespace
}  // namespace orvo::test
