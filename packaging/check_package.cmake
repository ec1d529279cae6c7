# SPDX-License-Identifier: MIT
# Builds the Debian package of the build with cpack into a scratch folder, as `make package`
# does, and checks it with lintian: an error or a warning at any level fails, informational and
# pedantic tags are printed (README.md says which stay and why). Called by the test
# kelvra_package with
#   -DBUILD_DIR -DWORK -DCPACK=<program> -DDPKG_DEB=<program> [-DLINTIAN=<program>]
# Without lintian it says so and the test counts as skipped.
cmake_minimum_required(VERSION 3.22)
foreach(required IN ITEMS BUILD_DIR WORK CPACK)
    if(NOT DEFINED ${required} OR "${${required}}" STREQUAL "")
        message(FATAL_ERROR "check_package: ${required} is not set")
    endif()
endforeach()
if(NOT LINTIAN OR NOT DPKG_DEB)
    message(STATUS "check_package skipped: lintian or dpkg-deb is not installed")
    return()
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${CPACK}" -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${WORK}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cpack failed (${result}):\n${output}${error}")
endif()
file(GLOB packages "${WORK}/kelvra_*.deb")
list(LENGTH packages count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "cpack wrote ${count} packages into ${WORK}, not one: ${packages}")
endif()

set(failures)

# The dialogs are laid out in Arial's metrics; Liberation Sans is the face with those metrics
# that fontconfig puts in Arial's place.
execute_process(COMMAND "${DPKG_DEB}" --field "${packages}" Depends
                RESULT_VARIABLE result OUTPUT_VARIABLE depends ERROR_VARIABLE error)
string(STRIP "${depends}" depends)
if(NOT result EQUAL 0)
    list(APPEND failures "dpkg-deb cannot read the package (${result}): ${error}")
elseif(NOT depends MATCHES "(^|, )fonts-liberation(,| |$)")
    list(APPEND failures "the package does not depend on fonts-liberation: Depends: ${depends}")
endif()

# -E -I -L +pedantic: every tag down to the pedantic ones, experimental ones included. Lintian
# warns on standard error when run as root; only its tags count.
execute_process(COMMAND "${LINTIAN}" -EIL +pedantic --fail-on error,warning "${packages}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
message(STATUS "lintian on ${packages}:\n${output}")
string(REGEX MATCHALL "(^|\n)[EW]: [^\n]*" faults "${output}")
if(faults)
    foreach(fault IN LISTS faults)
        string(STRIP "${fault}" fault)
        list(APPEND failures "lintian: ${fault}")
    endforeach()
elseif(NOT result EQUAL 0)
    list(APPEND failures "lintian ended with ${result}: ${error}")
endif()

if(failures)
    string(REPLACE ";" "\n  " report "${failures}")
    message(FATAL_ERROR "The package ${packages}:\n  ${report}")
endif()
message(STATUS "package ${packages} checked")
