# Installation: the libraries, the public headers, a CMake config package
# (find_package(AccountServerClient)) and a pkg-config file (account_server_client).
include(CMakePackageConfigHelpers)

set(ASC_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/AccountServerClient)

# Run paths relative to each installed file, so that an install in any prefix runs
# without LD_LIBRARY_PATH. RUNPATH is not inherited: every binary names the
# directories of its own dependencies.
file(RELATIVE_PATH ASC_BIN_TO_LIB ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(account_server_client http logging PROPERTIES INSTALL_RPATH "$ORIGIN")
if(TARGET account-server-client)
  set_target_properties(account-server-client PROPERTIES INSTALL_RPATH "$ORIGIN/${ASC_BIN_TO_LIB}")
endif()

install(TARGETS account_server_client lx_supp logging http
  EXPORT AccountServerClientTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/account_server
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h")
install(EXPORT AccountServerClientTargets
  NAMESPACE AccountServerClient:: DESTINATION ${ASC_CMAKE_DIR})

configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/AccountServerClientConfig.cmake.in
  ${CMAKE_BINARY_DIR}/AccountServerClientConfig.cmake INSTALL_DESTINATION ${ASC_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/AccountServerClientConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/AccountServerClientConfig.cmake
  ${CMAKE_BINARY_DIR}/AccountServerClientConfigVersion.cmake DESTINATION ${ASC_CMAKE_DIR})

# The .pc file finds the prefix from its own place, so an installed tree can move.
file(RELATIVE_PATH ASC_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
configure_file(${CMAKE_SOURCE_DIR}/cmake/account_server_client.pc.in
  ${CMAKE_BINARY_DIR}/account_server_client.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/account_server_client.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
