// The loader of our modules: where it looks, what it refuses and why, and
// that the process's module is loaded and reported once. A small module of the
// test's own stands in for ours (fixture_module_entry.cpp).
#include "base/module_loader/module_loader.h"
#include "tests/base/module_loader/fixture_module_api.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstddef>

namespace {

using orvo::modules::ModuleSpec;
using orvo::modules::fixture::FixtureModuleApi;
using orvo::modules::fixture::kFixtureAbi;

// The build passes this path in as a string literal. The tests open the file in place or copy it
// under the name the spec asks for.
const QString kFixtureFile = QStringLiteral(ORVO_FIXTURE_MODULE_FILE);

// The form the loader's templates fill in: a null `api` means refused, with the reason in `error`.
// openModule is told only this type, so the table it expects is the one `api` points to.
struct LoadedFixtureModule {
    const FixtureModuleApi* api = nullptr;
    QString error;
};

// The fixture's table as a later build would see it: one call more.
struct LargerFixtureApi {
    int abi = kFixtureAbi;
    // The abi and the leading members match FixtureModuleApi, so size alone tells the two apart:
    // with 8-byte pointers, 32 here against the module's 24.
    std::size_t size = sizeof(LargerFixtureApi);
    int (*answer)() = nullptr;
    int (*more)() = nullptr;
};
struct LoadedLargerFixtureModule {
    const LargerFixtureApi* api = nullptr;
    QString error;
};

// The defaults describe the module as it really is, so each caller changes only what its case is
// about. `buildFolder` is a bare pointer: callers keep the QByteArray behind it in a named
// variable for as long as they use the spec.
ModuleSpec fixtureSpec(const char* entry = ORVO_FIXTURE_MODULE_ENTRY, int abi = kFixtureAbi,
                       const char* buildFolder = nullptr)
{
    // The second name is the one the loader's messages use, as in "is not the fixture module".
    return {"orvo_fixture_module_test.so", "fixture module", entry, abi, buildFolder};
}

// One result for both table types, so that openAsFixture and openAsLargerTable share a signature
// and fit the same column of cases.
struct LoadOutcome {
    bool loaded = false;
    QString error;
};

LoadOutcome openAsFixture(const ModuleSpec& spec, const QString& file)
{
    const auto loaded = orvo::modules::openModule<LoadedFixtureModule>(spec, file);
    if (loaded.api) {
        // Calling through the table shows that the library is still mapped after openModule
        // returns, not just that a pointer came back.
        EXPECT_EQ(loaded.api->answer(), 42);
    }
    return {loaded.api != nullptr, loaded.error};
}

// Calls nothing through the table: the module's own is shorter, and reading `more` from it would
// run past its end.
LoadOutcome openAsLargerTable(const ModuleSpec& spec, const QString& file)
{
    const auto loaded = orvo::modules::openModule<LoadedLargerFixtureModule>(spec, file);
    return {loaded.api != nullptr, loaded.error};
}

TEST(ModuleLoader, OpensItsModuleAndRefusesAnythingElseWithTheReason)
{
    ASSERT_TRUE(QFile::exists(kFixtureFile)) << kFixtureFile.toStdString();
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("orvo_fixture_module_test.so"));
    {
        // The inner block closes the file, so its text is flushed to disk before the loader opens
        // it.
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a shared library\n");
    }
    // The folder "gone" is never made, so the path fails at its directory already.
    const QString missing = dir.filePath(QStringLiteral("gone/orvo_fixture_module_test.so"));
    // A real shared library without the module's entry.
    const QString otherLibrary = QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Core.so.6");
    ASSERT_TRUE(QFile::exists(otherLibrary));
    const QString anotherBuild = kFixtureFile + QStringLiteral(" is from another build of the program");
    struct Case {
        const char* name;
        LoadOutcome (*open)(const ModuleSpec&, const QString&);
        ModuleSpec spec;
        QString file;
        bool loads;
        QString says;  // contained in the error
    };
    // The module's abi is 3 and two cases ask for 4. The first entry then answers null; the second
    // still hands out its table, so the loader must compare the table's abi itself. The last case
    // asks for 3 and is refused by size.
    const Case cases[] = {
        {"the module", openAsFixture, fixtureSpec(), kFixtureFile, true, {}},
        {"a missing file", openAsFixture, fixtureSpec(), missing, false, missing + QStringLiteral(" is missing")},
        {"a non-library", openAsFixture, fixtureSpec(), text, false, text},
        {"another library", openAsFixture, fixtureSpec(), otherLibrary, false,
         otherLibrary + QStringLiteral(" is not the fixture module")},
        {"another abi, answered with null", openAsFixture, fixtureSpec(ORVO_FIXTURE_MODULE_ENTRY, kFixtureAbi + 1),
         kFixtureFile, false, anotherBuild},
        {"another abi, answered with its own table", openAsFixture,
         fixtureSpec(ORVO_FIXTURE_MODULE_ANY_ENTRY, kFixtureAbi + 1), kFixtureFile, false, anotherBuild},
        {"a table of another size", openAsLargerTable, fixtureSpec(), kFixtureFile, false, anotherBuild},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LoadOutcome outcome = c.open(c.spec, c.file);
        EXPECT_EQ(outcome.loaded, c.loads);
        if (c.loads) {
            EXPECT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
        } else {
            EXPECT_TRUE(outcome.error.contains(c.says)) << outcome.error.toStdString();
        }
    }
}

