// SPDX-License-Identifier: MIT
#include "kelvra/shell/mainwnd_view.h"

#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/controls/displaywnd_view.h"
#include "kelvra/engine/csv_recording.h"
#include "kelvra/engine/recorder.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/help/helpwnd_view.h"
#include "kelvra/params/desktop_settings.h"
#include "kelvra/params/globals.h"
#include "kelvra/params/message_boxes.h"
#include "kelvra/params/program_locations.h"
#include "kelvra/params/strings.h"
#include "kelvra/params/ui_texts.h"
#include "kelvra/regulator/manualdlg_view.h"
#include "kelvra/regulator/setupdlg_view.h"
#include "kelvra/regulator/vantorpanelwnd_view.h"
#include "kelvra/regulator/vantorwnd_view.h"
#include "kelvra/scenario/exercise.h"
#include "kelvra/scenario/session.h"
#include "kelvra/shell/aboutdlg_view.h"
#include "kelvra/shell/displaymodedlg_view.h"
#include "kelvra/shell/eventswnd_view.h"
#include "kelvra/shell/exercisedlg_view.h"
#include "kelvra/shell/kernel_driver_view.h"
#include "kelvra/shell/languagedlg_view.h"
#include "kelvra/shell/lessonpane_view.h"
#include "kelvra/shell/netpanelwnd_view.h"
#include "kelvra/shell/nominalvoltagedlg_view.h"
#include "kelvra/shell/paced_repaint_view.h"
#include "kelvra/shell/reasoningwnd_view.h"
#include "kelvra/shell/scrollsurface_view.h"
#include "kelvra/shell/trafodlg_view.h"
#include "kelvra/shell/trendwnd_view.h"
#include "kelvra/supervisor/supervisorwnd_view.h"
#include "kelvra/trafo/trafownd_view.h"
#include "platform/qt/message_sink_view.h"
#include "platform/qt/qt_translation_view.h"
#include "platform/qt/resource_images_view.h"
#include "platform/qt/window_modal_view.h"
#include "platform/qt/window_placement_view.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>

namespace kelvra {

namespace {
// Width of the scrollable content in dialog units; updateContentSize turns it into pixels with
// dluX, so it scales with the zoom level while the height follows the number of units.
constexpr int kContentWidthDlu = 340;
// Vertical distance between two unit rows in dialog units: placeUnitViews shifts row i down by
// kUnitPitchDlu * i, so unit 2 starts 100 units below unit 0.
constexpr int kUnitPitchDlu = 50;
// Turned wheel angle is summed in m_wheelAngle and only whole multiples of this become zoom steps,
// so three touchpad events of 40 make exactly one step.
constexpr int kWheelStep = 120; // 1/8°: one notch of a mouse wheel
// String group the zoom entries' texts are read from; each zoom id's offset from kZoom100 is added
// to 8000 to pick its text within this group.
constexpr int kZoomTextGroup = 18;
} // namespace

// m_session and m_recorderWindows are handed the recorder built just before them in the
// initializer list, so m_recorder has to be declared ahead of them in the class for it to exist
// when they are built.
MainWnd::MainWnd(Simulation& simulation, KernelDriver* driver)
    : QMainWindow(nullptr), m_simulation(simulation), m_driver(driver),
      m_surface(new ScrollSurface(this)), m_supervisorBay(new QWidget(this)), m_dialogs(this),
      m_recorder(std::make_unique<Recorder>(simulation)),
      m_recording(std::make_unique<CsvRecording>(simulation)),
      m_session(std::make_unique<scenario::Session>(simulation, m_recorder.get(),
                                                    scenario::Session::Recording::On)),
      m_recorderWindows(std::make_unique<RecorderWindows>(*m_recorder, simulation, this, driver)) {
    setWindowTitle(QString::fromStdString(WindowTitle));
    setWindowIcon(QIcon(ImagePath(QStringLiteral("ico_aaa"))));
    setFont(LayoutFont());
    // The surface and, beside it, the bay the supervisor stands in: the surface scrolls under
    // nothing.
    auto* central = new QWidget(this);
    // The surface takes all spare width (stretch 1) and the bay none, so the bay keeps the fixed
    // width layOutSupervisorBay gives it while the surface absorbs every resize.
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_surface, 1);
    row->addWidget(m_supervisorBay);
    m_supervisorBay->setObjectName(QStringLiteral("supervisorBay"));
    setCentralWidget(central);
    // The hooks let LessonFlow reach back into this window (time commands, clock reset, content
    // size, widening) without depending on MainWnd; each lambda captures this.
    LessonFlow::Hooks hooks;
    hooks.timeCommand = [this](int id) { timeCommand(id); };
    hooks.clockReset = [this] {
        if (m_driver != nullptr) {
            m_driver->clockReset();
        }
        refreshTimeStatus();
    };
    hooks.contentChanged = [this] { updateContentSize(); };
    // Widening adds w pixels to the present width but is still capped by the available screen
    // area.
    hooks.widenBy = [this](int w) { resize(fittedToScreen(QSize(width() + w, height()))); };
    hooks.userChanged = [this] { userChanged(); };
    // Without a kernel driver the lessons see the simulation as paused.
    hooks.paused = [this] { return m_driver == nullptr || m_driver->driver().paused(); };
    m_lessons = std::make_unique<LessonFlow>(m_simulation, *m_session, m_dialogs,
                                             *m_recorderWindows, this, std::move(hooks));
    // The time controls come first because buildMenus inserts the time menu and wholeSize reads
    // m_timeBar; m_lessons must exist here as well, since buildMenus ends with
    // m_lessons->buildMenu().
    buildTimeControls();
    buildMenus();

