// SPDX-License-Identifier: MIT
#pragma once

// A Qt Test class of a test program: KELVRA_QTEST_MAIN(TestObject) in place of QTEST_MAIN. The
// program's main is tests/support/qtest_main.cpp, shared by every Qt Test program, so that
// several test classes can share one program and one link. `program NAME [options]` runs the
// class registered as NAME; `program [options]` runs every class of the program in turn. A
// class is registered under the name its source is compiled with (KELVRA_QTEST_NAME, which
// kelvra_gui_test() gives each source), or else under its own name. Like the GoogleTest main
// (tests/support/gtest_main.cpp), the main fails the running test on a message box that the test
// did not catch with its own sink.

#include <QObject>
#include <QTest>

#include <memory>

namespace kelvra::test {

using QtTestFactory = std::unique_ptr<QObject> (*)();

// Adds a test class to the program's list; the main creates it once the application exists.
// Returns true, so that a registration can initialise a variable.
bool registerQtTest(const char* name, const char* sourceFile, QtTestFactory create);

} // namespace kelvra::test

#ifdef KELVRA_QTEST_NAME
#define KELVRA_QTEST_REGISTERED_NAME(TestObject) KELVRA_QTEST_NAME
#else
#define KELVRA_QTEST_REGISTERED_NAME(TestObject) #TestObject
#endif

#define KELVRA_QTEST_MAIN(TestObject)                                                              \
    namespace {                                                                                    \
    const bool kelvraQtTestRegistered = kelvra::test::registerQtTest(                              \
        KELVRA_QTEST_REGISTERED_NAME(TestObject), __FILE__,                                        \
        []() -> std::unique_ptr<QObject> { return std::make_unique<TestObject>(); });              \
    }
