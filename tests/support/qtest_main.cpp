// SPDX-License-Identifier: MIT
// The main of every Qt Test program: runs the test classes registered with KELVRA_QTEST_MAIN
// (tests/support/qtest_main.h), one named by the first argument or else all of them, each in a
// fresh object, with QTEST_MAIN's own set-up of the application. A message box that no test
// caught with its own sink fails the test that showed it.
#include "tests/support/qtest_main.h"

#include "tests/support/unexpected_box.h"

#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace kelvra::test {

namespace {

struct QtTestClass {
    const char* sourceFile;
    QtTestFactory create;
};

// By name, so that a program runs its classes in the same order whatever the link order.
std::map<std::string, QtTestClass>& registeredClasses() {
    static std::map<std::string, QtTestClass> classes;
    return classes;
}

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

} // namespace

bool registerQtTest(const char* name, const char* sourceFile, QtTestFactory create) {
    const bool added = registeredClasses().emplace(name, QtTestClass{sourceFile, create}).second;
    if (!added) {
        // Two classes under one name: the program could run only one of them when asked for it.
        std::fprintf(stderr, "Qt Test class %s registered twice\n", name);
        std::abort();
    }
    return true;
}

} // namespace kelvra::test

namespace {

// The class the first argument names, taken out of the arguments before Qt and Qt Test read
// them; the end of the list if the first argument names none.
auto takeSelectedClass(int& argc, char* argv[]) {
    const auto& classes = kelvra::test::registeredClasses();
    if (argc < 2) {
        return classes.end();
    }
    const auto selected = classes.find(argv[1]);
    if (selected != classes.end()) {
        std::copy(argv + 2, argv + argc + 1, argv + 1);
        --argc;
    }
    return selected;
}

} // namespace

int main(int argc, char* argv[]) {
    const auto& classes = kelvra::test::registeredClasses();
    const auto selected = takeSelectedClass(argc, argv);
    // QTEST_MAIN's own set-up: the application object of the linked Qt modules.
    QTEST_MAIN_SETUP()
    kelvra::test::UnexpectedBoxFails unexpectedBoxes;
    int failed = 0;
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        if (selected != classes.end() && it != selected) {
            continue;
        }
        const std::unique_ptr<QObject> testObject = it->second.create();
#ifdef QT_TESTCASE_BUILDDIR
        QTest::setMainSourcePath(it->second.sourceFile, QT_TESTCASE_BUILDDIR);
#else
        QTest::setMainSourcePath(it->second.sourceFile);
#endif
        failed += QTest::qExec(testObject.get(), argc, argv);
    }
    if (failed != 0) {
        return failed > 127 ? 127 : failed;
    }
    return unexpectedBoxes.outsideTests() != 0 ? 1 : 0;
}
