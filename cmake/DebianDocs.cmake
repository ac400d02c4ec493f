# The documentation directory /usr/share/doc/<package> of every Debian package
# (cmake/Packaging.cmake): the DEP-5 copyright file, the Debian changelog and the
# upstream one (CHANGELOG.md), gzip -9n as Debian wants them; README.md with the
# libraries and the tools, and the example host with the -dev package.
find_program(ASC_GZIP gzip REQUIRED)
set(ASC_DOCS_DIR ${PROJECT_BINARY_DIR}/debian-docs)

configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in ${ASC_DOCS_DIR}/copyright @ONLY)
# The entry's date is the configuration's (or SOURCE_DATE_EPOCH's, for reproducible builds).
string(TIMESTAMP ASC_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${ASC_DOCS_DIR}/changelog.Debian
  "account-server-client (${ASC_DEBIAN_VERSION}) unstable; urgency=medium\n\n"
  "  * Release ${PROJECT_VERSION}; its changes are in changelog.gz.\n\n"
  " -- ${ASC_MAINTAINER}  ${ASC_CHANGELOG_DATE}\n")
add_custom_command(OUTPUT ${ASC_DOCS_DIR}/changelog.Debian.gz ${ASC_DOCS_DIR}/changelog.gz
  COMMAND ${ASC_GZIP} -9nc ${ASC_DOCS_DIR}/changelog.Debian > ${ASC_DOCS_DIR}/changelog.Debian.gz
  COMMAND ${ASC_GZIP} -9nc ${PROJECT_SOURCE_DIR}/CHANGELOG.md > ${ASC_DOCS_DIR}/changelog.gz
  DEPENDS ${ASC_DOCS_DIR}/changelog.Debian ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  COMMENT "Compressing the changelogs")
add_custom_target(asc-debian-docs ALL
  DEPENDS ${ASC_DOCS_DIR}/changelog.Debian.gz ${ASC_DOCS_DIR}/changelog.gz)

# Also each package's lintian overrides (docs/packaging.md says why each is there): those
# of every package, and cmake/debian/<package>.lintian-overrides where there is one.
function(asc_install_package_docs component package)
  install(FILES ${ASC_DOCS_DIR}/copyright ${ASC_DOCS_DIR}/changelog.Debian.gz
    ${ASC_DOCS_DIR}/changelog.gz ${ARGN}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  set(common ${PROJECT_SOURCE_DIR}/cmake/debian/lintian-overrides)
  set(own ${PROJECT_SOURCE_DIR}/cmake/debian/${package}.lintian-overrides)
  file(READ ${common} overrides)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${common})
  if(EXISTS ${own})
    file(READ ${own} own_overrides)
    string(APPEND overrides "${own_overrides}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${own})
  endif()
  file(WRITE ${ASC_DOCS_DIR}/lintian/${package} "${overrides}")
  install(FILES ${ASC_DOCS_DIR}/lintian/${package}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides COMPONENT ${component})
endfunction()
asc_install_package_docs(runtime ${ASC_RUNTIME_PACKAGE} ${PROJECT_SOURCE_DIR}/README.md)
asc_install_package_docs(cruntime ${ASC_C_RUNTIME_PACKAGE})
asc_install_package_docs(development ${ASC_DEV_PACKAGE} ${PROJECT_SOURCE_DIR}/README.md)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/host
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${ASC_DEV_PACKAGE}/examples COMPONENT development)
asc_install_package_docs(python ${ASC_PYTHON_PACKAGE})
if(TARGET account-server-client)
  asc_install_package_docs(tools ${ASC_TOOLS_PACKAGE} ${PROJECT_SOURCE_DIR}/README.md)
  asc_install_package_docs(server ${ASC_SERVER_PACKAGE})
endif()