    MainWindowModel& model = m_simulation.mainWindow();
    // The window is registered as owner for the model's messages, and the sink's fallback parent
    // is set so messages without an owner still appear over this window; the destructor undoes
    // both.
    RegisterMessageOwner(&model, this);
    if (QtMessageSink* sink = qtMessageSink()) {
        sink->setFallbackParent(this);
    }
    SetHelpOwner(this);
    // Views for the units that exist now; units added or removed later reach createUnitViews and
    // destroyUnitViews through the model hooks set below.
    const int units = model.unitCount();
    for (int i = 0; i < units; ++i) {
        createUnitViews(i);
    }
    // Display id maps to slot id - 10, so ids 10, 12, 11 fill slots 0, 2, 1; all three slots are
    // filled before placeNetworkDisplays looks them up by id.
    for (int id : {10, 12, 11}) {
        auto* display = new DisplayWnd(model.networkDisplay(id), m_surface->content());
        connect(display, &DisplayWnd::modeDialogRequested, this, &MainWnd::openDisplayModeDialog);
        m_networkDisplays[static_cast<std::size_t>(id - 10)] = display;
    }
    placeNetworkDisplays();
    // The supervisor has to exist before layOutSupervisorBay, which sizes the bay from the
    // supervisor's size and frame.
    m_supervisor = new SuperVisorWnd(model.supervisorWindow(), this);
    layOutSupervisorBay();
    // From here on the model calls back into this window whenever it adds or removes a unit; the
    // destructor clears these hooks again.
    model.setHooks({[this](int i) { createUnitViews(i); }, [this](int i) { destroyUnitViews(i); }});

    m_loadPanel = new NetPanelWnd(m_simulation.loadPanel(), m_surface->content());
    m_linePanel = new NetPanelWnd(m_simulation.linePanel(), m_surface->content());
    // The content size is set before wholeSize reads it for the first window size.
    updateContentSize();
    move(5, 5);
    // Every unit in sight, as far as the screen has room.
    resize(fittedToScreen(wholeSize()));
    // Filtering the whole application lets eventFilter see Ctrl+wheel on any child of the surface
    // and the bay's and supervisor's move, resize and show events.
    qApp->installEventFilter(this);
}

// Hooks are cleared and the message owner unregistered so that the model does not call into or
// route messages to a window that is being destroyed.
MainWnd::~MainWnd() {
    // They read the recorder, which goes before the children do.
    m_recorderWindows.reset();
    MainWindowModel& model = m_simulation.mainWindow();
    model.setHooks({});
    UnregisterMessageOwner(&model);
    if (QtMessageSink* sink = qtMessageSink()) {
        sink->setFallbackParent(nullptr);
    }
}

// Rebuilt from nothing after a language or lesson folder change; clearing the bar first keeps
// menus from being added twice. Each action's data holds its menu id, which the later passes here
// and checkZoomAction search for.
void MainWnd::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->clear();
    for (const Menu& menu : mainMenu()) {
        QMenu* m = bar->addMenu(QString::fromUtf8(menu.title));
        for (const MenuItem& item : menu.items) {
            if (item.id == kMenuSeparator) {
                m->addSeparator();
                continue;
            }
            QAction* action = m->addAction(QString::fromUtf8(item.text));
            action->setData(item.id);
            if (item.id == MenuCmd::HelpIndex) {
                action->setShortcut(QKeySequence(Qt::Key_F1)); // the help's usual key
            }
            const int id = item.id;
            connect(action, &QAction::triggered, this, [this, id] { command(id); });
        }
    }
    // "Save as exercise…" follows "Save as..." in the File menu.
    for (QAction* menu : bar->actions()) {
        const QList<QAction*> items =
            menu->menu() != nullptr ? menu->menu()->actions() : QList<QAction*>();
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items[i]->data().toInt() != MenuCmd::SaveAs) {
                continue;
            }
            auto* exercise = new QAction(QString::fromUtf8(GetString(8000, 17)), menu->menu());
            exercise->setData(MenuCmd::SaveAsExercise);
            connect(exercise, &QAction::triggered, this,
                    [this] { command(MenuCmd::SaveAsExercise); });
            QAction* before = i + 1 < items.size() ? items[i + 1] : nullptr;
            menu->menu()->insertAction(before, exercise);
            // Then the load profiles, in a group of their own.
            menu->menu()->insertSeparator(before);
            for (const auto& [id, text] :
                 {std::pair{MenuCmd::LoadProfile, 8018}, std::pair{MenuCmd::StopProfile, 8019}}) {
                auto* profile =
                    new QAction(QString::fromUtf8(GetString(static_cast<std::uint32_t>(text), 26)),
                                menu->menu());
                profile->setData(id);
                connect(profile, &QAction::triggered, this, [this, id = id] { command(id); });
                menu->menu()->insertAction(before, profile);
                // Stopping is offered only while a profile plays, as the menu opens.
                if (id == MenuCmd::StopProfile) {
                    // The enabled state is refreshed each time the menu is about to open; the
                    // profile action is the connection's context, so the connection goes when the
                    // action does.
                    connect(menu->menu(), &QMenu::aboutToShow, profile, [this, profile] {
                        profile->setEnabled(m_session->profile().active());
                    });
                }
            }
        }
    }
    // The View menu must exist before checkZoomAction can set its check marks; the time and lesson
    // menus are added after it.
    buildViewMenu();
    checkZoomAction();
    insertTimeMenu();
    m_lessons->buildMenu();
}

