# GoogleTest from Debian's sources, compiled with the cross compiler.
set(KV_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${KV_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
foreach(t gtest gtest_main gmock gmock_main)
  if(TARGET ${t})
    set_target_properties(${t} PROPERTIES UNITY_BUILD OFF)
  endif()
endforeach()

# Tests link this instead of gtest_main: a crash fails the test instead of waiting on an error box,
# and the shared test helpers of platform/testing come with it.
add_library(kv_gtest_main STATIC ${CMAKE_SOURCE_DIR}/platform/testing/gtest_main.cpp
                                  ${CMAKE_SOURCE_DIR}/platform/testing/ClassesRegistry.cpp
                                  ${CMAKE_SOURCE_DIR}/platform/testing/DialogAnswerer.cpp
                                  ${CMAKE_SOURCE_DIR}/platform/testing/Screenshot.cpp)
target_link_libraries(kv_gtest_main PUBLIC gtest gmock)
target_include_directories(kv_gtest_main PUBLIC ${CMAKE_SOURCE_DIR}/platform/testing)
