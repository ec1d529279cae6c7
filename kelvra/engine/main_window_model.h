// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/controls/display.h"
#include "kelvra/network/net_panel.h"
#include "kelvra/network/window_model.h"
#include "kelvra/regulator/vantor_window.h"
#include "kelvra/supervisor/supervisor.h"
#include "kelvra/trafo/trafo_window.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kelvra {

class ParameterFileReader;
class ParameterFileWriter;

// Command ids of the main menu.
namespace MenuCmd {
inline constexpr int Open = 301;
inline constexpr int Save = 302;
inline constexpr int SaveAs = 303;
inline constexpr int Exit = 309;
inline constexpr int Regulators = 401;
inline constexpr int Transformers = 501;
inline constexpr int NominalVoltage = 701;
inline constexpr int AddUnit = 702;
inline constexpr int RemoveUnit = 703;
inline constexpr int Language = 801;
inline constexpr int HelpIndex = 901;
inline constexpr int About = 909;
// The View menu's windows over the recorder; the desktop adds them, the model has no part.
inline constexpr int TrendWindow = 1001;
inline constexpr int EventsWindow = 1002;
inline constexpr int ReasoningWindow = 1003;
// The desktop's Simulation menu: the pace of the simulated clock and the recording to CSV.
inline constexpr int Pause = 1101;
inline constexpr int Run = 1102;
inline constexpr int Step = 1103;
inline constexpr int Speed1 = 1111; // Speed1 ... Speed50 in the order of kSpeeds
inline constexpr int Speed2 = 1112;
inline constexpr int Speed5 = 1113;
inline constexpr int Speed10 = 1114;
inline constexpr int Speed50 = 1115;
inline constexpr int Slower = 1116;
inline constexpr int Faster = 1117;
inline constexpr int StartRecording = 1121;
inline constexpr int StopRecording = 1122;
inline constexpr int kSpeeds[] = {1, 2, 5, 10, 50};
// The File menu's "Save as exercise…"; the desktop adds it.
inline constexpr int SaveAsExercise = 1201;
// The File menu's "Load profile…" and "Stop profile" after it; the desktop adds them.
inline constexpr int LoadProfile = 1202;
inline constexpr int StopProfile = 1203;
} // namespace MenuCmd

// What the main window does apart from painting and its dialogs: it owns the unit windows,
// the network displays and the supervisor, runs the 800 ms tick of the simulation, and
// carries out Open, Save, Add unit and Remove unit.
class MainWindowModel final : public WindowModel {
public:
    static constexpr int kTickTimerId = 1;
    static constexpr int kTickPeriod = 800;       // ms
    static constexpr int kRegulatorStagger = 300; // ms between the regulators' first steps

    // Views follow the units through these.
    struct Hooks {
        std::function<void(int index)> unitCreated;
        std::function<void(int index)> unitDestroying;
    };

    explicit MainWindowModel(EventKernel& kernel);
    ~MainWindowModel() override;

    // Takes every unit down (the views follow through the hooks) and builds them again as the
    // constructor does, for TrafoAnz units, on a kernel that has just been reset: the tick and
    // the regulators' staggered first steps fall due as after a fresh start. betweenDownAndUp
    // runs while no unit exists (the kernel and the network are reset there).
    void restart(const std::function<void()>& betweenDownAndUp = {});

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    void setLoadPanel(NetPanel* panel) { m_loadPanel = panel; }

    void timer(int id) override; // the simulation tick
    int command(int code) override;

    // False, after the one box that says why, when the file could not be read (absent, not a
    // regular file, unreadable or too large): then nothing has changed. A file that was read
    // but lacks keys or holds faulty values gives their boxes and keeps what it read.
    bool open(const std::string& path);
    // The same from a file its caller has read already (once, for this and whatever else it
    // reads of the file).
    bool open(const ParameterFileReader& file);
    // extra, if given, adds its keys to the same writing (an exercise's section), so that the
    // file is replaced once with all of them or not at all. 0, or 1 when the file could not be
    // written (after the message that says so).
    int save(const std::string& path, const std::function<void(ParameterFileWriter&)>& extra = {});
    // What save writes of the settings and the units, into the writing session on path (a
    // ParameterFileWriter or a ParameterSnapshot) that the caller holds.
    void writeSets(const std::string& path);
    void addUnit();
    void removeUnit();
    // After the dialogs close.
    void nominalVoltageChanged();
    void regulatorsConfigured();

    int unitCount() const;
    // How many ticks have run, so a driver can tell whether one ran at an instant.
    long tickCount() const { return m_tickCount; }
    int contentHeightDlu() const;

    TrafoWindowModel* trafoWindow(int i) { return m_trafos[slot(i)].get(); }
    VantorWindowModel* vantorWindow(int i) { return m_vantors[slot(i)].get(); }
    DisplayWindowModel* unitDisplay(int i) { return m_displays[slot(i)].get(); }
    DisplayWindowModel& networkDisplay(int id) { return *m_networkDisplays[slot(id - 10)]; }
    SuperVisorWindowModel& supervisorWindow() { return *m_supervisor; }
    EventKernel& kernel() { return m_kernel; }

private:
    static std::size_t slot(int i) { return static_cast<std::size_t>(i); }
    void build();
    void tearDown();
    void createUnitWindows(int index, EventKernel::Ms firstRegulatorTick);
    void destroyUnitWindows(int index);
    void broadcastToTrafos(int code);
    // Visits the units in order, up to the first gap or until visit answers false.
    void forEachUnit(const std::function<bool(VantorWindowModel&, TrafoWindowModel&)>& visit);

    EventKernel& m_kernel;
    Hooks m_hooks;
    NetPanel* m_loadPanel = nullptr;
    std::array<std::unique_ptr<TrafoWindowModel>, 10> m_trafos;
    std::array<std::unique_ptr<VantorWindowModel>, 10> m_vantors;
    std::array<std::unique_ptr<DisplayWindowModel>, 10> m_displays;
    std::array<std::unique_ptr<DisplayWindowModel>, 3> m_networkDisplays; // ids 10, 11, 12
    std::unique_ptr<SuperVisorWindowModel> m_supervisor;
    long m_tickCount = 0;
    // What the displays were last read with at a tick.
    struct DisplayRound {
        std::uint64_t results = 0; // NetworkResultGeneration(); 0: never
        std::uint64_t model = 0;
        int units = -1;
        bool operator==(const DisplayRound&) const = default;
    };
    DisplayRound m_displayRound;
};

} // namespace kelvra
