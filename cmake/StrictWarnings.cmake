# Warnings on the project's own code (not on third-party headers). They are errors only
# when ASC_WERROR is on, as in the presets CI uses: a distribution's build with another
# compiler or other flags must not stop on a warning that is new to it.
option(ASC_WERROR "Make warnings errors on the project's own code (the CMake presets do)" OFF)

function(asc_strict_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ASC_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
