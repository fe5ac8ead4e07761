# Test helpers shared by every folder.
#
#   qv_add_gtest(<name> SOURCES <files...> [LIBS <targets...>] [GUI] [SERIAL]
#                [ENVIRONMENT <VAR=value...>] [TIMEOUT <seconds>] [PROCESSORS <n>]
#                [NOT_DISCOVERED <gtest patterns...>])
#
# Builds a GoogleTest program and registers each of its tests with CTest. In the
# Windows builds the program runs under Wine through CMAKE_CROSSCOMPILING_EMULATOR
# (cmake/wine-run), in this build tree's own prefix. GUI marks tests that need a
# display (scripts/test provides one with Xvfb); SERIAL runs them one at a time.
# PROCESSORS is what one run keeps busy (QV_STACK_PROCESSORS for a run with a Wine
# prefix, wine server and display of its own), so that `ctest -j N` starts no more than
# N cores' worth.
# NOT_DISCOVERED names tests that only run when another test or a CTest entry of its
# own starts the program with their set-up, so they are not registered on their own.
if(NOT QV_TESTS)
    function(qv_add_gtest)
    endfunction()
    return()
endif()

enable_testing()
include(GoogleTest)

set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_googletest EXCLUDE_FROM_ALL SYSTEM)

if(CMAKE_CROSSCOMPILING AND WIN32)
    set(QV_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/cmake/wine-run ${QV_WINEPREFIX})
    # The prefix is made, and its wine server and Wine's services started, by one run before
    # any test program starts in it, not by the first of many that start at once.
    add_test(NAME wine_prefix_ready COMMAND ${CMAKE_SOURCE_DIR}/cmake/wine-run ${QV_WINEPREFIX} cmd.exe /c exit)
    set_tests_properties(wine_prefix_ready PROPERTIES FIXTURES_SETUP qv_wine_prefix LABELS unit TIMEOUT 300)
    set(QV_PREFIX_FIXTURE FIXTURES_REQUIRED qv_wine_prefix)
endif()

# A test program with a Wine prefix, wine server and virtual display of its own (cmake/wine-run-copy)
# keeps about two cores busy, the program driven and the one driving it.
set(QV_STACK_PROCESSORS 2)

# Small pieces that every Windows test program may use (tests/support).
add_library(qv_test_basics INTERFACE)
target_include_directories(qv_test_basics INTERFACE ${CMAKE_SOURCE_DIR})

function(qv_add_gtest name)
    cmake_parse_arguments(T "GUI;SERIAL" "TIMEOUT;PROCESSORS" "SOURCES;LIBS;ENVIRONMENT;NOT_DISCOVERED" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} gmock gtest_main)
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    set(labels unit)
    if(T_GUI)
        set(labels gui)
    endif()
    set(props LABELS "${labels}" TIMEOUT ${T_TIMEOUT} ${QV_PREFIX_FIXTURE})
    if(T_SERIAL)
        list(APPEND props RUN_SERIAL TRUE)
    endif()
    if(T_PROCESSORS)
        list(APPEND props PROCESSORS ${T_PROCESSORS})
    endif()
    if(T_ENVIRONMENT)
        list(APPEND props ENVIRONMENT "${T_ENVIRONMENT}")
    endif()
    set(filter "*")
    if(T_NOT_DISCOVERED)
        list(JOIN T_NOT_DISCOVERED ":" excluded)
        set(filter "-${excluded}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         TEST_FILTER "${filter}" PROPERTIES ${props})
endfunction()
