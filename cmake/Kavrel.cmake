# Project-wide build settings and the helpers every folder uses.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()
# No debug info in release builds: it costs link time and disk on CI.
set(CMAKE_CXX_FLAGS_RELEASE "-O1" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_RELEASE "-O1" CACHE STRING "" FORCE)

option(KV_UNITY_BUILD "Compile each target as a few unity sources" OFF)
set(CMAKE_UNITY_BUILD ${KV_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)

find_program(KV_CCACHE ccache)
if(KV_CCACHE)
  # Paths under the source root are hashed relative to it, so another clone of the same commit
  # (CI's) compiles from the cache this one filled. Sources compiled with the precompiled header
  # are cached only with these sloppinesses (no source uses __DATE__ or __TIME__; the header
  # comes in by -include, before any #define of a source).
  set(KV_CCACHE_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      CCACHE_SLOPPINESS=pch_defines,time_macros ${KV_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${KV_CCACHE_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${KV_CCACHE_LAUNCHER})
endif()

# All binaries in one folder: Wine finds the DLLs next to the programs.
set(KV_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${KV_BIN_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${KV_BIN_DIR})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)

add_compile_definitions(UNICODE _UNICODE NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
add_compile_options(-Wall -Wno-unknown-pragmas $<$<COMPILE_LANGUAGE:CXX>:-Wno-non-virtual-dtor>)
# The C++ runtime is shared: exceptions cross our DLL boundaries.
add_link_options(-Wl,--enable-stdcall-fixup)
# LLVM's lld links a test program in a fraction of GNU ld's time (tools/README.md, "Timings").
# Debian's MinGW GCC is built with GNU ld's path, which -fuse-ld=lld does not override: a specs
# file names lld as the driver's linker instead (lld takes the MinGW flavour from "-m i386pep").
set(KV_LINKER lld CACHE STRING "Linker of the MinGW build: lld, or bfd for GNU ld")
if(KV_LINKER STREQUAL "lld")
  find_program(KV_LLD ld.lld)
  if(KV_LLD)
    set(KV_LLD_SPECS ${CMAKE_BINARY_DIR}/lld.specs)
    file(CONFIGURE OUTPUT ${KV_LLD_SPECS} CONTENT "*linker:\n${KV_LLD}\n\n" @ONLY)
    add_link_options(-specs=${KV_LLD_SPECS})
  else()
    message(WARNING "ld.lld not found (Debian package lld): linking with GNU ld")
  endif()
endif()

# The shared C++ runtime DLLs, copied next to the binaries once.
set(KV_RUNTIME_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${dll_path}" OR NOT EXISTS "${dll_path}")
    file(GLOB dll_path /usr/${KV_MINGW_TRIPLE}/lib/${dll} /usr/lib/gcc/${KV_MINGW_TRIPLE}/*-posix/${dll})
    list(GET dll_path 0 dll_path)
  endif()
  list(APPEND KV_RUNTIME_DLLS ${dll_path})
endforeach()
file(COPY ${KV_RUNTIME_DLLS} DESTINATION ${KV_BIN_DIR})

# Boost, header-only parts only, through a folder that exposes nothing but boost/.
set(KV_BOOST_INCLUDE ${CMAKE_BINARY_DIR}/boost-include)
if(NOT EXISTS ${KV_BOOST_INCLUDE}/boost)
  file(MAKE_DIRECTORY ${KV_BOOST_INCLUDE})
  file(CREATE_LINK /usr/include/boost ${KV_BOOST_INCLUDE}/boost SYMBOLIC)
endif()
add_library(kv_boost INTERFACE)
target_include_directories(kv_boost SYSTEM INTERFACE ${KV_BOOST_INCLUDE})

# Precompiled header of the Windows and COM headers. It is built once, by kv_pch, and reused by
# every target that asks for it: a MinGW header image is about 130 MB, one per target fills a disk.
set(KV_PCH_HEADERS <windows.h> <ole2.h> <oleauto.h> <comdef.h> <string> <vector> <map> <memory>)
set(KV_PCH_SOURCE ${CMAKE_BINARY_DIR}/kv_pch.cpp)
if(NOT EXISTS ${KV_PCH_SOURCE})
  file(WRITE ${KV_PCH_SOURCE} "// The shared precompiled header's own translation unit.\n")
endif()
add_library(kv_pch STATIC ${KV_PCH_SOURCE})
target_precompile_headers(kv_pch PRIVATE ${KV_PCH_HEADERS})
set_target_properties(kv_pch PROPERTIES UNITY_BUILD OFF)
function(kv_use_pch target)
  get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  if(NOT reused)
    target_precompile_headers(${target} REUSE_FROM kv_pch)
  endif()
endfunction()

# Test programs' own build settings: their optimisation (empty: the build's) and whether every
# one takes the precompiled header.
set(KV_TEST_OPTIMIZATION "" CACHE STRING "Optimisation flag of the test programs, e.g. -O0 (empty: the build's)")
option(KV_TEST_PCH "Every test program uses the precompiled Windows/COM header" OFF)

# kv_idl(<target> <file.idl> [NO_TLB] [IMPORTS <dir>...])
# Compiles an IDL file with widl into <name>.h, <name>_i.c and (unless NO_TLB: an IDL without a
# library block) <name>.tlb in the current binary folder. <target> is a static library that
# carries the header folder and the GUID object; the .tlb path lands in <target>_TLB (parent
# scope) and the target <target>_tlb builds it.
set(KV_WIDL_IMPORTS /usr/include/wine/wine/windows)
set(KV_WIDL_LIBS /usr/lib/x86_64-linux-gnu/wine/x86_64-windows)
function(kv_idl target idl)
  cmake_parse_arguments(ARG "NO_TLB" "" "IMPORTS" ${ARGN})
  get_filename_component(name ${idl} NAME_WE)
  get_filename_component(idl_abs ${idl} ABSOLUTE)
  set(out ${CMAKE_CURRENT_BINARY_DIR})
  set(widl ${KV_WIDL} -m64 --win64 -L${KV_WIDL_LIBS})
  foreach(dir ${KV_WIDL_IMPORTS} ${ARG_IMPORTS} ${CMAKE_SOURCE_DIR}/interfaces)
    list(APPEND widl -I${dir})
  endforeach()
  set(outputs ${out}/${name}.h ${out}/${name}_i.c)
  set(commands COMMAND ${widl} -h -H ${out}/${name}.h ${idl_abs}
               COMMAND ${widl} -u -U ${out}/${name}_i.c ${idl_abs})
  if(NOT ARG_NO_TLB)
    list(APPEND outputs ${out}/${name}.tlb)
    list(APPEND commands COMMAND ${widl} -t -T ${out}/${name}.tlb ${idl_abs})
  endif()
  add_custom_command(OUTPUT ${outputs} ${commands} DEPENDS ${idl_abs}
                     COMMENT "widl ${name}.idl" VERBATIM)
  add_library(${target} STATIC ${out}/${name}_i.c)
  target_include_directories(${target} PUBLIC ${out})
  set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
  if(NOT ARG_NO_TLB)
    set(${target}_TLB ${out}/${name}.tlb PARENT_SCOPE)
    add_custom_target(${target}_tlb DEPENDS ${out}/${name}.tlb)
  endif()
endfunction()

# kv_embed_typelib(<target> <file.tlb> [ID n])
# Embeds a type library as TYPELIB resource n (default 1) of <target>.
function(kv_embed_typelib target tlb)
  cmake_parse_arguments(ARG "" "ID" "" ${ARGN})
  if(NOT ARG_ID)
    set(ARG_ID 1)
  endif()
  get_filename_component(tlbname ${tlb} NAME_WE)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_${tlbname}_typelib.rc)
  # Written only when its text changes: a configure that rewrote it would rebuild the resource and
  # relink the target every time.
  file(CONFIGURE OUTPUT ${rc} CONTENT "${ARG_ID} TYPELIB \"${tlb}\"\n" @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${tlb})
  target_sources(${target} PRIVATE ${rc})
endfunction()

# Every test runs in a slot of its own (tools/test: a Wine prefix, wineserver and X display each),
# so no test shares a server, a registry or a screen with another: each ctest entry of a folder
# that uses the helpers below asks for one slot (RESOURCE_GROUPS "slot:1"), also those made with
# add_test there. The locks that serialised tests sharing one prefix guard nothing any more: a
# test still holding one loses it, with a warning naming the line to delete.
# The failure line that entries made by add_test of a gtest program used to look for.
set(KV_GTEST_FAILED "\\[  FAILED  \\]")
set(KV_RETIRED_LOCKS ckavrel_server xvfb_screenshot com7_bridge vrxusb_shared_table script_interpreter_progid)

function(kv_give_tests_slots)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} RESOURCE_GROUPS groups)
    if(NOT groups)
      set_tests_properties(${test} PROPERTIES RESOURCE_GROUPS "slot:1")
    endif()
    get_test_property(${test} FAIL_REGULAR_EXPRESSION fail)
    get_test_property(${test} KV_GTEST_RUN verdict)
    if(fail STREQUAL KV_GTEST_FAILED AND NOT verdict)
      message(WARNING "test ${test} (${CMAKE_CURRENT_SOURCE_DIR}) runs a gtest program by add_test: a crash part way "
                      "can pass it. Make it with kv_add_gtest_entry, which passes only a program that ran to its end.")
    endif()
    get_test_property(${test} RESOURCE_LOCK locks)
    if(NOT locks)
      continue()
    endif()
    set(kept ${locks})
    list(REMOVE_ITEM kept ${KV_RETIRED_LOCKS})
    if(NOT kept STREQUAL locks)
      message(WARNING "test ${test} (${CMAKE_CURRENT_SOURCE_DIR}) holds a RESOURCE_LOCK of \"${locks}\" that every "
                      "test now has of its own (a slot: tools/README.md); it is dropped, delete it there.")
      set_tests_properties(${test} PROPERTIES RESOURCE_LOCK "${kept}")
    endif()
  endforeach()
endfunction()

# Gives the tests of the calling folder their slots once the folder is read.
function(kv_defer_test_slots)
  get_property(deferred DIRECTORY PROPERTY KV_TEST_SLOTS_DEFERRED)
  if(NOT deferred)
    set_property(DIRECTORY PROPERTY KV_TEST_SLOTS_DEFERRED ON)
    cmake_language(DEFER CALL kv_give_tests_slots)
  endif()
endfunction()

# kv_add_gtest(<name> SOURCES ... [LIBS ...] [LABELS ...] [FIXTURES ...] [TIMEOUT s] [FILTER f])
# One test executable, one ctest entry; runs under Wine through tools/gtest-run, which passes the
# entry only when the program ran to its end: gtest's closing summary, no failure, exit code 0
# (a program that crashes part way can end with code 0 under Wine). FILTER runs a subset
# (GTEST_FILTER); kv_add_gtest_entry makes further entries of one program.

function(kv_add_gtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT;FILTER" "SOURCES;LIBS;LABELS;FIXTURES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} kv_gtest_main)
  if(KV_TEST_OPTIMIZATION)
    target_compile_options(${name} PRIVATE ${KV_TEST_OPTIMIZATION})
  endif()
  if(KV_TEST_PCH)
    kv_use_pch(${name})
  endif()
  set(entry ${name} ${name})
  foreach(option TIMEOUT FILTER LABELS FIXTURES)
    if(ARG_${option})
      list(APPEND entry ${option} ${ARG_${option}})
    endif()
  endforeach()
  kv_add_gtest_entry(${entry})
endfunction()

# kv_add_gtest_entry(<name> <program target> [FILTER f] [LABELS ...] [FIXTURES ...] [TIMEOUT s])
# A ctest entry that runs the gtest program of <program target>, or the tests FILTER selects.
function(kv_add_gtest_entry name program)
  cmake_parse_arguments(ARG "" "TIMEOUT;FILTER" "LABELS;FIXTURES" ${ARGN})
  add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tools/gtest-run $<TARGET_FILE:${program}>)
  kv_defer_test_slots()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(environment "KV_BUILD_DIR=${CMAKE_BINARY_DIR}")
  if(ARG_FILTER)
    list(APPEND environment "GTEST_FILTER=${ARG_FILTER}")
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${environment}" KV_GTEST_RUN ON)
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  if(ARG_FIXTURES)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
endfunction()

# kv_add_vbs_test(<name> <script.vbs> [FIXTURES ...] [TIMEOUT s] [LAUNCHER program])
# Runs a VBScript with cscript under Wine. Wine's cscript exits 0 after script errors and prints
# nothing, so the test passes only when the script prints its own success line. A LAUNCHER
# runs the script's run as its command (tools/boardsim/with-boardsim: beside a simulator).
function(kv_add_vbs_test name script)
  cmake_parse_arguments(ARG "" "TIMEOUT;LAUNCHER" "FIXTURES" ${ARGN})
  get_filename_component(script_abs ${script} ABSOLUTE)
  add_test(NAME ${name} COMMAND ${ARG_LAUNCHER} ${CMAKE_SOURCE_DIR}/tools/vbs-test ${script_abs})
  kv_defer_test_slots()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS vbs
                       ENVIRONMENT "KV_BUILD_DIR=${CMAKE_BINARY_DIR}")
  if(ARG_FIXTURES)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
endfunction()

# kv_register_server(<target> [ARGS ...])
# A ctest fixture "<target>_registered" that registers a COM server in the prefix before the
# tests that need it: exe servers run "<exe> /RegServer" (or ARGS), DLL servers regsvr32 from
# the bin folder, so the DLL's C++ runtime is found. Labelled "registration": tools/test runs
# them all in the prefix that every slot copies, so each slot has every server registered.
function(kv_register_server target)
  cmake_parse_arguments(ARG "" "" "ARGS" ${ARGN})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    if(NOT ARG_ARGS)
      set(ARG_ARGS /RegServer)
    endif()
    add_test(NAME register_${target} COMMAND ${target} ${ARG_ARGS})
  else()
    add_test(NAME register_${target}
             COMMAND ${CMAKE_SOURCE_DIR}/tools/wine-exec regsvr32.exe /s $<TARGET_FILE_NAME:${target}>
             WORKING_DIRECTORY ${KV_BIN_DIR})
  endif()
  set_tests_properties(register_${target} PROPERTIES FIXTURES_SETUP ${target}_registered LABELS registration
                       TIMEOUT 120 ENVIRONMENT "KV_BUILD_DIR=${CMAKE_BINARY_DIR}")
  kv_defer_test_slots()
endfunction()
