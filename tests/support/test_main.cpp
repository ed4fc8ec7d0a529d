// gtest main for every test executable: a QApplication exists for all tests
// (offscreen unless the environment names another platform).
#include <QApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
