# One place for the flags every target gets.

find_program(ORVO_CCACHE ccache)
if(ORVO_CCACHE)
  # Precompiled headers need the sloppiness to stay cacheable; the base folder
  # lets a fresh clone (CI) reuse what another checkout compiled.
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" "CCACHE_NOHASHDIR=1"
      ${ORVO_CCACHE})
endif()

# mold links the sanitised test programs about ten times faster than the
# default linker; links are a large share of a clean build on few cores.
find_program(ORVO_MOLD mold)
if(ORVO_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# A batch of 32 sanitised test sources takes up to about 1.7 GB to compile:
# compile jobs get 2 GB each, so a machine of many cores and little memory
# builds with fewer of them at once instead of running out of memory.
cmake_host_system_information(RESULT orvo_memory_mib QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR orvo_compile_jobs "${orvo_memory_mib} / 2048")
if(orvo_compile_jobs LESS 1)
  set(orvo_compile_jobs 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS orvo_compile=${orvo_compile_jobs})
set(CMAKE_JOB_POOL_COMPILE orvo_compile)

# Our libraries are shared objects in Debug builds (the test configuration):
# linked statically, each of the ~170 test programs carried its own copy of the
# sanitised application, over 20 GB written per clean build, and a full page
# cache under that load made test programs fail to start. Release builds stay
# static so the shipped module is one file.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(orvo_default_library_type SHARED)
else()
  set(orvo_default_library_type STATIC)
endif()
set(ORVO_LIBRARY_TYPE ${orvo_default_library_type} CACHE STRING "STATIC or SHARED: how our libraries are built")
set_property(CACHE ORVO_LIBRARY_TYPE PROPERTY STRINGS STATIC SHARED)

set(ORVO_PCH_HEADER ${CMAKE_CURRENT_LIST_DIR}/orvo_pch.h)
set(ORVO_PCH_SOURCE ${CMAKE_CURRENT_LIST_DIR}/orvo_pch.cpp)

# Checks of the UndefinedBehaviorSanitizer left out, comma-separated. scripts/test
# leaves out null, alignment and pointer-overflow: unoptimised, they instrument
# every dereference and pointer step, a fifth of a test source's compile and half
# its object, while AddressSanitizer reports a null dereference and a pointer
# stepped out of its object once it is read, and x86-64 reads misaligned data
# without fault.
set(ORVO_UBSAN_SKIP "" CACHE STRING "UndefinedBehaviorSanitizer checks to leave out (comma-separated)")

# clang links the sanitizer runtime into executables only, so our shared
# libraries and modules (linked with --no-undefined) would miss its symbols:
# everything links the shared runtime, found beside the compiler.
set(ORVO_SANITIZER_LINK_OPTIONS "")
if(ORVO_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
                  OUTPUT_VARIABLE orvo_asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(orvo_asan_runtime_dir "${orvo_asan_runtime}" DIRECTORY)
  set(ORVO_SANITIZER_LINK_OPTIONS -shared-libasan "-Wl,-rpath,${orvo_asan_runtime_dir}")
endif()

# Warnings as errors: scripts/test (and so CI) turns it on, so the tree stays
# warnings-clean.
option(ORVO_WERROR "Treat compiler warnings as errors" OFF)

function(orvo_common_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
  if(ORVO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # In a batch every source is an included file, so g++ takes a class of a
  # .cpp with a base or member from that file's anonymous namespace (a test
  # fixture, a private widget) for one defined in a header and warns; compiled
  # one source at a time, the same class draws no warning.
  # Qt's `emit` is an empty macro, so clang takes `else a(); emit b();` for a
  # misleadingly indented statement; g++ keeps the check.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-misleading-indentation>)
  endif()
  if(ORVO_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_BYTEARRAY)
  # Release builds: a section per function and per datum, so the module's link
  # (app/CMakeLists.txt) drops what nothing reaches and lays out the code the
  # start runs side by side.
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -ffunction-sections -fdata-sections)
  endif()
  if(ORVO_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    if(ORVO_UBSAN_SKIP)
      target_compile_options(${target} PRIVATE -fno-sanitize=${ORVO_UBSAN_SKIP})
    endif()
    target_link_options(${target} PUBLIC -fsanitize=address,undefined ${ORVO_SANITIZER_LINK_OPTIONS})
  endif()
endfunction()

# One precompiled header shared by every target: a header per target costs
# about 180 MB of disk each and a compile of its own.
function(orvo_pch_target)
  if(TARGET orvo_pch)
    return()
  endif()
  add_library(orvo_pch STATIC ${ORVO_PCH_SOURCE})
  # Qt's include folders without its QT_*_LIB definitions: a definition the
  # header was built with but a user lacks makes the compiler refuse the header.
  foreach(qt_module Core Gui Widgets)
    target_include_directories(orvo_pch SYSTEM PRIVATE
      $<TARGET_PROPERTY:Qt6::${qt_module},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  orvo_common_flags(orvo_pch)
  # Qt gives its users this in every configuration but Debug.
  target_compile_definitions(orvo_pch PRIVATE $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG>)
  target_precompile_headers(orvo_pch PRIVATE ${ORVO_PCH_HEADER})
endfunction()

# orvo_target(<target> [NO_PCH] [PCH_FROM <target>]): warnings, sanitizers,
# include root, Qt headers precompiled (the shared header, or another one, such
# as the test programs').
function(orvo_target target)
  cmake_parse_arguments(ARG "NO_PCH" "PCH_FROM" "" ${ARGN})
  orvo_common_flags(${target})
  get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
  # A target whose flags differ from the shared header's would only warn and
  # parse the headers anyway.
  if(NOT ARG_NO_PCH AND NOT visibility STREQUAL "hidden")
    if(ARG_PCH_FROM)
      target_precompile_headers(${target} REUSE_FROM ${ARG_PCH_FROM})
    else()
      orvo_pch_target()
      target_precompile_headers(${target} REUSE_FROM orvo_pch)
    endif()
    # Once the folder has added every source of the target (a deferred call
    # reads its variables when it runs, so the name goes in as text).
    cmake_language(EVAL CODE "cmake_language(DEFER CALL orvo_skip_empty_moc_pch [[${target}]])")
  endif()
endfunction()

# A target whose sources include their own moc files (#include "moc_x.cpp")
# leaves its autogen mocs_compilation.cpp empty; with the precompiled header
# that empty file still took about a second to compile (loading the header),
# some 130 times per clean build. Read when CMake configures: a Qt header
# whose source does not include its moc file keeps the header for the file.
function(orvo_skip_empty_moc_pch target)
  get_target_property(automoc ${target} AUTOMOC)
  if(NOT automoc)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  foreach(source ${sources})
    if(source MATCHES "^\\$<")
      return()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    get_filename_component(dir ${path} DIRECTORY)
    get_filename_component(base ${path} NAME_WLE)
    get_filename_component(ext ${path} LAST_EXT)
    if(ext STREQUAL ".h")
      set(header ${path})
      set(cpp ${dir}/${base}.cpp)
    elseif(ext STREQUAL ".cpp")
      set(header ${dir}/${base}.h)
      set(cpp ${path})
    else()
      continue()
    endif()
    if(NOT EXISTS ${header})
      continue()
    endif()
    file(STRINGS ${header} qt_objects REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
    if(NOT qt_objects)
      continue()
    endif()
    if(NOT EXISTS ${cpp})
      return()
    endif()
    file(STRINGS ${cpp} moc_include REGEX "#include [\"<]moc_${base}\\.cpp[\">]")
    if(NOT moc_include)
      return()
    endif()
  endforeach()
  set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
