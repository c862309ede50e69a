#pragma once

#include "app/platform.h"

#include <QTest>

// The main function of a test, as QTEST_MAIN and QTEST_GUILESS_MAIN write it, ending the process
// the way the program does (app/platform.h): a test whose thread had a server connection of its own
// would otherwise not end on Windows after it has printed its results. The results go to the output
// also where the test has no console (on Windows QtTest would hand them to a debugger instead, and
// ctest would show nothing of a failure).
#define SOMRAT_TEST_MAIN_WITH(TestObject, ...)                                                             \
    static int runTestObject(int argc, char *argv[])                                                       \
    {                                                                                                      \
        qputenv("QT_FORCE_STDERR_LOGGING", "1");                                                           \
        TESTLIB_SELFCOVERAGE_START(#TestObject)                                                            \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                 \
        __VA_ARGS__                                                                                        \
        TestObject tc;                                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                         \
        return QTest::qExec(&tc, argc, argv);                                                              \
    }                                                                                                      \
    int main(int argc, char *argv[])                                                                       \
    {                                                                                                      \
        return endProcess(runTestObject(argc, argv));                                                      \
    }

// A test with windows (a QApplication) and a test of commands (a QCoreApplication).
#define SOMRAT_TEST_MAIN(TestObject) SOMRAT_TEST_MAIN_WITH(TestObject, QTEST_MAIN_SETUP())
#define SOMRAT_TEST_GUILESS_MAIN(TestObject) SOMRAT_TEST_MAIN_WITH(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
