# Warnings as errors on the project's own code (not on third-party headers).
function(asc_strict_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()
