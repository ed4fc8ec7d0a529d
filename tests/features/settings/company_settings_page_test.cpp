// The company page over a real business file and real picture files: what a
// save keeps, the logo as an edit by identity, a file that is no picture, a
// failed read, and grabs in both languages.
#include "app/data/repositories/local_settings_repository.h"
#include "app/features/settings/pages/company_settings_page.h"
#include "tests/features/settings/settings_services_fixture.h"
#include "app/l10n/app_localizations.h"
#include "app/widgets/enhanced_snack_bar.h"
#include "app/widgets/notification_card.h"
#include "tests/features/core/feature_test_fixture.h"
#include "tests/pages/page_test_theme.h"
#include "tests/support/screenshot.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

namespace orvo::test {
namespace {

class CompanySettingsPageTest : public FeatureTest {
protected:
    void SetUp() override
    {
        FeatureTest::SetUp();
        applyTheme();
    }
    void TearDown() override
    {
        page.reset();
        QCoreApplication::processEvents();
        AppLocalizations::setActiveLocale(QStringLiteral("en"));
        FeatureTest::TearDown();
    }
    CompanySettingsPage& open(const char* locale = "en")
    {
        AppLocalizations::setActiveLocale(QString::fromLatin1(locale));
        page.reset();
        SettingsPageContext context;
        context.onSettingsChanged = [this] { ++changes; };
        CompanySettingsPage::Options options;
        options.pickImage = [this](QWidget*) { return picked; };
        page = std::make_unique<CompanySettingsPage>(test::settingsServices(), context, options);
        page->resize(1000, 420);
        page->show();
        QCoreApplication::processEvents();
        return *page;
    }
    QString picture(const char* name, bool alpha)
    {
        QImage image(400, 200, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        image.fill(alpha ? QColor(0, 120, 200, 128) : QColor(200, 80, 0));
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(image.save(path));
        return path;
    }
    void pick(const QString& path)
    {
        picked = path;
        bool finished = false;
        auto connection = QObject::connect(page.get(), &CompanySettingsPage::logoPickFinished, [&] { finished = true; });
        page->uploadButton()->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 30000));
        QObject::disconnect(connection);
    }
    std::optional<bool> save()
    {
        std::optional<bool> answer;
        page->saveSettings([&](bool saved) { answer = saved; });
        return answer;
    }
    static QString snackText()
    {
        NotificationCard* card = EnhancedSnackBar::current();
        return card ? card->message() : QString();
    }
    static AppSettings stored() { return LocalSettingsRepository().load().value(); }

