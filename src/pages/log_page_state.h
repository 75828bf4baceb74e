// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class AgentService;
class FileExport;

// The agent log screen's state: mirrors the lines the agent service keeps into
// the view's read-only text, a line per paragraph, by appending what is new and
// removing what the service let go at the front, so the user's selection and
// place in the text survive every change. Copies and exports the lines exactly as
// the service holds them. It never owns the agent service it is given.
class LogPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AgentService *agentService READ agentService WRITE setAgentService NOTIFY agentServiceChanged)
    // The view's text area, which this state fills.
    Q_PROPERTY(QQuickTextDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY linesChanged)
    Q_PROPERTY(QUrl defaultFile READ defaultFile CONSTANT)

public:
    explicit LogPageState(QObject *parent = nullptr);

    AgentService *agentService() const { return _agentService; }
    void setAgentService(AgentService *agentService);
    QQuickTextDocument *document() const { return _document; }
    void setDocument(QQuickTextDocument *document);
    int lineCount() const { return static_cast<int>(_lines.size()); }
    // Where an export goes unless the user picks another place: an absolute
    // address, since a bare name leaves the dialog's answer without a folder.
    QUrl defaultFile() const;

    // Copies the lines between two positions of the text, or every line when the
    // two are equal, one per line.
    Q_INVOKABLE void copy(int selectionStart, int selectionEnd);
    // Writes every line in UTF-8, each ended by "\n", replacing the file whole or
    // leaving it as it was. A file that is there already is replaced only once
    // the user said so: replaceAsked() puts the question, and replaceExisting()
    // or keepExisting() answers it.
    Q_INVOKABLE void exportTo(const QUrl &file);
    Q_INVOKABLE void replaceExisting();
    Q_INVOKABLE void keepExisting();

Q_SIGNALS:
    void agentServiceChanged();
    void documentChanged();
    // Before the text changes, so the view can tell whether it was at the end.
    void aboutToChange();
    // After the text changed: lines went at the front, taking this much height
    // from above whatever the user is reading.
    void linesChanged(qreal removedHeight);
    // The question whether to replace the file an export would write over.
    void replaceAsked(const QString &question);
    // A message for the screen's toast: "plain" or "error".
    void toastRequested(const QString &text, const QString &variant);

private:
    void _sync();
    // Removes the first count paragraphs; the height they took.
    qreal _removeFront(qsizetype count);
    void _append(const QStringList &lines);

    QPointer<AgentService> _agentService;
    QMetaObject::Connection _agentChanged;
    QPointer<QQuickTextDocument> _document;
    QStringList _lines;
    FileExport *_export;
};
