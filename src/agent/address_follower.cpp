// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "agent/address_follower.h"

#include "agent/agent_service.h"
#include "common/uncaught_error.h"
#include "platform/network_changes.h"

#include <algorithm>

using std::chrono::steady_clock;

// Turns bursts of network changes into spaced address reads and agent restarts. A change leads to
// a read at once or by timer, each read is followed by a restart check, and a check that comes too
// early schedules itself again. The two single-shot timers and the two last-run times are the only
// state.
AddressFollower::AddressFollower(AgentService &agent, NetworkChanges &changes, QObject *parent)
    : AddressFollower(agent, changes, Timing {}, steady_clock::now, parent)
{ }

AddressFollower::AddressFollower(
    AgentService &agent, NetworkChanges &changes, Timing timing, Clock clock, QObject *parent)
    : QObject(parent)
    , _agent(&agent)
    , _timing(timing)
    , _clock(std::move(clock))
{
    // Named children, so that what the follower waits for shows in its object tree.
    _refreshTimer.setObjectName(QStringLiteral("addressRefresh"));
    _restartTimer.setObjectName(QStringLiteral("agentRestart"));
    for (QTimer *timer : { &_refreshTimer, &_restartTimer }) {
        // As members, the timers are destroyed before the QObject base and leave its child list,
        // so they are not deleted twice.
        timer->setParent(this);
        timer->setSingleShot(true);
    }
    connect(&changes, &NetworkChanges::changed, this, &AddressFollower::_onNetworkChanged);
    connect(&_refreshTimer, &QTimer::timeout, this, &AddressFollower::_refresh);
    connect(&_restartTimer, &QTimer::timeout, this, &AddressFollower::_considerRestart);
}

// The first change of a while is read at once; the rest of a burst waits for the
// end of the second and is read once.
void AddressFollower::_onNetworkChanged()
{
    if (_refreshTimer.isActive())
        return;
    // With no read so far the gap counts as endless. After a read at 0 ms, a change at 300 ms
    // waits 700 ms, and later ones find the timer active.
    const auto sinceLast = _lastRefresh ? _clock() - *_lastRefresh : steady_clock::duration::max();
    if (sinceLast >= _timing.settle)
        _refresh();
    else
        _later(_refreshTimer, _timing.settle - sinceLast);
}

void AddressFollower::_refresh()
{
    if (!_agent)
        return;
    _lastRefresh = _clock();
    _agent->refreshAddresses();
    _considerRestart();
}

void AddressFollower::_considerRestart()
{
    // Asked again on each timer run, so a waiting restart lapses if the addresses no longer count
    // as moved.
    if (!_agent || !_agent->addressesMoved())
        return;
    if (_agent->isLoading()) {
        _later(_restartTimer, _timing.settle);
        return;
    }
    const auto sinceLast = _lastRestart ? _clock() - *_lastRestart : steady_clock::duration::max();
    if (sinceLast < _timing.restartGap) {
        _later(_restartTimer, _timing.restartGap - sinceLast);
        return;
    }
    // Set before the restart begins, so the gap runs from start to start: after one at 0 s, a move
    // at 4 s waits 6 s.
    _lastRestart = _clock();
    runDetached("AddressFollower::restart", _agent->restartWithNewAddresses());
}

void AddressFollower::_later(QTimer &timer, steady_clock::duration wait)
{
    // The earlier deadline stands; restarting the timer would let a steady stream of changes
    // postpone it without end.
    if (timer.isActive())
        return;
    // Rounded up, since a timer cut to whole milliseconds could fire before the wait is over.
    timer.start(std::max(std::chrono::ceil<std::chrono::milliseconds>(wait), std::chrono::milliseconds(1)));
}
