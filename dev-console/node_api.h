// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include "clock.h"

namespace httplib {
struct Request;
struct Response;
}

namespace vantrel::devconsole {

class AccountStore;
class NodeStore;

// The /api/node/* endpoints: the app fetches its agent token with the session
// cookie, the agent reports in with that token.
class NodeApi
{
public:
    NodeApi(AccountStore &accounts, NodeStore &nodes, Clock clock);

    void localGroup(const httplib::Request &req, httplib::Response &res);
    void heartbeat(const httplib::Request &req, httplib::Response &res);

private:
    AccountStore &m_accounts;
    NodeStore &m_nodes;
    Clock m_clock;
};

} // namespace vantrel::devconsole
