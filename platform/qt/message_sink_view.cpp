// SPDX-License-Identifier: MIT
#include "platform/qt/message_sink_view.h"

#include "platform/qt/window_modal_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <utility>

namespace kelvra {

namespace {
QtMessageSink* g_sink = nullptr;

QMessageBox::Icon iconOf(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Stop:
        return QMessageBox::Critical;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons buttonsOf(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok:
        break;
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    }
    return QMessageBox::Ok;
}
// What a box needs around its text, in px: the icon with its spacing and the margins beside the
// text; above and below it the title bar, the margins, the row of buttons and, once the user
// opens them, the details (a fixed 100 px pane in Qt's box) with their spacing. Generous, so that
// a style with larger icons or buttons still fits.
constexpr int kBesideText = 120;
constexpr int kAroundText = 300;

// The width QMessageBox wraps its text at on that screen: half of it, but at most 500 px,
// less the icon and margins.
int lineWidthFor(const QSize& available, const QFontMetrics& metrics) {
    const int box = std::min(available.width() / 2, 500);
    return std::max(box - kBesideText, 12 * metrics.averageCharWidth());
}

int wrappedHeight(const QString& text, const QFontMetrics& metrics, int width) {
    return metrics.boundingRect(QRect(0, 0, width, INT_MAX / 2), Qt::TextWordWrap, text).height();
}

// Every word wider than a line (a path without blanks) keeps its ends around an ellipsis;
// otherwise QMessageBox widens to its largest size and breaks the word anywhere, line after
// line, until the box is taller than the screen.
QString elideLongWords(const QString& text, const QFontMetrics& metrics, int width) {
    static const QRegularExpression word(QStringLiteral("\\S+"));
    QString out;
    qsizetype done = 0;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += text.mid(done, match.capturedStart() - done);
        const QString piece = match.captured();
        out += metrics.horizontalAdvance(piece) > width
                   ? metrics.elidedText(piece, Qt::ElideMiddle, width)
                   : piece;
        done = match.capturedEnd();
    }
    out += text.mid(done);
    return out;
}

// The first and last parts of the text around a line holding an ellipsis: as much of both as
// fits the height. The beginning says what happened and the end asks what to do.
QString keepEnds(const QString& text, const QFontMetrics& metrics, int width, int height) {
    const QString gap = QStringLiteral("\n\u2026\n");
    const auto cut = [&text, &gap](qsizetype kept) {
        return text.left(kept - kept / 2) + gap + text.right(kept / 2);
    };
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (wrappedHeight(cut(mid), metrics, width) <= height) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    return cut(low);
}

} // namespace

FittedMessageText FitMessageText(const QString& text, const QFont& font, const QSize& available) {
    const QFontMetrics metrics(font);
    const int width = lineWidthFor(available, metrics);
    const int height = std::max(available.height() - kAroundText, 3 * metrics.lineSpacing());
    FittedMessageText fitted{elideLongWords(text, metrics, width), false};
    if (wrappedHeight(fitted.text, metrics, width) > height) {
        fitted.text = keepEnds(fitted.text, metrics, width, height);
    }
    fitted.shortened = fitted.text != text;
    return fitted;
}

QtMessageSink* qtMessageSink() {
    return g_sink;
}

void setQtMessageSink(QtMessageSink* sink) {
    g_sink = sink;
}

void RegisterMessageOwner(MessageOwner owner, QWidget* widget) {
    if (g_sink != nullptr) {
        g_sink->registerOwner(owner, widget);
    }
}

void UnregisterMessageOwner(MessageOwner owner) {
    if (g_sink != nullptr) {
        g_sink->unregisterOwner(owner);
    }
}

QtMessageSink::QtMessageSink(MessageBoxStyle style) : m_style(std::move(style)) {}

void QtMessageSink::registerOwner(MessageOwner owner, QWidget* widget) {
    m_owners.insert(owner, widget);
}

void QtMessageSink::unregisterOwner(MessageOwner owner) {
    m_owners.remove(owner);
}

QWidget* QtMessageSink::widgetFor(MessageOwner owner) const {
    if (owner != nullptr) {
        const auto it = m_owners.constFind(owner);
        if (it != m_owners.constEnd() && !it->isNull()) {
            return it->data();
        }
    }
    if (m_style.activeWindowFirst) {
        if (QWidget* active = QApplication::activeWindow()) {
            return active;
        }
    }
    return m_fallback.data();
}

std::unique_ptr<QMessageBox> QtMessageSink::makeBox(const Message& message) const {
    QWidget* parent = widgetFor(message.owner);
    auto box =
        std::make_unique<QMessageBox>(iconOf(message.icon), QString::fromStdString(message.caption),
                                      QString(), buttonsOf(message.buttons), parent);
    // The core's texts are plain: a file name that looks like markup stays as it is.
    box->setTextFormat(Qt::PlainText);
    const QString fullText = QString::fromStdString(message.text);
    const QLabel* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QScreen* screen = parent != nullptr ? parent->screen() : box->screen();
    const FittedMessageText fitted =
        FitMessageText(fullText, label != nullptr ? label->font() : box->font(),
                       screen != nullptr ? screen->availableGeometry().size() : QSize(640, 480));
    box->setText(fitted.text);
    if (m_style.buttonText) {
        for (QAbstractButton* button : box->buttons()) {
            const QString text = m_style.buttonText(box->standardButton(button));
            if (!text.isEmpty()) {
                button->setText(text);
            }
        }
    }
    if (fitted.shortened) {
        box->setDetailedText(fullText);
    }
    return box;
}

MessageAnswer QtMessageSink::answerOf(int result, MessageButtons buttons) {
    switch (result) {
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    default:
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
}

MessageAnswer QtMessageSink::show(const Message& message) {
    std::unique_ptr<QMessageBox> box = makeBox(message);
    const QPointer<QMessageBox> alive(box.get());
    const int result = ExecWindowModal(*box);
    if (alive.isNull()) {
        // Its parent window was closed meanwhile and took the box with it.
        static_cast<void>(box.release());
    }
    return answerOf(result, message.buttons);
}

} // namespace kelvra
