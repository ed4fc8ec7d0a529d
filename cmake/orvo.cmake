# One place for the flags every target gets.

find_program(ORVO_CCACHE ccache)
if(ORVO_CCACHE)
  # Precompiled headers need these to stay cacheable.
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      ${ORVO_CCACHE})
endif()

set(ORVO_PCH_HEADER ${CMAKE_CURRENT_LIST_DIR}/orvo_pch.h)

# orvo_target(<target> [NO_PCH]): warnings, sanitizers, include root, Qt headers precompiled.
function(orvo_target target)
  cmake_parse_arguments(ARG "NO_PCH" "" "" ${ARGN})
  get_target_property(type ${target} TYPE)
  set(scope PRIVATE)
  target_compile_options(${target} ${scope} -Wall -Wextra -Wno-unused-parameter)
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_compile_definitions(${target} ${scope} QT_NO_CAST_FROM_BYTEARRAY)
  if(ORVO_SANITIZE)
    target_compile_options(${target} ${scope} -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
  if(NOT ARG_NO_PCH)
    target_precompile_headers(${target} PRIVATE ${ORVO_PCH_HEADER})
  endif()
endfunction()
