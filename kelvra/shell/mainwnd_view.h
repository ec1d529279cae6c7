// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/shell/desktopdialogs_view.h"
#include "kelvra/shell/lessonflow_view.h"
#include "kelvra/shell/recorderwindows_view.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QDialog;
class QFileDialog;
class QLabel;
class QMenu;
class QToolBar;

namespace kelvra {

class CsvRecording;
class PacedRepaint;

namespace scenario {
class Session;
} // namespace scenario

class LessonPane;
class DisplayWnd;
class EventsWnd;
class ReasoningWnd;
class Recorder;
class TrendWnd;
class KernelDriver;
class ManualDlg;
class NetPanelWnd;
class ScrollSurface;
class Simulation;
class SuperVisorWnd;
class TrafoWnd;
class VantorWnd;

// The simulator's desktop: the menu bar of the current language, the row of unit windows,
// the network displays, the supervisor and the two network panels on a scrollable surface.
class MainWnd : public QMainWindow {
    Q_OBJECT
public:
    // How a modal dialog is run (exec() by default) and how a file is chosen from the
    // prepared file dialog (an empty path: cancelled); tests replace both so that no modal
    // loop is entered.
    using ModalRunner = DesktopDialogs::ModalRunner;
    using FileChooser = ExportChooser;

    MainWnd(Simulation& simulation, KernelDriver* driver);
    ~MainWnd() override;

    void setModalRunner(ModalRunner runner) { m_dialogs.setModalRunner(std::move(runner)); }
    void setFileChooser(FileChooser chooser) { m_dialogs.setFileChooser(std::move(chooser)); }

    // Starts recording into path, as Start recording... does once the file is chosen; first
    // asks what to do with what recordings to that name left behind when a Kelvra ended.
    void startRecordingTo(const QString& path);

    // The View menu's zoom entries: the three levels, then one level up and one down.
    static constexpr int kZoom100 = 1150;
    static constexpr int kZoom150 = 1151;
    static constexpr int kZoom200 = 1152;
    static constexpr int kZoomIn = 1153;
    static constexpr int kZoomOut = 1154;
    // The largest level that shows every unit without scrolling on this screen; kept.
    static constexpr int kZoomFit = 1155;
    // The Lessons menu: its entries in the order of the shipped lessons' files.
    static constexpr int kLessonFirst = LessonFlow::kLessonFirst;
    static constexpr int kLessonLast = LessonFlow::kLessonLast;

    // A menu command by its id (301 ... 909; 1001 ... 1003, 1150 ... 1154 of the View menu;
    // 1201 of the File menu; 1101 ... 1122 of the Simulation menu).
    void command(int id);

    // Lays the whole surface out anew at the zoom level nearest to percent (100, 150, 200):
    // its windows' places and sizes, their fonts and pictures, the supervisor and open manual
    // dialogs; the window grows or shrinks by the same factor as far as the screen allows. The
    // level is kept for KELVRA.INI.
    void setZoom(int percent);
    // Chooses the largest level at which the window shows every unit without scrolling within
    // the screen's available area, sizes the window to it and keeps that choice for the next
    // start (a level chosen by hand ends it).
    void fitToScreen();
    // The window's size that shows the whole surface, every unit, without scrolling.
    QSize wholeSize() const;

    ScrollSurface* surface() { return m_surface; }
    TrafoWnd* trafoWnd(int i) { return m_trafos[static_cast<std::size_t>(i)]; }
    VantorWnd* vantorWnd(int i) { return m_vantors[static_cast<std::size_t>(i)]; }
    DisplayWnd* unitDisplay(int i) { return m_displays[static_cast<std::size_t>(i)]; }
    DisplayWnd* networkDisplay(int id) {
        return m_networkDisplays[static_cast<std::size_t>(id - 10)];
    }
    SuperVisorWnd* supervisorWnd() { return m_supervisor; }
    NetPanelWnd* loadPanel() { return m_loadPanel; }
    NetPanelWnd* linePanel() { return m_linePanel; }
    Simulation& simulation() { return m_simulation; }
    // What the trend and events windows show; it watches the simulation from the start.
    Recorder& recorder() { return *m_recorder; }
    // What the desktop does with files and timelines: the lesson opened last, the timeline it
    // plays, and what the user does, written down since the last opening or restart of the
    // recording for "Save as exercise…". The pane beside the units shows the lesson (hidden
    // when none runs).
    scenario::Session& session() { return *m_session; }
    LessonPane* lessonPane() { return m_lessons->pane(); }
    QMenu* lessonsMenu() { return m_lessons->menu(); }
    // Where the Lessons menu finds the lessons: the examples folder of the program's data.
    void setLessonFolder(const std::string& folder);
    // Starts writing down the user's actions afresh (a recording starts).
    void restartActionRecording();

