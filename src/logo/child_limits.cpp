// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "logo/child_limits.h"

#include <QProcess>

#if defined(Q_OS_WIN)
#include <qt_windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

// AddressSanitizer reserves terabytes of address space for its shadow memory: a
// build with it checks everything but the address-space cap, which processor time
// and the wall clock still back up.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool capAddressSpace = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool capAddressSpace = false;
#else
constexpr bool capAddressSpace = true;
#endif
#else
constexpr bool capAddressSpace = true;
#endif

#if !defined(Q_OS_WIN)
void setHard(int resource, rlim_t value)
{
    const rlimit limit { value, value };
    setrlimit(resource, &limit);
}

// Async-signal-safe only: this runs between fork and exec.
void limitChild()
{
    if (capAddressSpace)
        setHard(RLIMIT_AS, rlim_t(ChildLimits::addressSpaceBytes));
    // SIGXCPU at the soft limit, SIGKILL a second later if that was caught.
    const rlimit processor { rlim_t(ChildLimits::processorTime.count()),
        rlim_t(ChildLimits::processorTime.count() + 1) };
    setrlimit(RLIMIT_CPU, &processor);
    setHard(RLIMIT_CORE, 0);
    setHard(RLIMIT_FSIZE, 0);
    // Close-on-exec rather than closed, so that QProcess still hears of a failed exec.
#if defined(SYS_close_range) && defined(Q_OS_LINUX)
    constexpr unsigned closeRangeCloexec = 1U << 2;
    if (syscall(SYS_close_range, 3U, ~0U, closeRangeCloexec) == 0)
        return;
#endif
    rlimit files {};
    getrlimit(RLIMIT_NOFILE, &files);
    const int last = files.rlim_cur == RLIM_INFINITY || files.rlim_cur > 65536 ? 65536 : int(files.rlim_cur);
    for (int fd = 3; fd < last; ++fd)
        fcntl(fd, F_SETFD, FD_CLOEXEC);
}
#endif

}

namespace ChildLimits {

void apply(QProcess &process)
{
#if defined(Q_OS_WIN)
    Q_UNUSED(process);
#else
    process.setChildProcessModifier(limitChild);
#endif
}

bool hold(QProcess &process)
{
#if defined(Q_OS_WIN)
    // Unnamed, and closed by the system when the app ends, killing what it holds.
    static const HANDLE job = [] {
        const HANDLE made = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY | JOB_OBJECT_LIMIT_PROCESS_TIME
            | JOB_OBJECT_LIMIT_ACTIVE_PROCESS | JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE
            | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
        limits.BasicLimitInformation.ActiveProcessLimit = 16;
        // In 100-nanosecond units.
        limits.BasicLimitInformation.PerProcessUserTimeLimit.QuadPart
            = std::chrono::duration_cast<std::chrono::nanoseconds>(processorTime).count() / 100;
        limits.ProcessMemoryLimit = SIZE_T(addressSpaceBytes);
        SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        JOBOBJECT_BASIC_UI_RESTRICTIONS ui {};
        ui.UIRestrictionsClass = JOB_OBJECT_UILIMIT_DESKTOP | JOB_OBJECT_UILIMIT_DISPLAYSETTINGS
            | JOB_OBJECT_UILIMIT_EXITWINDOWS | JOB_OBJECT_UILIMIT_GLOBALATOMS | JOB_OBJECT_UILIMIT_HANDLES
            | JOB_OBJECT_UILIMIT_READCLIPBOARD | JOB_OBJECT_UILIMIT_SYSTEMPARAMETERS
            | JOB_OBJECT_UILIMIT_WRITECLIPBOARD;
        SetInformationJobObject(made, JobObjectBasicUIRestrictions, &ui, sizeof ui);
        return made;
    }();
    const HANDLE child = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, DWORD(process.processId()));
    if (!job || !child)
        return false;
    const bool held = AssignProcessToJobObject(job, child);
    CloseHandle(child);
    return held;
#else
    Q_UNUSED(process);
    return true;
#endif
}

}
