# SPDX-FileCopyrightText: 2026 Vantrel contributors
# SPDX-License-Identifier: Apache-2.0

# A build-time URL must be https unless it points at this machine, and must not
# end in a slash: request paths are appended to it as they stand.
function(vantrel_check_url name value)
  if(value MATCHES "/$")
    message(FATAL_ERROR "${name} must not end in a slash: ${value}")
  endif()
  if(value MATCHES "^https://[^/]+")
    return()
  endif()
  if(value MATCHES "^http://(127\\.[0-9]+\\.[0-9]+\\.[0-9]+|localhost|\\[::1\\])(:[0-9]+)?(/.*)?$")
    return()
  endif()
  message(FATAL_ERROR "${name} must be an https URL, or http on a loopback address: ${value}")
endfunction()
