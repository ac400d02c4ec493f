# The parent project README.md's embedding example goes into: a checkout of this repository
# in its external/ and a host target of its own for the example to link.
file(MAKE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/external)
file(CREATE_LINK ${ASC_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/external/account-server-client
  SYMBOLIC)
add_executable(my-host ${ASC_SOURCE_DIR}/examples/host/main.cpp)
