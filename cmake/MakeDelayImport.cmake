# cmake -DNM=... -DDLLTOOL=... -DIMPORTS=<libname.a> -DDLL=<name.dll> -DOUTPUT=<lib.a>
#       [-DUNDERSCORE=ON] -P MakeDelayImport.cmake
#
# Makes a delay-import library of DLL with every function of the toolchain's import library
# IMPORTS: the same symbols, so a program links either one, but the library is loaded at the
# first call into it instead of at the program's start. A function's entry in an import
# library is its thunk, a text symbol; on 32-bit x86 its name carries the C underscore
# (UNDERSCORE=ON), which dlltool adds back, and the stdcall "@bytes", which -k keeps out of the
# name that is looked up in the DLL.
execute_process(COMMAND ${NM} -g --defined-only ${IMPORTS} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "[0-9a-f]+ T [^\r\n]+" thunks "${symbols}")
set(def "LIBRARY \"${DLL}\"\nEXPORTS\n")
foreach(thunk IN LISTS thunks)
    string(REGEX REPLACE "^[0-9a-f]+ T " "" name "${thunk}")
    if(UNDERSCORE)
        string(REGEX REPLACE "^_" "" name "${name}")
    endif()
    string(APPEND def "${name}\n")
endforeach()
if(NOT thunks)
    message(FATAL_ERROR "no functions in ${IMPORTS}")
endif()
get_filename_component(folder ${OUTPUT} DIRECTORY)
get_filename_component(stem ${OUTPUT} NAME_WE)
file(WRITE ${folder}/${stem}.def "${def}")
execute_process(COMMAND ${DLLTOOL} -k -D ${DLL} -d ${stem}.def -y ${OUTPUT} -t ${stem}
                WORKING_DIRECTORY ${folder} COMMAND_ERROR_IS_FATAL ANY)
