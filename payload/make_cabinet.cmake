# Builds one cabinet with MSZIP compression:
#   cmake -DGCAB=<gcab> -DMANIFEST=<list> -DSTAGE=<folder> -DCABINET=<out.cab> -P make_cabinet.cmake
# Each line of the list is "<source file>|<name stored in the cabinet>"; a stored
# name may hold a sub-folder ("Data/Terminals.ini"), which the cabinet keeps.
file(STRINGS ${MANIFEST} lines)
file(REMOVE_RECURSE ${STAGE})
set(stored_names)
foreach(line IN LISTS lines)
    string(FIND "${line}" "|" bar)
    string(SUBSTRING "${line}" 0 ${bar} source)
    math(EXPR from "${bar} + 1")
    string(SUBSTRING "${line}" ${from} -1 stored)
    get_filename_component(folder ${STAGE}/${stored} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(COPY_FILE ${source} ${STAGE}/${stored})
    list(APPEND stored_names ${stored})
endforeach()
file(REMOVE ${CABINET})
execute_process(COMMAND ${GCAB} --create --zip ${CABINET} ${stored_names}
                WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "gcab failed (${result}) for ${CABINET}")
endif()
