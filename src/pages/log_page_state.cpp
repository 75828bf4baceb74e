// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "pages/log_page_state.h"

#include "agent/agent_service.h"
#include "diagnosis/file_export.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>

namespace {

// The screen's own texts.
const QString copied = QStringLiteral("已复制到剪贴板");

// How many lines at the front of `before` the service let go, so that the rest of
// `before` starts `after`. All of them when nothing lines up.
qsizetype droppedAtFront(const QStringList &before, const QStringList &after)
{
    // The smallest drop that fits wins, which keeps as much text as possible. With a, b, c before
    // and b, c, d after, dropping 0 fails, and dropping 1 leaves b, c, which matches the start:
    // the answer is 1.
    for (qsizetype dropped = 0; dropped < before.size(); ++dropped) {
        const qsizetype kept = before.size() - dropped;
        // The size test must come first: std::equal is given no end for `after` and would read
        // past it.
        if (kept <= after.size() && std::equal(before.cbegin() + dropped, before.cend(), after.cbegin()))
            return dropped;
    }
    return before.size();
}

// A paragraph of the text is one line: a line break inside a line would read as
// two, and the paragraphs would no longer count the lines.
QString shownLine(QString line)
{
    // Each character is swapped for one space, so the length stays the same; "\r\n" becomes two
    // spaces.
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    line.replace(QChar::ParagraphSeparator, u' ');
    line.replace(QChar::LineSeparator, u' ');
    return line;
}

}

LogPageState::LogPageState(QObject *parent)
    : QObject(parent)
    , _export(new FileExport(
          [this] {
              QByteArray bytes;
              // Reads the kept lines, not the document, so a line break inside a line is exported
              // as it came. The const view keeps the loop from detaching the shared list.
              for (const QString &line : std::as_const(_lines))
                  bytes += line.toUtf8() + '\n';
              return bytes;
          },
          this))
{
    connect(_export, &FileExport::replaceAsked, this, &LogPageState::replaceAsked);
    connect(_export, &FileExport::toastRequested, this, &LogPageState::toastRequested);
}

void LogPageState::setAgentService(AgentService *agentService)
{
    if (_agentService == agentService)
        return;
    // Must run before the connection is overwritten, or the former service would go on calling
    // _sync. On the first call there is no connection yet, and this does nothing.
    disconnect(_agentChanged);
    _agentService = agentService;
    // Every change of the service, not only new lines: the lines are compared.
    if (_agentService)
        _agentChanged = connect(_agentService, &AgentService::changed, this, &LogPageState::_sync);
    Q_EMIT agentServiceChanged();
    _sync();
}

void LogPageState::setDocument(QQuickTextDocument *document)
{
    if (_document == document)
        return;
    _document = document;
    Q_EMIT documentChanged();
    if (_document && _document->textDocument()) {
        _document->textDocument()->clear();
        // _append both adds to _lines and looks at whether it is empty to choose the separator.
        // The lines are therefore set aside and the list emptied first; otherwise they would be
        // counted twice and the text would open with an empty paragraph.
        const QStringList lines = _lines;
        _lines.clear();
        Q_EMIT aboutToChange();
        _append(lines);
        Q_EMIT linesChanged(0);
    }
}

QUrl LogPageState::defaultFile() const
{
    return FileExport::defaultFile(QStringLiteral("vantrel-agent-log.txt"));
}

void LogPageState::_sync()
{
    const QStringList now = _agentService ? _agentService->logs() : QStringList();
    if (now == _lines)
        return;
    const qsizetype dropped = droppedAtFront(_lines, now);
    Q_EMIT aboutToChange();
    const qreal removedHeight = _removeFront(dropped);
    // _removeFront has cut _lines down to what `now` begins with, so its size is the index of the
    // first new line. With a, b, c held and b, c, d now, b and c remain and mid(2) yields d. When
    // nothing lined up, _lines is empty and all of `now` is appended.
    _append(now.mid(_lines.size()));
    Q_EMIT linesChanged(removedHeight);
}

qreal LogPageState::_removeFront(qsizetype count)
{
    if (count == 0)
        return 0;
    const QStringList kept = _lines.mid(count);
    qreal height = 0;
    // Without a document only the list is trimmed and the height stays 0; setDocument writes the
    // text later from the list.
    if (QTextDocument *text = _document ? _document->textDocument() : nullptr) {
        if (kept.isEmpty()) {
            height = text->documentLayout()->documentSize().height();
            text->clear();
        } else {
            // Block numbers equal line indexes only because shownLine keeps each line to one
            // paragraph.
            const QTextBlock firstKept = text->findBlockByNumber(static_cast<int>(count));
            // Measured before the removal, while both blocks exist. Subtracting the first block's
            // top cancels the document's margin: tops of 44 and 4 give 40.
            height = text->documentLayout()->blockBoundingRect(firstKept).top()
                - text->documentLayout()->blockBoundingRect(text->firstBlock()).top();
            QTextCursor cursor(text);
            // The cursor starts at 0, so the selection runs up to the first kept paragraph and
            // includes the break before it; no empty paragraph is left behind.
            cursor.setPosition(firstKept.position(), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
    }
    _lines = kept;
    return height;
}

void LogPageState::_append(const QStringList &lines)
{
    // Without this return, an empty list would still insert the separator and add a paragraph that
    // stands for no line.
    if (lines.isEmpty())
        return;
    if (QTextDocument *text = _document ? _document->textDocument() : nullptr) {
        QStringList shown;
        shown.reserve(lines.size());
        for (const QString &line : lines)
            shown << shownLine(line);
        QTextCursor cursor(text);
        cursor.movePosition(QTextCursor::End);
        // The break goes in front of the new lines, not after them, so the text never ends in an
        // extra empty paragraph. This reads _lines before it grows below.
        cursor.insertText((_lines.isEmpty() ? QString() : QStringLiteral("\n")) + shown.join(u'\n'));
    }
    _lines += lines;
}

void LogPageState::copy(int selectionStart, int selectionEnd)
{
    QString text;
    QTextDocument *document = _document ? _document->textDocument() : nullptr;
    // The whole copy comes from the kept lines, with their own line breaks; a selection comes from
    // the document, where those are spaces.
    if (selectionStart == selectionEnd || !document) {
        text = _lines.join(u'\n');
    } else {
        QTextCursor cursor(document);
        cursor.setPosition(std::min(selectionStart, selectionEnd));
        cursor.setPosition(std::max(selectionStart, selectionEnd), QTextCursor::KeepAnchor);
        // QTextCursor separates selected paragraphs with U+2029, which becomes an ordinary line
        // break for the clipboard.
        text = cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n');
    }
    QGuiApplication::clipboard()->setText(text);
    Q_EMIT toastRequested(copied, QStringLiteral("plain"));
}

void LogPageState::exportTo(const QUrl &file)
{
    _export->exportTo(file);
}

void LogPageState::replaceExisting()
{
    _export->replaceExisting();
}

void LogPageState::keepExisting()
{
    _export->keepExisting();
}
