# cmake -DURL=... -P check_url.cmake: fails exactly when the build would refuse URL.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/VantrelUrl.cmake)
vantrel_check_url(URL "${URL}")
