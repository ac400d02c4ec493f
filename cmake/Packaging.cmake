# Debian packages, one per install component of cmake/Install.cmake, built by CPack:
#   cpack --config <build dir>/CPackConfig.cmake -B <output dir>
#
#   libaccount-server-client1     runtime       the shared libraries (C++ and C interfaces)
#   libaccount-server-client-dev  development   headers, CMake package, pkg-config file, .so
#   account-server-client-tools   tools         CLI, local account server and their files
#   python3-account-server-client python        the Python package (architecture all)
#
# The files go below /usr with the build's own CMAKE_INSTALL_LIBDIR: configure with
# -DCMAKE_INSTALL_PREFIX=/usr for Debian's multiarch directory (lib/<triplet>).
include(CPackComponent)

get_target_property(ASC_SOVERSION account_server_client SOVERSION)
set(ASC_RUNTIME_PACKAGE libaccount-server-client${ASC_SOVERSION})
set(ASC_DEV_PACKAGE libaccount-server-client-dev)
set(ASC_TOOLS_PACKAGE account-server-client-tools)
set(ASC_PYTHON_PACKAGE python3-account-server-client)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME account-server-client)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Account server client maintainers <account-server-client@localhost>")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# Depends: from the binaries' needs (dpkg-shlibdeps, from dpkg-dev) and from the component
# dependencies below, which pin the exact version of the runtime package.
find_program(ASC_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ASC_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The tools link libraries of the runtime package. dpkg-shlibdeps runs in each
  # component's staging directory, beside the runtime component's one.
  set(ASC_STAGED_LIBDIR ../runtime${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${ASC_STAGED_LIBDIR} ${ASC_STAGED_LIBDIR}/account_server_client)
endif()
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# A shlibs file, so that the packages of hosts linking these libraries depend on the
# runtime package (the first line of each description is the package's synopsis).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${ASC_RUNTIME_PACKAGE})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${ASC_DEV_PACKAGE})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME ${ASC_TOOLS_PACKAGE})
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME ${ASC_PYTHON_PACKAGE})
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
# Pure Python: nothing for dpkg-shlibdeps; it needs the interpreter and the C interface,
# which the runtime package holds (the component dependency pins its version).
set(CPACK_DEBIAN_PYTHON_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3 (>= 3.9)")

cpack_add_component(runtime DISPLAY_NAME "Account server client library"
  DESCRIPTION "account server client library
libaccount_server_client.so.1 gives a host program a small C interface to an account
server's REST API and to an OAuth 2.0 client-credentials token endpoint, and
libaccount_server_client_c.so.1 the same with C types only, for C hosts and foreign
function interfaces. Its private libraries (HTTP client on libcurl, logging) are in a
directory of their own.")
cpack_add_component(development DISPLAY_NAME "Account server client library: development files"
  DEPENDS runtime
  DESCRIPTION "account server client library - development files
Headers, the CMake package AccountServerClient, the pkg-config files
account_server_client and account_server_client_c and the linker names for building
host programs.")
cpack_add_component(python DISPLAY_NAME "Account server client library: Python package"
  DEPENDS runtime
  DESCRIPTION "account server client library - Python package
account_server_client calls every operation of the account server client library from
Python, through libaccount_server_client_c.so.1 with ctypes.")
set(CPACK_COMPONENTS_ALL runtime development python)
if(TARGET account-server-client)
  cpack_add_component(tools DISPLAY_NAME "Account server client tools" DEPENDS runtime
    DESCRIPTION "account server client library - command-line client and local server
account-server-client calls every operation of the account server client library from
the command line. asc-local-server is an in-memory account server for demos and tests.")
  list(APPEND CPACK_COMPONENTS_ALL tools)
endif()

# Debian wants the licence in every package's documentation directory.
function(asc_install_copyright component package)
  install(FILES ${CMAKE_SOURCE_DIR}/LICENSE RENAME copyright
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endfunction()
asc_install_copyright(runtime ${ASC_RUNTIME_PACKAGE})
asc_install_copyright(development ${ASC_DEV_PACKAGE})
asc_install_copyright(python ${ASC_PYTHON_PACKAGE})
if(TARGET account-server-client)
  asc_install_copyright(tools ${ASC_TOOLS_PACKAGE})
endif()

include(CPack)
