# Run by `cmake --install` and CPack (install(SCRIPT) in cmake/Install.cmake): writes the
# pkg-config files for the prefix really installed to, with plain absolute paths, and
# installs them. Set before: ASC_PC_SOURCE_DIR, ASC_PC_WORK_DIR, ASC_PC_LIBDIR,
# ASC_PC_INCLUDEDIR, ASC_PC_VERSION.
get_filename_component(ASC_PC_PREFIX "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
string(REGEX REPLACE "(.)/+$" "\\1" ASC_PC_PREFIX "${ASC_PC_PREFIX}")
# The dynamic loader searches the libdirs of these prefixes itself.
if(ASC_PC_PREFIX MATCHES "^/usr(/local)?$")
  set(ASC_PC_LIBDIR_RPATH "")
else()
  set(ASC_PC_LIBDIR_RPATH " -Wl,-rpath,\${libdir}")
endif()
# One scratch directory per destination: installs into two prefixes may run at once.
string(MD5 destination "$ENV{DESTDIR}${ASC_PC_PREFIX}")
foreach(name account_server_client account_server_client_c)
  set(written "${ASC_PC_WORK_DIR}/${destination}/${name}.pc")
  configure_file("${ASC_PC_SOURCE_DIR}/cmake/${name}.pc.in" "${written}" @ONLY)
  file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${ASC_PC_LIBDIR}/pkgconfig" TYPE FILE
    FILES "${written}")
endforeach()
