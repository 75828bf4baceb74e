// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#include "node_api.h"

#include "account_store.h"
#include "json_body.h"
#include "json_reply.h"
#include "node_store.h"
#include "session_cookie.h"

#include <httplib.h>

#include <algorithm>

namespace vantrel::devconsole {

// Ties requests to a node group in two ways: a session cookie leads to an account and from there
// to its group id and token, and a report carrying that token leads back to the group. Both
// handlers identify the caller before touching anything else and stop at the first refusal, so a
// heartbeat is stored only after its token and fields have passed.
NodeApi::NodeApi(AccountStore &accounts, NodeStore &nodes, Clock clock)
    : m_accounts(accounts)
    , m_nodes(nodes)
    , m_clock(std::move(clock))
{ }

void NodeApi::localGroup(const httplib::Request &req, httplib::Response &res)
{
    const auto user = m_accounts.userForSession(sessionTokenFrom(req), unixSeconds(m_clock()));
    if (!user)
        return refuse(res, 401, "请先登录");
    const NodeGroup group = m_nodes.localGroupFor(user->id);
    replyJson(res, { { "id", group.id }, { "name", "本地节点组" }, { "token", group.token } });
}

void NodeApi::heartbeat(const httplib::Request &req, httplib::Response &res)
{
    const auto groupId = m_nodes.groupForToken(bearerTokenFrom(req));
    if (!groupId)
        return refuse(res, 401, "节点令牌无效");
    const auto body = JsonBody::read(req, res, { "node_id", "version" });
    if (!body)
        return;
    // An empty array passes, because all_of holds when there are no elements; a missing field or a
    // bare string is refused.
    const auto ips = body->object().find("connect_ip");
    if (ips == body->object().end() || !ips->is_array()
        || !std::all_of(ips->begin(), ips->end(), [](const auto &ip) { return ip.is_string(); }))
        return refuse(res, 400, "字段 connect_ip 必须是字符串数组");
    // The id is the primary key of the stored row, so senders with empty ids would all overwrite
    // one another.
    if (body->text("node_id").empty())
        return refuse(res, 400, "字段 node_id 不能为空");

    m_nodes.recordHeartbeat(*groupId,
        { body->text("node_id"), ips->get<std::vector<std::string>>(), body->text("version") }, unixSeconds(m_clock()));
    replyJson(res, { { "ok", true } });
}

} // namespace vantrel::devconsole