// Beside the binary the loader is linked into, then the program's data/,
// then the build tree's; a folder named twice is looked in once.
TEST(ModuleLoader, LooksBesideItsBinaryTheProgramsDataAndTheBuildTree)
{
    QTemporaryDir tree;
    const QByteArray treeFolder = QFile::encodeName(tree.path());
    const QString programData = QCoreApplication::applicationDirPath() + QStringLiteral("/data");
    const QStringList candidates = orvo::modules::moduleCandidates(fixtureSpec(ORVO_FIXTURE_MODULE_ENTRY, kFixtureAbi, treeFolder.constData()));
    // Asserted, since the checks below index all three. The tree is still empty, so candidates are
    // listed whether or not a file is there.
    ASSERT_EQ(candidates.size(), 3) << candidates.join(QLatin1Char('\n')).toStdString();
    for (const QString& candidate : candidates) EXPECT_TRUE(candidate.endsWith(QStringLiteral("/orvo_fixture_module_test.so")));
    // The first folder holds this program or the loader's own library.
    const QDir own = QFileInfo(candidates[0]).absoluteDir();
    EXPECT_TRUE(own == QFileInfo(QCoreApplication::applicationFilePath()).absoluteDir() ||
                !own.entryList({QStringLiteral("*orvo_module_loader*")}, QDir::Files).isEmpty())
        << candidates[0].toStdString();
    EXPECT_EQ(QFileInfo(candidates[1]).absolutePath(), QDir(programData).absolutePath());
    EXPECT_EQ(QFileInfo(candidates[2]).absolutePath(), QDir(tree.path()).absolutePath());

    // Naming the program's data/ as the build folder makes the second and third places the same,
    // so three candidates become two.
    const QByteArray sameAsProgram = QFile::encodeName(programData);
    const QStringList once =
        orvo::modules::moduleCandidates(fixtureSpec(ORVO_FIXTURE_MODULE_ENTRY, kFixtureAbi, sameAsProgram.constData()));
    EXPECT_EQ(once.size(), 2) << once.join(QLatin1Char('\n')).toStdString();
}

TEST(ModuleLoader, FindsTheModuleInTheBuildTreeOrSaysWhereItLooked)
{
    QTemporaryDir tree;
    const QByteArray treeFolder = QFile::encodeName(tree.path());
    const ModuleSpec spec = fixtureSpec(ORVO_FIXTURE_MODULE_ENTRY, kFixtureAbi, treeFolder.constData());

    // Must run before the copy below. The same spec then has to succeed, so a failed lookup may
    // not be remembered. It also needs the first two folders to hold no file of this name.
    const auto absent = orvo::modules::locateModule<LoadedFixtureModule>(spec);
    EXPECT_EQ(absent.api, nullptr);
    EXPECT_EQ(absent.error, QStringLiteral("the fixture module is missing (looked for %1)")
                                .arg(orvo::modules::moduleCandidates(spec).join(QStringLiteral(", "))));

    const QString copy = tree.filePath(QStringLiteral("orvo_fixture_module_test.so"));
    ASSERT_TRUE(QFile::copy(kFixtureFile, copy));
    EXPECT_EQ(orvo::modules::findModule(spec).file, copy);
    const auto found = orvo::modules::locateModule<LoadedFixtureModule>(spec);
    ASSERT_NE(found.api, nullptr) << found.error.toStdString();
    EXPECT_EQ(found.api->answer(), 42);
}

// The process's module of its kind, reported to its log once.
struct OnceFixtureModule {
    // Only the test below loads this type, so no other test here can have filled its process-wide
    // result first.
    const FixtureModuleApi* api = nullptr;
    QString error;
};
// Outside the test because the reporter captures nothing. Never reset, so the count of 1 holds
// only for the first run in a process.
int onceReports = 0;
QString onceReported;

TEST(ModuleLoader, TheProcesssModuleIsLoadedAndReportedOnce)
{
    QTemporaryDir tree;
    const QString copy = tree.filePath(QStringLiteral("orvo_fixture_module_test.so"));
    ASSERT_TRUE(QFile::copy(kFixtureFile, copy));
    const QByteArray treeFolder = QFile::encodeName(tree.path());
    // Called after a successful load too, then with an empty error.
    const auto report = [](const QString& error) {
        ++onceReports;
        onceReported = error;
    };
    const OnceFixtureModule& first = orvo::modules::loadModuleOnce<OnceFixtureModule>(
        fixtureSpec(ORVO_FIXTURE_MODULE_ENTRY, kFixtureAbi, treeFolder.constData()), report);
    ASSERT_NE(first.api, nullptr) << first.error.toStdString();
    EXPECT_EQ(onceReports, 1);
    EXPECT_TRUE(onceReported.isEmpty()) << "loaded, so no error";
    // A later call, even one that would fail on its own, answers the same module.
    const OnceFixtureModule& again =
        orvo::modules::loadModuleOnce<OnceFixtureModule>(fixtureSpec("no_such_entry", kFixtureAbi + 1), report);
    // Compares addresses, not contents: the second call must hand back the very object the first
    // one filled, although its entry does not exist and its abi is 4.
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(onceReports, 1);
}

}  // namespace
