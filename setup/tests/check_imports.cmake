# cmake -DOBJDUMP=<objdump> -DPROGRAM=<exe> -P check_imports.cmake
#
# Fails when the program's import table names a library outside the platform's known libraries
# (Session Manager\KnownDLLs), which Windows takes only from the system folder. Any other
# imported library is looked for in the program's own folder first, before the program runs a
# line; such a library must be delay-loaded (cmake/QvDelayImports.cmake). The list holds only
# names that every Windows from 7 on keeps there (wininet and urlmon, known on 7, are not on
# 10); msvcrt is mingw-w64's C run-time.
cmake_minimum_required(VERSION 3.25)
set(known advapi32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll shell32.dll user32.dll)

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE table COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "DLL Name: [^\r\n]+" entries "${table}")
if(NOT entries)
    message(FATAL_ERROR "no import table read from ${PROGRAM}")
endif()
set(unknown "")
foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^DLL Name: " "" name "${entry}")
    string(TOLOWER "${name}" name)
    if(NOT name IN_LIST known)
        list(APPEND unknown ${name})
    endif()
endforeach()
if(unknown)
    message(FATAL_ERROR "${PROGRAM} imports libraries that Windows may take from its folder: ${unknown}")
endif()
