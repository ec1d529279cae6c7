# SPDX-License-Identifier: MIT
# Lays out Kelvra's installation medium: setup, setup.ini, kelvra, KELVRA.INI, both help
# folders and the lessons. Called by the target "medium" with
#   -DMEDIUM=<folder> -DSETUP_PROGRAM=<file> -DKELVRA_PROGRAM=<file> -DKELVRA_INI=<file>
#   -DHELP_DIR=<folder with de/ and uk/>
#   -DHELP_TOPICS=<kelvra/help/help_topic_table.inc, the topics and their pages>
#   -DANNOUNCED_SIZE_HEADER=<the generated header with the figure setup was built with>
#   [-DKELVRA_ICON=<Kelvra's SVG icon, which setup puts beside the program for the menu entry>]
#   [-DEXAMPLES_DIR=<the lessons, which setup copies into the program folder's examples/>]
cmake_minimum_required(VERSION 3.22)
foreach(required IN ITEMS MEDIUM SETUP_PROGRAM HELP_DIR HELP_TOPICS ANNOUNCED_SIZE_HEADER)
    if(NOT DEFINED ${required} OR "${${required}}" STREQUAL "")
        message(FATAL_ERROR "make_medium: ${required} is not set")
    endif()
endforeach()
if("${KELVRA_PROGRAM}" STREQUAL "" OR NOT EXISTS "${KELVRA_PROGRAM}")
    message(FATAL_ERROR "make_medium: the Kelvra program '${KELVRA_PROGRAM}' does not exist. "
                        "Build the target kelvra in this tree, or configure with "
                        "-DKELVRA_PROGRAM=<path of a built kelvra>.")
endif()
if("${KELVRA_INI}" STREQUAL "" OR NOT EXISTS "${KELVRA_INI}")
    message(FATAL_ERROR "make_medium: KELVRA.INI '${KELVRA_INI}' does not exist; configure with "
                        "-DKELVRA_MEDIUM_INI=<file>.")
endif()
if(NOT "${KELVRA_ICON}" STREQUAL "" AND (NOT EXISTS "${KELVRA_ICON}" OR IS_DIRECTORY "${KELVRA_ICON}"))
    message(FATAL_ERROR "make_medium: the icon '${KELVRA_ICON}' does not exist")
endif()
# Kelvra's install script copies examples/ from the medium, so a medium laid out without the
# lessons cannot install Kelvra; the target "medium" always names them.
if(NOT "${EXAMPLES_DIR}" STREQUAL "")
    if(NOT IS_DIRECTORY "${EXAMPLES_DIR}")
        message(FATAL_ERROR "make_medium: the examples folder '${EXAMPLES_DIR}' is missing")
    endif()
    file(GLOB lessons "${EXAMPLES_DIR}/*")
    if(NOT lessons)
        # The script's copy would find nothing to copy and stop the installation halfway.
        message(FATAL_ERROR "make_medium: the examples folder '${EXAMPLES_DIR}' is empty")
    endif()
endif()
if(NOT EXISTS "${SETUP_PROGRAM}")
    message(FATAL_ERROR "make_medium: the installer '${SETUP_PROGRAM}' does not exist")
endif()
if(NOT EXISTS "${ANNOUNCED_SIZE_HEADER}")
    message(FATAL_ERROR "make_medium: '${ANNOUNCED_SIZE_HEADER}' does not exist")
endif()
file(STRINGS "${ANNOUNCED_SIZE_HEADER}" announced_line
     REGEX "#define SETUP_KELVRA_COPY_SIZE \"[0-9]+\"")
if(NOT announced_line MATCHES "\"([0-9]+)\"")
    message(FATAL_ERROR "make_medium: no copy size in '${ANNOUNCED_SIZE_HEADER}'")
endif()
set(announced "${CMAKE_MATCH_1}")
# setup was built with the byte total of the single files it copies; a medium whose files add
# up differently (a program rebuilt since) would end the progress bar short of or past 100 %.
file(SIZE "${KELVRA_PROGRAM}" program_size)
file(SIZE "${KELVRA_INI}" ini_size)
math(EXPR total "${program_size} + ${ini_size}")
if(NOT announced STREQUAL total)
    message(FATAL_ERROR "make_medium: the install script announces ${announced} bytes, the "
                        "program and KELVRA.INI hold ${total}; rebuild setup.")
endif()
foreach(language IN ITEMS de uk)
    if(NOT IS_DIRECTORY "${HELP_DIR}/${language}")
        message(FATAL_ERROR "make_medium: help folder '${HELP_DIR}/${language}' is missing")
    endif()
    file(GLOB pages "${HELP_DIR}/${language}/*")
    if(NOT pages)
        message(FATAL_ERROR "make_medium: help folder '${HELP_DIR}/${language}' is empty")
    endif()
endforeach()
# Every Help button and the Help menu lead to one of these pages.
include("${CMAKE_CURRENT_LIST_DIR}/../kelvra/help_topic_pages.cmake")
kelvra_missing_topic_pages(missing_pages "${HELP_DIR}" "${HELP_TOPICS}")
if(missing_pages)
    string(REPLACE ";" ", " missing_pages "${missing_pages}")
    message(FATAL_ERROR "make_medium: the help folder '${HELP_DIR}' lacks topic pages: "
                        "${missing_pages}")
endif()

# Start from an empty folder so that nothing of an older medium survives.
file(REMOVE_RECURSE "${MEDIUM}")
file(MAKE_DIRECTORY "${MEDIUM}/HTMLHelp")
file(COPY_FILE "${SETUP_PROGRAM}" "${MEDIUM}/setup")
file(COPY_FILE "${KELVRA_PROGRAM}" "${MEDIUM}/kelvra")
file(COPY_FILE "${KELVRA_INI}" "${MEDIUM}/KELVRA.INI")
if(NOT "${KELVRA_ICON}" STREQUAL "")
    file(COPY_FILE "${KELVRA_ICON}" "${MEDIUM}/kelvra.svg")
endif()
file(CHMOD "${MEDIUM}/setup" "${MEDIUM}/kelvra" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(COPY "${HELP_DIR}/de" "${HELP_DIR}/uk" DESTINATION "${MEDIUM}/HTMLHelp")
if(NOT "${EXAMPLES_DIR}" STREQUAL "")
    file(COPY "${EXAMPLES_DIR}/" DESTINATION "${MEDIUM}/examples")
endif()
file(WRITE "${MEDIUM}/setup.ini" "[Inits]\r\nProgName=KELVRA\r\nLanguage=german\r\n")

message(STATUS "Installation medium in ${MEDIUM} (${total} bytes of single files)")
