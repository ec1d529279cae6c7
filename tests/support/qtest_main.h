// SPDX-License-Identifier: MIT
#pragma once

// The main of every Qt Test program: KELVRA_QTEST_MAIN(TestObject) in place of QTEST_MAIN. Like
// the GoogleTest main (tests/support/gtest_main.cpp) it fails the running test on a message box
// that the test did not catch with its own sink.

#include "tests/support/unexpected_box.h"

#include <QTest>

#include <cstdio>
#include <string>

namespace kelvra::test {

class UnexpectedBoxFails final : public MessageSink {
public:
    UnexpectedBoxFails() { setDefaultMessageSink(this); }
    ~UnexpectedBoxFails() override { setDefaultMessageSink(nullptr); }
    UnexpectedBoxFails(const UnexpectedBoxFails&) = delete;
    UnexpectedBoxFails& operator=(const UnexpectedBoxFails&) = delete;

    MessageAnswer show(const Message& message) override {
        const std::string what = describeUnexpectedBox(message);
        if (QTest::currentTestFunction() != nullptr) {
            QTest::qFail(what.c_str(), __FILE__, __LINE__);
        } else {
            // Before or after the test functions there is no test to fail; the program does.
            std::fprintf(stderr, "FAIL!  : %s\n", what.c_str());
            ++m_outsideTests;
        }
        return defaultAnswer(message);
    }

    int outsideTests() const { return m_outsideTests; }

private:
    int m_outsideTests = 0;
};

} // namespace kelvra::test

// QTEST_MAIN's own set-up (the application object of the linked Qt modules), then the sink.
#define KELVRA_QTEST_MAIN(TestObject)                                                              \
    int main(int argc, char* argv[]) {                                                             \
        QTEST_MAIN_SETUP()                                                                         \
        kelvra::test::UnexpectedBoxFails unexpectedBoxes;                                          \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        const int failed = QTest::qExec(&tc, argc, argv);                                          \
        return failed != 0 ? failed : (unexpectedBoxes.outsideTests() != 0 ? 1 : 0);               \
    }