// An empty bar gives a null position, so the View menu is then appended.
void MainWnd::buildViewMenu() {
    // The View menu goes before the last menu, Help, as menu bars usually order them; the
    // existing menus and their ids stay as they were.
    QMenuBar* bar = menuBar();
    QMenu* view = new QMenu(QString::fromUtf8(GetString(8000, 14)), bar);
    const QList<QAction*> menus = bar->actions();
    bar->insertMenu(menus.isEmpty() ? nullptr : menus.constLast(), view);
    for (const auto& [id, text] :
         {std::pair{MenuCmd::TrendWindow, 8001}, std::pair{MenuCmd::EventsWindow, 8002}}) {
        QAction* action =
            view->addAction(QString::fromUtf8(GetString(static_cast<std::uint32_t>(text), 14)));
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id = id] { command(id); });
    }
    QAction* reasoning = view->addAction(QString::fromUtf8(GetString(8000, 15)));
    reasoning->setData(MenuCmd::ReasoningWindow);
    connect(reasoning, &QAction::triggered, this, [this] { command(MenuCmd::ReasoningWindow); });
    view->addSeparator();
    auto* levels = new QActionGroup(view);
    // The first three entries are the fixed zoom levels, the last two step from the current level;
    // only 100% and the steps have keys.
    const std::array<std::pair<int, QKeySequence>, 5> zoomEntries{{
        {kZoom100, QKeySequence(Qt::CTRL | Qt::Key_0)},
        {kZoom150, QKeySequence()},
        {kZoom200, QKeySequence()},
        {kZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Plus)},
        {kZoomOut, QKeySequence(Qt::CTRL | Qt::Key_Minus)},
    }};
    for (const auto& [id, key] : zoomEntries) {
        // A separator sets the two step entries apart from the levels and the fit entry above
        // them.
        if (id == kZoomIn) {
            view->addSeparator();
        }
        QAction* action = view->addAction(QString::fromUtf8(
            GetString(static_cast<std::uint32_t>(8000 + id - kZoom100), kZoomTextGroup)));
        action->setData(id);
        if (id == kZoomIn) {
            // Where "+" needs Shift, the key that carries it works without.
            action->setShortcuts({key, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
        } else {
            action->setShortcut(key);
        }
        // The ids up to kZoom200 share an exclusive group, so one level at most carries a check
        // mark; the fit entry is checkable but stays outside the group, so it can be checked
        // beside a level.
        if (id <= kZoom200) {
            action->setCheckable(true);
            levels->addAction(action);
        }
        connect(action, &QAction::triggered, this, [this, id = id] { command(id); });
        // The fit entry follows the 200% level, before the separator of the step entries.
        if (id == kZoom200) {
            QAction* fit = view->addAction(QString::fromUtf8(GetString(8011, 22)));
            fit->setData(kZoomFit);
            fit->setCheckable(true);
            connect(fit, &QAction::triggered, this, [this] { command(kZoomFit); });
        }
    }
}

// The lesson menu depends on the folder, so all menus are rebuilt.
void MainWnd::setLessonFolder(const std::string& folder) {
    m_lessons->setFolder(folder);
    buildMenus();
}

// Marks by percentage, not by the last command: the level whose value equals layoutZoom() is
// checked, so after a fit to a level other than the three, none of them is. The fit mark follows
// the stored desktop setting on its own.
void MainWnd::checkZoomAction() {
    for (QAction* menu : menuBar()->actions()) {
        if (menu->menu() == nullptr) {
            continue;
        }
        for (QAction* action : menu->menu()->actions()) {
            const int id = action->data().toInt();
            if (id >= kZoom100 && id <= kZoom200) {
                action->setChecked(kZoomLevels[static_cast<std::size_t>(id - kZoom100)] ==
                                   layoutZoom());
            } else if (id == kZoomFit) {
                action->setChecked(Desktop().fitToScreen());
            }
        }
    }
}

// Builds the three windows of unit i on the surface content and stores them in slot i; slot i must
// be free, and slot i - 1 is read for the tab chain.
void MainWnd::createUnitViews(int i) {
    MainWindowModel& model = m_simulation.mainWindow();
    const auto slot = static_cast<std::size_t>(i);
    QWidget* content = m_surface->content();
    auto* trafo = new TrafoWnd(*model.trafoWindow(i), content);
    connect(trafo, &TrafoWnd::parametersRequested, this,
            [this, trafo](int unit) { openTrafoDialog(unit, trafo); });
    auto* vantor = new VantorWnd(*model.vantorWindow(i), m_simulation.kernel(), content);
    auto* display = new DisplayWnd(*model.unitDisplay(i), content);
    connect(display, &DisplayWnd::modeDialogRequested, this, &MainWnd::openDisplayModeDialog);
    connect(vantor, &VantorWnd::unitWindowRequested, this,
            [this](int id, int unit) { m_recorderWindows->showUnit(id, unit); });
    connect(vantor, &VantorWnd::manualDialogCreated, this,
            [this, vantor](ManualDlg* dialog) { placeManualDialog(vantor, dialog); });
    // Tab walks the rows as they are read: regulator, transformer, display, next unit.
    if (i > 0 && m_displays[slot - 1] != nullptr) {
        QWidget::setTabOrder(m_displays[slot - 1], vantor);
    }
    QWidget::setTabOrder(vantor, trafo);
    QWidget::setTabOrder(trafo, display);
    m_trafos[slot] = trafo;
    m_vantors[slot] = vantor;
    m_displays[slot] = display;
    // Placed before being shown, so they appear at their row at once.
    placeUnitViews(i);
    for (QWidget* w : {static_cast<QWidget*>(trafo), static_cast<QWidget*>(vantor),
                       static_cast<QWidget*>(display)}) {
        w->show();
    }
}

// Row offsets in dialog units: unit 1 gets y = 50, so its regulator starts at (10, 70), the
// transformer at (60, 72) and the display at (120, 65); dluRect converts with the present zoom.
void MainWnd::placeUnitViews(int i) {
    const auto slot = static_cast<std::size_t>(i);
    const int y = kUnitPitchDlu * i;
    m_trafos[slot]->setGeometry(dluRect(60, 22 + y, 50, 43));
    m_vantors[slot]->setGeometry(dluRect(10, 20 + y, 50, 45));
    m_displays[slot]->setGeometry(dluRect(120, 15 + y, 60, 20));
}

// Fixed positions in dialog units; called again after each zoom change so they scale.
void MainWnd::placeNetworkDisplays() {
    networkDisplay(10)->setGeometry(dluRect(194, 75, 70, 20));
    networkDisplay(12)->setGeometry(dluRect(267, 50, 70, 20));
    networkDisplay(11)->setGeometry(dluRect(267, 75, 70, 20));
}

// An explicit level ends fit-to-screen; the setting is cleared first so the checkZoomAction inside
// setZoomLevel already removes the fit mark.
void MainWnd::setZoom(int percent) {
    Desktop().SetVar(kVarFitToScreen, 0);
    setZoomLevel(percent);
}

// Without a screen nothing can be measured and the zoom stays.
void MainWnd::fitToScreen() {
    const QScreen* where = screen();
    if (where == nullptr) {
        return;
    }
    // What the window needs grows with the level; scroll bars and frame do not quite, which
    // errs on the side of a level that fits.
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize available = where->availableGeometry().size() - frame;
    settleLayout();
    // wholeSize is measured at the present level, so it is scaled back to 100%: 1200x900 at 150%
    // gives 800x600 as the need at 100%.
    const QSize needed = wholeSize() * 100.0 / layoutZoom();
    setZoomLevel(
        FittingZoomLevel(available.width(), available.height(), needed.width(), needed.height()));
    // Set after setZoomLevel, which leaves the fit setting alone, and then shown by
    // checkZoomAction.
    Desktop().SetVar(kVarFitToScreen, 1);
    checkZoomAction();
    if (!isMaximized() && !isFullScreen()) {
        settleLayout();
        resize(fittedToScreen(wholeSize()));
        settleLayout();
        // Kept on the screen as a whole, the frame included.
        const QRect area = where->availableGeometry();
        QPoint at = pos();
        // The upper bound keeps the whole frame inside the area; the max keeps it no lower than
        // the left or top edge when the frame is larger than the area, which std::clamp needs.
        // With area 0..1919, frame width 1000 and x 1500, x becomes 920.
        at.setX(std::clamp(at.x(), area.left(),
                           std::max(area.left(), area.right() + 1 - frameGeometry().width())));
        at.setY(std::clamp(at.y(), area.top(),
                           std::max(area.top(), area.bottom() + 1 - frameGeometry().height())));
        move(at);
    }
    placeSupervisor();
}

// Size the window would need to show the whole content without scrolling and the whole bay.
QSize MainWnd::wholeSize() const {
    const QSize content = m_surface->contentSize();
    if (m_surface->isVisible()) {
        // Laid out: exactly what the view lacks or has to spare, on top of the present size.
        const QSize view = m_surface->viewport()->size();
        // A window of width 1000 whose viewport is 900 wide with content 1100 wide needs 1200. The
        // height is at least what leaves the bay its minimum height beside the surface.
        return {width() + content.width() - view.width(),
                std::max(height() + content.height() - view.height(),
                         height() - m_surface->height() + m_supervisorBay->minimumHeight())};
    }
    // Not yet shown: the content with the scroll bars it always shows, the bay beside it, and
    // the menu, tool bar and status line around them.
    const int w = content.width() + m_surface->verticalScrollBar()->sizeHint().width() +
                  m_supervisorBay->minimumWidth();
    const int h = std::max(content.height() + m_surface->horizontalScrollBar()->sizeHint().height(),
                           m_supervisorBay->minimumHeight()) +
                  menuBar()->sizeHint().height() + m_timeBar->sizeHint().height() +
                  statusBar()->sizeHint().height();
    return {w, h};
}

// Invalidating, then activating makes the layout recompute its geometry at once instead of on a
// later event.
void MainWnd::settleLayout() {
    // A resize of the window lays it out when its event comes; the sizes are wanted now.
    if (layout() != nullptr) {
        layout()->invalidate();
        layout()->activate();
    }
}

// m_openWhole makes this happen on the first show only; it is cleared here.
void MainWnd::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_openWhole) {
        // Once the window stands and the bars have their real sizes: every unit in sight, as
        // far as the screen has room.
        m_openWhole = false;
        // Deferred to the event loop, so the window and its bars have been laid out once before
        // they are measured.
        QTimer::singleShot(0, this, [this] {
            settleLayout();
            if (!isMaximized() && !isFullScreen()) {
                resize(fittedToScreen(wholeSize()));
                settleLayout();
            }
        });
    }
}

