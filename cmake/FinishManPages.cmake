# cmake -DDIR=<man3 dir> -DHEADER=<client.h> -P FinishManPages.cmake (cmake/ApiReference.cmake):
# compresses Doxygen's man3 pages with gzip -9n, as Debian wants them, and gives each
# exported function of HEADER a page name of its own, a link to the header's page.
find_program(GZIP gzip REQUIRED)
file(GLOB pages ${DIR}/*.3)
foreach(page IN LISTS pages)
  execute_process(COMMAND ${GZIP} -9nf ${page} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
get_filename_component(header ${HEADER} NAME)
if(NOT EXISTS ${DIR}/${header}.3.gz)
  message(FATAL_ERROR "Doxygen wrote no page ${header}.3")
endif()
file(READ ${HEADER} text)
string(REGEX MATCHALL "ACCOUNT_SERVER_API [^(]* (AccountServer_[A-Za-z_]+)\\(" declarations "${text}")
foreach(declaration IN LISTS declarations)
  string(REGEX REPLACE ".* (AccountServer_[A-Za-z_]+)\\($" "\\1" function "${declaration}")
  file(CREATE_LINK ${header}.3.gz ${DIR}/${function}.3.gz SYMBOLIC)
endforeach()
