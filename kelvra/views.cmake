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
    ${PROJECT_SOURCE_DIR}/platform/qt/dialog_units.cpp
    ${PROJECT_SOURCE_DIR}/platform/qt/focus_line_edit.cpp
    ${PROJECT_SOURCE_DIR}/platform/qt/keyboard_access.cpp
    ${PROJECT_SOURCE_DIR}/platform/qt/qt_message_sink.cpp
    ${PROJECT_SOURCE_DIR}/platform/qt/resource_images.cpp
    ${PROJECT_SOURCE_DIR}/platform/qt/window_modal.cpp
    ${PROJECT_SOURCE_DIR}/platform/qt/window_placement.cpp
    controls/bitbutton.cpp
    controls/displaywnd.cpp
    regulator/ctdlg.cpp
    regulator/manualdlg.cpp
    regulator/pagedlg.cpp
    regulator/regulatordlg.cpp
    regulator/setupdlg.cpp
    regulator/vantorpanelwnd.cpp
    regulator/vantorwnd.cpp
    shell/aboutdlg.cpp
    shell/qt_application.cpp
    shell/qt_instance_lock.cpp
    shell/bitbuttondlg.cpp
    shell/displaymodedlg.cpp
    shell/globaldlg.cpp
    shell/helpwnd.cpp
    shell/qt_kernel_driver.cpp
    shell/languagedlg.cpp
    shell/mainwnd.cpp
    shell/netpanelwnd.cpp
    shell/nominalvoltagedlg.cpp
    shell/scrollsurface_view.cpp
    shell/trafodlg.cpp
    supervisor/supervisorwnd.cpp
    trafo/trafownd.cpp
    resources/kelvra.qrc
)
target_include_directories(kelvra_views PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kelvra_views PUBLIC kelvra_core Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Svg)

# The program folder: the executable with KELVRA.INI and the help folders beside it.
set(KELVRA_PROGRAM_DIR ${PROJECT_BINARY_DIR}/program)
add_executable(kelvra shell/main.cpp)
target_link_libraries(kelvra PRIVATE kelvra_views)
set_target_properties(kelvra PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KELVRA_PROGRAM_DIR})
add_custom_command(TARGET kelvra POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different
            ${CMAKE_CURRENT_SOURCE_DIR}/resources/KELVRA.INI ${KELVRA_PROGRAM_DIR}/KELVRA.INI
    VERBATIM)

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

# View tests: Qt Test without a window system.
add_executable(kelvra_gui_tests
    ${PROJECT_SOURCE_DIR}/tests/gui/test_views.cpp
)
target_include_directories(kelvra_gui_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(kelvra_gui_tests PRIVATE kelvra_views Qt6::Test)
add_test(NAME kelvra_gui_tests COMMAND kelvra_gui_tests)
set_tests_properties(kelvra_gui_tests PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KELVRA_PROGRAM_DIR=${KELVRA_PROGRAM_DIR}")

# The desktop by keyboard, the supervisor, the manual dialogs' places, the single-instance lock.
add_executable(kelvra_desktop_tests
    ${PROJECT_SOURCE_DIR}/tests/gui/test_desktop.cpp
)
target_include_directories(kelvra_desktop_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(kelvra_desktop_tests PRIVATE kelvra_views Qt6::Test)
add_test(NAME kelvra_desktop_tests COMMAND kelvra_desktop_tests)
set_tests_properties(kelvra_desktop_tests PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KELVRA_PROGRAM_DIR=${KELVRA_PROGRAM_DIR}")

# The regulator dialogs, driven without a modal loop.
add_executable(kelvra_regulator_dialog_tests
    ${PROJECT_SOURCE_DIR}/tests/gui/test_regulator_dialogs.cpp
)
target_include_directories(kelvra_regulator_dialog_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(kelvra_regulator_dialog_tests PRIVATE kelvra_views Qt6::Test)
add_test(NAME kelvra_regulator_dialog_tests COMMAND kelvra_regulator_dialog_tests)
set_tests_properties(kelvra_regulator_dialog_tests PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KELVRA_PROGRAM_DIR=${KELVRA_PROGRAM_DIR}")

# The help window, the help dispatcher and the checks of help pages, on fixture pages.
add_library(kelvra_help_page_check STATIC ${PROJECT_SOURCE_DIR}/tests/gui/help_page_check.cpp)
target_include_directories(kelvra_help_page_check PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kelvra_help_page_check PUBLIC kelvra_core Qt6::Gui)
add_executable(kelvra_help_tests ${PROJECT_SOURCE_DIR}/tests/gui/test_help.cpp)
target_include_directories(kelvra_help_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(kelvra_help_tests PRIVATE kelvra_views kelvra_help_page_check Qt6::Test)
add_test(NAME kelvra_help_tests COMMAND kelvra_help_tests)
set_tests_properties(kelvra_help_tests PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;KELVRA_HELP_ROOT=${KELVRA_HELP_SOURCE};KELVRA_PROGRAM_DIR=${KELVRA_PROGRAM_DIR}")

# The help pages as shipped: every topic page in both languages, every link and picture inside
# the help folder, every page with its charset and title.
add_executable(kelvra_help_pages ${PROJECT_SOURCE_DIR}/tests/gui/test_help_pages.cpp)
target_include_directories(kelvra_help_pages PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(kelvra_help_pages PRIVATE kelvra_help_page_check Qt6::Test)
add_test(NAME kelvra_help_pages COMMAND kelvra_help_pages)
set_tests_properties(kelvra_help_pages PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KELVRA_HELP_ROOT=${KELVRA_HELP_SOURCE}")

# The program folder's copy of the help folders, subfolders included, and its refreshing.
add_test(NAME kelvra_program_help_copy
    COMMAND ${CMAKE_COMMAND} -DSCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/copy_help.cmake
            -DWORK=${CMAKE_CURRENT_BINARY_DIR}/program_help_copy
            -P ${PROJECT_SOURCE_DIR}/tests/gui/test_copy_help.cmake)
