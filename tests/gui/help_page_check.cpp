// SPDX-License-Identifier: MIT
#include "tests/gui/help_page_check.h"

#include "kelvra/help/help_topics.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocument>
#include <QUrl>

namespace kelvra::test {

namespace {

// The viewer looks for the charset in this many leading bytes of a page, as browsers do.
constexpr qsizetype kCharsetWindow = 1024;

// An unreadable file and an empty one both come back as empty bytes, so HelpPageProblems reports
// the two cases with the same single problem.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The page as text in its declared charset; empty with a problem when that fails.
QString decodePage(const QByteArray& bytes, QStringList& problems) {
    // Finds the charset in either form of meta tag, charset="x" or content="text/html; charset=x",
    // because anything but ">" may stand before the word charset; group 1 is the name. The window
    // is read as Latin-1 so that each byte becomes one character whatever the page's real encoding
    // is.
    static const QRegularExpression charset(
        QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_.:-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match =
        charset.match(QString::fromLatin1(bytes.left(kCharsetWindow)));
    if (!match.hasMatch()) {
        problems << QStringLiteral("declares no charset in its first %1 bytes").arg(kCharsetWindow);
        return {};
    }
    const QString name = match.captured(1);
    // An unknown name yields an invalid decoder rather than a fallback, so a misspelt charset is
    // reported instead of being read as something else.
    QStringDecoder decoder(name.toLatin1().constData());
    if (!decoder.isValid()) {
        problems
            << QStringLiteral("declares the charset %1, which the viewer cannot read").arg(name);
        return {};
    }
    // The whole page is decoded, not just the window; hasError is set by any byte sequence that is
    // illegal in the named charset.
    QString text = decoder(bytes);
    if (decoder.hasError()) {
        problems << QStringLiteral("is not written in its declared charset %1").arg(name);
        return {};
    }
    return text;
}

// The lazy .*? ends each comment at its own "-->", so text between two comments survives, and
// DotMatchesEverything lets a comment span lines. An unclosed "<!--" is left in place.
QString withoutComments(QString text) {
    static const QRegularExpression comment(QStringLiteral("<!--.*?-->"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return text.remove(comment);
}

// The anchor is escaped so its characters match literally, and the value must end at a quote,
// whitespace, ">", "/" or the end of the text, so "intro" does not match id="intro2". Anchors
// inside comments do not count.
bool hasAnchor(const QString& text, const QString& anchor) {
    const QRegularExpression target(
        QStringLiteral("\\b(?:id|name)\\s*=\\s*[\"']?%1(?:[\"'\\s>/]|$)")
            .arg(QRegularExpression::escape(anchor)),
        QRegularExpression::CaseInsensitiveOption);
    return target.match(withoutComments(text)).hasMatch();
}

// Case is ignored, so "INDEX.HTM" is a page too.
bool isPage(const QString& path) {
    return path.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive);
}

// Only these three entities are turned back into characters; any other entity stays in the link as
// written and so fails to resolve.
QString decodeEntities(QString value) {
    return value.replace(QLatin1String("&amp;"), QLatin1String("&"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&#39;"), QLatin1String("'"));
}

} // namespace

// Checks each page of the topic table plus the index under root/language. Example: language "uk"
// and page "HLP_TRAFO.htm" give "uk/HLP_TRAFO.htm". A folder of that name counts as missing, and a
// page listed twice in the table is reported twice.
QStringList MissingTopicPages(const QString& root, const QString& language) {
    QStringList pages;
    for (const HelpTopic& topic : HelpTopics()) {
        pages << QString::fromUtf8(topic.page);
    }
    pages << QString::fromUtf8(kHelpIndexPage);
    QStringList missing;
    for (const QString& page : pages) {
        const QString relative = language + QLatin1Char('/') + page;
        if (!QFileInfo(root + QLatin1Char('/') + relative).isFile()) {
            missing << relative;
        }
    }
    return missing;
}

// Paths are made relative to root ("de/index.htm"), and sorting makes the result independent of
// the order in which the directory iterator yields files.
QStringList HelpPagesBelow(const QString& root) {
    QStringList pages;
    const QDir base(root);
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (isPage(path)) {
            pages << base.relativeFilePath(path);
        }
    }
    pages.sort();
    return pages;
}

QStringList HelpPageProblems(const QString& root, const QString& page) {
    QStringList problems;
    const QString path = QDir(root).filePath(page);
    const QByteArray bytes = readAll(path);
    // Nothing else can be checked without bytes, so this is the only problem given.
    if (bytes.isEmpty()) {
        return {QStringLiteral("is empty or cannot be read")};
    }
    const QString text = decodePage(bytes, problems);
    // decodePage has already recorded why; the later checks all need the text.
    if (text.isEmpty()) {
        return problems;
    }

    // The title as the help window shows it.
    QTextDocument document;
    // The title is read the way QTextDocument parses it, and trimming makes a title of only spaces
    // count as missing.
    document.setHtml(text);
    if (document.metaInformation(QTextDocument::DocumentTitle).trimmed().isEmpty()) {
        problems << QStringLiteral("has no title");
    }

    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString pageDir = QFileInfo(path).absolutePath();
    // Matches href or src with a double-quoted value (group 2), a single-quoted value (group 3) or
    // a bare value up to whitespace or ">" (group 4). Group 1 tells a picture from a link.
    static const QRegularExpression reference(
        QStringLiteral("\\b(href|src)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
        QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatchIterator it = reference.globalMatch(withoutComments(text));
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString what =
            match.captured(1).compare(QLatin1String("src"), Qt::CaseInsensitive) == 0
                ? QStringLiteral("picture")
                : QStringLiteral("link");
        // The first non-empty group holds the value; an empty quoted value leaves all three groups
        // empty and is reported below.
        QString value = match.captured(2);
        if (value.isEmpty()) {
            value = match.captured(3);
        }
        if (value.isEmpty()) {
            value = match.captured(4);
        }
        value = decodeEntities(value.trimmed());
        const QString shown = QStringLiteral("%1 \"%2\"").arg(what, value);
        if (value.isEmpty()) {
            problems << QStringLiteral("has an empty %1").arg(what);
            continue;
        }
        // Any scheme (http:, mailto:, file:) or host (//server/x) means the target is not a file
        // of the help folder.
        const QUrl url(value);
        if (!url.isValid() || !url.scheme().isEmpty() || !url.host().isEmpty()) {
            problems << shown + QStringLiteral(" leaves the help folder");
            continue;
        }
        // Only the path is kept, so a query is dropped, and percent escapes are undone:
        // "my%20page.htm" names the file "my page.htm".
        const QString target = QUrl::fromPercentEncoding(url.path(QUrl::FullyEncoded).toUtf8());
        // An empty path is a link into this page, as in "#intro", so its anchor is looked up in
        // the page's own text.
        if (target.isEmpty()) {
            if (url.hasFragment() && !hasAnchor(text, url.fragment())) {
                problems << shown + QStringLiteral(": the page has no such anchor");
            }
            continue;
        }
        if (target.startsWith(QLatin1Char('/'))) {
            problems << shown + QStringLiteral(" is an absolute path");
            continue;
        }
        // Relative to the page's own folder, with ".." resolved: on de/a/b.htm, "../x.htm" names
        // de/x.htm.
        const QFileInfo file(QDir::cleanPath(pageDir + QLatin1Char('/') + target));
        if (!file.exists()) {
            problems << shown + QStringLiteral(": no such file");
            continue;
        }
        const QString canonical = file.canonicalFilePath();
        // The canonical path follows symlinks, so a link through a symlink out of root is caught.
        // The trailing "/" stops a sibling folder such as "/help2" from passing as "/help", and it
        // also rejects a link to root itself.
        if (!canonical.startsWith(canonicalRoot + QLatin1Char('/'))) {
            problems << shown + QStringLiteral(" leaves the help folder");
            continue;
        }
        if (!file.isFile()) {
            problems << shown + QStringLiteral(" is a folder");
            continue;
        }
        // Anchors are checked only in pages. The target's own decoding problems are ignored here,
        // because that page is checked on its own. A target that cannot be decoded gives empty
        // text, so its anchor is reported as missing.
        if (url.hasFragment() && isPage(canonical)) {
            QStringList ignored;
            const QString targetText = decodePage(readAll(canonical), ignored);
            if (!hasAnchor(targetText, url.fragment())) {
                problems << shown + QStringLiteral(": the page has no such anchor");
            }
        }
    }
    return problems;
}

} // namespace kelvra::test
