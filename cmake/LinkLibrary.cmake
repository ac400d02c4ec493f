# Run as a script (cmake -P) by the build: writes the link library, the file a host's linker
# reads for -laccount_server_client (through the linker name's linker script) and never
# loaded. It defines every symbol the public library exports and every symbol liblx_supp and
# liblogging export (Common::Error, Logging_SetSink), each with its type, size, binding and
# symbol version, and has the public library's soname. So a host that calls into those two
# needs only libaccount_server_client.so.1, whose own RUNPATH finds them at run time, and
# no run path of its own: the dynamic loader looks for a host's NEEDED entries in the
# host's run path alone, and the linker takes one object per soname.
#   -DREADELF=<readelf> -DCC=<C compiler> -DSONAME=<soname> -DOUTPUT=<file>
#   -DLIBRARIES=<shared object>,<shared object>,...
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" LIBRARIES "${LIBRARIES}")
set(assembly "")
set(versions "")
foreach(library IN LISTS LIBRARIES)
  execute_process(COMMAND ${READELF} --dyn-syms --wide ${library}
    OUTPUT_VARIABLE table RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${READELF} cannot read ${library}")
  endif()
  string(REPLACE "\n" ";" lines "${table}")
  foreach(line IN LISTS lines)
    # Num: Value Size Type Bind Vis Ndx Name[@@version]
    if(NOT line MATCHES "^ *[0-9]+: [0-9a-f]+ +([0-9]+|0x[0-9a-f]+) +([A-Z_]+) +([A-Z_]+|<[^>]+>: [0-9]+) +[A-Z_]+ +([A-Z0-9_]+) +([^ ]+)$")
      continue()
    endif()
    set(size ${CMAKE_MATCH_1})
    set(type ${CMAKE_MATCH_2})
    set(bind ${CMAKE_MATCH_3})
    set(section ${CMAKE_MATCH_4})
    set(name ${CMAKE_MATCH_5})
    # Undefined ones are others'; ABS ones are the version names themselves. The inline
    # functions' statics of libstdc++ (STB_GNU_UNIQUE) are the host's own as well.
    if(section MATCHES "^(UND|ABS)$" OR NOT bind MATCHES "^(GLOBAL|WEAK)$")
      continue()
    endif()
    if(NOT type MATCHES "^(FUNC|OBJECT)$")
      message(FATAL_ERROR "${library}: ${name} is a ${type}, which the link library cannot define")
    endif()
    if(name MATCHES "^([^@]+)@@(.+)$")
      set(name ${CMAKE_MATCH_1})
      set(version ${CMAKE_MATCH_2})
      if(NOT version IN_LIST versions)
        list(APPEND versions ${version})
      endif()
      list(APPEND version_${version} ${name})
    elseif(name MATCHES "@")
      message(FATAL_ERROR "${library}: ${name} is not a default version; the link library has none")
    endif()
    math(EXPR size "${size}")
    if(size EQUAL 0)
      set(space 1)
    else()
      set(space ${size})
    endif()
    if(type STREQUAL "FUNC")
      set(where ".text")
    else()
      set(where ".data")
    endif()
    if(bind STREQUAL "WEAK")
      set(binding ".weak")
    else()
      set(binding ".globl")
    endif()
    string(APPEND assembly "\t.section ${where}\n\t${binding} ${name}\n"
      "\t.type ${name}, STT_${type}\n\t.size ${name}, ${size}\n${name}:\n\t.zero ${space}\n")
  endforeach()
endforeach()
string(APPEND assembly "\t.section .note.GNU-stack,\"\",%progbits\n")
set(script "")
foreach(version IN LISTS versions)
  list(JOIN version_${version} ";\n    " names)
  string(APPEND script "${version} {\n  global:\n    ${names};\n};\n")
endforeach()

get_filename_component(work "${OUTPUT}.parts" ABSOLUTE)
file(MAKE_DIRECTORY ${work})
file(WRITE ${work}/symbols.s "${assembly}")
file(WRITE ${work}/versions.map "${script}")
# Linked with libc, relro and stripped, as lintian wants any shared object to be.
execute_process(COMMAND ${CC} -shared -nostdlib -s -o ${OUTPUT} ${work}/symbols.s
    -Wl,-soname,${SONAME} -Wl,--version-script=${work}/versions.map -Wl,-z,relro -Wl,-z,now
    -Wl,--no-as-needed -lc
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot link ${OUTPUT}")
endif()
