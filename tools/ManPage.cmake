include_guard(GLOBAL)
# asc_add_man_page(<executable target> <one-line description>)
# Makes <target>.1 from the program's --help and --version with help2man after each
# build of the program, and installs it with the tools. Without help2man (see
# scripts/setup.sh) no man page is made.
find_program(ASC_HELP2MAN help2man)

function(asc_add_man_page target description)
  if(NOT ASC_HELP2MAN)
    message(STATUS "help2man not found: no man page for ${target}")
    return()
  endif()
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${target}.1)
  add_custom_command(OUTPUT ${page}
    COMMAND ${ASC_HELP2MAN} --no-info --section 1
      --name "${description}" --output ${page} $<TARGET_FILE:${target}>
    DEPENDS ${target}
    COMMENT "Making the man page ${target}.1"
    VERBATIM)
  add_custom_target(${target}-man ALL DEPENDS ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)
endfunction()
