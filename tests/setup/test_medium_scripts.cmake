# SPDX-License-Identifier: MIT
# Runs the build's medium scripts (copy_size.cmake and make_medium.cmake) on temporary layouts
# through "cmake -P", as the build does, and checks what they leave behind. Called with
#   -DSOURCE_DIR=<the setup sources> -DWORK=<an empty scratch folder>
cmake_minimum_required(VERSION 3.22)
foreach(required IN ITEMS SOURCE_DIR WORK)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "${required} is not set")
    endif()
endforeach()

set(failures)
macro(fail_case name what)
    list(APPEND failures "${name}: ${what}")
endmacro()

# A layout of the build's products: a program, KELVRA.INI, an installer, a topic table of two
# topics, two help folders with their pages and two lessons.
function(make_layout root)
    file(REMOVE_RECURSE "${root}")
    file(WRITE "${root}/build/kelvra" "#!/bin/sh\necho the simulator\n")
    file(WRITE "${root}/build/setup" "#!/bin/sh\necho the installer\n")
    file(WRITE "${root}/build/KELVRA.INI" "[Internals]\r\nLanguage=1\r\nHelpSystem=0\r\n")
    file(WRITE "${root}/icon.svg" "<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n")
    file(WRITE "${root}/topics.inc" "// two topics\nHELP_TOPIC(1, \"HLP_ONE.htm\")\n"
                                    "HELP_TOPIC(1006, \"HLP_TWO.htm\")\n")
    file(WRITE "${root}/help/de/index.htm" "<html>Inhalt</html>\n")
    file(WRITE "${root}/help/de/topic 2.htm" "<html>Thema</html>\n")
    file(WRITE "${root}/help/uk/index.htm" "<html>Contents</html>\n")
    file(WRITE "${root}/help/uk/images/net.png" "not really a picture")
    foreach(page IN ITEMS de/HLP_ONE.htm de/HLP_TWO.htm uk/HLP_ONE.htm uk/HLP_TWO.htm)
        file(WRITE "${root}/help/${page}" "<html>${page}</html>\n")
    endforeach()
    file(WRITE "${root}/examples/lesson1 load step.cfg" "[Exercise]\r\nTitle=one\r\n")
    file(WRITE "${root}/examples/lesson2.cfg" "[Exercise]\r\nTitle=two\r\n")
endfunction()

function(write_size_header file bytes)
    file(WRITE "${file}" "#pragma once\n#define SETUP_KELVRA_COPY_SIZE \"${bytes}\"\n")
endfunction()

