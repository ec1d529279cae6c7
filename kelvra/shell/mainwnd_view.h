#pragma once

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QDialog;
class QFileDialog;

namespace kelvra {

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
    using ModalRunner = std::function<int(QDialog&)>;
    using FileChooser = std::function<QString(QFileDialog&)>;

    MainWnd(Simulation& simulation, KernelDriver* driver);
    ~MainWnd() override;

    void setModalRunner(ModalRunner runner) { m_runModal = std::move(runner); }
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    // A menu command by its id (301 ... 909, and 1001 ... 1003 of the View menu).
    void command(int id);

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
    // The windows over the recorder, once the View menu has opened them.
    TrendWnd* trendWnd();
    EventsWnd* eventsWnd();
    ReasoningWnd* reasoningWnd();
    // What a regulator's panel menu asks for: the trend, events or reasoning of one unit.
    void showUnitWindow(int id, int unit);

    // The main window with the supervisor drawn where it stands, as a user sees them.
    QPixmap grabWithSupervisor();
    // Places the supervisor window at its screen position, (280, 10) dialog units.
    void placeSupervisor();
    // Moves a regulator's manual dialog, before it is shown, to the free place nearest to the
    // right of the main window level with the regulator: it covers no unit's figures, no
    // network display or panel, neither the menu nor the scroll bars, not the supervisor and
    // no other manual dialog.
    void placeManualDialog(VantorWnd* vantor, ManualDlg* dialog);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void showTrend();
    void showEvents();
    void showReasoning();
    void createUnitViews(int i);
    void destroyUnitViews(int i);
    void updateContentSize();
    int runModal(QDialog& dialog);
    QString chooseFile(bool save);
    void openTrafoDialog(int parameter, TrafoWnd* from);
    void openDisplayModeDialog(DisplayWnd* display);
    void addUnit();
    void removeUnit();
    void userChanged();

    Simulation& m_simulation;
    KernelDriver* m_driver;
    ScrollSurface* m_surface;
    std::array<TrafoWnd*, 10> m_trafos{};
    std::array<VantorWnd*, 10> m_vantors{};
    std::array<DisplayWnd*, 10> m_displays{};
    std::array<DisplayWnd*, 3> m_networkDisplays{};
    SuperVisorWnd* m_supervisor = nullptr;
    NetPanelWnd* m_loadPanel = nullptr;
    NetPanelWnd* m_linePanel = nullptr;
    ModalRunner m_runModal;
    FileChooser m_chooseFile;
    std::unique_ptr<Recorder> m_recorder;
    QPointer<TrendWnd> m_trend;
    QPointer<EventsWnd> m_events;
    QPointer<ReasoningWnd> m_reasoning;
};

} // namespace kelvra
