# The Python package as a wheel that carries the C interface and what it loads, as binary
# wheels of C libraries do: <build>/account_server_client-<version>-py3-none-<platform>.whl,
# for `pip install` into any virtual environment of any Python 3.8 or later.
#
# The libraries are the runtime and C runtime components installed (stripped, with their
# $ORIGIN run paths) into <build>/python-libs, the prefix `pip install ./python` bundles by
# default from the default build; the package's own build backend
# (python/backend/asc_build_backend.py) writes the wheel from there. Not in sanitizer
# builds: their libraries do not load into a plain interpreter.
if(ASC_SANITIZER)
  return()
endif()
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  message(STATUS "python3 not found: no wheel")
  return()
endif()
set(ASC_PYTHON_DIR ${PROJECT_SOURCE_DIR}/python)
set(ASC_WHEEL_BACKEND ${ASC_PYTHON_DIR}/backend/asc_build_backend.py)
set(ASC_PYTHON_LIBS_PREFIX ${PROJECT_BINARY_DIR}/python-libs)

# One version for the project and the Python distribution.
file(STRINGS ${ASC_PYTHON_DIR}/pyproject.toml python_version REGEX "^version = ")
if(NOT python_version STREQUAL "version = \"${PROJECT_VERSION}\"")
  message(FATAL_ERROR "python/pyproject.toml has ${python_version}; the project is ${PROJECT_VERSION}")
endif()
execute_process(COMMAND ${Python3_EXECUTABLE} -B ${ASC_WHEEL_BACKEND} --print-name
    --wheel-dir ${PROJECT_BINARY_DIR} --library-prefix ${ASC_PYTHON_LIBS_PREFIX}
  OUTPUT_VARIABLE wheel_name OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(ASC_PYTHON_WHEEL ${PROJECT_BINARY_DIR}/${wheel_name})

file(GLOB python_sources CONFIGURE_DEPENDS ${ASC_PYTHON_DIR}/account_server_client/*.py)
set(stamp ${ASC_PYTHON_LIBS_PREFIX}.stamp)
add_custom_command(OUTPUT ${stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ASC_PYTHON_LIBS_PREFIX}
  COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --config $<CONFIG>
    --component runtime --prefix ${ASC_PYTHON_LIBS_PREFIX} --strip
  COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --config $<CONFIG>
    --component cruntime --prefix ${ASC_PYTHON_LIBS_PREFIX} --strip
  COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
  DEPENDS account_server_client account_server_client_c http logging lx_supp
  COMMENT "Installing the libraries the wheel carries into python-libs"
  VERBATIM)
add_custom_command(OUTPUT ${ASC_PYTHON_WHEEL}
  COMMAND ${Python3_EXECUTABLE} -B ${ASC_WHEEL_BACKEND} --wheel-dir ${PROJECT_BINARY_DIR}
    --library-prefix ${ASC_PYTHON_LIBS_PREFIX}
  DEPENDS ${stamp} ${ASC_WHEEL_BACKEND} ${python_sources}
    ${ASC_PYTHON_DIR}/account_server_client/py.typed ${ASC_PYTHON_DIR}/pyproject.toml
    ${ASC_PYTHON_DIR}/README.md
  COMMENT "Writing ${wheel_name}"
  VERBATIM)
add_custom_target(python-wheel ALL DEPENDS ${ASC_PYTHON_WHEEL})
# The runtime component also holds its package's documentation (cmake/DebianDocs.cmake).
if(TARGET asc-debian-docs)
  add_dependencies(python-wheel asc-debian-docs)
endif()
