# Embedded in a parent project without ASC_INSTALL: the tools still build with the parent's
# `all` (a parent's tests start the local server), but the install rules of their folders
# (tools/*/CMakeLists.txt) stay out of the parent's `cmake --install`, and their man pages
# are made only with ASC_BUILD_DOCS. A folder marked EXCLUDE_FROM_ALL is left out of its
# parent's install script; a target's own EXCLUDE_FROM_ALL OFF keeps it in `all`.
foreach(dir tools/cli tools/local_server)
  set_property(DIRECTORY ${dir} PROPERTY EXCLUDE_FROM_ALL ON)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "UTILITY" OR ASC_BUILD_DOCS)
      set_property(TARGET ${target} PROPERTY EXCLUDE_FROM_ALL OFF)
    endif()
  endforeach()
endforeach()
