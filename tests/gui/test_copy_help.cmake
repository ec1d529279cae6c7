# SPDX-License-Identifier: MIT
# Runs the build's copy of the help folders into the program folder (kelvra/copy_help.cmake)
# through "cmake -P", as the build does, on a temporary layout. Called with
#   -DSCRIPT=<copy_help.cmake> -DWORK=<an empty scratch folder>
cmake_minimum_required(VERSION 3.22)
foreach(required IN ITEMS SCRIPT WORK)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "${required} is not set")
    endif()
endforeach()

set(failures)
file(REMOVE_RECURSE "${WORK}")
set(source "${WORK}/help")
set(dest "${WORK}/program/HTMLHelp")

function(run_copy result_var)
    execute_process(
        COMMAND ${CMAKE_COMMAND} "-DSOURCE=${source}" "-DDEST=${dest}"
                "-DSTAMP=${WORK}/stamp" -P "${SCRIPT}"
        RESULT_VARIABLE result ERROR_VARIABLE error)
    set(${result_var} "${result}: ${error}" PARENT_SCOPE)
endfunction()

function(files_below out root)
    file(GLOB_RECURSE found RELATIVE "${root}" "${root}/*")
    list(SORT found)
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Pages, pictures in a subfolder and a page two folders deep.
file(WRITE "${source}/de/index.htm" "<html>Inhalt</html>")
file(WRITE "${source}/de/img/net.png" "picture")
file(WRITE "${source}/uk/index.htm" "<html>Contents</html>")
file(WRITE "${source}/uk/img/deep/detail.png" "detail")
run_copy(first)
files_below(copied "${dest}")
files_below(wanted "${source}")
if(NOT copied STREQUAL wanted OR NOT EXISTS "${WORK}/stamp")
    list(APPEND failures "first copy: '${copied}', wanted '${wanted}' (${first})")
endif()

# A changed page, a removed picture and a new page: the copy follows the sources.
file(WRITE "${source}/de/index.htm" "<html>Neuer Inhalt</html>")
file(REMOVE "${source}/de/img/net.png")
file(WRITE "${source}/uk/HLP_TRAFO.htm" "<html>Transformer</html>")
run_copy(second)
files_below(copied "${dest}")
files_below(wanted "${source}")
file(READ "${dest}/de/index.htm" page)
if(NOT copied STREQUAL wanted OR NOT page STREQUAL "<html>Neuer Inhalt</html>")
    list(APPEND failures "copy after changes: '${copied}', wanted '${wanted}', index '${page}'")
endif()

# Without a language folder nothing is copied and the copy fails.
file(REMOVE_RECURSE "${source}/uk")
run_copy(third)
if(third MATCHES "^0:" OR NOT third MATCHES "uk")
    list(APPEND failures "a missing language folder was not refused: ${third}")
endif()
if(NOT EXISTS "${dest}/uk/HLP_TRAFO.htm")
    list(APPEND failures "a refused copy touched the program folder")
endif()

if(failures)
    string(REPLACE ";" "\n" report "${failures}")
    message(FATAL_ERROR "${report}")
endif()
message(STATUS "the help folders are copied whole")
