# Where the build puts the two control files that the setup program embeds
# (MSCOMCTL.OCX, VARIZARO.ZID), whichever way they were obtained; target
# qv_payload_controls puts them there.
set(QV_CONTROLS_DIR ${CMAKE_BINARY_DIR}/payload/controls)
# The stand-ins built here, which leave a mark when (un)registered; tests use them
# whatever a release takes.
set(QV_CONTROL_STAND_INS_DIR ${CMAKE_BINARY_DIR}/payload/stand-ins)
