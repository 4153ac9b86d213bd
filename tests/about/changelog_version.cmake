# cmake -DVERSION=x.y.z -DCHANGELOG=path -P changelog_version.cmake: fails
# unless the newest entry of the Debian changelog is that version (the
# upstream part of it).
file(STRINGS ${CHANGELOG} top LIMIT_COUNT 1)
if(NOT top MATCHES "^[a-z0-9][a-z0-9.+-]* \\(([^)]+)\\) ")
  message(FATAL_ERROR "${CHANGELOG}: no version in its first line: ${top}")
endif()
# A Debian revision (3.1.0-2), if the package ever gets one, is not ours.
string(REGEX REPLACE "-[^-]*$" "" upstream "${CMAKE_MATCH_1}")
if(NOT upstream STREQUAL VERSION)
  message(FATAL_ERROR "${CHANGELOG} is at ${upstream}, the project at ${VERSION}: change both")
endif()
message(STATUS "version ${VERSION} in both")
