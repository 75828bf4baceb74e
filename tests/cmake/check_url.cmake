# SPDX-FileCopyrightText: 2026 Vantrel contributors
# SPDX-License-Identifier: Apache-2.0

# cmake -DURL=... -P check_url.cmake: fails exactly when the build would refuse URL.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/VantrelUrl.cmake)
vantrel_check_url(URL "${URL}")
