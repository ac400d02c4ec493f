# Installation: the libraries, the public headers, a CMake config package
# (find_package(AccountServerClient)) and a pkg-config file (account_server_client).
#
# Every file belongs to one install component, and each component is one Debian
# package (cmake/Packaging.cmake):
#   runtime      libaccount_server_client.so.1 and the private libraries
#   cruntime     the C interface libaccount_server_client_c.so.1
#   development  headers, the .so linker names, the CMake package, the pkg-config files
#   python       the Python package (python/account_server_client), for Debian's python3
#   tools        what tools/cli/CMakeLists.txt installs: the CLI, its man page, completion
#   server       what tools/local_server/CMakeLists.txt installs: the local server, its
#                seed and man page (the root CMakeLists.txt sets these two defaults)
#
# The private libraries (libhttp, liblogging, liblx_supp) have generic names, so they go
# to <libdir>/account_server_client/, where only this package looks: the public
# library's RUNPATH, the CMake targets and the linker script that is the public library's
# linker name (a host links -laccount_server_client only). liblogging's header goes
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

# The linker name libaccount_server_client.so is the linker script below, not a link.
install(TARGETS account_server_client EXPORT AccountServerClientTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_SKIP
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS account_server_client_c EXPORT AccountServerClientTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT cruntime NAMELINK_COMPONENT development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# -laccount_server_client gives the library and, only if the host calls into them, the
# two private libraries a host's own code may need (GNU ld finds the relative names in
# its search directories), without making their directory a -L directory: a host's own
# liblogging stays its own.
file(WRITE ${PROJECT_BINARY_DIR}/libaccount_server_client.so
  "/* GNU ld script: the account server client library and the private libraries a\n"
  "   host may call (liblx_supp: Common::Error; liblogging: Logging_SetSink). */\n"
  "INPUT(libaccount_server_client.so.1 AS_NEEDED(account_server_client/liblx_supp.so.1 "
  "account_server_client/liblogging.so.1))\n")
install(FILES ${PROJECT_BINARY_DIR}/libaccount_server_client.so
  DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
# Hosts may call two of them: liblx_supp owns Common::Error's vtable, liblogging has
# Logging_SetSink. They come through the linker script or the imported targets, never as
# -llogging: the private directory has no linker names, so a host's run path to it cannot
# turn the host's own liblogging.so into ours. libhttp is exported only because CMake
# names a shared library's private dependencies in its imported target.
install(TARGETS lx_supp logging http EXPORT AccountServerClientTargets
  LIBRARY DESTINATION ${ASC_PRIVATE_LIBDIR} COMPONENT runtime NAMELINK_SKIP)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/account_server
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development FILES_MATCHING PATTERN "*.h")
install(FILES ${PROJECT_BINARY_DIR}/include/account_server/version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/account_server COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/src/logging/include/logging/logging.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/account_server/logging COMPONENT development)
install(EXPORT AccountServerClientTargets
  NAMESPACE AccountServerClient:: DESTINATION ${ASC_CMAKE_DIR} COMPONENT development)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/AccountServerClientConfig.cmake.in
  ${PROJECT_BINARY_DIR}/AccountServerClientConfig.cmake INSTALL_DESTINATION ${ASC_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/AccountServerClientConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/AccountServerClientConfig.cmake
  ${PROJECT_BINARY_DIR}/AccountServerClientConfigVersion.cmake
  DESTINATION ${ASC_CMAKE_DIR} COMPONENT development)

# The .pc files are written when installing, for the prefix installed to: plain absolute
# paths, and no run path where the dynamic loader looks anyway.
install(CODE "set(ASC_PC_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
  set(ASC_PC_WORK_DIR \"${PROJECT_BINARY_DIR}/pkgconfig-install\")
  set(ASC_PC_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(ASC_PC_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(ASC_PC_VERSION \"${PROJECT_VERSION}\")" COMPONENT development)
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/WritePkgConfig.cmake COMPONENT development)

# Pure Python: the path Debian's python3 reads below /usr, with lib/ as it is (not the
# multiarch libdir), where the package also finds the C library of its prefix.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/account_server_client
  DESTINATION lib/python3/dist-packages COMPONENT python
  FILES_MATCHING PATTERN "*.py" PATTERN "py.typed" PATTERN "__pycache__" EXCLUDE)

# A parent project that embeds this one makes its own packages.
if(PROJECT_IS_TOP_LEVEL)
  include(Packaging)
endif()
