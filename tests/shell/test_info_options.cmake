# SPDX-License-Identifier: MIT
# kelvra --help and --version: printed on standard output with exit status 0, before Qt is
# started. The window system asked for (xcb) has no display here, so any attempt to start Qt
# fails the run; the runtime folder, where the single-instance lock would go, must stay empty.
# Usage: cmake -DKELVRA=... -DVERSION=... -DWORK=... -P test_info_options.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/runtime)
set(no_display ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
    QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=${WORK}/runtime)

function(run_kelvra result output)
    execute_process(COMMAND ${no_display} ${KELVRA} ${ARGN}
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT err STREQUAL "")
        message(FATAL_ERROR "kelvra ${ARGN} wrote to standard error:\n${err}")
    endif()
    set(${result} ${status} PARENT_SCOPE)
    set(${output} "${out}" PARENT_SCOPE)
endfunction()

run_kelvra(status out --version)
if(NOT status EQUAL 0 OR NOT out STREQUAL "kelvra ${VERSION}\n")
    message(FATAL_ERROR "kelvra --version: status ${status}, output '${out}'")
endif()

foreach(option IN ITEMS --help -h)
    # Qt's own options before it change nothing.
    run_kelvra(status out -platform xcb ${option})
    if(NOT status EQUAL 0 OR NOT out MATCHES "^Usage: kelvra \\[OPTION\\]\\.\\.\\.\n"
       OR NOT out MATCHES "--version" OR NOT out MATCHES "XDG_CONFIG_HOME")
        message(FATAL_ERROR "kelvra ${option}: status ${status}, output '${out}'")
    endif()
endforeach()

file(GLOB left ${WORK}/runtime/*)
if(left)
    message(FATAL_ERROR "kelvra --help or --version left files in the runtime folder: ${left}")
endif()

# A text that cannot be written is no answer.
if(EXISTS /dev/full)
    execute_process(COMMAND ${no_display} ${KELVRA} --version
        RESULT_VARIABLE status OUTPUT_FILE /dev/full ERROR_QUIET)
    if(NOT status EQUAL 1)
        message(FATAL_ERROR "kelvra --version into a full disk: status ${status}, expected 1")
    endif()
endif()
