# SPDX-License-Identifier: MIT
# Lays the help folders into the program folder: DEST/de and DEST/uk become copies of
# SOURCE/de and SOURCE/uk with every subfolder (pictures and the like), and a page removed from
# the sources goes from the program folder too. Called by the build with
#   -DSOURCE=<folder with de/ and uk/> -DDEST=<program folder>/HTMLHelp [-DSTAMP=<file>]
cmake_minimum_required(VERSION 3.22)
foreach(required IN ITEMS SOURCE DEST)
    if(NOT DEFINED ${required} OR "${${required}}" STREQUAL "")
        message(FATAL_ERROR "copy_help: ${required} is not set")
    endif()
endforeach()
foreach(language IN ITEMS de uk)
    if(NOT IS_DIRECTORY "${SOURCE}/${language}")
        message(FATAL_ERROR "copy_help: help folder '${SOURCE}/${language}' is missing")
    endif()
endforeach()
foreach(language IN ITEMS de uk)
    file(REMOVE_RECURSE "${DEST}/${language}")
    file(COPY "${SOURCE}/${language}" DESTINATION "${DEST}")
endforeach()
if(DEFINED STAMP AND NOT "${STAMP}" STREQUAL "")
    file(TOUCH "${STAMP}")
endif()
