# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.22)
# Runs one golden scenario of kelvra-sim and compares its CSV (by SHA-256) and its messages (in
# full) with what was recorded. The recorded files are the reference for every change to the
# engine: a change that alters a byte of either is a change of behaviour, not an optimisation.
#   -DSIM=<kelvra-sim> -DGOLDEN=<folder with NAME.args> -DNAME=<scenario> -DOUT=<scratch folder>
#   -DRECORD=ON rewrites NAME.sha256 and NAME.stderr from the present build.
#   -DEVENTS=ON runs with --events as well: the recorder only watches, so the CSV, the saved
#   configuration and the messages must still match the recording, and the events file must be
#   there.
#   -DSUMMARY=ON runs with --summary instead: the same must match, and the summary file must be
#   there.
foreach(required IN ITEMS SIM GOLDEN NAME OUT)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "golden_check: -D${required}= is required")
    endif()
endforeach()

file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
file(STRINGS "${GOLDEN}/${NAME}.args" raw_args)
set(args)
foreach(arg IN LISTS raw_args)
    string(REPLACE "@GOLDEN@" "${GOLDEN}" arg "${arg}")
    string(REPLACE "@OUT@" "${OUT}" arg "${arg}")
    list(APPEND args "${arg}")
endforeach()
if(EVENTS)
    if(RECORD)
        message(FATAL_ERROR "golden_check: record without -DEVENTS=ON")
    endif()
    list(APPEND args --events "${OUT}/${NAME}.events.csv")
endif()
if(SUMMARY)
    if(RECORD)
        message(FATAL_ERROR "golden_check: record without -DSUMMARY=ON")
    endif()
    list(APPEND args --summary "${OUT}/${NAME}.summary.csv")
endif()

execute_process(COMMAND "${SIM}" ${args} --csv "${OUT}/${NAME}.csv"
                RESULT_VARIABLE status ERROR_FILE "${OUT}/${NAME}.stderr")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "golden_check: ${NAME}: kelvra-sim exited with ${status}")
endif()
file(SHA256 "${OUT}/${NAME}.csv" digest)
if(EVENTS)
    if(NOT EXISTS "${OUT}/${NAME}.events.csv")
        message(FATAL_ERROR "golden_check: ${NAME}: --events wrote no file")
    endif()
    file(STRINGS "${OUT}/${NAME}.events.csv" events_head LIMIT_COUNT 1)
    if(NOT events_head STREQUAL "unit,raises,lowers,tap_operations,outside_band_ms")
        message(FATAL_ERROR "golden_check: ${NAME}: the events file starts with '${events_head}'")
    endif()
endif()

if(SUMMARY)
    if(NOT EXISTS "${OUT}/${NAME}.summary.csv")
        message(FATAL_ERROR "golden_check: ${NAME}: --summary wrote no file")
    endif()
    file(STRINGS "${OUT}/${NAME}.summary.csv" summary_rows)
    list(GET summary_rows 0 summary_head)
    if(NOT summary_head MATCHES "^row,observed_ms,")
        message(FATAL_ERROR "golden_check: ${NAME}: the summary starts with '${summary_head}'")
    endif()
endif()

# A configuration the scenario saves is part of its result too.
set(saved_digest "")
if(EXISTS "${OUT}/saved.cfg")
    file(SHA256 "${OUT}/saved.cfg" saved_digest)
endif()

if(RECORD)
    file(WRITE "${GOLDEN}/${NAME}.sha256" "${digest}\n${saved_digest}\n")
    configure_file("${OUT}/${NAME}.stderr" "${GOLDEN}/${NAME}.stderr" COPYONLY)
    return()
endif()

file(STRINGS "${GOLDEN}/${NAME}.sha256" recorded)
list(GET recorded 0 expected)
set(expected_saved "")
list(LENGTH recorded recorded_count)
if(recorded_count GREATER 1)
    list(GET recorded 1 expected_saved)
endif()
if(NOT saved_digest STREQUAL expected_saved)
    message(FATAL_ERROR "golden_check: ${NAME}: the saved configuration differs from the recorded "
                        "run (${OUT}/saved.cfg)")
endif()
if(NOT digest STREQUAL expected)
    message(FATAL_ERROR "golden_check: ${NAME}: the CSV differs from the recorded run "
                        "(${OUT}/${NAME}.csv, SHA-256 ${digest}, recorded ${expected})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUT}/${NAME}.stderr"
                        "${GOLDEN}/${NAME}.stderr" RESULT_VARIABLE differs)
if(differs)
    message(FATAL_ERROR "golden_check: ${NAME}: the messages differ from the recorded run "
                        "(${OUT}/${NAME}.stderr against ${GOLDEN}/${NAME}.stderr)")
endif()
