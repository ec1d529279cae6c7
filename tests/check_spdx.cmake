# SPDX-License-Identifier: MIT
# Fails when a source, build or script file of the repository lacks the licence identifier in
# its first lines, so that a file copied out of the tree still says under which terms it is.
file(GLOB_RECURSE candidates LIST_DIRECTORIES false RELATIVE "${ROOT}"
     "${ROOT}/*.cpp" "${ROOT}/*.h" "${ROOT}/*.inc" "${ROOT}/*.h.in" "${ROOT}/*.cmake"
     "${ROOT}/*.sh" "${ROOT}/*.py" "${ROOT}/CMakeLists.txt")
list(APPEND candidates Makefile scripts/install-deps .ci/run)
set(missing)
set(checked 0)
foreach(file IN LISTS candidates)
    # Build trees and the fuzzers' inputs are not sources.
    if(file MATCHES "^(build[^/]*|tests/fuzz/corpus)/" OR NOT EXISTS "${ROOT}/${file}")
        continue()
    endif()
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${ROOT}/${file}" head LIMIT_COUNT 3)
    if(NOT head MATCHES "SPDX-License-Identifier: MIT")
        list(APPEND missing "${file}")
    endif()
endforeach()
if(missing)
    string(REPLACE ";" "\n  " report "${missing}")
    message(FATAL_ERROR "no SPDX-License-Identifier line at the top of:\n  ${report}")
endif()
message(STATUS "checked ${checked} files for their licence line")