// The requested percentage is snapped to a known level and stored even when it matches the current
// one, so a repeated command only refreshes the check marks.
void MainWnd::setZoomLevel(int percent) {
    const int to = NearestZoomLevel(percent);
    const int from = layoutZoom();
    Desktop().SetVar(kVarZoom, to);
    if (to == from) {
        checkZoomAction();
        return;
    }
    // Ratio of new to old level: from 100 to 150 gives 1.5, so a scroll position of (200, 40)
    // becomes (300, 60) below.
    const double factor = static_cast<double>(to) / from;
    const QPoint scrolled = m_surface->position();
    // Fonts first: the windows measure their texts in the new size when they are placed.
    applyLayoutZoom(to);
    checkZoomAction();
    // Slots of removed units are null and skipped; regulator and transformer views are set and
    // cleared together, so a non-null transformer means a regulator as well.
    for (int i = 0; i < static_cast<int>(m_trafos.size()); ++i) {
        if (m_trafos[static_cast<std::size_t>(i)] != nullptr) {
            placeUnitViews(i);
            if (ManualDlg* manual = m_vantors[static_cast<std::size_t>(i)]->manualDialog()) {
                manual->layOut();
            }
        }
    }
    placeNetworkDisplays();
    m_loadPanel->layOut();
    m_linePanel->layOut();
    // The content size is set before the scroll bars are moved, so their new ranges admit the
    // scaled positions.
    updateContentSize();
    // The same part of the surface stays in view, and the supervisor its bay.
    m_surface->horizontalScrollBar()->setValue(qRound(scrolled.x() * factor));
    m_surface->verticalScrollBar()->setValue(qRound(scrolled.y() * factor));
    m_supervisor->layOut();
    layOutSupervisorBay();
    fitTimeLabel();
    // A maximized or full-screen window keeps its size; otherwise it grows or shrinks by the same
    // factor, capped by the screen.
    if (!isMaximized() && !isFullScreen()) {
        resize(fittedToScreen(size() * factor));
    }
    placeSupervisor();
    m_surface->content()->update();
}

