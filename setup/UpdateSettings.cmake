# The update step's settings of a release build (see UpdateSettings.h), checked here
# so that a packager's typing error stops the configuration rather than the update.
set(QV_UPDATE_SERVER_1 "http://127.0.0.1:47801" CACHE STRING "Update server 1 (base address)")
set(QV_UPDATE_SERVER_2 "http://127.0.0.1:47802" CACHE STRING "Update server 2 (base address)")
set(QV_UPDATE_SERVER_3 "http://127.0.0.1:47803" CACHE STRING "Update server 3 (base address)")
set(QV_DOWNLOAD_SERVER_1 "http://127.0.0.1:47811" CACHE STRING "Download server 1 (base address)")
set(QV_DOWNLOAD_SERVER_2 "http://127.0.0.1:47812" CACHE STRING "Download server 2 (base address)")
set(QV_TRUSTED_PUBLISHER_SHA256 "" CACHE STRING
    "SHA-256 thumbprint of the cabinet signer's certificate, 64 hex digits (empty: trust no download)")
set(QV_UPDATE_QUERY_TIMEOUT_MS 60000 CACHE STRING "Longest time of one update query, in milliseconds")
set(QV_DOWNLOAD_MAX_BYTES 268435456 CACHE STRING "Largest cabinet a download may bring, in bytes")
set(QV_DOWNLOAD_TIMEOUT_MS 900000 CACHE STRING "Longest time of one cabinet download, in milliseconds")

foreach(name QV_UPDATE_SERVER_1 QV_UPDATE_SERVER_2 QV_UPDATE_SERVER_3 QV_DOWNLOAD_SERVER_1
             QV_DOWNLOAD_SERVER_2)
    if(NOT ${name} MATCHES "^https?://[^\"\\\\ /]+(/[^\"\\\\ ]*[^\"\\\\ /])?$")
        message(FATAL_ERROR "${name} must be an http:// or https:// address without blanks, "
                            "quotes, backslashes or a final \"/\": \"${${name}}\"")
    endif()
endforeach()
string(LENGTH "${QV_TRUSTED_PUBLISHER_SHA256}" length)
if(NOT QV_TRUSTED_PUBLISHER_SHA256 MATCHES "^[0-9A-Fa-f]*$" OR NOT length MATCHES "^(0|64)$")
    message(FATAL_ERROR "QV_TRUSTED_PUBLISHER_SHA256 must be 64 hexadecimal digits without separators")
endif()
foreach(name QV_UPDATE_QUERY_TIMEOUT_MS QV_DOWNLOAD_TIMEOUT_MS QV_DOWNLOAD_MAX_BYTES)
    string(LENGTH "${${name}}" length)
    if(NOT ${name} MATCHES "^[1-9][0-9]*$" OR length GREATER 9)
        message(FATAL_ERROR "${name} must be a positive number below 10^9: \"${${name}}\"")
    endif()
endforeach()

configure_file(${CMAKE_CURRENT_LIST_DIR}/UpdateSettingsRelease.cpp.in
               ${CMAKE_CURRENT_BINARY_DIR}/UpdateSettingsRelease.cpp @ONLY)
add_library(qv_update_settings_release OBJECT ${CMAKE_CURRENT_BINARY_DIR}/UpdateSettingsRelease.cpp)
target_include_directories(qv_update_settings_release PRIVATE ${CMAKE_CURRENT_LIST_DIR})
