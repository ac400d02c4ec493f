# Debian packages, one per install component of cmake/Install.cmake, built by CPack:
#   cpack --config <build dir>/CPackConfig.cmake -B <output dir>
#
#   libaccount-server-client1     runtime       the library and its private libraries
#   libaccount-server-client-c1   cruntime      the C interface
#   libaccount-server-client-dev  development   headers, CMake package, pkg-config files, .so
#   account-server-client-tools   tools         the CLI
#   asc-local-server              server        the local account server
#   python3-account-server-client python        the Python package (architecture all)
# and a -dbgsym package with the detached debugging symbols of each one with binaries.
#
# Made as Debian makes them, so that lintian finds no error or warning (docs/packaging.md):
# stripped binaries, compressed man pages and changelogs, a DEP-5 copyright file, an
# ldconfig trigger and a shlibs file naming the public sonames only.
include(CPackComponent)

get_target_property(ASC_SOVERSION account_server_client SOVERSION)
set(ASC_RUNTIME_PACKAGE libaccount-server-client${ASC_SOVERSION})
set(ASC_C_RUNTIME_PACKAGE libaccount-server-client-c${ASC_SOVERSION})
set(ASC_DEV_PACKAGE libaccount-server-client-dev)
set(ASC_TOOLS_PACKAGE account-server-client-tools)
set(ASC_SERVER_PACKAGE asc-local-server)
set(ASC_PYTHON_PACKAGE python3-account-server-client)
set(ASC_DEBIAN_REVISION 1)
set(ASC_DEBIAN_VERSION ${PROJECT_VERSION}-${ASC_DEBIAN_REVISION})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME account-server-client)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ASC_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ASC_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ASC_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SOURCE account-server-client)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ASC_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Stripped binaries; their debugging symbols go to <package>-dbgsym, below
# /usr/lib/debug/.build-id/, where gdb finds them by build id. CPack strips them itself
# then (CPACK_STRIP_FILES would strip first and leave no symbols to keep).
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# Depends: from the binaries' needs (dpkg-shlibdeps, from dpkg-dev) and from the component
# dependencies below, which pin the exact version of the runtime packages.
find_program(ASC_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ASC_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The tools and the C interface link libraries of the runtime package. dpkg-shlibdeps
  # runs in each component's staging directory, beside the runtime component's one.
  set(ASC_STAGED_LIBDIR ../runtime${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${ASC_STAGED_LIBDIR} ${ASC_STAGED_LIBDIR}/account_server_client
    ../cruntime${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
endif()
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

# Control files of the two library packages: a shlibs file for the public soname only (the
# private libraries are no one else's to link), so that the packages of hosts depend on
# this package, and the ldconfig trigger instead of maintainer scripts. Not CPack's
# GENERATE_SHLIBS: it would name every library and call ldconfig from postinst.
set(ASC_CONTROL_DIR ${PROJECT_BINARY_DIR}/debian-control)
function(asc_library_control component package soname)
  set(dir ${ASC_CONTROL_DIR}/${component})
  file(WRITE ${dir}/shlibs "${soname} ${ASC_SOVERSION} ${package} (>= ${ASC_DEBIAN_VERSION})\n")
  file(WRITE ${dir}/triggers "activate-noawait ldconfig\n")
  string(TOUPPER ${component} upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_CONTROL_EXTRA ${dir}/shlibs ${dir}/triggers PARENT_SCOPE)
  set(CPACK_DEBIAN_${upper}_PACKAGE_SECTION libs PARENT_SCOPE)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package} PARENT_SCOPE)
endfunction()
asc_library_control(runtime ${ASC_RUNTIME_PACKAGE} libaccount_server_client)
asc_library_control(cruntime ${ASC_C_RUNTIME_PACKAGE} libaccount_server_client_c)

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${ASC_DEV_PACKAGE})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME ${ASC_TOOLS_PACKAGE})
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME ${ASC_SERVER_PACKAGE})
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME ${ASC_PYTHON_PACKAGE})
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
# Pure Python: nothing for dpkg-shlibdeps; it needs the interpreter and the C interface,
# which the C runtime package holds (the component dependency pins its version).
set(CPACK_DEBIAN_PYTHON_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3 (>= 3.9)")
# Byte-compiled after installing and cleaned before removing, as dh_python3 does it: the
# __pycache__ directories are no file of the package, and none is left after a purge.
foreach(script postinst prerm)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/python-${script}.in
    ${ASC_CONTROL_DIR}/python/${script} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
      WORLD_READ WORLD_EXECUTE)
  list(APPEND CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA ${ASC_CONTROL_DIR}/python/${script})
endforeach()
# The Python package and the -dev package hold no binaries: no -dbgsym package.
set(CPACK_DEBIAN_PYTHON_DEBUGINFO_PACKAGE OFF)
set(CPACK_DEBIAN_DEVELOPMENT_DEBUGINFO_PACKAGE OFF)

# Descriptions: the first line is the synopsis, the others at most 79 characters.
cpack_add_component(runtime DISPLAY_NAME "Account server client library"
  DESCRIPTION "account server client library
libaccount_server_client.so.1 gives a host program a small C interface to an
account server's REST API and to an OAuth 2.0 client-credentials token
endpoint. Its private libraries (HTTP client on libcurl, logging) are in a
directory of their own.")
cpack_add_component(cruntime DISPLAY_NAME "Account server client library: C interface"
  DEPENDS runtime
  DESCRIPTION "account server client library - C interface
libaccount_server_client_c.so.1 offers the account server client library with C
types only, for C hosts and foreign function interfaces.")
cpack_add_component(development DISPLAY_NAME "Account server client library: development files"
  DEPENDS runtime cruntime
  DESCRIPTION "account server client library - development files
Headers, the CMake package AccountServerClient, the pkg-config files
account_server_client and account_server_client_c, the linker names and an
example host program, for building host programs.")
cpack_add_component(python DISPLAY_NAME "Account server client library: Python package"
  DEPENDS cruntime
  DESCRIPTION "account server client library - Python package
account_server_client calls every operation of the account server client
library from Python, through libaccount_server_client_c.so.1 with ctypes.")
set(CPACK_COMPONENTS_ALL runtime cruntime development python)
if(TARGET account-server-client)
  cpack_add_component(tools DISPLAY_NAME "Account server client: command-line client"
    DEPENDS runtime
    DESCRIPTION "account server client library - command-line client
account-server-client calls every operation of the account server client
library from the command line.")
  cpack_add_component(server DISPLAY_NAME "Account server client: local account server"
    DESCRIPTION "in-memory account server and token endpoint for tests
asc-local-server serves the account server REST API and an OAuth 2.0 token
endpoint from a JSON seed, in memory, for demos and tests of host programs.")
  list(APPEND CPACK_COMPONENTS_ALL tools server)
endif()

# What CPack cannot be told, done to the packages it built (cmake/DebianRepack.cmake):
# among others, Multi-Arch: same for the two library packages.
set(CPACK_ASC_LIBRARY_PACKAGES ${ASC_RUNTIME_PACKAGE} ${ASC_C_RUNTIME_PACKAGE})
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianRepack.cmake)

include(DebianDocs)
include(CPack)