// Caps a wanted window size to the screen's available area less the frame: with 1920x1040
// available and a frame adding 2x30, at most 1918x1010. Without a screen the size passes
// unchanged.
QSize MainWnd::fittedToScreen(QSize wanted) const {
    const QScreen* where = screen();
    if (where == nullptr) {
        return wanted;
    }
    const QSize frame = frameGeometry().size() - geometry().size();
    return wanted.boundedTo(where->availableGeometry().size() - frame);
}

bool MainWnd::eventFilter(QObject* watched, QEvent* event) {
    // The bay moves with the bars above it (a language's menu, a tool bar that wraps), and the
    // supervisor's frame is known once it is shown: either way it is placed anew.
    if ((watched == m_supervisorBay &&
         (event->type() == QEvent::Move || event->type() == QEvent::Resize)) ||
        (watched == m_supervisor && event->type() == QEvent::Show)) {
        placeSupervisor();
        // Returning false lets the bay and supervisor handle their events as usual.
        return false;
    }
    if (event->type() != QEvent::Wheel) {
        return false;
    }
    auto* wheel = static_cast<QWheelEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only Ctrl+wheel over the surface or one of its descendants zooms; any other wheel event goes
    // on.
    if ((wheel->modifiers() & Qt::ControlModifier) == 0 || widget == nullptr ||
        (widget != m_surface && !m_surface->isAncestorOf(widget))) {
        return false;
    }
    // A touchpad turns in small parts: a step of zoom is a whole notch's worth.
    m_wheelAngle += wheel->angleDelta().y();
    // Integer division truncates toward zero, so turning back works too: a sum of -200 gives -1
    // step and leaves -80.
    const int steps = m_wheelAngle / kWheelStep;
    m_wheelAngle -= steps * kWheelStep;
    if (steps != 0) {
        setZoom(StepZoomLevel(layoutZoom(), steps));
    }
    // The event is consumed even when no whole step is reached yet, so Ctrl+wheel never scrolls
    // the surface.
    return true;
}

