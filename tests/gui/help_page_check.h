// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

namespace kelvra::test {

// Checks of a help folder (the folder that holds de/ and uk/, as HTMLHelp does), shared by the
// test of the shipped pages and the tests of the checks themselves.

// The pages of the topic table and index.htm that a language folder lacks, as paths relative
// to root ("uk/HLP_TRAFO.htm").
QStringList MissingTopicPages(const QString& root, const QString& language);

// Every page below root (*.htm and *.html, in subfolders too), relative to root, sorted.
QStringList HelpPagesBelow(const QString& root);

// What is wrong with one page (a path relative to root): a charset that is missing from the
// bytes the viewer reads it from, unknown to the viewer or not the page's encoding; a missing
// or empty title; a link or picture that does not resolve to a file inside root, or names an
// anchor its page lacks. Empty when nothing is.
QStringList HelpPageProblems(const QString& root, const QString& page);

} // namespace kelvra::test
