# The consumer of the installed package that docs/local-server.md's CTest fixture goes into:
# its test program my_host_test, which reads a tenant from the fixture's server.
enable_testing()
find_package(AccountServerClient 1 REQUIRED)
add_executable(my_host_test ${CMAKE_CURRENT_LIST_DIR}/my_host_test.cpp)
target_link_libraries(my_host_test PRIVATE AccountServerClient::account_server_client)
