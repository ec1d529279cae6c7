# SPDX-License-Identifier: MIT
cmake_policy(SET CMP0057 NEW)
# Fails when a file includes a project header of a higher floor, a Qt-free file includes a view,
# or a program's folder includes a folder of the other program. docs/DESIGN.md explains the
# floors; a new folder needs a line here before its files may be included.
#
#   folder            floor  building
set(kelvra_floors
    "platform/core     0      platform"
    "platform/qt       1      platform"
    "setup             1      setup"
    "kelvra/params     1      kelvra"
    "kelvra/network    2      kelvra"
    "kelvra/controls   3      kelvra"
    "kelvra/help       4      kelvra"
    "kelvra/trafo      5      kelvra"
    "kelvra/regulator  5      kelvra"
    "kelvra/supervisor 6      kelvra"
    "kelvra/engine     7      kelvra"
    "kelvra/scenario   8      kelvra"
    "kelvra/sim        9      kelvra"
    "kelvra/shell      10     kelvra")

set(folders)
foreach(row IN LISTS kelvra_floors)
    string(REGEX MATCH "^([^ ]+) +([0-9]+) +([a-z]+)$" parsed "${row}")
    set(folder "${CMAKE_MATCH_1}")
    list(APPEND folders "${folder}")
    set(floor_of_${folder} "${CMAKE_MATCH_2}")
    set(building_of_${folder} "${CMAKE_MATCH_3}")
endforeach()

# The line of a file on which text first stands, counted from 1.
function(line_of file text out)
    file(READ "${file}" content)
    string(FIND "${content}" "${text}" at)
    string(SUBSTRING "${content}" 0 ${at} before)
    string(REGEX MATCHALL "\n" breaks "${before}")
    list(LENGTH breaks count)
    math(EXPR line "${count} + 1")
    set(${out} ${line} PARENT_SCOPE)
endfunction()

set(offences)
set(checked 0)
foreach(folder IN LISTS folders)
    file(GLOB sources LIST_DIRECTORIES false RELATIVE "${ROOT}"
         "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.inc")
    foreach(source IN LISTS sources)
        math(EXPR checked "${checked} + 1")
        get_filename_component(name "${source}" NAME_WE)
        file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(include_line IN LISTS includes)
            string(REGEX MATCH "\"([^\"]+)\"" quoted "${include_line}")
            set(header "${CMAKE_MATCH_1}")
            get_filename_component(to "${header}" DIRECTORY)
            get_filename_component(header_name "${header}" NAME_WE)
            if(to STREQUAL "")
                set(to "${folder}")
            endif()
            set(why)
            if(NOT to IN_LIST folders)
                if(to MATCHES "^(kelvra|platform|setup)(/|$)")
                    set(why "${to} has no floor in tests/check_floors.cmake")
                else()
                    continue() # not a header of the program folders (a generated one, say)
                endif()
            elseif(NOT building_of_${to} STREQUAL building_of_${folder}
                   AND NOT building_of_${to} STREQUAL "platform")
                set(why "${building_of_${folder}} may not include ${building_of_${to}}")
            elseif(floor_of_${to} GREATER floor_of_${folder})
                set(why "floor ${floor_of_${folder}} includes floor ${floor_of_${to}}")
            elseif(NOT name MATCHES "_view$" AND header_name MATCHES "_view$")
                set(why "a Qt-free file includes a view")
            endif()
            if(why)
                line_of("${ROOT}/${source}" "${include_line}" line)
                list(APPEND offences "${source}:${line}: ${include_line} (${why})")
            endif()
        endforeach()
    endforeach()
endforeach()

if(offences)
    # Indented lines are printed as they are, without being wrapped.
    list(TRANSFORM offences PREPEND "  ")
    string(REPLACE ";" "\n" report "${offences}")
    message(FATAL_ERROR "Includes that go up a floor or across:\n${report}")
endif()
message(STATUS "checked the includes of ${checked} files")
