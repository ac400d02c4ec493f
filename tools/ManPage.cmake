include_guard(GLOBAL)
# asc_add_man_page(<executable target> <one-line description>)
# Makes <target>.1.gz after each build of the program with tools/man_page.py: help2man
# from its --help, the version of the build (nothing of the build machine), each
# sub-command's options, an EXIT STATUS section, and the sections of <target>.h2m in the
# calling directory (FILES, EXAMPLES, SEE ALSO, ...); gzip -9n, as Debian wants it.
# Installed with the directory's install component (CMAKE_INSTALL_DEFAULT_COMPONENT_NAME).
# Without help2man or python3 (see scripts/setup.sh) no man page is made.
find_program(ASC_HELP2MAN help2man)
find_program(ASC_GZIP gzip)

function(asc_add_man_page target description)
  # Here, not at the top: its result variables belong to the directory that finds it.
  find_package(Python3 COMPONENTS Interpreter QUIET)
  if(NOT ASC_HELP2MAN OR NOT ASC_GZIP OR NOT Python3_Interpreter_FOUND)
    message(STATUS "help2man, gzip or python3 not found: no man page for ${target}")
    return()
  endif()
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${target}.1.gz)
  set(include ${CMAKE_CURRENT_SOURCE_DIR}/${target}.h2m)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/man_page.py)
  add_custom_command(OUTPUT ${page}
    COMMAND ${Python3_EXECUTABLE} ${script} --program $<TARGET_FILE:${target}>
      --name "${description}" --version ${PROJECT_VERSION} --include ${include}
      --output ${page}
    DEPENDS ${target} ${include} ${script}
    COMMENT "Making the man page ${target}.1.gz"
    VERBATIM)
  add_custom_target(${target}-man ALL DEPENDS ${page})
  set(component ${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME})
  if(NOT component)
    set(component tools)
  endif()
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()