# Runs make_medium.cmake; result, output and error land in <prefix>_result/_output. Further
# arguments (such as -DEXAMPLES_DIR=) go to the script as they are; without them it gets the
# layout's examples.
function(run_make_medium prefix root medium header)
    set(extra ${ARGN})
    if(NOT extra)
        set(extra "-DEXAMPLES_DIR=${root}/examples")
    endif()
    execute_process(
        COMMAND ${CMAKE_COMMAND} "-DMEDIUM=${medium}" "-DSETUP_PROGRAM=${root}/build/setup"
                "-DKELVRA_PROGRAM=${root}/build/kelvra" "-DKELVRA_INI=${root}/build/KELVRA.INI"
                "-DHELP_DIR=${root}/help" "-DHELP_TOPICS=${root}/topics.inc"
                "-DANNOUNCED_SIZE_HEADER=${header}" "-DKELVRA_ICON=${root}/icon.svg" ${extra}
                -P "${SOURCE_DIR}/make_medium.cmake"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
    set(${prefix}_result "${result}" PARENT_SCOPE)
    set(${prefix}_output "${output}${error}" PARENT_SCOPE)
endfunction()

function(sum_of_sizes out)
    set(total 0)
    foreach(file IN LISTS ARGN)
        file(SIZE "${file}" size)
        math(EXPR total "${total} + ${size}")
    endforeach()
    set(${out} ${total} PARENT_SCOPE)
endfunction()

function(same_files out a b)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${a}" "${b}" RESULT_VARIABLE r)
    if(r EQUAL 0)
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

# --- copy_size.cmake --------------------------------------------------------------------------

set(root "${WORK}/size")
make_layout("${root}")
set(header "${root}/generated/kelvra_copy_size.h")
execute_process(
    COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${header}" "-DPROGRAM=${root}/build/kelvra"
            "-DINI=${root}/build/KELVRA.INI" -P "${SOURCE_DIR}/copy_size.cmake"
    RESULT_VARIABLE result ERROR_VARIABLE error)
sum_of_sizes(expected "${root}/build/kelvra" "${root}/build/KELVRA.INI")
if(NOT result EQUAL 0)
    fail_case("size header written" "copy_size.cmake failed: ${error}")
else()
    file(STRINGS "${header}" defined REGEX "SETUP_KELVRA_COPY_SIZE")
    if(NOT defined STREQUAL "#define SETUP_KELVRA_COPY_SIZE \"${expected}\"")
        fail_case("size header written" "expected ${expected} bytes, header says '${defined}'")
    endif()
endif()

# An unchanged total must leave the header alone, or every build would recompile the scripts.
file(TIMESTAMP "${header}" before "%s")
file(READ "${header}" content_before)
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
execute_process(
    COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${header}" "-DPROGRAM=${root}/build/kelvra"
            "-DINI=${root}/build/KELVRA.INI" -P "${SOURCE_DIR}/copy_size.cmake")
file(TIMESTAMP "${header}" after "%s")
if(NOT before STREQUAL after)
    fail_case("unchanged total keeps the header" "the header was rewritten")
endif()

# A grown program changes the figure.
file(APPEND "${root}/build/kelvra" "# twelve more\n")
execute_process(
    COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${header}" "-DPROGRAM=${root}/build/kelvra"
            "-DINI=${root}/build/KELVRA.INI" -P "${SOURCE_DIR}/copy_size.cmake")
sum_of_sizes(grown "${root}/build/kelvra" "${root}/build/KELVRA.INI")
file(STRINGS "${header}" defined REGEX "SETUP_KELVRA_COPY_SIZE")
if(grown EQUAL expected OR NOT defined STREQUAL "#define SETUP_KELVRA_COPY_SIZE \"${grown}\"")
    fail_case("a grown program changes the figure" "expected ${grown}, header says '${defined}'")
endif()

execute_process(
    COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${header}" "-DPROGRAM=${root}/build/missing"
            "-DINI=${root}/build/KELVRA.INI" -P "${SOURCE_DIR}/copy_size.cmake"
    RESULT_VARIABLE result ERROR_VARIABLE error)
if(result EQUAL 0 OR NOT error MATCHES "missing")
    fail_case("a missing program fails the measurement" "result ${result}: ${error}")
endif()

# --- make_medium.cmake: a complete medium -----------------------------------------------------

set(root "${WORK}/medium")
make_layout("${root}")
set(medium "${root}/out/medium")
file(WRITE "${medium}/left over from an older medium.txt" "stale")
sum_of_sizes(total "${root}/build/kelvra" "${root}/build/KELVRA.INI")
write_size_header("${root}/size.h" ${total})
run_make_medium(complete "${root}" "${medium}" "${root}/size.h")
if(NOT complete_result EQUAL 0)
    fail_case("complete medium" "make_medium failed: ${complete_output}")
else()
    file(GLOB_RECURSE laid_out RELATIVE "${medium}" "${medium}/*")
    list(SORT laid_out)
    set(wanted "HTMLHelp/de/HLP_ONE.htm;HTMLHelp/de/HLP_TWO.htm;HTMLHelp/de/index.htm"
               "HTMLHelp/de/topic 2.htm;HTMLHelp/uk/HLP_ONE.htm;HTMLHelp/uk/HLP_TWO.htm"
               "HTMLHelp/uk/images/net.png;HTMLHelp/uk/index.htm;KELVRA.INI"
               "examples/lesson1 load step.cfg;examples/lesson2.cfg;kelvra;kelvra.svg"
               "setup;setup.ini")
    string(JOIN ";" wanted ${wanted})
    if(NOT laid_out STREQUAL wanted)
        fail_case("complete medium" "holds '${laid_out}', wanted '${wanted}'")
    endif()
    foreach(pair IN ITEMS "build/kelvra|kelvra" "build/setup|setup" "build/KELVRA.INI|KELVRA.INI"
                          "help/de/topic 2.htm|HTMLHelp/de/topic 2.htm"
                          "help/uk/images/net.png|HTMLHelp/uk/images/net.png"
                          "icon.svg|kelvra.svg"
                          "examples/lesson1 load step.cfg|examples/lesson1 load step.cfg"
                          "examples/lesson2.cfg|examples/lesson2.cfg")
        string(REPLACE "|" ";" pair "${pair}")
        list(GET pair 0 from)
        list(GET pair 1 to)
        same_files(same "${root}/${from}" "${medium}/${to}")
        if(NOT same)
            fail_case("complete medium" "${to} differs from ${from}")
        endif()
    endforeach()
    # Compared as bytes: file(READ) as text would hide the CRs of the profile format.
    file(READ "${medium}/setup.ini" ini HEX)
    file(WRITE "${root}/wanted.ini" "[Inits]\r\nProgName=KELVRA\r\nLanguage=german\r\n")
    file(READ "${root}/wanted.ini" wanted_ini HEX)
    if(NOT ini STREQUAL wanted_ini)
        fail_case("complete medium" "setup.ini holds the bytes ${ini}")
    endif()
    # Both programs must start from the medium.
    foreach(program IN ITEMS setup kelvra)
        execute_process(COMMAND "${medium}/${program}" RESULT_VARIABLE r OUTPUT_VARIABLE out)
        if(NOT r EQUAL 0)
            fail_case("complete medium" "${program} does not run from the medium: ${r}")
        endif()
    endforeach()
endif()

# --- make_medium.cmake: no examples named -------------------------------------------------------

# The lessons are optional for the script: without them the medium holds everything else.
set(root "${WORK}/no examples")
make_layout("${root}")
set(medium "${root}/out/medium")
sum_of_sizes(total "${root}/build/kelvra" "${root}/build/KELVRA.INI")
write_size_header("${root}/size.h" ${total})
run_make_medium(plain "${root}" "${medium}" "${root}/size.h" "-DEXAMPLES_DIR=")
if(NOT plain_result EQUAL 0)
    fail_case("medium without examples" "make_medium failed: ${plain_output}")
elseif(EXISTS "${medium}/examples" OR NOT EXISTS "${medium}/kelvra"
       OR NOT EXISTS "${medium}/HTMLHelp/uk/index.htm")
    fail_case("medium without examples" "examples/ present or the rest missing")
endif()

# --- make_medium.cmake: refusals, each leaving an older medium as it was ----------------------

# Each case: name | what to break | a word the message must contain.
set(refusals
    "announced size off by one|size|announces"
    "program missing|program|Kelvra program"
    "KELVRA.INI missing|ini|KELVRA.INI"
    "help folder missing|help|help folder"
    "help folder empty|emptyhelp|empty"
    "installer missing|setup|installer"
    "size header missing|header|does not exist"
    "topic page missing|nopage|uk/HLP_TWO.htm"
    "index page missing|noindex|de/index.htm"
    "topic page is a folder|pagefolder|de/HLP_ONE.htm"
    "topic table missing|topics|topic table"
    "topic table empty|notopics|no topic"
    "icon missing|icon|the icon"
    "examples folder missing|examples|examples folder .* is missing"
    "examples folder empty|emptyexamples|examples folder .* is empty"
    "examples folder is a file|examplesfile|examples folder .* is missing")
foreach(refusal IN LISTS refusals)
    string(REPLACE "|" ";" refusal "${refusal}")
    list(GET refusal 0 name)
    list(GET refusal 1 break)
    list(GET refusal 2 word)
    set(root "${WORK}/refusal")
    make_layout("${root}")
    set(medium "${root}/out/medium")
    file(WRITE "${medium}/kelvra" "an older medium")
    sum_of_sizes(total "${root}/build/kelvra" "${root}/build/KELVRA.INI")
    set(header "${root}/size.h")
    if(break STREQUAL "size")
        math(EXPR total "${total} + 1")
    elseif(break STREQUAL "program")
        file(REMOVE "${root}/build/kelvra")
    elseif(break STREQUAL "ini")
        file(REMOVE "${root}/build/KELVRA.INI")
    elseif(break STREQUAL "help")
        file(REMOVE_RECURSE "${root}/help/uk")
    elseif(break STREQUAL "emptyhelp")
        file(REMOVE_RECURSE "${root}/help/de")
        file(MAKE_DIRECTORY "${root}/help/de")
    elseif(break STREQUAL "setup")
        file(REMOVE "${root}/build/setup")
    elseif(break STREQUAL "header")
        set(header "${root}/no such header.h")
    elseif(break STREQUAL "nopage")
        file(REMOVE "${root}/help/uk/HLP_TWO.htm")
    elseif(break STREQUAL "noindex")
        file(REMOVE "${root}/help/de/index.htm")
    elseif(break STREQUAL "pagefolder")
        file(REMOVE "${root}/help/de/HLP_ONE.htm")
        file(MAKE_DIRECTORY "${root}/help/de/HLP_ONE.htm")
    elseif(break STREQUAL "topics")
        file(REMOVE "${root}/topics.inc")
    elseif(break STREQUAL "icon")
        file(REMOVE "${root}/icon.svg")
    elseif(break STREQUAL "examples")
        file(REMOVE_RECURSE "${root}/examples")
    elseif(break STREQUAL "emptyexamples")
        file(REMOVE_RECURSE "${root}/examples")
        file(MAKE_DIRECTORY "${root}/examples")
    elseif(break STREQUAL "examplesfile")
        file(REMOVE_RECURSE "${root}/examples")
        file(WRITE "${root}/examples" "a lesson where a folder belongs")
    elseif(break STREQUAL "notopics")
        file(WRITE "${root}/topics.inc" "// no topic here\n")
    endif()
    if(NOT break STREQUAL "header")
        write_size_header("${header}" ${total})
    endif()
    run_make_medium(refused "${root}" "${medium}" "${header}")
    # CMake wraps long messages; the words are matched across its line breaks.
    string(REGEX REPLACE "[ \n]+" " " refused_output "${refused_output}")
    if(refused_result EQUAL 0)
        fail_case("${name}" "make_medium succeeded")
    elseif(NOT refused_output MATCHES "${word}")
        fail_case("${name}" "message lacks '${word}': ${refused_output}")
    endif()
    file(READ "${medium}/kelvra" kept)
    if(NOT kept STREQUAL "an older medium")
        fail_case("${name}" "the older medium was touched")
    endif()
endforeach()

if(failures)
    string(REPLACE ";" "\n" report "${failures}")
    message(FATAL_ERROR "${report}")
endif()
message(STATUS "medium scripts behave")
