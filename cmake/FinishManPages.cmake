# cmake -DDIR=<man3 dir> -DHEADERS=<header>,<header>... -P FinishManPages.cmake
# (cmake/ApiReference.cmake): gives each exported function of each header (a line that
# starts with ACCOUNT_SERVER_API or ASC_C_API) a page name of its own, a link to the
# header's page, after checking that the page documents it; then compresses Doxygen's
# man3 pages with gzip -9n, as Debian wants them.
find_program(GZIP gzip REQUIRED)
string(REPLACE "," ";" headers "${HEADERS}")

# The exported functions a header declares, in the order of the header.
function(exported_functions header_path out)
  # Declarations end in ";", which file(STRINGS) splits on: the pieces without a name
  # are skipped.
  file(STRINGS ${header_path} lines REGEX "^(ACCOUNT_SERVER_API|ASC_C_API) ")
  set(functions)
  foreach(line IN LISTS lines)
    if(line MATCHES "^(ACCOUNT_SERVER_API|ASC_C_API) [^(]*[ *]([A-Za-z_][A-Za-z0-9_]*)\\(")
      list(APPEND functions ${CMAKE_MATCH_2})
    endif()
  endforeach()
  set(${out} ${functions} PARENT_SCOPE)
endfunction()

set(links)
foreach(header_path IN LISTS headers)
  get_filename_component(header ${header_path} NAME)
  if(NOT EXISTS ${DIR}/${header}.3)
    message(FATAL_ERROR "Doxygen wrote no page ${header}.3")
  endif()
  exported_functions(${header_path} functions)
  if(NOT functions)
    message(FATAL_ERROR "${header} declares no exported function")
  endif()
  file(READ ${DIR}/${header}.3 page)
  foreach(function IN LISTS functions)
    # Each documented function has a section of its own on its header's page.
    if(NOT page MATCHES "(^|\n)\\.SS \"[^\n]* ${function} \\(")
      message(FATAL_ERROR "${header}.3 does not document ${function}")
    endif()
    if(EXISTS ${DIR}/${function}.3)
      message(FATAL_ERROR "${function}.3 is a page of its own: no link to ${header}.3")
    endif()
    list(APPEND links "${header}|${function}")
  endforeach()
endforeach()

file(GLOB pages ${DIR}/*.3)
foreach(page IN LISTS pages)
  execute_process(COMMAND ${GZIP} -9nf ${page} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
foreach(link IN LISTS links)
  string(REPLACE "|" ";" parts "${link}")
  list(GET parts 0 header)
  list(GET parts 1 function)
  file(CREATE_LINK ${header}.3.gz ${DIR}/${function}.3.gz SYMBOLIC)
endforeach()
