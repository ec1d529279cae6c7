# SPDX-License-Identifier: MIT
# The Qt views of the simulator, the program `kelvra` and its view tests. Included from
# kelvra/CMakeLists.txt when KELVRA_GUI is on.
find_package(Qt6 6.2 QUIET COMPONENTS Core Gui Widgets Svg Test)
if(NOT Qt6_FOUND)
    message(WARNING "Qt 6 not found: the program kelvra is not built")
    return()
endif()

set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)

add_library(kelvra_views STATIC
    controls/bitbutton_view.cpp
    controls/dialogunits_view.cpp
    controls/displaywnd_view.cpp
    regulator/ctdlg_view.cpp
    regulator/manualdlg_view.cpp
    regulator/pagedlg_view.cpp
    regulator/regulatordlg_view.cpp
    regulator/setupdlg_view.cpp
    regulator/vantorpanelwnd_view.cpp
    regulator/vantorwnd_view.cpp
    shell/aboutdlg_view.cpp
    shell/application_view.cpp
    shell/instance_lock_view.cpp
    shell/termination_signals_view.cpp
    controls/bitbuttondlg_view.cpp
    shell/displaymodedlg_view.cpp
    shell/globaldlg_view.cpp
    help/helpwnd_view.cpp
    shell/kernel_driver_view.cpp
    shell/paced_repaint_view.cpp
    shell/languagedlg_view.cpp
    shell/mainwnd_view.cpp
    shell/mainwnd_time_view.cpp
    shell/desktopdialogs_view.cpp
    shell/lessonflow_view.cpp
    shell/recorderwindows_view.cpp
    shell/netpanelwnd_view.cpp
    shell/nominalvoltagedlg_view.cpp
    shell/scrollsurface_view.cpp
    shell/trafodlg_view.cpp
    shell/trendwnd_view.cpp
    shell/eventswnd_view.cpp
    shell/exercisedlg_view.cpp
    shell/lessonpane_view.cpp
    shell/recorderview_common_view.cpp
    shell/recorderwindow_view.cpp
    shell/reasoningwnd_view.cpp
    supervisor/supervisorwnd_view.cpp
    trafo/trafownd_view.cpp
    resources/kelvra.qrc
)
# The trend's paint pass, a member of its class, holds types of the source's own; compiled with
# other sources it would no longer be defined in the main file, which GCC warns of.
set_source_files_properties(shell/trendwnd_view.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
target_include_directories(kelvra_views PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kelvra_views PUBLIC kelvra_core platform_qt Qt6::Core Qt6::Gui Qt6::Widgets
                                          Qt6::Svg)

# The program folder: the executable with KELVRA.INI and the help folders beside it.
set(KELVRA_PROGRAM_DIR ${PROJECT_BINARY_DIR}/program)
add_executable(kelvra shell/main_view.cpp)
target_link_libraries(kelvra PRIVATE kelvra_views)
set_target_properties(kelvra PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KELVRA_PROGRAM_DIR})
add_custom_command(TARGET kelvra POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different
            ${CMAKE_CURRENT_SOURCE_DIR}/resources/KELVRA.INI ${KELVRA_PROGRAM_DIR}/KELVRA.INI
    VERBATIM)
# Kelvra's icon beside the program: the one setup gives the menu entry of an installation.
set(kelvra_icon_source ${CMAKE_CURRENT_SOURCE_DIR}/resources/icons/org.kelvra.Kelvra.svg)
set(kelvra_program_icon ${KELVRA_PROGRAM_DIR}/kelvra.svg)
add_custom_command(OUTPUT ${kelvra_program_icon}
    COMMAND ${CMAKE_COMMAND} -E copy ${kelvra_icon_source} ${kelvra_program_icon}
    DEPENDS ${kelvra_icon_source}
    VERBATIM)
add_custom_target(kelvra_program_icon ALL DEPENDS ${kelvra_program_icon})
add_dependencies(kelvra kelvra_program_icon)

