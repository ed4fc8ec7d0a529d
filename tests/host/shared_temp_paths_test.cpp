// Nothing of the program is written under a shared temporary folder: the
// sources hold no path under /tmp or /var/tmp, never ask for the system's
// temporary folder, and make no temporary file or folder without naming
// where (Qt's default is that shared folder). Read from the source tree.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

struct Finding {
    QString file;
    int line = 0;
    QString text;
};

std::vector<Finding> scan(const QStringList& roots, const QRegularExpression& pattern)
{
    std::vector<Finding> found;
    for (const QString& root : roots) {
        QDirIterator it(QStringLiteral(ORVO_SOURCE_DIR "/") + root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) continue;
            int number = 0;
            while (!file.atEnd()) {
                const QString line = QString::fromUtf8(file.readLine());
                ++number;
                const QString code = line.trimmed();
                if (code.startsWith(QLatin1String("//"))) continue;  // a comment may name the folder it avoids
                if (pattern.match(line).hasMatch()) found.push_back({path, number, code});
            }
        }
    }
    return found;
}

TEST(SharedTempPathsTest, TheProgramWritesNothingUnderASharedTemporaryFolder)
{
    const QStringList program{QStringLiteral("app"), QStringLiteral("host"), QStringLiteral("chat"),
                              QStringLiteral("base"), QStringLiteral("backend/client")};
    const struct {
        const char* what;
        const char* pattern;
    } rules[] = {
        {"a path under /tmp or /var/tmp", R"re("[^"\n]*/(var/)?tmp(/|")|P_tmpdir)re"},
        {"the system's temporary folder", R"re(QDir::temp(Path)?\(|TempLocation|\btmpnam\(|\btempnam\(|\btmpfile\(|getenv\("TMP)re"},
        {"a temporary file or folder in Qt's default (shared) place",
         R"re(QTemporary(Dir|File)(\s+\w+)?\s*(;|\(\s*\)|\{\s*\})|make_(shared|unique)<QTemporary(Dir|File)>\(\s*\))re"},
    };
    for (const auto& rule : rules) {
        const QRegularExpression pattern(QString::fromLatin1(rule.pattern));
        ASSERT_TRUE(pattern.isValid()) << rule.pattern;
        for (const Finding& f : scan(program, pattern))
            ADD_FAILURE() << rule.what << " at " << f.file.toStdString() << ":" << f.line << ": " << f.text.toStdString();
    }
}

// The rules find what they are meant to find.
TEST(SharedTempPathsTest, TheRulesCatchTheFormsTheyName)
{
    const QRegularExpression fixedPath(QStringLiteral(R"re("[^"\n]*/(var/)?tmp(/|")|P_tmpdir)re"));
    EXPECT_TRUE(fixedPath.match(QStringLiteral(R"(QFile f("/tmp/receipt_001.pdf");)")).hasMatch());
    EXPECT_TRUE(fixedPath.match(QStringLiteral(R"(dir = "/var/tmp";)")).hasMatch());
    EXPECT_FALSE(fixedPath.match(QStringLiteral(R"(QStringLiteral("attachments/tmpl"))")).hasMatch());
    const QRegularExpression defaults(QStringLiteral(
        R"re(QTemporary(Dir|File)(\s+\w+)?\s*(;|\(\s*\)|\{\s*\})|make_(shared|unique)<QTemporary(Dir|File)>\(\s*\))re"));
    EXPECT_TRUE(defaults.match(QStringLiteral("    QTemporaryDir dir;")).hasMatch());
    EXPECT_TRUE(defaults.match(QStringLiteral("auto d = std::make_shared<QTemporaryDir>();")).hasMatch());
    EXPECT_FALSE(defaults.match(QStringLiteral("QTemporaryDir dir(cache + \"/x-XXXXXX\");")).hasMatch());
}

}  // namespace
