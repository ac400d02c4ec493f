# Installation: the libraries, the public headers, a CMake config package
# (find_package(AccountServerClient)) and a pkg-config file (account_server_client).
#
# Every file belongs to one install component, and each component is one Debian
# package (cmake/Packaging.cmake):
#   runtime      libaccount_server_client.so.1, the C interface libaccount_server_client_c.so.1
#                and the private libraries
#   development  headers, the .so linker names, the CMake package, the pkg-config file
#   python       the Python package (python/account_server_client), for Debian's python3
#   tools        whatever tools/*/CMakeLists.txt installs (the root CMakeLists.txt makes
#                it their default component): CLI, local server, their data, and man
#                pages or completion files when they come
#
# The private libraries (libhttp, liblogging, liblx_supp) have generic names, so they go
# to <libdir>/account_server_client/, where only this package looks: the public
# library's RUNPATH, the CMake targets and the pkg-config Libs. liblogging's header goes
# below the package's own include directory, as account_server/logging/logging.h.
include(CMakePackageConfigHelpers)

set(ASC_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/AccountServerClient)
set(ASC_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/account_server_client)

# Run paths relative to each installed file, so that an install in any prefix runs
# without LD_LIBRARY_PATH. RUNPATH is not inherited: every binary names the
# directories of its own dependencies.
file(RELATIVE_PATH ASC_BIN_TO_LIB ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(account_server_client PROPERTIES
  INSTALL_RPATH "$ORIGIN/account_server_client")
# The C interface sits beside the library it calls.
set_target_properties(account_server_client_c PROPERTIES INSTALL_RPATH "$ORIGIN")
set_target_properties(http logging PROPERTIES INSTALL_RPATH "$ORIGIN")
if(TARGET account-server-client)
  set_target_properties(account-server-client PROPERTIES INSTALL_RPATH
    "$ORIGIN/${ASC_BIN_TO_LIB};$ORIGIN/${ASC_BIN_TO_LIB}/account_server_client")
endif()

install(TARGETS account_server_client account_server_client_c EXPORT AccountServerClientTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# Hosts link these two: liblx_supp owns Common::Error's vtable, liblogging has
# Logging_SetSink. No host links libhttp (no linker name); it is exported only because
# CMake names a shared library's private dependencies in its imported target.
install(TARGETS lx_supp logging EXPORT AccountServerClientTargets
  LIBRARY DESTINATION ${ASC_PRIVATE_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development)
install(TARGETS http EXPORT AccountServerClientTargets
  LIBRARY DESTINATION ${ASC_PRIVATE_LIBDIR} COMPONENT runtime NAMELINK_SKIP)

install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/account_server
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development FILES_MATCHING PATTERN "*.h")
install(FILES ${CMAKE_BINARY_DIR}/include/account_server/version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/account_server COMPONENT development)
install(FILES ${CMAKE_SOURCE_DIR}/src/logging/include/logging/logging.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/account_server/logging COMPONENT development)
install(EXPORT AccountServerClientTargets
  NAMESPACE AccountServerClient:: DESTINATION ${ASC_CMAKE_DIR} COMPONENT development)

configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/AccountServerClientConfig.cmake.in
  ${CMAKE_BINARY_DIR}/AccountServerClientConfig.cmake INSTALL_DESTINATION ${ASC_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/AccountServerClientConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/AccountServerClientConfig.cmake
  ${CMAKE_BINARY_DIR}/AccountServerClientConfigVersion.cmake
  DESTINATION ${ASC_CMAKE_DIR} COMPONENT development)

# The .pc file finds the prefix from its own place, so an installed tree can move.
file(RELATIVE_PATH ASC_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
configure_file(${CMAKE_SOURCE_DIR}/cmake/account_server_client.pc.in
  ${CMAKE_BINARY_DIR}/account_server_client.pc @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/account_server_client_c.pc.in
  ${CMAKE_BINARY_DIR}/account_server_client_c.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/account_server_client.pc
  ${CMAKE_BINARY_DIR}/account_server_client_c.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

# Pure Python: the path Debian's python3 reads below /usr, with lib/ as it is (not the
# multiarch libdir), where the package also finds the C library of its prefix.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/python/account_server_client
  DESTINATION lib/python3/dist-packages COMPONENT python
  FILES_MATCHING PATTERN "*.py" PATTERN "py.typed" PATTERN "__pycache__" EXCLUDE)

include(Packaging)
