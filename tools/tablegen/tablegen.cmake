# orvo_tablegen(<target> DATABASE <file>.database.py SCHEMAS <group>.tables.py ... INCLUDE_PREFIX <path>)
# Generates the table classes at build time into ${CMAKE_BINARY_DIR}/generated/<path>/
# and adds them to <target>. Include them as "<path>/<group>_tables.h" and "<path>/<file>.h"
# (which only declares the table classes); "<path>/<file>_all_tables.h" has every group.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(ORVO_TABLEGEN_PYTHON ${Python3_EXECUTABLE} CACHE INTERNAL "")
set(ORVO_TABLEGEN ${CMAKE_CURRENT_LIST_DIR}/tablegen.py CACHE INTERNAL "")
file(GLOB ORVO_TABLEGEN_SOURCES ${CMAKE_CURRENT_LIST_DIR}/*.py)
set(ORVO_TABLEGEN_SOURCES ${ORVO_TABLEGEN_SOURCES} CACHE INTERNAL "")

function(orvo_tablegen target)
  cmake_parse_arguments(ARG "" "DATABASE;INCLUDE_PREFIX" "SCHEMAS" ${ARGN})
  set(out_dir ${CMAKE_BINARY_DIR}/generated/${ARG_INCLUDE_PREFIX})
  get_filename_component(db_name ${ARG_DATABASE} NAME)
  string(REGEX REPLACE "\\.database\\.py$" "" db_stem ${db_name})
  set(outputs ${out_dir}/${db_stem}.h ${out_dir}/${db_stem}.cpp ${out_dir}/${db_stem}_all_tables.h)
  foreach(schema ${ARG_SCHEMAS})
    get_filename_component(name ${schema} NAME)
    string(REGEX REPLACE "\\.tables\\.py$" "" stem ${name})
    list(APPEND outputs ${out_dir}/${stem}_tables.h ${out_dir}/${stem}_tables.cpp)
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${ORVO_TABLEGEN_PYTHON} -B ${ORVO_TABLEGEN} --database ${ARG_DATABASE} --out-dir ${out_dir}
            --include-prefix ${ARG_INCLUDE_PREFIX} ${ARG_SCHEMAS}
    DEPENDS ${ORVO_TABLEGEN_SOURCES} ${ARG_DATABASE} ${ARG_SCHEMAS}
    COMMENT "Generating table classes in ${ARG_INCLUDE_PREFIX}"
    VERBATIM)
  target_sources(${target} PRIVATE ${outputs})
endfunction()
