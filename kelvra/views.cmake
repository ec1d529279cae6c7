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
    COMMAND ${CMAKE_COMMAND} -E copy_directory
            ${CMAKE_CURRENT_SOURCE_DIR}/resources/help/de ${KELVRA_PROGRAM_DIR}/HTMLHelp/de
    COMMAND ${CMAKE_COMMAND} -E copy_directory
            ${CMAKE_CURRENT_SOURCE_DIR}/resources/help/uk ${KELVRA_PROGRAM_DIR}/HTMLHelp/uk
    VERBATIM)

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
