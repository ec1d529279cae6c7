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
    ${PROJECT_SOURCE_DIR}/platform/qt/dialog_units_view.cpp
    ${PROJECT_SOURCE_DIR}/platform/qt/focus_line_edit_view.cpp
    ${PROJECT_SOURCE_DIR}/platform/qt/keyboard_access_view.cpp
    ${PROJECT_SOURCE_DIR}/platform/qt/message_sink_view.cpp
    ${PROJECT_SOURCE_DIR}/platform/qt/resource_images_view.cpp
    ${PROJECT_SOURCE_DIR}/platform/qt/window_modal_view.cpp
    ${PROJECT_SOURCE_DIR}/platform/qt/window_placement_view.cpp
    controls/bitbutton_view.cpp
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
    shell/bitbuttondlg_view.cpp
    shell/displaymodedlg_view.cpp
    shell/globaldlg_view.cpp
    shell/helpwnd_view.cpp
    shell/kernel_driver_view.cpp
    shell/languagedlg_view.cpp
    shell/mainwnd_view.cpp
    shell/netpanelwnd_view.cpp
    shell/nominalvoltagedlg_view.cpp
    shell/scrollsurface_view.cpp
    shell/trafodlg_view.cpp
    supervisor/supervisorwnd_view.cpp
    trafo/trafownd_view.cpp
    resources/kelvra.qrc
)
target_include_directories(kelvra_views PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kelvra_views PUBLIC kelvra_core Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Svg)

# The program folder: the executable with KELVRA.INI and the help folders beside it.
set(KELVRA_PROGRAM_DIR ${PROJECT_BINARY_DIR}/program)
add_executable(kelvra shell/main_view.cpp)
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
