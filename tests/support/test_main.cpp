// gtest main for every test executable: a QApplication exists for all tests
// (offscreen unless the environment names another platform).
#include <QApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A test that starts this program again names its one test with a filter;
    // the shard it runs in must not shard that child away.
    for (int i = 1; i < argc; ++i) {
        if (qstrncmp(argv[i], "--gtest_filter=", 15) == 0) {
            qunsetenv("GTEST_TOTAL_SHARDS");
            qunsetenv("GTEST_SHARD_INDEX");
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Workers still running a test's remote call finish before the process
    // ends, so nothing they hold is cut off by the exit handlers. Answers they
    // queued for the application object run while it still exists: dropped
    // with it, a chained continuation would run against a destroyed context.
    for (int round = 0; round < 3; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    return result;
}
