include_guard(GLOBAL)
# asc_add_man_page(<executable target> <one-line description>)
# Makes <target>.1.gz from the program's --help and --version with help2man after each
# build of the program, and installs it with the program's install component (the
# directory's CMAKE_INSTALL_DEFAULT_COMPONENT_NAME). Compressed as Debian wants it:
# gzip -9n, no name or time stamp in the header, so the page is reproducible. Without
# help2man (see scripts/setup.sh) no man page is made.
find_program(ASC_HELP2MAN help2man)
find_program(ASC_GZIP gzip)

function(asc_add_man_page target description)
  if(NOT ASC_HELP2MAN OR NOT ASC_GZIP)
    message(STATUS "help2man or gzip not found: no man page for ${target}")
    return()
  endif()
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${target}.1)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${ASC_HELP2MAN} --no-info --section 1
      --name "${description}" --output ${page} $<TARGET_FILE:${target}>
    COMMAND ${ASC_GZIP} -9nf ${page}
    DEPENDS ${target}
    COMMENT "Making the man page ${target}.1.gz"
    VERBATIM)
  add_custom_target(${target}-man ALL DEPENDS ${page}.gz)
  set(component ${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME})
  if(NOT component)
    set(component tools)
  endif()
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()