// The slots are set to null after deleting, which the loops over units use to skip removed units.
void MainWnd::destroyUnitViews(int i) {
    const auto slot = static_cast<std::size_t>(i);
    delete m_displays[slot];
    delete m_vantors[slot];
    delete m_trafos[slot];
    m_displays[slot] = nullptr;
    m_vantors[slot] = nullptr;
    m_trafos[slot] = nullptr;
}

// The height comes from the model in dialog units and so grows with each unit.
void MainWnd::updateContentSize() {
    m_surface->setContentSize(
        QSize(dluX(kContentWidthDlu), dluY(m_simulation.mainWindow().contentHeightDlu())));
}

// The dialog hangs on the unit's window when there is one, otherwise on the main window; the
// window is told of the close even when the dialog was not available.
void MainWnd::openTrafoDialog(int parameter, TrafoWnd* from) {
    TrafoDlg dialog(static_cast<std::uint16_t>(parameter),
                    from != nullptr ? static_cast<QWidget*>(from) : this);
    if (dialog.available()) {
        runModal(dialog);
    }
    if (from != nullptr) {
        from->model().dialogClosed();
    }
    // Every parameter dialog ends with a user change, whether or not anything was changed.
    userChanged();
}

void MainWnd::openDisplayModeDialog(DisplayWnd* display) {
    DisplayModeDlg dialog(display->model().display(), display);
    if (dialog.available()) {
        runModal(dialog);
    }
    display->model().dialogClosed();
    userChanged();
}

// The handlers are tried in turn until one takes the id; the time commands take whatever is left,
// and each command counts as a user change.
void MainWnd::command(int id) {
    // Each menu's handler takes its own ids; what none takes is the Simulation menu's.
    if (!fileCommand(id) && !settingsCommand(id) && !viewCommand(id) && !helpCommand(id) &&
        !m_lessons->command(id)) {
        timeCommand(id);
    }
    userChanged();
}

bool MainWnd::fileCommand(int id) {
    switch (id) {
    case MenuCmd::Open: {
        // false asks for a file to open; Save and SaveAs below pass true, and both always ask for
        // a path.
        const QString path = m_dialogs.chooseConfigFile(false);
        if (!path.isEmpty()) {
            m_lessons->openFile(path.toStdString());
        }
        return true;
    }
    case MenuCmd::SaveAsExercise:
        m_lessons->saveAsExercise();
        return true;
    case MenuCmd::LoadProfile: {
        // Without a lesson folder the dialog gets an empty start folder; otherwise the profiles
        // subfolder of the lesson folder.
        const std::string folder =
            m_lessons->folder().empty() ? std::string() : m_lessons->folder() + "/profiles";
        const QString path = m_dialogs.chooseProfileFile(QString::fromStdString(folder));
        if (!path.isEmpty()) {
            m_session->playProfile(path.toStdString());
        }
        // The time status is refreshed even when the dialog was cancelled.
        refreshTimeStatus();
        return true;
    }
    case MenuCmd::StopProfile:
        m_session->stopProfile();
        refreshTimeStatus();
        return true;
    case MenuCmd::Save:
    case MenuCmd::SaveAs: {
        const QString path = m_dialogs.chooseConfigFile(true);
        if (!path.isEmpty()) {
            m_session->save(path.toStdString());
        }
        return true;
    }
    case MenuCmd::Exit:
        close();
        return true;
    default:
        return false;
    }
}

bool MainWnd::settingsCommand(int id) {
    MainWindowModel& model = m_simulation.mainWindow();
    switch (id) {
    case MenuCmd::Regulators:
        // The setup dialog runs modal through runModal, given as a callback; the model hears
        // afterwards that the regulators were configured.
        OpenSetupDialog(kAllUnits, this, [this](QDialog& dialog) { return runModal(dialog); });
        model.regulatorsConfigured();
        userChanged();
        return true;
    case MenuCmd::Transformers:
        openTrafoDialog(64, nullptr);
        return true;
    case MenuCmd::NominalVoltage: {
        NominalVoltageDlg dialog(this);
        if (dialog.available()) {
            runModal(dialog);
        }
        model.nominalVoltageChanged();
        return true;
    }
    case MenuCmd::AddUnit:
        addUnit();
        return true;
    case MenuCmd::RemoveUnit:
        removeUnit();
        return true;
    case MenuCmd::Language: {
        LanguageDlg dialog(this);
        if (dialog.available()) {
            runModal(dialog);
        }
        // The chosen language is applied, the menus rebuilt with texts in that language, the
        // choice stored, and the open windows relabelled.
        SetQtLanguage(LanguageIndex);
        buildMenus();
        Inits().SetVar(kVarLanguage, LanguageIndex);
        relabel();
        return true;
    }
    default:
        return false;
    }
}

