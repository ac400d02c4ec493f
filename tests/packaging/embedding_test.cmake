# Run by ctest (tests/packaging/CMakeLists.txt): the parent project of embedding/ takes in
# the source tree with add_subdirectory.
#  1. As it is: its `all` builds, its `cmake --install` installs its own host and nothing of
#     the embedded project, and the build tree holds no API reference and no man page.
#  2. With ASC_INSTALL and ASC_BUILD_DOCS set: configured, its install script runs the
#     embedded project's, which installs the library, and the target docs is there.
#   -DSOURCE=<this source tree> -DPARENT=<embedding/> -DWORK=<scratch> -DJOBS=<n>
function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE status OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGV}\n${output}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
set(build ${WORK}/as-is)
run(${CMAKE_COMMAND} -S ${PARENT} -B ${build} -DASC_SOURCE=${SOURCE} -DEXPECT_ASKED=OFF)
run(${CMAKE_COMMAND} --build ${build} --parallel ${JOBS})
run(${CMAKE_COMMAND} --install ${build} --prefix ${WORK}/prefix)
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${WORK}/prefix ${WORK}/prefix/*)
if(NOT installed STREQUAL "bin/host")
  message(FATAL_ERROR "the parent's install installed more than its host: ${installed}")
endif()
file(GLOB_RECURSE documentation LIST_DIRECTORIES false ${build}/*Doxyfile ${build}/*.3.gz
  ${build}/*.1.gz)
if(documentation)
  message(FATAL_ERROR "the embedded project made documentation unasked: ${documentation}")
endif()
message(STATUS "as it is: the parent installs bin/host only, and no documentation is made")

set(build ${WORK}/asked)
run(${CMAKE_COMMAND} -S ${PARENT} -B ${build} -DASC_SOURCE=${SOURCE} -DEXPECT_ASKED=ON
  -DASC_INSTALL=ON -DASC_BUILD_DOCS=ON)
file(READ ${build}/cmake_install.cmake parent_script)
file(READ ${build}/account_server_client/cmake_install.cmake embedded_script)
if(NOT parent_script MATCHES "account_server_client/cmake_install.cmake"
   OR NOT embedded_script MATCHES "libaccount_server_client\\.so")
  message(FATAL_ERROR "with ASC_INSTALL, the parent's install does not install the library")
endif()
message(STATUS "asked: the parent's install installs the library, and the target docs is there")
