# CPACK_POST_BUILD_SCRIPTS (cmake/Packaging.cmake): finishes the Debian packages CPack
# built where CPack 3.25 cannot be told what Debian wants:
#  - the library packages (CPACK_ASC_LIBRARY_PACKAGES) lose the postinst and postrm that
#    call ldconfig, which CPack adds to any package with a library below /usr/lib (their
#    ldconfig trigger does that job), and get the field Multi-Arch: same, which CPack
#    does not know: each architecture's copy can be installed beside the others;
#  - each -dbgsym package gets an md5sums file with relative paths (CPack writes absolute
#    ones) and, as debhelper makes them, /usr/share/doc/<package>-dbgsym as a link to the
#    documentation of the package it belongs to (which it depends on).
find_program(ASC_DPKG_DEB dpkg-deb REQUIRED)

function(asc_repack file scratch)
  execute_process(COMMAND ${ASC_DPKG_DEB} -f ${file} Package
    OUTPUT_VARIABLE package OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(root ${scratch}/${package})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${scratch})
  execute_process(COMMAND ${ASC_DPKG_DEB} --raw-extract ${file} ${root} COMMAND_ERROR_IS_FATAL ANY)
  if(package IN_LIST CPACK_ASC_LIBRARY_PACKAGES)
    file(REMOVE ${root}/DEBIAN/postinst ${root}/DEBIAN/postrm)
    file(READ ${root}/DEBIAN/control control)
    if(NOT control MATCHES "\nMulti-Arch:")
      string(REGEX REPLACE "(\nArchitecture: [^\n]*\n)" "\\1Multi-Arch: same\n" control "\n${control}")
      string(SUBSTRING "${control}" 1 -1 control)
      file(WRITE ${root}/DEBIAN/control "${control}")
    endif()
  elseif(package MATCHES "^(.*)-dbgsym$")
    file(MAKE_DIRECTORY ${root}/usr/share/doc)
    file(CREATE_LINK ${CMAKE_MATCH_1} ${root}/usr/share/doc/${package} SYMBOLIC)
    file(GLOB_RECURSE debug_files LIST_DIRECTORIES false RELATIVE ${root} ${root}/usr/*)
    list(SORT debug_files)
    set(sums "")
    foreach(debug_file IN LISTS debug_files)
      if(NOT IS_SYMLINK ${root}/${debug_file})
        file(MD5 ${root}/${debug_file} sum)
        string(APPEND sums "${sum}  ${debug_file}\n")
      endif()
    endforeach()
    file(WRITE ${root}/DEBIAN/md5sums "${sums}")
    file(CHMOD ${root}/DEBIAN/md5sums PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  else()
    return()
  endif()
  execute_process(COMMAND ${ASC_DPKG_DEB} --root-owner-group --build ${root} ${file}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endfunction()

list(GET CPACK_PACKAGE_FILES 0 first)
get_filename_component(output_dir ${first} DIRECTORY)
file(GLOB debug_packages ${output_dir}/*-dbgsym_*.ddeb)
foreach(file IN LISTS CPACK_PACKAGE_FILES debug_packages)
  asc_repack(${file} ${output_dir}/_CPack_Packages/asc-repack)
endforeach()