bool MainWnd::viewCommand(int id) {
    switch (id) {
    case MenuCmd::TrendWindow:
        m_recorderWindows->showTrend();
        return true;
    case MenuCmd::EventsWindow:
        m_recorderWindows->showEvents();
        return true;
    case MenuCmd::ReasoningWindow:
        m_recorderWindows->showReasoning();
        return true;
    case kZoom100:
    case kZoom150:
    case kZoom200:
        // The three level ids index kZoomLevels by their offset from kZoom100, the same mapping
        // checkZoomAction uses.
        setZoom(kZoomLevels[static_cast<std::size_t>(id - kZoom100)]);
        return true;
    case kZoomIn:
        // Zoom in and out step one level from the current one and, like every explicit level, end
        // fit-to-screen.
        setZoom(StepZoomLevel(layoutZoom(), 1));
        return true;
    case kZoomOut:
        setZoom(StepZoomLevel(layoutZoom(), -1));
        return true;
    case kZoomFit:
        fitToScreen();
        return true;
    default:
        return false;
    }
}

bool MainWnd::helpCommand(int id) {
    switch (id) {
    case MenuCmd::HelpIndex:
        ShowHelp(this, 0);
        return true;
    case MenuCmd::About: {
        AboutDlg dialog(this);
        runModal(dialog);
        return true;
    }
    default:
        return false;
    }
}

// After a language change: the recorder windows, panels and lessons relabel themselves; the rest
// are repainted so that they draw their texts anew, unit windows only for occupied slots.
void MainWnd::relabel() {
    m_recorderWindows->relabel();
    m_loadPanel->relabel();
    m_linePanel->relabel();
    m_lessons->relabel();
    m_surface->content()->update();
    for (DisplayWnd* d : m_networkDisplays) {
        d->update();
    }
    for (std::size_t i = 0; i < m_trafos.size(); ++i) {
        if (m_trafos[i] != nullptr) {
            m_trafos[i]->update();
            m_vantors[i]->update();
        }
    }
}

void MainWnd::restartActionRecording() {
    m_session->restartRecording();
}

// The model may refuse another unit; the unchanged count is then the sign, and nothing else
// happens.
void MainWnd::addUnit() {
    MainWindowModel& model = m_simulation.mainWindow();
    const int before = model.unitCount();
    const int rangeBefore = m_surface->verticalScrollBar()->maximum();
    model.addUnit();
    if (model.unitCount() == before) {
        return;
    }
    updateContentSize();
    // With more than three units the view is moved to the scroll position that was the bottom
    // before the unit came.
    if (model.unitCount() > 3) {
        m_surface->verticalScrollBar()->setValue(rangeBefore);
    }
}

void MainWnd::removeUnit() {
    MainWindowModel& model = m_simulation.mainWindow();
    const int before = model.unitCount();
    // At least one unit always remains.
    if (before <= 1) {
        return;
    }
    model.removeUnit();
    // The view is scrolled to the bottom before the content shrinks, when three or more units are
    // left.
    if (model.unitCount() >= 3) {
        m_surface->scrollToBottom();
    }
    updateContentSize();
}

// Without a kernel driver a user change is not passed on.
void MainWnd::userChanged() {
    if (m_driver != nullptr) {
        m_driver->userChanged();
    }
}

namespace {
constexpr int kBayGap = 4; // px around the supervisor in its bay
} // namespace

// Margins of a window's frame around its client area: outer (100, 70)-(420, 370) around inner
// (104, 100)-(416, 366) gives left 4, top 30, right 4, bottom 4.
QMargins MainWnd::supervisorFrame() const {
    // The frame the window manager draws around the supervisor; before it is shown, the main
    // window's stands in for it, the same kind of frame.
    const QWidget* framed = m_supervisor->isVisible() ? static_cast<const QWidget*>(m_supervisor)
                                                      : static_cast<const QWidget*>(this);
    const QRect outer = framed->frameGeometry();
    const QRect inner = framed->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// The bay is the supervisor's outer size plus a gap of kBayGap on each side: 300 wide with frame 4
// + 4 gives 316.
void MainWnd::layOutSupervisorBay() {
    const QMargins frame = supervisorFrame();
    m_supervisorBay->setMinimumHeight(m_supervisor->height() + frame.top() + frame.bottom() +
                                      2 * kBayGap);
    const int before = m_supervisorBay->minimumWidth();
    const int wanted = m_supervisor->width() + frame.left() + frame.right() + 2 * kBayGap;
    // An unchanged width leaves the window as it is; the minimum height above is still refreshed.
    if (wanted == before) {
        return;
    }
    m_supervisorBay->setFixedWidth(wanted);
    // Once the supervisor's real frame is known the bay may change: the window changes with
    // it, so that the surface keeps the width it had.
    if (isVisible() && before > 0 && !isMaximized() && !isFullScreen()) {
        resize(fittedToScreen(QSize(width() + wanted - before, height())));
    }
}

// Returns early until the constructor has set m_supervisor, since move and resize events can call
// here first.
void MainWnd::placeSupervisor() {
    // A top-level window of its own, standing in the bay beside the surface: the surface
    // scrolls under nothing, and the bars and menus are outside the bay.
    if (m_supervisor == nullptr) {
        return;
    }
    layOutSupervisorBay();
    // The supervisor is a top-level window, so it is moved in screen coordinates taken from the
    // bay's top left.
    const QPoint bay = m_supervisorBay->mapToGlobal(QPoint(0, 0));
    m_supervisor->move(bay + QPoint(kBayGap, kBayGap));
}

// Moving the main window would otherwise leave the supervisor behind.
void MainWnd::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    placeSupervisor();
}

