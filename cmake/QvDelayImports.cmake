# Delay-loaded system libraries (mingw-w64). A program that links qv_delayed_<name> in place of
# <name> loads <name>.dll at the first call into it, not at its start. The setup program runs
# elevated from a folder that others may write, and a library in its import table that is not
# one of the platform's known libraries is looked for in the program's own folder first; once
# the program has restricted the search to the system folder (setup/WinMain.cpp), what it
# loads later comes from there only.
set(QV_DELAY_IMPORTS_DIR ${CMAKE_BINARY_DIR}/delay-imports)
set(QV_MAKE_DELAY_IMPORT ${CMAKE_CURRENT_LIST_DIR}/MakeDelayImport.cmake)

function(qv_delay_import name)
    find_library(QV_IMPORTS_${name} NAMES lib${name}.a REQUIRED)
    set(out ${QV_DELAY_IMPORTS_DIR}/lib${name}_delayed.a)
    set(underscore OFF)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        set(underscore ON)
    endif()
    add_custom_command(
        OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_DELAY_IMPORTS_DIR}
        COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DDLLTOOL=${CMAKE_DLLTOOL} -DIMPORTS=${QV_IMPORTS_${name}}
                -DDLL=${name}.dll -DOUTPUT=${out} -DUNDERSCORE=${underscore} -P ${QV_MAKE_DELAY_IMPORT}
        DEPENDS ${QV_MAKE_DELAY_IMPORT} ${QV_IMPORTS_${name}}
        COMMENT "Delay-import library of ${name}.dll")
    add_custom_target(qv_delayed_${name}_imports DEPENDS ${out})
    add_library(qv_delayed_${name} INTERFACE)
    target_link_libraries(qv_delayed_${name} INTERFACE ${out})
    add_dependencies(qv_delayed_${name} qv_delayed_${name}_imports)
endfunction()

foreach(name comctl32 crypt32 mpr msimg32 version wininet wintrust)
    qv_delay_import(${name})
endforeach()
