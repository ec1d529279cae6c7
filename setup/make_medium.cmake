# Lays out Kelvra's installation medium: setup, setup.ini, kelvra, KELVRA.INI and both help
# folders. Called by the target "medium" with
#   -DMEDIUM=<folder> -DSETUP_PROGRAM=<file> -DKELVRA_PROGRAM=<file> -DKELVRA_INI=<file>
#   -DHELP_DIR=<folder with de/ and uk/> -DANNOUNCED_SIZE=<bytes the script announces>
foreach(required IN ITEMS MEDIUM SETUP_PROGRAM HELP_DIR)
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
foreach(language IN ITEMS de uk)
    if(NOT IS_DIRECTORY "${HELP_DIR}/${language}")
        message(FATAL_ERROR "make_medium: help folder '${HELP_DIR}/${language}' is missing")
    endif()
    file(GLOB pages "${HELP_DIR}/${language}/*")
    if(NOT pages)
        message(FATAL_ERROR "make_medium: help folder '${HELP_DIR}/${language}' is empty")
    endif()
endforeach()

# Start from an empty folder so that nothing of an older medium survives.
file(REMOVE_RECURSE "${MEDIUM}")
file(MAKE_DIRECTORY "${MEDIUM}/HTMLHelp")
file(COPY_FILE "${SETUP_PROGRAM}" "${MEDIUM}/setup")
file(COPY_FILE "${KELVRA_PROGRAM}" "${MEDIUM}/kelvra")
file(COPY_FILE "${KELVRA_INI}" "${MEDIUM}/KELVRA.INI")
file(CHMOD "${MEDIUM}/setup" "${MEDIUM}/kelvra" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(COPY "${HELP_DIR}/de" "${HELP_DIR}/uk" DESTINATION "${MEDIUM}/HTMLHelp")
file(WRITE "${MEDIUM}/setup.ini" "[Inits]\r\nProgName=KELVRA\r\nLanguage=german\r\n")

# The script announces the bytes of its single-file copies; say so when the figure is off.
file(SIZE "${MEDIUM}/kelvra" program_size)
file(SIZE "${MEDIUM}/KELVRA.INI" ini_size)
math(EXPR total "${program_size} + ${ini_size}")
if(DEFINED ANNOUNCED_SIZE AND NOT "${ANNOUNCED_SIZE}" STREQUAL "${total}")
    message(WARNING "make_medium: the install script announces ${ANNOUNCED_SIZE} bytes, the "
                    "medium holds ${total}; configure with -DSETUP_KELVRA_COPY_SIZE=${total} "
                    "and rebuild setup so that the progress bar ends at 100 %.")
endif()
message(STATUS "Installation medium in ${MEDIUM} (${total} bytes of single files)")
