# Where the build puts the three payload cabinets that the setup program embeds as
# resources of type ARCHIVOS (LIBRERIAS_QV: 101.cab, LIBRERIAS: 102.cab, PROGRAMA:
# 103.cab), whichever way they were obtained; target qv_payload_cabinets puts them
# there.
set(QV_CABINETS_DIR ${CMAKE_BINARY_DIR}/payload/cabinets)
# The cabinets of our own sample payload; tests use them whatever a release takes.
set(QV_CABINET_STAND_INS_DIR ${CMAKE_BINARY_DIR}/payload/stand-in-cabinets)
set(QV_CABINET_FILES 101.cab 102.cab 103.cab)
