# The API reference of every public header with Doxygen (package doxygen): the target `docs`
# (part of `all` when Doxygen is there; only with ASC_BUILD_DOCS, which an embedding parent
# sets to have it) writes HTML and man3 pages to <build>/api-reference;
# any Doxygen warning fails the build. The -dev package installs the HTML below its
# documentation directory and the man pages, gzip -9n, named for what they document
# (below), with one page name per exported function of client.h and c_client.h.
find_program(ASC_DOXYGEN doxygen)
if(NOT ASC_DOXYGEN)
  message(STATUS "doxygen not found: no API reference")
  return()
endif()
set(ASC_API_DIR ${PROJECT_BINARY_DIR}/api-reference)
configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${ASC_API_DIR}/Doxyfile @ONLY)
file(GLOB ASC_API_INPUTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/include/account_server/*.h)
list(APPEND ASC_API_INPUTS ${PROJECT_BINARY_DIR}/include/account_server/version.h)
set(ASC_API_MAN_HEADERS ${PROJECT_SOURCE_DIR}/include/account_server/client.h
  ${PROJECT_SOURCE_DIR}/include/account_server/c_client.h)
# One argument for the script: a list would be split into several.
string(REPLACE ";" "," ASC_API_MAN_HEADERS "${ASC_API_MAN_HEADERS}")
# Doxygen names a header's page and a namespace's after them alone (error.h.3, Http.3),
# names any library's pages may have. A header's page gets its include path instead,
# as its title reads (account_server_error.h.3 for account_server/error.h), and so does
# the namespace Common's; Http and Http::Client, which hold only the settings records
# (pages of their own), get none. client.h.3 and c_client.h.3 keep their names: the
# exported functions' page names link to them (FinishManPages.cmake, package-check.sh).
set(ASC_API_MAN_NAMING ${ASC_API_DIR}/NameManPages.cmake)
file(WRITE ${ASC_API_MAN_NAMING} [=[
file(GLOB pages RELATIVE ${DIR} ${DIR}/*.3)
foreach(page IN LISTS pages)
  if(page MATCHES "^(Http|Http_Client)\\.3$")
    file(REMOVE ${DIR}/${page})
  elseif(page STREQUAL "Common.3" OR
         (page MATCHES "\\.h\\.3$" AND NOT page MATCHES "^(c_)?client\\.h\\.3$"))
    file(RENAME ${DIR}/${page} ${DIR}/account_server_${page})
  endif()
endforeach()
]=])
add_custom_command(OUTPUT ${ASC_API_DIR}/stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ASC_API_DIR}/html ${ASC_API_DIR}/man
  COMMAND ${ASC_DOXYGEN} ${ASC_API_DIR}/Doxyfile
  COMMAND ${CMAKE_COMMAND} -DDIR=${ASC_API_DIR}/man/man3 -P ${ASC_API_MAN_NAMING}
  COMMAND ${CMAKE_COMMAND} -DDIR=${ASC_API_DIR}/man/man3 -DHEADERS=${ASC_API_MAN_HEADERS}
    -P ${PROJECT_SOURCE_DIR}/cmake/FinishManPages.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${ASC_API_DIR}/stamp
  DEPENDS ${ASC_API_DIR}/Doxyfile ${ASC_API_INPUTS} ${PROJECT_SOURCE_DIR}/docs/api-reference.md
    ${PROJECT_SOURCE_DIR}/cmake/FinishManPages.cmake ${PROJECT_SOURCE_DIR}/cmake/ApiReference.cmake
  COMMENT "Making the API reference with Doxygen"
  VERBATIM)
add_custom_target(docs ALL DEPENDS ${ASC_API_DIR}/stamp)
if(ASC_INSTALL)
  install(DIRECTORY ${ASC_API_DIR}/html/
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libaccount-server-client-dev/html
    COMPONENT development)
  install(DIRECTORY ${ASC_API_DIR}/man/man3 DESTINATION ${CMAKE_INSTALL_MANDIR}
    COMPONENT development)
endif()
