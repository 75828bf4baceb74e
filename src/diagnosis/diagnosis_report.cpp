// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "diagnosis/diagnosis_report.h"

#include "agent/agent_core_ffi.h"
#include "common/error_text.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>

namespace {

// Writes the diagnosis as plain text and prepares it for export. text() lays out the steps with
// their details as given, thisMachine() collects the versions, and exportText() joins both with
// the log. Masking happens only in masked(), which exportText() applies to the report and to the
// log but not to the environment values.
constexpr qsizetype shownNodeIdLength = 8;
// A cut secret shorter than this is left: too short to be of use, too likely
// to stand for ordinary text.
constexpr qsizetype shortestCutSecret = 6;
const QString hidden = QStringLiteral("***");
const QString cutMark = QStringLiteral("…");

QStringList spellings(const QString &secret)
{
    // A secret that passed through a URL shows up percent-encoded: "a/b" as "a%2Fb".
    const QByteArray encoded = QUrl::toPercentEncoding(secret);
    return { secret, QString::fromLatin1(encoded), QString::fromLatin1(encoded).toLower() };
}

// A line that ends in the start of a secret, where the log cut it.
QString withoutCutSecret(QString line, const QString &secret)
{
    const bool marked = line.endsWith(cutMark);
    const QString body = marked ? line.chopped(cutMark.size()) : line;
    // Longest prefix first, so that no part of the secret stays in front of the mask. With the
    // secret "abcdefghij", "key=abcdefg…" fails at 9 and 8, matches at 7 and becomes "key=***…". A
    // secret of six characters or fewer never enters the loop.
    for (qsizetype length = secret.size() - 1; length >= shortestCutSecret; --length) {
        if (body.endsWith(QStringView(secret).left(length)))
            return body.chopped(length) + hidden + (marked ? cutMark : QString());
    }
    return line;
}

// The identifier's hexadecimal digits, each dash optional, in any case.
QRegularExpression nodeIdPattern(const QString &nodeId)
{
    QString pattern;
    for (const QChar c : nodeId)
        pattern += c == u'-' ? QStringLiteral("-?") : QRegularExpression::escape(QString(c));
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

}

namespace DiagnosisReport {

Environment thisMachine()
{
    QString version;
    try {
        // A core that cannot give its version must not cost the user the report, so the error's
        // text takes the version's place.
        version = AgentCoreFFI::instance().getVersion();
    } catch (...) {
        version = QStringLiteral("无法读取（%1）").arg(errorText(std::current_exception()));
    }
    return { version, QSysInfo::prettyProductName(), QSysInfo::kernelVersion(), QString::fromLatin1(qVersion()) };
}

QString shortNodeId(const QString &nodeId)
{
    // An identifier of up to eight characters is shown whole; a longer one keeps its first eight
    // and gets the ellipsis.
    return nodeId.size() <= shownNodeIdLength ? nodeId : nodeId.left(shownNodeIdLength) + QStringLiteral("…");
}

QString stateText(DiagnosisStep::State state)
{
    switch (state) {
    case DiagnosisStep::State::Passed:
        return QStringLiteral("通过");
    case DiagnosisStep::State::Failed:
        return QStringLiteral("失败");
    case DiagnosisStep::State::Running:
        return QStringLiteral("进行中");
    case DiagnosisStep::State::NotApplicable:
        return QStringLiteral("不适用");
    case DiagnosisStep::State::Waiting:
        break;
    }
    return QStringLiteral("未运行");
}

QString text(const QUrl &console, const QString &nodeId, const QList<DiagnosisStep> &steps)
{
    // A user name or password in the address stays out, and so does a query.
    const QString address = console.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
                                .toString(QUrl::FullyEncoded);
    QStringList lines { QStringLiteral("网络诊断报告"), QStringLiteral("控制台：%1").arg(address),
        QStringLiteral("节点标识：%1").arg(nodeId.isEmpty() ? QStringLiteral("尚未生成") : shortNodeId(nodeId)) };
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const DiagnosisStep &step = steps[i];
        // The number goes in first, then title and state together in one pass, so a "%3" inside a
        // title is not taken for a marker.
        QString line = QStringLiteral("%1. %2：%3").arg(i + 1).arg(step.title, stateText(step.state));
        // Tests whether a time was measured, not its size: 0 milliseconds is still printed.
        if (step.elapsedMs)
            line += QStringLiteral("（%1 毫秒）").arg(*step.elapsedMs);
        if (!step.detail.isEmpty())
            line += QStringLiteral(" — ") + step.detail;
        lines << line;
        if (!step.advice.isEmpty())
            lines << QStringLiteral("   ") + step.advice;
    }
    return lines.join(u'\n') + u'\n';
}

QString masked(const QString &text, const QString &nodeId, const QStringList &secrets)
{
    static const QRegularExpression query(
        QStringLiteral(R"((https?://[^\s?#]*)\?[^\s#]*)"), QRegularExpression::CaseInsensitiveOption);
    // Line by line, because withoutCutSecret looks only at the end of the string it gets.
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        for (const QString &secret : secrets) {
            // An empty search text matches at every position and would scatter the mask through
            // the line.
            if (secret.isEmpty())
                continue;
            // Whole secrets go before cut ones: withoutCutSecret tries only prefixes shorter than
            // the secret.
            for (const QString &spelling : spellings(secret))
                line.replace(spelling, hidden);
            line = withoutCutSecret(line, secret);
        }
        // An empty identifier would make an empty pattern, which also matches everywhere.
        if (!nodeId.isEmpty())
            line.replace(nodeIdPattern(nodeId), shortNodeId(nodeId));
        line.replace(query, QStringLiteral("\\1?") + hidden);
    }
    return lines.join(u'\n');
}

QString exportText(const QString &report, const Environment &environment, const QStringList &logLines,
    const QString &nodeId, const QStringList &secrets)
{
    QString logs;
    for (const QString &line : logLines)
        logs += line + u'\n';
    // The report from text() already ends in a line break, so the one added here leaves a blank
    // line before the versions. The count is of log entries; an entry with a break inside fills
    // more than one line.
    return masked(report, nodeId, secrets) + u'\n' + QStringLiteral("应用版本：%1\n").arg(environment.appVersion)
        + QStringLiteral("操作系统：%1（内核 %2）\n").arg(environment.system, environment.kernel)
        + QStringLiteral("Qt 版本：%1\n").arg(environment.qt) + u'\n'
        + QStringLiteral("最近的运行日志（%1 行）：\n").arg(logLines.size()) + masked(logs, nodeId, secrets);
}

}
