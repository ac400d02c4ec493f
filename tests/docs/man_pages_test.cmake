# cmake -DDIR=<man3 dir> -DHEADERS=<include/account_server> -P man_pages_test.cmake
# The API reference's man3 pages are named for what they document, never a bare header
# or namespace name that any other library's pages could have (error.h, Http): a
# header's page is account_server_<header>, the namespaces that hold nothing but
# records with pages of their own get none, and each exported function still finds its
# header's page.
file(GLOB pages RELATIVE ${DIR} ${DIR}/*.3.gz)
if(NOT pages)
  message(FATAL_ERROR "no man3 pages in ${DIR}")
endif()
set(failures)
file(GLOB headers RELATIVE ${HEADERS} ${HEADERS}/*.h)
list(APPEND headers version.h)
foreach(header IN LISTS headers)
  # The two pages the exported functions' names link to keep theirs.
  if(header MATCHES "^(c_)?client\\.h$")
    set(named ${header}.3.gz)
  else()
    set(named account_server_${header}.3.gz)
    if(EXISTS ${DIR}/${header}.3.gz)
      list(APPEND failures "${header}.3.gz")
    endif()
  endif()
  if(NOT EXISTS ${DIR}/${named})
    list(APPEND failures "missing ${named}")
  endif()
endforeach()
foreach(page IN LISTS pages)
  if(NOT page MATCHES "^(AccountServer|asc_|account_server_|Common_|Http_Client_|(c_)?client\\.h)")
    list(APPEND failures "${page}")
  endif()
  if(NOT EXISTS ${DIR}/${page})  # a link to a page that is not there
    list(APPEND failures "dangling ${page}")
  endif()
endforeach()
foreach(page AccountServer_Client_GetTenantInfo.3.gz asc_get_tenant_info.3.gz
    AccountServer_ErrorCodes.3.gz Common_Error.3.gz Http_Client_Settings.3.gz)
  if(NOT EXISTS ${DIR}/${page})
    list(APPEND failures "missing ${page}")
  endif()
endforeach()
if(failures)
  list(JOIN failures ", " text)
  message(FATAL_ERROR "man3 pages not named for what they document: ${text}")
endif()
