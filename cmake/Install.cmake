# Installation: the libraries, the public headers, a CMake config package
# (find_package(AccountServerClient)) and a pkg-config file (account_server_client).
#
# Every file belongs to one install component, and each component is one Debian
# package (cmake/Packaging.cmake):
#   runtime      libaccount_server_client.so.1 and the private libraries
#   cruntime     the C interface libaccount_server_client_c.so.1
#   development  headers, the .so linker names, the link library, the CMake package, the
#                pkg-config files
#   python       the Python package (python/account_server_client), for Debian's python3
#   tools        what tools/cli/CMakeLists.txt installs: the CLI, its man page, completion
#   server       what tools/local_server/CMakeLists.txt installs: the local server, its
#                seed and man page (the root CMakeLists.txt sets these two defaults)
#
# The private libraries (libhttp, liblogging, liblx_supp) have generic names, so they go
# to <libdir>/account_server_client/, where only the public library looks (its RUNPATH):
# a host links -laccount_server_client only, which gives it the link library below, and
# never needs them itself. liblogging's header goes below the package's own include
# directory, as account_server/logging/logging.h.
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
# A host links the link library (cmake/LinkLibrary.cmake): the public library's exports and
# those of liblx_supp (Common::Error's vtable, through a retry filter or an error it decodes)
# and liblogging (Logging_SetSink), under the public library's soname. Its only NEEDED entry
# is then libaccount_server_client.so.1, whose RUNPATH finds the private libraries: a host
# needs no run path where the dynamic loader looks anyway (/usr), and never one into the
# private directory. Only the linker reads it; it holds no code.
set(ASC_LINK_LIBRARY ${PROJECT_BINARY_DIR}/link/libaccount_server_client.so)
add_custom_command(OUTPUT ${ASC_LINK_LIBRARY}
  COMMAND ${CMAKE_COMMAND} -DREADELF=${CMAKE_READELF} -DCC=${CMAKE_C_COMPILER}
    -DSONAME=$<TARGET_SONAME_FILE_NAME:account_server_client> -DOUTPUT=${ASC_LINK_LIBRARY}
    "-DLIBRARIES=$<TARGET_FILE:account_server_client>,$<TARGET_FILE:lx_supp>,$<TARGET_FILE:logging>"
    -P ${PROJECT_SOURCE_DIR}/cmake/LinkLibrary.cmake
  DEPENDS account_server_client lx_supp logging ${PROJECT_SOURCE_DIR}/cmake/LinkLibrary.cmake
  COMMENT "Writing the link library of libaccount_server_client.so.1"
  VERBATIM)
add_custom_target(asc-link-library ALL DEPENDS ${ASC_LINK_LIBRARY})
install(FILES ${ASC_LINK_LIBRARY} DESTINATION ${ASC_PRIVATE_LIBDIR}/link COMPONENT development)
# -laccount_server_client reads it (GNU ld finds the relative name beside the script).
file(WRITE ${PROJECT_BINARY_DIR}/libaccount_server_client.so
  "/* GNU ld script: the account server client library, with the symbols of the private\n"
  "   libraries a host may call (liblx_supp: Common::Error; liblogging: Logging_SetSink),\n"
  "   all under its soname libaccount_server_client.so.1. */\n"
  "INPUT(account_server_client/link/libaccount_server_client.so)\n")
install(FILES ${PROJECT_BINARY_DIR}/libaccount_server_client.so
  DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
# The private libraries are installed for the public library to load. Exported only
# because CMake names a shared library's dependencies in its imported target; a host never
# links them (AccountServerClientConfig.cmake.in).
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

set(ASC_HOST_LINK_FILE ${CMAKE_INSTALL_LIBDIR}/libaccount_server_client.so)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/AccountServerClientConfig.cmake.in
  ${PROJECT_BINARY_DIR}/AccountServerClientConfig.cmake INSTALL_DESTINATION ${ASC_CMAKE_DIR}
  PATH_VARS ASC_HOST_LINK_FILE)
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