    QTemporaryDir dir;
    std::optional<QString> picked;
    int changes = 0;
    std::unique_ptr<CompanySettingsPage> page;
};

TEST_F(CompanySettingsPageTest, ANameChangeKeepsEveryPointOfSaleSetting)
{
    AppSettings s;
    s.paymentMethods = {QStringLiteral("Cash"), QStringLiteral("Card")};
    s.usdRoundingIncrement = 0.05;
    s.enablePosReturns = true;
    s.requirePosSessionBeforeSelling = false;
    s.productTileStyle = QStringLiteral("overlay");
    ASSERT_TRUE(LocalSettingsRepository().save(s).isOk());
    open();
    EXPECT_FALSE(page->hasUnsavedChanges());
    page->companyNameField()->selectAll();
    QTest::keyClicks(page->companyNameField(), QStringLiteral("Cedar Shop"));
    EXPECT_TRUE(page->hasUnsavedChanges());
    EXPECT_GT(changes, 0);
    EXPECT_EQ(save(), true);
    // Said once the disk confirmed the save.
    EXPECT_TRUE(QTest::qWaitFor([] { return snackText() == QStringLiteral("Company settings saved"); }, 30000))
        << snackText().toStdString();
    EXPECT_FALSE(page->hasUnsavedChanges());
    AppSettings expected = s;
    expected.companyName = QStringLiteral("Cedar Shop");
    EXPECT_EQ(stored(), expected);

    // An empty name is stored as it stands.
    page->companyNameField()->clear();
    EXPECT_EQ(save(), true);
    EXPECT_EQ(stored().companyName, QString());
}

// What a sync stored while the page was open stays: only the field the user
// changed goes over it, and the page then shows the row as stored.
TEST_F(CompanySettingsPageTest, ASaveWritesOnlyTheFieldsChangedHereOverWhatASyncBrought)
{
    AppSettings s;
    s.companyName = QStringLiteral("Old Name");
    s.serverName = QStringLiteral("Rima");
    s.logo = QByteArray("old-logo");
    ASSERT_TRUE(LocalSettingsRepository().save(s).isOk());
    open();
    // The business's row, pulled by a sync meanwhile.
    AppDatabase::getInstance().connection().execute(
        "UPDATE settings SET company_name = 'Cedar Shop', logo = ?, is_pushed = 1", {QByteArray("new-logo")});
    page->serverNameField()->selectAll();
    QTest::keyClicks(page->serverNameField(), QStringLiteral("Karim"));
    EXPECT_EQ(save(), true);
    const AppSettings after = stored();
    EXPECT_EQ(after.companyName, QStringLiteral("Cedar Shop"));
    EXPECT_EQ(after.logo, QByteArray("new-logo"));
    EXPECT_EQ(after.serverName, QStringLiteral("Karim"));
    EXPECT_EQ(page->companyNameField()->text(), QStringLiteral("Cedar Shop"));
    EXPECT_FALSE(page->hasUnsavedChanges());
}

TEST_F(CompanySettingsPageTest, EveryPickedLogoIsAnEditAndARemovedOneStaysRemoved)
{
    open();
    const QString opaque = picture("logo.png", false);
    pick(opaque);
    ASSERT_TRUE(page->logo().has_value());
    EXPECT_TRUE(page->logo()->startsWith("\xFF\xD8"));  // JPEG without transparency
    EXPECT_EQ(page->uploadButton()->text(), QStringLiteral("Change Logo"));
    EXPECT_TRUE(page->removeButton()->isVisible());
    EXPECT_EQ(save(), true);
    EXPECT_FALSE(page->hasUnsavedChanges());
    const QByteArray first = *stored().logo;
    pick(opaque);  // the same file again
    EXPECT_EQ(*page->logo(), first);
    EXPECT_TRUE(page->hasUnsavedChanges());
    EXPECT_EQ(save(), true);

    pick(picture("clear.png", true));
    EXPECT_TRUE(page->logo()->startsWith("\x89PNG"));
    grabToPng(page.get(), QStringLiteral("company_settings_with_logo"));

    page->removeButton()->click();
    EXPECT_TRUE(page->hasUnsavedChanges());
    EXPECT_EQ(save(), true);
    EXPECT_FALSE(stored().logo.has_value());
    open();
    EXPECT_EQ(page->uploadButton()->text(), QStringLiteral("Upload Logo"));
    EXPECT_FALSE(page->removeButton()->isVisible());
    page->removeButton()->click();  // nothing to remove: no edit
    EXPECT_FALSE(page->hasUnsavedChanges());
}

TEST_F(CompanySettingsPageTest, AFileThatIsNoPictureIsRefusedAndACancelChangesNothing)
{
    open();
    const QString text = dir.filePath(QStringLiteral("notes.png"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture at all");
    file.close();
    pick(text);
    EXPECT_FALSE(page->logo().has_value());
    EXPECT_FALSE(page->hasUnsavedChanges());
    EXPECT_EQ(snackText(), QStringLiteral("The chosen file is not a picture that can be read"));
    pick(dir.filePath(QStringLiteral("missing.png")));
    EXPECT_FALSE(page->hasUnsavedChanges());
    picked.reset();
    page->uploadButton()->click();
    EXPECT_FALSE(page->hasUnsavedChanges());
    EXPECT_EQ(changes, 0);
}

TEST_F(CompanySettingsPageTest, AnUnreadableFileShowsStandInsAndSavesNothingOverIt)
{
    execute("ALTER TABLE settings RENAME TO settings_away");
    open();
    EXPECT_EQ(page->companyNameField()->text(), QStringLiteral("My Company"));
    EXPECT_EQ(page->serverNameField()->text(), QStringLiteral("Administrator"));
    EXPECT_TRUE(page->hasUnsavedChanges());
    EXPECT_EQ(save(), false);
    EXPECT_EQ(snackText(), QStringLiteral("Error saving settings: Load settings failed"));
    execute("ALTER TABLE settings_away RENAME TO settings");

    execute("CREATE TRIGGER refuse_settings BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'disk refused'); END");
    EXPECT_EQ(save(), false);
    EXPECT_EQ(snackText(), QStringLiteral("Error saving settings: Save settings failed"));
    EXPECT_TRUE(page->hasUnsavedChanges());
}

TEST_F(CompanySettingsPageTest, MessagesSpeakThePageLanguage)
{
    const struct {
        const char* locale;
        const char* refusedPicture;
        const char* saved;
        const char* failed;
    } cases[] = {
        {"en", "The chosen file is not a picture that can be read", "Company settings saved",
         "Error saving settings: Save settings failed"},
        {"ar", "الملف المختار ليس صورة يمكن قراءتها", "تم حفظ إعدادات الشركة", "خطأ في حفظ الإعدادات: Save settings failed"},
    };
    const QString notes = dir.filePath(QStringLiteral("notes.png"));
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture at all");
    file.close();
    for (const auto& c : cases) {
        open(c.locale);
        EXPECT_EQ(page->uploadButton()->text(),
                  QString::fromUtf8(qstrcmp(c.locale, "en") == 0 ? "Upload Logo" : "رفع الشعار"));
        pick(notes);
        EXPECT_EQ(snackText(), QString::fromUtf8(c.refusedPicture));
        QTest::keyClicks(page->companyNameField(), QStringLiteral(" Shop"));
        EXPECT_EQ(save(), true) << c.locale;
        EXPECT_TRUE(QTest::qWaitFor([&] { return snackText() == QString::fromUtf8(c.saved); }, 30000))
            << c.locale << ": " << snackText().toStdString();

        execute("CREATE TRIGGER refuse_insert BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'disk refused'); END");
        execute("CREATE TRIGGER refuse_update BEFORE UPDATE ON settings BEGIN SELECT RAISE(ABORT, 'disk refused'); END");
        QTest::keyClicks(page->companyNameField(), QStringLiteral("s"));
        EXPECT_EQ(save(), false) << c.locale;
        EXPECT_EQ(snackText(), QString::fromUtf8(c.failed));
        EXPECT_TRUE(page->hasUnsavedChanges());
        execute("DROP TRIGGER refuse_insert");
        execute("DROP TRIGGER refuse_update");
    }
}

TEST_F(CompanySettingsPageTest, GrabsInBothLanguages)
{
    AppSettings s;
    s.companyName = QStringLiteral("Cedar Shop");
    ASSERT_TRUE(LocalSettingsRepository().save(s).isOk());
    for (const char* locale : {"en", "ar"}) {
        open(locale);
        grabToPng(page.get(), QStringLiteral("company_settings_") + QString::fromLatin1(locale));
        // The upload icon stands out from the button it sits on.
        const QImage icon = page->uploadButton()->icon().pixmap(18, 18).toImage();
        QColor ink;
        for (int y = 0; y < icon.height() && !ink.isValid(); ++y) {
            for (int x = 0; x < icon.width(); ++x) {
                if (qAlpha(icon.pixel(x, y)) == 255) {
                    ink = QColor(icon.pixel(x, y));
                    break;
                }
            }
        }
        ASSERT_TRUE(ink.isValid());
        const QImage face = page->uploadButton()->grab().toImage();
        const QColor behind(face.pixel(4, face.height() / 2));
        EXPECT_GT(std::abs(ink.lightness() - behind.lightness()), 80)
            << locale << ": icon " << ink.name().toStdString() << " on " << behind.name().toStdString();
    }
}

}  // namespace
}  // namespace orvo::test
