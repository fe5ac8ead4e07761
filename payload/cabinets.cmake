# Where the build puts the three payload cabinets that the setup program embeds as
# resources of type ARCHIVOS (LIBRERIAS_QV: 101.cab, LIBRERIAS: 102.cab, PROGRAMA:
# 103.cab), whichever way they were obtained; target qv_payload_cabinets puts them
# there.
set(QV_CABINETS_DIR ${CMAKE_BINARY_DIR}/payload/cabinets)
# The cabinets of our own sample payload; tests use them whatever a release takes.
set(QV_CABINET_STAND_INS_DIR ${CMAKE_BINARY_DIR}/payload/stand-in-cabinets)
set(QV_CABINET_FILES 101.cab 102.cab 103.cab)

# qv_add_cabinet(<cabinet> FILES "<source>|<stored name>"... [DEPENDS <targets or files>...]
#                [COMMENT <text>])
# A rule that packs the files into <cabinet> with gcab (MSZIP) under their stored names, which
# may hold a sub-folder ("Data/Terminals.ini"); sources may be generator expressions.
find_program(QV_GCAB gcab REQUIRED)
function(qv_add_cabinet cabinet)
    cmake_parse_arguments(C "" "COMMENT" "FILES;DEPENDS" ${ARGN})
    get_filename_component(name ${cabinet} NAME_WE)
    get_filename_component(folder ${cabinet} DIRECTORY)
    set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${name}.list)
    list(JOIN C_FILES "\n" lines)
    file(GENERATE OUTPUT ${manifest} CONTENT "${lines}\n")
    add_custom_command(
        OUTPUT ${cabinet}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${CMAKE_COMMAND} -DGCAB=${QV_GCAB} -DMANIFEST=${manifest}
                -DSTAGE=${CMAKE_CURRENT_BINARY_DIR}/stage-${name} -DCABINET=${cabinet}
                -P ${CMAKE_SOURCE_DIR}/payload/make_cabinet.cmake
        DEPENDS ${C_DEPENDS} ${manifest} ${CMAKE_SOURCE_DIR}/payload/make_cabinet.cmake
        COMMENT "${C_COMMENT}")
endfunction()
