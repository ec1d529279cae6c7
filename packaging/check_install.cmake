# SPDX-License-Identifier: MIT
# Installs the build into a scratch prefix with `cmake --install --strip`, as the package does,
# and checks what arrives: the layout, the desktop entry and the AppStream data by their
# validators, the manual pages, the copyright file and the changelog, the stripped programs,
# and the installed kelvra-sim against the build's. Called by the test kelvra_install with
#   -DBUILD_DIR -DSOURCE_DIR -DWORK -DBUILD_SIM -DGUI=ON|OFF -DAPP_ID -DVERSION -DRELEASE_DATE
#   -DBINDIR -DDATADIR -DMANDIR -DMAN_COMPRESSED=0|1 [-DGZIP=<program>, when compressed]
#   [-DDESKTOP_FILE_VALIDATE=<program>] [-DAPPSTREAMCLI=<program>] [-DGROFF=<program>]
#   [-DREADELF=<program>] [-DDPKG_PARSECHANGELOG=<program>]
cmake_minimum_required(VERSION 3.22)
foreach(required IN ITEMS BUILD_DIR SOURCE_DIR WORK BUILD_SIM GUI APP_ID VERSION RELEASE_DATE
                          BINDIR DATADIR MANDIR MAN_COMPRESSED)
    if(NOT DEFINED ${required} OR "${${required}}" STREQUAL "")
        message(FATAL_ERROR "check_install: ${required} is not set")
    endif()
endforeach()

set(failures)
macro(fail what)
    list(APPEND failures "${what}")
endmacro()

file(REMOVE_RECURSE "${WORK}")
set(prefix "${WORK}/prefix with space")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}" --strip
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${result}):\n${output}${error}")
endif()

set(data "${prefix}/${DATADIR}/kelvra")
set(man_suffix "")
if(MAN_COMPRESSED)
    set(man_suffix ".gz")
endif()

# --- the layout -------------------------------------------------------------------------------

set(doc "${prefix}/${DATADIR}/doc/kelvra")
set(wanted "${BINDIR}/kelvra-sim" "${MANDIR}/man1/kelvra-sim.1${man_suffix}"
           "${DATADIR}/doc/kelvra/copyright" "${DATADIR}/doc/kelvra/changelog${man_suffix}")
if(GUI)
    list(APPEND wanted
        "${BINDIR}/kelvra"
        "${DATADIR}/kelvra/KELVRA.INI"
        "${DATADIR}/kelvra/kelvra.svg"
        "${DATADIR}/kelvra/HTMLHelp/de/index.htm"
        "${DATADIR}/kelvra/HTMLHelp/uk/index.htm"
        "${DATADIR}/applications/${APP_ID}.desktop"
        "${DATADIR}/metainfo/${APP_ID}.metainfo.xml"
        "${DATADIR}/icons/hicolor/scalable/apps/${APP_ID}.svg"
        "${MANDIR}/man1/kelvra.1${man_suffix}")
endif()
foreach(file IN LISTS wanted)
    if(NOT EXISTS "${prefix}/${file}" OR IS_DIRECTORY "${prefix}/${file}")
        fail("${file} is not installed")
    endif()
endforeach()
# The installer copies from a medium; an installed system has none, so setup is not installed.
if(EXISTS "${prefix}/${BINDIR}/setup")
    fail("setup is installed into ${BINDIR}")
endif()

function(same_file out a b)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${a}" "${b}" RESULT_VARIABLE r)
    if(r EQUAL 0)
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

# Every file of a source folder, and nothing else, under the installed folder, byte for byte.
function(check_same_tree what source installed)
    set(found)
    file(GLOB_RECURSE from RELATIVE "${source}" "${source}/*")
    file(GLOB_RECURSE to RELATIVE "${installed}" "${installed}/*")
    list(SORT from)
    list(SORT to)
    if(NOT from STREQUAL to)
        string(REPLACE ";" ", " from_text "${from}")
        string(REPLACE ";" ", " to_text "${to}")
        list(APPEND found "${what}: installed '${to_text}', the sources hold '${from_text}'")
    else()
        foreach(file IN LISTS from)
            same_file(same "${source}/${file}" "${installed}/${file}")
            if(NOT same)
                list(APPEND found "${what}: ${file} differs from its source")
            endif()
        endforeach()
    endif()
    set(failures ${failures} ${found} PARENT_SCOPE)
endfunction()

