# cmake -DGCAB=... -DOUT=... -P MakeCabinets.cmake
# Writes the source trees of the test cabinets into OUT and packs each with gcab
# (MSZIP), which stores the relative paths as given. The trees stay, so that the
# tests compare what was extracted with what was packed.
function(pack name)
    file(GLOB_RECURSE files RELATIVE ${OUT}/${name} ${OUT}/${name}/*)
    list(SORT files)
    execute_process(COMMAND ${GCAB} -c -z ${OUT}/${name}.cab ${files}
                    WORKING_DIRECTORY ${OUT}/${name} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "gcab could not pack ${name}")
    endif()
endfunction()

file(REMOVE_RECURSE ${OUT})

# Nested folders, blanks in folder and file names, an empty file and one that
# spans several of the cabinet's 32 KiB data blocks.
set(tree ${OUT}/nested)
file(WRITE ${tree}/top.txt "top of the cabinet\r\n")
file(WRITE ${tree}/sub/one.txt "one level down\r\n")
file(WRITE ${tree}/sub/deeper/deepest/three.txt "three levels down\r\n")
file(WRITE ${tree}/with blank/file name.txt "blanks in both\r\n")
file(WRITE ${tree}/sub/empty.dat "")
string(REPEAT "0123456789abcdefghijklmnopqrstuvwxyz" 3000 large)
file(WRITE ${tree}/sub/deeper/large.txt "${large}")
pack(nested)

# A few hundred files in ten folders, each with its own content.
set(tree ${OUT}/many)
foreach(folder RANGE 9)
    foreach(index RANGE 34)
        math(EXPR repeat "(${folder} * 35 + ${index}) % 17 + 1")
        string(REPEAT "file ${folder}/${index};" ${repeat} content)
        file(WRITE ${tree}/folder${folder}/file${index}.txt "${content}")
    endforeach()
endforeach()
pack(many)