void MainWnd::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    placeSupervisor();
}

// Collects, in screen coordinates, what the manual dialog should not cover: only the parts of unit
// windows, displays and panels that lie inside the visible viewport, the full frames of other
// visible manual dialogs, the bars and the supervisor.
void MainWnd::placeManualDialog(VantorWnd* vantor, ManualDlg* dialog) {
    QList<QRect> keepClear;
    const QWidget* viewport = m_surface->viewport();
    const QRect view(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    const auto keep = [this, &keepClear, &view](const QWidget* w) {
        if (w != nullptr && w->isVisibleTo(this)) {
            const QRect shown = QRect(w->mapToGlobal(QPoint(0, 0)), w->size()) & view;
            if (!shown.isEmpty()) {
                keepClear << shown;
            }
        }
    };
    for (std::size_t i = 0; i < m_vantors.size(); ++i) {
        keep(m_vantors[i]);
        keep(m_trafos[i]);
        keep(m_displays[i]);
        const ManualDlg* other = m_vantors[i] != nullptr ? m_vantors[i]->manualDialog() : nullptr;
        if (other != nullptr && other != dialog && other->isVisible()) {
            keepClear << other->frameGeometry();
        }
    }
    for (const DisplayWnd* d : m_networkDisplays) {
        keep(d);
    }
    keep(m_loadPanel);
    keep(m_linePanel);
    for (const QWidget* bar : std::initializer_list<const QWidget*>{
             menuBar(), m_surface->horizontalScrollBar(), m_surface->verticalScrollBar()}) {
        if (bar->isVisibleTo(this)) {
            keepClear << QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
        }
    }
    if (m_supervisor->isVisible()) {
        keepClear << m_supervisor->frameGeometry();
    }
    // The dialog is then placed to the right, starting at the height of the regulator window that
    // opened it.
    m_dialogs.placeRightOf(dialog, vantor->mapToGlobal(QPoint(0, 0)).y(), keepClear);
}

// Both windows are drawn onto one pixmap that spans their union, with the gap between them filled
// in a plain colour.
QPixmap MainWnd::grabWithSupervisor() {
    // Both windows where they stand on the screen, each under a plain caption bar drawn in
    // place of the window manager's frame.
    constexpr int kCaption = 18; // px
    const QPixmap main = grab();
    const QPixmap face = m_supervisor->grab();
    // Each frame adds 1 px on either side and the caption plus 1 px in height: a 800x600 grab at
    // (10, 10) gives a frame of 802x619 there.
    const QRect mainFrame(pos(), QSize(main.width() + 2, main.height() + kCaption + 1));
    const QRect faceFrame(m_supervisor->pos(),
                          QSize(face.width() + 2, face.height() + kCaption + 1));
    const QRect area = mainFrame | faceFrame;
    // The pixmap takes the main grab's device pixel ratio, so the rectangles in logical pixels
    // above stay right on high-density screens.
    const qreal ratio = main.devicePixelRatio();
    QPixmap shot(area.size() * ratio);
    shot.setDevicePixelRatio(ratio);
    shot.fill(QColor(0, 96, 128));
    QPainter p(&shot);
    p.setFont(DialogFont());
    const auto frame = [&p, &area](const QRect& at, const QPixmap& client, const QString& title) {
        const QRect r = at.translated(-area.topLeft());
        p.fillRect(r, QColor(64, 64, 64));
        p.setPen(Qt::white);
        p.drawText(QRect(r.x() + 4, r.y(), r.width() - 8, kCaption),
                   Qt::AlignVCenter | Qt::AlignLeft, title);
        // The client image sits 1 px in from the left and just below the caption bar.
        p.drawPixmap(r.topLeft() + QPoint(1, kCaption), client);
    };
    frame(mainFrame, main, windowTitle());
    frame(faceFrame, face, m_supervisor->windowTitle());
    return shot;
}

// The recording is stopped before quitting, and the whole application's event loop ends, not just
// this window.
void MainWnd::closeEvent(QCloseEvent* event) {
    stopRecording();
    event->accept();
    QCoreApplication::quit();
}

} // namespace kelvra
