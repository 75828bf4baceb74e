// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "pages/diagnosis_report.h"

#include "agent/agent_core_ffi.h"
#include "common/error_text.h"

#include <QSysInfo>

namespace {

// An id of up to this many characters is shown whole; a longer one keeps this many and gains an
// ellipsis.
constexpr qsizetype shownNodeIdLength = 8;
const QString hidden = QStringLiteral("***");

}

namespace DiagnosisReport {

Environment thisMachine()
{
    QString version;
    try {
        // A throw here must not cost the user the report: the failure's text takes the version's
        // place and the other fields are still filled in.
        version = AgentCoreFFI::instance().getVersion();
    } catch (...) {
        version = QStringLiteral("无法读取（%1）").arg(errorText(std::current_exception()));
    }
    return { version, QSysInfo::prettyProductName(), QSysInfo::kernelVersion(), QString::fromLatin1(qVersion()) };
}

QString shortNodeId(const QString &nodeId)
{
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
        // Waiting shares the final return with a value outside the enumeration. With no default
        // label, a compiler can warn when a new state lacks its case.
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
        // Title and state go in through one arg call, so a "%3" inside a title stays as text
        // instead of being filled with the state.
        QString line = QStringLiteral("%1. %2：%3").arg(i + 1).arg(step.title, stateText(step.state));
        // Tests whether a time is present, not its value: a step measured at 0 ms still prints its
        // time.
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

QString exportText(const QString &report, const Environment &environment, const QStringList &logLines,
    const QString &nodeId, const QStringList &secrets)
{
    QString logs;
    for (QString line : logLines) {
        for (const QString &secret : secrets) {
            // Replacing an empty string would put the mask between all the characters of the line.
            if (!secret.isEmpty())
                line.replace(secret, hidden);
        }
        if (!nodeId.isEmpty())
            line.replace(nodeId, shortNodeId(nodeId));
        logs += line + u'\n';
    }
    // Each arg call applies to its own literal before the pieces are joined, so a "%1" inside the
    // report or a log line is left alone. The report already ends in a line break, so the one
    // added here makes a blank line.
    return report + u'\n' + QStringLiteral("应用版本：%1\n").arg(environment.appVersion)
        + QStringLiteral("操作系统：%1（内核 %2）\n").arg(environment.system, environment.kernel)
        + QStringLiteral("Qt 版本：%1\n").arg(environment.qt) + u'\n'
        + QStringLiteral("最近的运行日志（%1 行）：\n").arg(logLines.size()) + logs;
}

}