# The help folders of the program folder, copied again whenever a page or picture changes, is
# added or is removed. The pages are data written beside the code, so they are globbed; the
# list's hash is part of the command, so that a removed file also makes it run again.
set(KELVRA_HELP_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/resources/help)
file(GLOB_RECURSE kelvra_help_files CONFIGURE_DEPENDS ${KELVRA_HELP_SOURCE}/de/*
     ${KELVRA_HELP_SOURCE}/uk/*)
string(SHA1 kelvra_help_list "${kelvra_help_files}")
set(kelvra_help_stamp ${CMAKE_CURRENT_BINARY_DIR}/program_help.stamp)
add_custom_command(OUTPUT ${kelvra_help_stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${KELVRA_HELP_SOURCE}
            -DDEST=${KELVRA_PROGRAM_DIR}/HTMLHelp -DSTAMP=${kelvra_help_stamp}
            -DFILE_LIST=${kelvra_help_list} -P ${CMAKE_CURRENT_SOURCE_DIR}/copy_help.cmake
    DEPENDS ${kelvra_help_files} ${CMAKE_CURRENT_SOURCE_DIR}/copy_help.cmake
    COMMENT "Copying the help pages into ${KELVRA_PROGRAM_DIR}/HTMLHelp"
    VERBATIM)
add_custom_target(kelvra_program_help ALL DEPENDS ${kelvra_help_stamp})
add_dependencies(kelvra kelvra_program_help)

# The shipped lessons (exercise files) beside the program, in examples/.
# The whole folder, as the package and the medium take it, so that a new lesson reaches all three.
# Its subfolders too (the load profiles lie in examples/profiles).
file(GLOB_RECURSE kelvra_example_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/program_examples.stamp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KELVRA_PROGRAM_DIR}/examples
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/examples
            ${KELVRA_PROGRAM_DIR}/examples
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_CURRENT_BINARY_DIR}/program_examples.stamp
    DEPENDS ${kelvra_example_files}
    COMMENT "Copying the lessons into ${KELVRA_PROGRAM_DIR}/examples"
    VERBATIM)
add_custom_target(kelvra_program_examples ALL
                  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/program_examples.stamp)
add_dependencies(kelvra kelvra_program_examples)

# kelvra_gui_test(NAME name SOURCES file... [LIBRARIES library...] [DEFINITIONS NAME=value...]
#                 [ENVIRONMENT VAR=value...] [NO_VIEWS])
# A Qt Test class, run without a window system as the test `name`, labelled gui. Every class is
# built into the one program kelvra_view_tests, which links kelvra_views and the classes'
# LIBRARIES: one link instead of one per class. The test runs `kelvra_view_tests name`, the class
# alone in its own process, so that the classes still run in parallel and each reports on its
# own. DEFINITIONS are compile definitions of the class's sources alone. A test of the views (the
# default) finds the program folder in KELVRA_PROGRAM_DIR; a NO_VIEWS test, which needs nothing
# of the views, sees no program folder. ENVIRONMENT adds variables.
add_executable(kelvra_view_tests)
set_target_properties(kelvra_view_tests PROPERTIES UNITY_BUILD OFF)
target_include_directories(kelvra_view_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(kelvra_view_tests PRIVATE kelvra_views kelvra_qtest_main Qt6::Test)
kelvra_test_options(kelvra_view_tests)
# The Qt headers that the view tests read, compiled once for all of them: a test's source spent
# more time reading them than compiling itself.
target_precompile_headers(kelvra_view_tests PRIVATE
    <QAction> <QApplication> <QButtonGroup> <QComboBox> <QDir> <QFile> <QFileDialog> <QFileInfo>
    <QLabel> <QMainWindow> <QMenu> <QMenuBar> <QPainter> <QPushButton> <QScrollBar> <QSignalSpy>
    <QStatusBar> <QTableWidget> <QTest> <QTextBrowser> <QToolBar> <QUrl> <QWidget>
    <filesystem> <functional> <memory> <string> <vector>)
# The tests of the views open the help pages and lessons of the program folder.
add_dependencies(kelvra_view_tests kelvra_program_help kelvra_program_examples)
function(kelvra_gui_test)
    cmake_parse_arguments(PARSE_ARGV 0 arg "NO_VIEWS" "NAME" "SOURCES;LIBRARIES;DEFINITIONS;ENVIRONMENT")
    if(NOT arg_NAME OR NOT arg_SOURCES OR arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "kelvra_gui_test: NAME and SOURCES, and nothing else unnamed, expected")
    endif()
    set(environment QT_QPA_PLATFORM=offscreen ${arg_ENVIRONMENT})
    if(NOT arg_NO_VIEWS)
        list(APPEND environment KELVRA_PROGRAM_DIR=${KELVRA_PROGRAM_DIR})
    endif()
    list(TRANSFORM arg_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)
    target_sources(kelvra_view_tests PRIVATE ${arg_SOURCES})
    # With the name the sources' KELVRA_QTEST_MAIN registers their class under.
    set_property(SOURCE ${arg_SOURCES} APPEND PROPERTY COMPILE_DEFINITIONS
                 KELVRA_QTEST_NAME="${arg_NAME}" ${arg_DEFINITIONS})
    target_link_libraries(kelvra_view_tests PRIVATE ${arg_LIBRARIES})
    add_test(NAME ${arg_NAME} COMMAND kelvra_view_tests ${arg_NAME})
    set_tests_properties(${arg_NAME} PROPERTIES ENVIRONMENT "${environment}" LABELS gui)
endfunction()

# The main window, the unit windows, the panels and the smaller dialogs.
kelvra_gui_test(NAME kelvra_gui_tests SOURCES tests/gui/test_views.cpp)
# The desktop by keyboard, the supervisor, the manual dialogs' places, the single-instance lock.
kelvra_gui_test(NAME kelvra_desktop_tests SOURCES tests/gui/test_desktop.cpp)
# The regulator dialogs, driven without a modal loop.
kelvra_gui_test(NAME kelvra_regulator_dialog_tests SOURCES tests/gui/test_regulator_dialogs.cpp)
# The trend and events windows over the recorder, opened from the View menu.
kelvra_gui_test(NAME kelvra_recorder_view_tests SOURCES tests/gui/test_recorder_views.cpp)
# The Simulation menu: pace of the simulated clock, its tool bar and status line, recording.
kelvra_gui_test(NAME kelvra_time_control_tests SOURCES tests/gui/test_time_control.cpp)
# The projector zoom of the surface, its menu entries, keys and wheel, and its setting.
kelvra_gui_test(NAME kelvra_zoom_tests SOURCES tests/gui/test_zoom.cpp)

# Qt's own texts (message box buttons, the file dialog) in the chosen language.
kelvra_gui_test(NAME kelvra_qt_language_tests SOURCES tests/gui/test_qt_language.cpp)

# kelvra --help and --version answer without a display and without waiting for a running Kelvra.
add_test(NAME kelvra_info_options
    COMMAND ${CMAKE_COMMAND} -DKELVRA=$<TARGET_FILE:kelvra> -DVERSION=${PROJECT_VERSION}
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/info_options
            -P ${PROJECT_SOURCE_DIR}/tests/shell/test_info_options.cmake)
set_tests_properties(kelvra_info_options PROPERTIES LABELS gui)

# "Save as exercise…" and the dialog shown when an exercise is opened.
kelvra_gui_test(NAME kelvra_exercise_view_tests SOURCES tests/gui/test_exercise_views.cpp
                DEFINITIONS KELVRA_EXAMPLES_DIR="${PROJECT_SOURCE_DIR}/examples")

# The reasoning window, the panel menu's entries for a unit's windows, the exports.
kelvra_gui_test(NAME kelvra_insight_view_tests SOURCES tests/gui/test_insight_views.cpp)

# The help window, the help dispatcher and the checks of help pages, on fixture pages.
add_library(kelvra_help_page_check STATIC ${PROJECT_SOURCE_DIR}/tests/gui/help_page_check.cpp)
set_target_properties(kelvra_help_page_check PROPERTIES UNITY_BUILD OFF)
target_include_directories(kelvra_help_page_check PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kelvra_help_page_check PUBLIC kelvra_core Qt6::Gui)
kelvra_test_options(kelvra_help_page_check)
kelvra_gui_test(NAME kelvra_help_tests SOURCES tests/gui/test_help.cpp
                LIBRARIES kelvra_help_page_check ENVIRONMENT KELVRA_HELP_ROOT=${KELVRA_HELP_SOURCE})

# The help pages as shipped: every topic page in both languages, every link and picture inside
# the help folder, every page with its charset and title.
kelvra_gui_test(NAME kelvra_help_pages SOURCES tests/gui/test_help_pages.cpp NO_VIEWS
                LIBRARIES kelvra_help_page_check ENVIRONMENT KELVRA_HELP_ROOT=${KELVRA_HELP_SOURCE})

# The Qt layer both programs share: the dialog-unit rule and the message boxes.
# Its boxes on a screen of 1280 x 1000 and, again, on one of 640 x 480.
kelvra_gui_test(NAME platform_qt_tests SOURCES tests/platform/test_platform_qt.cpp NO_VIEWS
                LIBRARIES platform_qt ENVIRONMENT
                QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/platform/screen_1280x1000.json)
add_test(NAME platform_qt_tests_small_screen COMMAND kelvra_view_tests platform_qt_tests)
set_tests_properties(platform_qt_tests_small_screen PROPERTIES LABELS gui ENVIRONMENT
    QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/platform/screen_640x480.json)

# The program folder's copy of the help folders, subfolders included, and its refreshing.
add_test(NAME kelvra_program_help_copy
    COMMAND ${CMAKE_COMMAND} -DSCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/copy_help.cmake
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/program_help_copy
            -P ${PROJECT_SOURCE_DIR}/tests/gui/test_copy_help.cmake)
set_tests_properties(kelvra_program_help_copy PROPERTIES LABELS gui)