if(GUI)
    # The same data as in the build's program folder, under the same names.
    set(program_dir "${BUILD_DIR}/program")
    foreach(file IN ITEMS KELVRA.INI kelvra.svg)
        if(NOT EXISTS "${program_dir}/${file}")
            fail("the program folder has no ${file}, the installation has")
        endif()
    endforeach()
    same_file(same "${SOURCE_DIR}/kelvra/resources/KELVRA.INI" "${data}/KELVRA.INI")
    if(NOT same)
        fail("the installed KELVRA.INI is not the default one")
    endif()
    same_file(same "${SOURCE_DIR}/kelvra/resources/icons/${APP_ID}.svg"
              "${prefix}/${DATADIR}/icons/hicolor/scalable/apps/${APP_ID}.svg")
    same_file(same_beside "${SOURCE_DIR}/kelvra/resources/icons/${APP_ID}.svg"
              "${data}/kelvra.svg")
    if(NOT same OR NOT same_beside)
        fail("an installed icon is not Kelvra's")
    endif()
    foreach(language IN ITEMS de uk)
        check_same_tree("HTMLHelp/${language}" "${SOURCE_DIR}/kelvra/resources/help/${language}"
                        "${data}/HTMLHelp/${language}")
        check_same_tree("HTMLHelp/${language} of the program folder"
                        "${program_dir}/HTMLHelp/${language}" "${data}/HTMLHelp/${language}")
    endforeach()
    if(IS_DIRECTORY "${SOURCE_DIR}/examples")
        check_same_tree("examples" "${SOURCE_DIR}/examples" "${data}/examples")
    elseif(EXISTS "${data}/examples")
        fail("examples are installed, but the sources have none")
    endif()

    # The desktop entry, the icon and the AppStream component share one id.
    file(STRINGS "${prefix}/${DATADIR}/applications/${APP_ID}.desktop" icon_line REGEX "^Icon=")
    if(NOT icon_line STREQUAL "Icon=${APP_ID}")
        fail("the desktop entry shows '${icon_line}', not the icon ${APP_ID}")
    endif()
    file(STRINGS "${prefix}/${DATADIR}/applications/${APP_ID}.desktop" exec_line REGEX "^Exec=")
    if(NOT exec_line STREQUAL "Exec=kelvra")
        fail("the desktop entry starts '${exec_line}'")
    endif()
    file(READ "${prefix}/${DATADIR}/metainfo/${APP_ID}.metainfo.xml" metainfo)
    foreach(part IN ITEMS "<id>${APP_ID}</id>"
                          "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>"
                          "<release version=\"${VERSION}\"" "/docs/screenshot.png</image>")
        string(FIND "${metainfo}" "${part}" at)
        if(at EQUAL -1)
            fail("the AppStream data lack ${part}")
        endif()
    endforeach()
    if(NOT EXISTS "${SOURCE_DIR}/docs/screenshot.png")
        fail("the AppStream data show docs/screenshot.png, which the sources lack")
    endif()

    if(DESKTOP_FILE_VALIDATE)
        execute_process(
            COMMAND "${DESKTOP_FILE_VALIDATE}" "${prefix}/${DATADIR}/applications/${APP_ID}.desktop"
            RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
        # Hints are advice; errors and warnings are faults.
        if(NOT result EQUAL 0 OR "${output}${error}" MATCHES "(error|warning):")
            fail("desktop-file-validate (${result}): ${output}${error}")
        endif()
    else()
        message(STATUS "desktop-file-validate is not installed: the desktop entry is not checked")
    endif()
    if(APPSTREAMCLI)
        # --no-net: the screenshots are not fetched.
        execute_process(
            COMMAND "${APPSTREAMCLI}" validate --no-net --pedantic
                    "${prefix}/${DATADIR}/metainfo/${APP_ID}.metainfo.xml"
            RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
        if(NOT result EQUAL 0)
            fail("appstreamcli validate (${result}): ${output}${error}")
        endif()
        # The installed tree as a whole: the component, its desktop entry and its icon.
        execute_process(COMMAND "${APPSTREAMCLI}" validate-tree --no-net "${prefix}"
                        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
        if(NOT result EQUAL 0)
            fail("appstreamcli validate-tree (${result}): ${output}${error}")
        endif()
    else()
        message(STATUS "appstreamcli is not installed: the AppStream data are not checked")
    endif()
endif()

# --- the manual pages -------------------------------------------------------------------------

if(GROFF AND (NOT MAN_COMPRESSED OR GZIP))
    set(pages kelvra-sim.1)
    if(GUI)
        list(APPEND pages kelvra.1)
    endif()
    foreach(page IN LISTS pages)
        set(installed "${prefix}/${MANDIR}/man1/${page}${man_suffix}")
        if(MAN_COMPRESSED)
            # The installed page must be the source page, compressed.
            file(MAKE_DIRECTORY "${WORK}/man")
            execute_process(COMMAND "${GZIP}" -dc "${installed}" OUTPUT_FILE "${WORK}/man/${page}"
                            RESULT_VARIABLE result)
            if(NOT result EQUAL 0)
                fail("${page}${man_suffix} cannot be uncompressed")
            endif()
            set(installed "${WORK}/man/${page}")
        endif()
        same_file(same "${SOURCE_DIR}/man/${page}" "${installed}")
        if(NOT same)
            fail("the installed ${page} is not the source page")
        endif()
        execute_process(COMMAND "${GROFF}" -man -ww -z -Tutf8 "${installed}"
                        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
        if(NOT result EQUAL 0 OR NOT "${output}${error}" STREQUAL "")
            fail("groff finds faults in ${page}: ${output}${error}")
        endif()
    endforeach()
endif()

# --- share/doc/kelvra ---------------------------------------------------------------------------

# The licence once, in the copyright file; its text is LICENSE's, line for line.
if(EXISTS "${doc}/LICENSE")
    fail("share/doc/kelvra holds LICENSE beside the copyright file")
endif()
if(EXISTS "${doc}/copyright")
    file(READ "${doc}/copyright" copyright)
    file(READ "${SOURCE_DIR}/LICENSE" license)
    string(REGEX MATCH "\nCopyright \\(c\\) ([^\n]+)" line "${license}")
    set(holder "${CMAKE_MATCH_1}")
    string(FIND "${license}" "Permission " text_at)
    string(SUBSTRING "${license}" ${text_at} -1 license_text)
    string(STRIP "${license_text}" license_text)
    if(NOT copyright MATCHES
           "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n")
        fail("the copyright file does not begin with the machine-readable format's line")
    endif()
    string(FIND "${copyright}" "\nFiles: *\nCopyright: ${holder}\nLicense: Expat\n" files_at)
    string(FIND "${copyright}" "\n\nLicense: Expat\n" text_at)
    if(files_at EQUAL -1 OR text_at EQUAL -1)
        fail("the copyright file lacks the paragraph of all files (${holder}, Expat) "
             "or the licence's text")
    else()
        math(EXPR text_at "${text_at} + 17")
        string(SUBSTRING "${copyright}" ${text_at} -1 copyright_text)
        string(REGEX REPLACE "\n \\.\n" "\n\n" copyright_text "${copyright_text}")
        string(REGEX REPLACE "(^|\n) " "\\1" copyright_text "${copyright_text}")
        string(STRIP "${copyright_text}" copyright_text)
        if(NOT copyright_text STREQUAL license_text)
            fail("the copyright file's licence is not the text of LICENSE:\n${copyright_text}")
        endif()
    endif()
endif()

# The changelog in Debian's format, its newest entry this version on the day of its release;
# compressed without a name or a time, so every build gives the same bytes.
set(changelog "${doc}/changelog${man_suffix}")
if(EXISTS "${changelog}" AND (NOT MAN_COMPRESSED OR GZIP))
    if(MAN_COMPRESSED)
        file(READ "${changelog}" header LIMIT 10 HEX)
        # The magic, deflate, no flags (no name), no time, and the best compression.
        if(NOT header MATCHES "^1f8b08000000000002")
            fail("changelog.gz is not gzip -9n output: its header is ${header}")
        endif()
        execute_process(COMMAND "${GZIP}" -dc "${changelog}" OUTPUT_FILE "${WORK}/changelog"
                        RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            fail("changelog.gz cannot be uncompressed")
        endif()
        set(changelog "${WORK}/changelog")
    endif()
    string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" date "${RELEASE_DATE}")
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    math(EXPR month "${CMAKE_MATCH_2} - 1")
    list(GET months ${month} month)
    math(EXPR day "${CMAKE_MATCH_3}")
    set(year "${CMAKE_MATCH_1}")
    file(STRINGS "${changelog}" trailers REGEX "^ -- ")
    set(trailer "")
    if(trailers)
        list(GET trailers 0 trailer)
    endif()
    file(READ "${changelog}" text)
    string(REGEX MATCH "^[^\n]*" first "${text}")
    string(REPLACE "." "\\." version_pattern "${VERSION}")
    if(NOT first MATCHES "^kelvra \\(${version_pattern}\\) [a-z-]+; urgency=[a-z]+$")
        fail("the changelog's newest entry is '${first}', not that of ${VERSION}")
    endif()
    if(NOT trailer MATCHES ", 0?${day} ${month} ${year} [0-9:]+ [+-][0-9]+$")
        fail("the changelog's newest entry is of '${trailer}', not of ${RELEASE_DATE}")
    endif()
    if(DPKG_PARSECHANGELOG)
        execute_process(COMMAND "${DPKG_PARSECHANGELOG}" -l "${changelog}" -S Version
                        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error)
        string(STRIP "${output}" output)
        if(NOT result EQUAL 0 OR NOT output STREQUAL VERSION OR NOT error STREQUAL "")
            fail("dpkg-parsechangelog reads the changelog as '${output}' (${result}): ${error}")
        endif()
    endif()
endif()

# --- the stripped programs --------------------------------------------------------------------

if(READELF)
    set(programs kelvra-sim)
    if(GUI)
        list(APPEND programs kelvra)
    endif()
    foreach(program IN LISTS programs)
        execute_process(COMMAND "${READELF}" -S -W "${prefix}/${BINDIR}/${program}"
                        RESULT_VARIABLE result OUTPUT_VARIABLE sections ERROR_VARIABLE error)
        if(NOT result EQUAL 0)
            fail("readelf cannot read the installed ${program}: ${error}")
        elseif(sections MATCHES "\\] \\.(comment|debug_info|symtab) ")
            fail("the installed ${program} keeps .${CMAKE_MATCH_1}")
        endif()
    endforeach()
endif()

# --- the installed kelvra-sim -----------------------------------------------------------------

set(run_arguments --units 2 --seconds 30 --at 5:load=100,-100 --at 12:raise=1 --at 20:add)
foreach(which IN ITEMS installed build)
    if(which STREQUAL "installed")
        set(sim "${prefix}/${BINDIR}/kelvra-sim")
    else()
        set(sim "${BUILD_SIM}")
    endif()
    execute_process(COMMAND "${sim}" ${run_arguments} --csv "${WORK}/${which}.csv"
                    RESULT_VARIABLE result_${which} OUTPUT_VARIABLE output_${which}
                    ERROR_VARIABLE error_${which} TIMEOUT 120)
endforeach()
if(NOT result_installed EQUAL 0)
    fail("the installed kelvra-sim ended with ${result_installed}: ${error_installed}")
elseif(NOT result_build EQUAL 0)
    fail("the build's kelvra-sim ended with ${result_build}: ${error_build}")
else()
    same_file(same "${WORK}/installed.csv" "${WORK}/build.csv")
    file(SIZE "${WORK}/installed.csv" csv_size)
    if(NOT same)
        fail("the installed kelvra-sim writes another CSV than the build's")
    elseif(csv_size LESS 1000)
        fail("kelvra-sim wrote only ${csv_size} bytes of CSV")
    endif()
    if(NOT "${output_installed}${error_installed}" STREQUAL "${output_build}${error_build}")
        fail("the installed kelvra-sim prints other messages than the build's")
    endif()
endif()

# --- the installed kelvra ---------------------------------------------------------------------

# --version and --help answer before any window exists; --help ends with the folders this
# installation uses, which shows that the installed kelvra finds its help and defaults in
# share/kelvra and keeps the settings in the user's own folder.
if(GUI)
    file(MAKE_DIRECTORY "${WORK}/home" "${WORK}/runtime")
    file(CHMOD "${WORK}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    set(run_env ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen "HOME=${WORK}/home"
                "XDG_CONFIG_HOME=${WORK}/home/.config" "XDG_RUNTIME_DIR=${WORK}/runtime")
    execute_process(COMMAND ${run_env} "${prefix}/${BINDIR}/kelvra" --version
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error TIMEOUT 20)
    if(NOT result EQUAL 0 OR NOT output MATCHES "${VERSION}")
        fail("the installed kelvra --version ended with ${result}: ${output}${error}")
    endif()
    execute_process(COMMAND ${run_env} "${prefix}/${BINDIR}/kelvra" --help
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE error TIMEOUT 20)
    string(FIND "${output}" "help, defaults and examples in ${data}\n" data_at)
    string(FIND "${output}" "settings in ${WORK}/home/.config/kelvra/KELVRA.INI\n" ini_at)
    if(NOT result EQUAL 0 OR data_at EQUAL -1 OR ini_at EQUAL -1)
        fail("the installed kelvra does not use ${data} and the user's settings: "
             "${result}: ${output}${error}")
    endif()
endif()

if(failures)
    string(REPLACE ";" "\n  " report "${failures}")
    message(FATAL_ERROR "The installation in ${prefix}:\n  ${report}")
endif()
message(STATUS "installation in ${prefix} checked")