    // The windows over the recorder, once the View menu has opened them.
    TrendWnd* trendWnd() { return m_recorderWindows->trend(); }
    EventsWnd* eventsWnd() { return m_recorderWindows->events(); }
    ReasoningWnd* reasoningWnd() { return m_recorderWindows->reasoning(); }

    // The Simulation menu's commands (also on the time tool bar), by id; the status line's
    // simulated time and speed; the recording to CSV.
    QAction* timeAction(int id) const;
    QToolBar* timeToolBar() { return m_timeBar; }
    QLabel* timeLabel() { return m_timeLabel; }
    QLabel* speedLabel() { return m_speedLabel; }
    // The load profile playing and its next row.
    QLabel* profileLabel() { return m_profileLabel; }
    CsvRecording& recording() { return *m_recording; }

    // The main window with the supervisor drawn where it stands, as a user sees them.
    QPixmap grabWithSupervisor();
    // Places the supervisor window in the bay beside the surface, at the top of the main
    // window's right edge: no unit, display, panel, bar or menu is ever under it, whatever the
    // zoom and the scroll position. It follows when the main window moves or changes size.
    void placeSupervisor();
    QWidget* supervisorBay() { return m_supervisorBay; }
    // Moves a regulator's manual dialog, before it is shown, to the free place nearest to the
    // right of the main window level with the regulator: it covers no unit's figures, no
    // network display or panel, neither the menu nor the scroll bars, not the supervisor and
    // no other manual dialog.
    void placeManualDialog(VantorWnd* vantor, ManualDlg* dialog);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Ctrl and the wheel over the surface step the zoom.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildViewMenu();
    // The commands of each menu; false for an id that is not theirs.
    bool fileCommand(int id);
    bool settingsCommand(int id);
    bool viewCommand(int id);
    bool helpCommand(int id);
    // The texts of every window in the language just chosen.
    void relabel();
    // In mainwnd_time_view.cpp: the Simulation menu, its tool bar and the status line.
    void buildTimeControls();
    void insertTimeMenu();
    bool timeCommand(int id);
    bool driveClock(int id);
    void refreshTimeStatus();
    void showSimulatedTime();
    void showProfileStatus();
    void fitTimeLabel();
    void startRecording();
    void settleAbandonedRecordings(const std::string& path);
    void stopRecording();
    void reportRecordingFailure(int status);
    void createUnitViews(int i);
    void placeUnitViews(int i);
    void placeNetworkDisplays();
    void checkZoomAction();
    QSize fittedToScreen(QSize wanted) const;
    void setZoomLevel(int percent);
    void layOutSupervisorBay();
    void settleLayout();
    QMargins supervisorFrame() const;
    void destroyUnitViews(int i);
    void updateContentSize();
    int runModal(QDialog& dialog) { return m_dialogs.run(dialog); }
    void openTrafoDialog(int parameter, TrafoWnd* from);
    void openDisplayModeDialog(DisplayWnd* display);
    void addUnit();
    void removeUnit();
    void userChanged();

    Simulation& m_simulation;
    KernelDriver* m_driver;
    ScrollSurface* m_surface;
    QWidget* m_supervisorBay;
    bool m_openWhole = true; // the first show sizes the window to show every unit
    std::array<TrafoWnd*, 10> m_trafos{};
    std::array<VantorWnd*, 10> m_vantors{};
    std::array<DisplayWnd*, 10> m_displays{};
    std::array<DisplayWnd*, 3> m_networkDisplays{};
    SuperVisorWnd* m_supervisor = nullptr;
    NetPanelWnd* m_loadPanel = nullptr;
    NetPanelWnd* m_linePanel = nullptr;
    DesktopDialogs m_dialogs;
    std::unique_ptr<Recorder> m_recorder;
    std::unique_ptr<CsvRecording> m_recording;
    std::unique_ptr<scenario::Session> m_session;
    // Declared after the recorder: they read it, and go first.
    std::unique_ptr<RecorderWindows> m_recorderWindows;
    std::unique_ptr<LessonFlow> m_lessons;
    QMenu* m_timeMenu = nullptr;
    QToolBar* m_timeBar = nullptr;
    QActionGroup* m_speedGroup = nullptr;
    QLabel* m_timeLabel = nullptr;
    long m_timeShownTick = -1;           // the tick whose time the status line shows while running
    PacedRepaint* m_timePacer = nullptr; // the running clock's time, at most once a frame
    QLabel* m_speedLabel = nullptr;
    QLabel* m_recordLabel = nullptr;
    QLabel* m_profileLabel = nullptr;
    int m_wheelAngle = 0; // 1/8°, turned with Ctrl held and not yet a whole step
};

} // namespace kelvra
