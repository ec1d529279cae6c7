// SPDX-License-Identifier: MIT
// The help pages as shipped (KELVRA_HELP_ROOT, the folder with de/ and uk/): every page of the
// topic table and the index in both languages; every page with its charset and title, and
// every link and picture resolving to a file inside the help folder.
#include "tests/gui/help_page_check.h"
#include "tests/support/qtest_main.h"

#include <QTest>

using namespace kelvra::test;

class HelpPagesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        m_root = qEnvironmentVariable("KELVRA_HELP_ROOT");
        QVERIFY2(!m_root.isEmpty(), "KELVRA_HELP_ROOT names the help folder (ctest sets it)");
    }

    void everyTopicPageExists_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("de") << QStringLiteral("de");
        QTest::newRow("uk") << QStringLiteral("uk");
    }
    void everyTopicPageExists() {
        QFETCH(QString, language);
        const QStringList missing = MissingTopicPages(m_root, language);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 page(s) missing: %2")
                                                   .arg(missing.size())
                                                   .arg(missing.join(QStringLiteral(", ")))));
    }

    void everyPageIsWhole_data() {
        QTest::addColumn<QString>("page");
        for (const QString& page : HelpPagesBelow(m_root)) {
            QTest::newRow(qPrintable(page)) << page;
        }
    }
    void everyPageIsWhole() {
        QFETCH(QString, page);
        const QStringList problems = HelpPageProblems(m_root, page);
        QVERIFY2(problems.isEmpty(),
                 qPrintable(page + QStringLiteral(": ") + problems.join(QStringLiteral("; "))));
    }

private:
    QString m_root;
};

KELVRA_QTEST_MAIN(HelpPagesTest)
#include "test_help_pages.moc"
