// SPDX-License-Identifier: MIT
#include "kelvra/shell/mainwnd_view.h"

#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/controls/displaywnd_view.h"
#include "kelvra/engine/csv_recording.h"
#include "kelvra/engine/recorder.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/help/help_topics.h"
#include "kelvra/help/helpwnd_view.h"
#include "kelvra/params/desktop_settings.h"
#include "kelvra/params/globals.h"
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
constexpr int kContentWidthDlu = 340;
constexpr int kUnitPitchDlu = 50;
constexpr int kWheelStep = 120; // 1/8°: one notch of a mouse wheel
constexpr int kZoomTextGroup = 18;
} // namespace

MainWnd::MainWnd(Simulation& simulation, KernelDriver* driver)
    : QMainWindow(nullptr), m_simulation(simulation), m_driver(driver),
      m_surface(new ScrollSurface(this)), m_supervisorBay(new QWidget(this)),
      m_recorder(std::make_unique<Recorder>(simulation)),
      m_recording(std::make_unique<CsvRecording>(simulation)),
      m_session(std::make_unique<scenario::Session>(simulation, m_recorder.get(),
                                                    scenario::Session::Recording::On)),
      m_lessonFolder(ProgramDir + "/examples") {
    setWindowTitle(QString::fromStdString(WindowTitle));
    setWindowIcon(QIcon(ImagePath(QStringLiteral("ico_aaa"))));
    setFont(LayoutFont());
    // The surface and, beside it, the bay the supervisor stands in: the surface scrolls under
    // nothing.
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_surface, 1);
    row->addWidget(m_supervisorBay);
    m_supervisorBay->setObjectName(QStringLiteral("supervisorBay"));
    setCentralWidget(central);
    m_lessonPane = new LessonPane(*m_session, this);
    addDockWidget(Qt::RightDockWidgetArea, m_lessonPane);
    m_lessonPane->hide();
    connect(m_lessonPane, &LessonPane::startRequested, this, &MainWnd::startLesson);
    connect(m_lessonPane, &LessonPane::restartRequested, this, &MainWnd::restartLesson);
    connect(m_lessonPane, &LessonPane::closed, this, &MainWnd::endLesson);
    m_lessonObserver = m_simulation.addInstantObserver([this](EventKernel::Ms, bool) {
        if (m_lessonPane->isVisible()) {
            m_lessonPane->refreshProgress();
        }
    });
    buildTimeControls();
    buildMenus();

    MainWindowModel& model = m_simulation.mainWindow();
    RegisterMessageOwner(&model, this);
    if (QtMessageSink* sink = qtMessageSink()) {
        sink->setFallbackParent(this);
    }
    SetHelpOwner(this);
    const int units = model.unitCount();
    for (int i = 0; i < units; ++i) {
        createUnitViews(i);
    }
    for (int id : {10, 12, 11}) {
        auto* display = new DisplayWnd(model.networkDisplay(id), m_surface->content());
        connect(display, &DisplayWnd::modeDialogRequested, this, &MainWnd::openDisplayModeDialog);
        m_networkDisplays[static_cast<std::size_t>(id - 10)] = display;
    }
    placeNetworkDisplays();
    m_supervisor = new SuperVisorWnd(model.supervisorWindow(), this);
    layOutSupervisorBay();
    model.setHooks({[this](int i) { createUnitViews(i); }, [this](int i) { destroyUnitViews(i); }});

    m_loadPanel = new NetPanelWnd(m_simulation.loadPanel(), m_surface->content());
    m_linePanel = new NetPanelWnd(m_simulation.linePanel(), m_surface->content());
    updateContentSize();
    move(5, 5);
    // Every unit in sight, as far as the screen has room.
    resize(fittedToScreen(wholeSize()));
    qApp->installEventFilter(this);
}

MainWnd::~MainWnd() {
    m_simulation.removeInstantObserver(m_lessonObserver);
    // They read the recorder, which goes before the children do.
    delete m_trend;
    delete m_events;
    delete m_reasoning;
    MainWindowModel& model = m_simulation.mainWindow();
    model.setHooks({});
    UnregisterMessageOwner(&model);
    if (QtMessageSink* sink = qtMessageSink()) {
        sink->setFallbackParent(nullptr);
    }
}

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
            menu->menu()->insertAction(i + 1 < items.size() ? items[i + 1] : nullptr, exercise);
        }
    }
    // The View menu goes before the last menu, Help, as menu bars usually order them; the
    // existing menus and their ids stay as they were.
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
    const std::array<std::pair<int, QKeySequence>, 5> zoomEntries{{
        {kZoom100, QKeySequence(Qt::CTRL | Qt::Key_0)},
        {kZoom150, QKeySequence()},
        {kZoom200, QKeySequence()},
        {kZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Plus)},
        {kZoomOut, QKeySequence(Qt::CTRL | Qt::Key_Minus)},
    }};
    for (const auto& [id, key] : zoomEntries) {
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
        if (id <= kZoom200) {
            action->setCheckable(true);
            levels->addAction(action);
        }
        connect(action, &QAction::triggered, this, [this, id = id] { command(id); });
        if (id == kZoom200) {
            QAction* fit = view->addAction(QString::fromUtf8(GetString(8011, 22)));
            fit->setData(kZoomFit);
            fit->setCheckable(true);
            connect(fit, &QAction::triggered, this, [this] { command(kZoomFit); });
        }
    }
    checkZoomAction();
    insertTimeMenu();
    buildLessonsMenu();
}

void MainWnd::setLessonFolder(const std::string& folder) {
    m_lessonFolder = folder;
    buildMenus();
}

void MainWnd::buildLessonsMenu() {
    // Before Help, the last menu, as the help pages describe the bar.
    QMenuBar* bar = menuBar();
    m_lessonsMenu = new QMenu(QString::fromUtf8(GetString(8000, 24)), bar);
    const QList<QAction*> menus = bar->actions();
    bar->insertMenu(menus.isEmpty() ? nullptr : menus.constLast(), m_lessonsMenu);
    m_lessonFiles.clear();
    for (const scenario::LessonEntry& entry : scenario::ListLessons(m_lessonFolder)) {
        const int id = kLessonFirst + static_cast<int>(m_lessonFiles.size());
        if (id > kLessonLast) {
            break;
        }
        m_lessonFiles.push_back(entry.path);
        QAction* action =
            m_lessonsMenu->addAction(ExerciseText(entry.titles.titleIn(LanguageIndex)));
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { command(id); });
    }
    if (m_lessonFiles.empty()) {
        m_lessonsMenu->addAction(QString::fromUtf8(GetString(8008, 24)))->setEnabled(false);
    }
}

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

TrendWnd* MainWnd::trendWnd() {
    return m_trend;
}

EventsWnd* MainWnd::eventsWnd() {
    return m_events;
}

void MainWnd::showTrend() {
    if (m_trend == nullptr) {
        m_trend = new TrendWnd(*m_recorder, m_simulation, this);
        m_trend->pacer()->follow(m_driver);
        m_trend->move(pos() + QPoint(dluX(30), dluY(30)));
        m_trend->setLessonTitle(m_lessonTitle);
    }
    m_trend->show();
    m_trend->raise();
    m_trend->activateWindow();
}

void MainWnd::showEvents() {
    if (m_events == nullptr) {
        m_events = new EventsWnd(*m_recorder, m_simulation, this);
        m_events->pacer()->follow(m_driver);
        m_events->move(pos() + QPoint(dluX(50), dluY(50)));
    }
    m_events->show();
    m_events->raise();
    m_events->activateWindow();
}

ReasoningWnd* MainWnd::reasoningWnd() {
    return m_reasoning;
}

void MainWnd::showReasoning() {
    if (m_reasoning == nullptr) {
        m_reasoning = new ReasoningWnd(m_simulation, this);
        m_reasoning->pacer()->follow(m_driver);
        m_reasoning->move(pos() + QPoint(dluX(70), dluY(70)));
    }
    m_reasoning->show();
    m_reasoning->raise();
    m_reasoning->activateWindow();
}

void MainWnd::showUnitWindow(int id, int unit) {
    switch (id) {
    case kPanelTrend:
        showTrend();
        m_trend->showOnly(unit);
        break;
    case kPanelEvents:
        showEvents();
        m_events->unitFilter()->setCurrentIndex(unit + 1);
        break;
    case kPanelReasoning:
        showReasoning();
        m_reasoning->setUnit(unit);
        break;
    default:
        break;
    }
}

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
    connect(vantor, &VantorWnd::unitWindowRequested, this, &MainWnd::showUnitWindow);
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
    placeUnitViews(i);
    for (QWidget* w : {static_cast<QWidget*>(trafo), static_cast<QWidget*>(vantor),
                       static_cast<QWidget*>(display)}) {
        w->show();
    }
}

void MainWnd::placeUnitViews(int i) {
    const auto slot = static_cast<std::size_t>(i);
    const int y = kUnitPitchDlu * i;
    m_trafos[slot]->setGeometry(dluRect(60, 22 + y, 50, 43));
    m_vantors[slot]->setGeometry(dluRect(10, 20 + y, 50, 45));
    m_displays[slot]->setGeometry(dluRect(120, 15 + y, 60, 20));
}

void MainWnd::placeNetworkDisplays() {
    networkDisplay(10)->setGeometry(dluRect(194, 75, 70, 20));
    networkDisplay(12)->setGeometry(dluRect(267, 50, 70, 20));
    networkDisplay(11)->setGeometry(dluRect(267, 75, 70, 20));
}

void MainWnd::setZoom(int percent) {
    Desktop().SetVar(kVarFitToScreen, 0);
    setZoomLevel(percent);
}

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
    const QSize needed = wholeSize() * 100.0 / layoutZoom();
    setZoomLevel(
        FittingZoomLevel(available.width(), available.height(), needed.width(), needed.height()));
    Desktop().SetVar(kVarFitToScreen, 1);
    checkZoomAction();
    if (!isMaximized() && !isFullScreen()) {
        settleLayout();
        resize(fittedToScreen(wholeSize()));
        settleLayout();
        // Kept on the screen as a whole, the frame included.
        const QRect area = where->availableGeometry();
        QPoint at = pos();
        at.setX(std::clamp(at.x(), area.left(),
                           std::max(area.left(), area.right() + 1 - frameGeometry().width())));
        at.setY(std::clamp(at.y(), area.top(),
                           std::max(area.top(), area.bottom() + 1 - frameGeometry().height())));
        move(at);
    }
    placeSupervisor();
}

QSize MainWnd::wholeSize() const {
    const QSize content = m_surface->contentSize();
    if (m_surface->isVisible()) {
        // Laid out: exactly what the view lacks or has to spare, on top of the present size.
        const QSize view = m_surface->viewport()->size();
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

void MainWnd::settleLayout() {
    // A resize of the window lays it out when its event comes; the sizes are wanted now.
    if (layout() != nullptr) {
        layout()->invalidate();
        layout()->activate();
    }
}

void MainWnd::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_openWhole) {
        // Once the window stands and the bars have their real sizes: every unit in sight, as
        // far as the screen has room.
        m_openWhole = false;
        QTimer::singleShot(0, this, [this] {
            settleLayout();
            if (!isMaximized() && !isFullScreen()) {
                resize(fittedToScreen(wholeSize()));
                settleLayout();
            }
        });
    }
}

void MainWnd::setZoomLevel(int percent) {
    const int to = NearestZoomLevel(percent);
    const int from = layoutZoom();
    Desktop().SetVar(kVarZoom, to);
    if (to == from) {
        checkZoomAction();
        return;
    }
    const double factor = static_cast<double>(to) / from;
    const QPoint scrolled = m_surface->position();
    // Fonts first: the windows measure their texts in the new size when they are placed.
    applyLayoutZoom(to);
    checkZoomAction();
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
    updateContentSize();
    // The same part of the surface stays in view, and the supervisor its bay.
    m_surface->horizontalScrollBar()->setValue(qRound(scrolled.x() * factor));
    m_surface->verticalScrollBar()->setValue(qRound(scrolled.y() * factor));
    m_supervisor->layOut();
    layOutSupervisorBay();
    fitTimeLabel();
    if (!isMaximized() && !isFullScreen()) {
        resize(fittedToScreen(size() * factor));
    }
    placeSupervisor();
    m_surface->content()->update();
}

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
        return false;
    }
    if (event->type() != QEvent::Wheel) {
        return false;
    }
    auto* wheel = static_cast<QWheelEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if ((wheel->modifiers() & Qt::ControlModifier) == 0 || widget == nullptr ||
        (widget != m_surface && !m_surface->isAncestorOf(widget))) {
        return false;
    }
    // A touchpad turns in small parts: a step of zoom is a whole notch's worth.
    m_wheelAngle += wheel->angleDelta().y();
    const int steps = m_wheelAngle / kWheelStep;
    m_wheelAngle -= steps * kWheelStep;
    if (steps != 0) {
        setZoom(StepZoomLevel(layoutZoom(), steps));
    }
    return true;
}

void MainWnd::destroyUnitViews(int i) {
    const auto slot = static_cast<std::size_t>(i);
    delete m_displays[slot];
    delete m_vantors[slot];
    delete m_trafos[slot];
    m_displays[slot] = nullptr;
    m_vantors[slot] = nullptr;
    m_trafos[slot] = nullptr;
}

void MainWnd::updateContentSize() {
    m_surface->setContentSize(
        QSize(dluX(kContentWidthDlu), dluY(m_simulation.mainWindow().contentHeightDlu())));
}

int MainWnd::runModal(QDialog& dialog) {
    // Modal to the main window only: the help window stays usable beside the dialog.
    MakeWindowModal(dialog);
    if (m_runModal) {
        return m_runModal(dialog);
    }
    return dialog.exec();
}

QString MainWnd::chooseFile(bool save) {
    QFileDialog dialog(this);
    // The desktop's own dialog would speak the desktop's language, not the one chosen here.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters({QStringLiteral("%1 (*.cfg)").arg(QString::fromUtf8(GetString(0, 5))),
                           QStringLiteral("%1 (*)").arg(QString::fromUtf8(GetString(1, 5)))});
    dialog.setDefaultSuffix(QStringLiteral("cfg"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.selectFile(QStringLiteral("noname.cfg"));
    if (m_chooseFile) {
        return m_chooseFile(dialog);
    }
    if (runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

void MainWnd::openTrafoDialog(int parameter, TrafoWnd* from) {
    TrafoDlg dialog(static_cast<std::uint16_t>(parameter),
                    from != nullptr ? static_cast<QWidget*>(from) : this);
    if (dialog.available()) {
        runModal(dialog);
    }
    if (from != nullptr) {
        from->model().dialogClosed();
    }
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

void MainWnd::command(int id) {
    MainWindowModel& model = m_simulation.mainWindow();
    switch (id) {
    case MenuCmd::Open: {
        const QString path = chooseFile(false);
        if (!path.isEmpty()) {
            openFile(path.toStdString());
        }
        break;
    }
    case MenuCmd::SaveAsExercise:
        saveAsExercise();
        break;
    case MenuCmd::Save:
    case MenuCmd::SaveAs: {
        const QString path = chooseFile(true);
        if (!path.isEmpty()) {
            m_session->save(path.toStdString());
        }
        break;
    }
    case MenuCmd::Exit:
        close();
        break;
    case MenuCmd::Regulators:
        OpenSetupDialog(kAllUnits, this, [this](QDialog& dialog) { return runModal(dialog); });
        model.regulatorsConfigured();
        userChanged();
        break;
    case MenuCmd::Transformers:
        openTrafoDialog(64, nullptr);
        break;
    case MenuCmd::NominalVoltage: {
        NominalVoltageDlg dialog(this);
        if (dialog.available()) {
            runModal(dialog);
        }
        model.nominalVoltageChanged();
        break;
    }
    case MenuCmd::AddUnit:
        addUnit();
        break;
    case MenuCmd::RemoveUnit:
        removeUnit();
        break;
    case MenuCmd::Language: {
        LanguageDlg dialog(this);
        if (dialog.available()) {
            runModal(dialog);
        }
        SetQtLanguage(LanguageIndex);
        buildMenus();
        Inits().SetVar(kVarLanguage, LanguageIndex);
        if (m_trend != nullptr) {
            m_trend->relabel();
        }
        if (m_events != nullptr) {
            m_events->relabel();
        }
        if (m_reasoning != nullptr) {
            m_reasoning->relabel();
        }
        m_loadPanel->relabel();
        m_linePanel->relabel();
        m_lessonPane->refresh();
        m_surface->content()->update();
        for (DisplayWnd* d : m_networkDisplays) {
            d->update();
        }
        for (int i = 0; i < 10; ++i) {
            if (m_trafos[static_cast<std::size_t>(i)] != nullptr) {
                m_trafos[static_cast<std::size_t>(i)]->update();
                m_vantors[static_cast<std::size_t>(i)]->update();
            }
        }
        break;
    }
    case MenuCmd::TrendWindow:
        showTrend();
        break;
    case MenuCmd::EventsWindow:
        showEvents();
        break;
    case kZoom100:
    case kZoom150:
    case kZoom200:
        setZoom(kZoomLevels[static_cast<std::size_t>(id - kZoom100)]);
        break;
    case kZoomIn:
        setZoom(StepZoomLevel(layoutZoom(), 1));
        break;
    case kZoomOut:
        setZoom(StepZoomLevel(layoutZoom(), -1));
        break;
    case kZoomFit:
        fitToScreen();
        break;
    case MenuCmd::ReasoningWindow:
        showReasoning();
        break;
    case MenuCmd::HelpIndex:
        ShowHelp(this, 0);
        break;
    case MenuCmd::About: {
        AboutDlg dialog(this);
        runModal(dialog);
        break;
    }
    default:
        if (id >= kLessonFirst && id <= kLessonLast) {
            const auto index = static_cast<std::size_t>(id - kLessonFirst);
            if (index < m_lessonFiles.size()) {
                openFile(m_lessonFiles[index]);
            }
            break;
        }
        timeCommand(id);
        break;
    }
    userChanged();
}

void MainWnd::openFile(const std::string& file) {
    const scenario::Session::Opened opened =
        m_session->open(file, scenario::Session::Opening::AsLesson);
    if (opened.exercise) {
        showLesson();
        return;
    }
    updateContentSize();
    if (opened.read) {
        // A picture of the trend names a lesson only while one is open.
        setLessonTitle(QString());
    }
}

void MainWnd::setLessonTitle(const QString& title) {
    m_lessonTitle = title;
    if (m_trend != nullptr) {
        m_trend->setLessonTitle(m_lessonTitle);
    }
}

void MainWnd::showLesson() {
    // The clock waits while the text is read; Start runs it and the timeline together. The
    // simulation has just started anew at 0:00, and nothing has run since.
    timeCommand(MenuCmd::Pause);
    const bool opened = m_session->lessonActive();
    if (m_driver != nullptr) {
        m_driver->clockReset();
    }
    refreshTimeStatus();
    updateContentSize();
    if (m_trend != nullptr) {
        m_trend->update();
    }
    if (m_events != nullptr) {
        m_events->update();
    }
    if (!opened) {
        m_lessonPane->hide();
        setLessonTitle(QString());
        return; // the boxes have said why
    }
    setLessonTitle(QString::fromStdString(m_session->lesson().exercise.titleIn(LanguageIndex)));
    m_lessonPane->refresh();
    if (!m_lessonPane->isVisibleTo(this)) {
        // The pane comes beside the units, not over them: the window grows by its width.
        const int paneWidth = dluX(150);
        m_lessonPane->setMinimumWidth(paneWidth);
        resize(fittedToScreen(QSize(width() + paneWidth, height())));
        m_lessonPane->show();
    }
}

void MainWnd::startLesson() {
    m_session->start();
    timeCommand(MenuCmd::Run);
    m_lessonPane->refreshProgress();
    userChanged();
}

void MainWnd::restartLesson() {
    if (!m_session->lessonPath().empty()) {
        m_session->restart();
        showLesson();
    }
    userChanged();
}

void MainWnd::endLesson() {
    m_session->end();
    setLessonTitle(QString());
}

void MainWnd::saveAsExercise() {
    // A lesson's texts in the other languages stay as they were; the dialog edits the current
    // language's. Where the units start is where the recording started, not where they are now.
    scenario::Exercise start = m_session->recordedExercise();
    const auto language = static_cast<std::size_t>(LanguageIndex);
    const bool perLanguage =
        language < start.titles.size() &&
        (start.titles[language].has_value() || start.texts[language].has_value());
    const std::string plainTitle = start.title;
    const std::string plainText = start.text;
    start.title = start.titleIn(LanguageIndex);
    start.text = start.textIn(LanguageIndex);
    ExerciseDlg dialog(start, m_session->recordingStart(), this);
    if (!dialog.available() || runModal(dialog) != 1) {
        return;
    }
    const QString path = chooseFile(true);
    if (path.isEmpty()) {
        return;
    }
    scenario::Exercise exercise = dialog.exercise();
    if (perLanguage) {
        exercise.titles[language] = exercise.title;
        exercise.texts[language] = exercise.text;
        exercise.title = plainTitle;
        exercise.text = plainText;
    }
    m_session->saveExercise(path.toStdString(), dialog.startState(), exercise);
}

void MainWnd::restartActionRecording() {
    m_session->restartRecording();
}

void MainWnd::addUnit() {
    MainWindowModel& model = m_simulation.mainWindow();
    const int before = model.unitCount();
    const int rangeBefore = m_surface->verticalScrollBar()->maximum();
    model.addUnit();
    if (model.unitCount() == before) {
        return;
    }
    updateContentSize();
    if (model.unitCount() > 3) {
        m_surface->verticalScrollBar()->setValue(rangeBefore);
    }
}

void MainWnd::removeUnit() {
    MainWindowModel& model = m_simulation.mainWindow();
    const int before = model.unitCount();
    if (before <= 1) {
        return;
    }
    model.removeUnit();
    if (model.unitCount() >= 3) {
        m_surface->scrollToBottom();
    }
    updateContentSize();
}

void MainWnd::userChanged() {
    if (m_driver != nullptr) {
        m_driver->userChanged();
    }
}

namespace {
constexpr int kBayGap = 4; // px around the supervisor in its bay
} // namespace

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

void MainWnd::layOutSupervisorBay() {
    const QMargins frame = supervisorFrame();
    m_supervisorBay->setMinimumHeight(m_supervisor->height() + frame.top() + frame.bottom() +
                                      2 * kBayGap);
    const int before = m_supervisorBay->minimumWidth();
    const int wanted = m_supervisor->width() + frame.left() + frame.right() + 2 * kBayGap;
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

void MainWnd::placeSupervisor() {
    // A top-level window of its own, standing in the bay beside the surface: the surface
    // scrolls under nothing, and the bars and menus are outside the bay.
    if (m_supervisor == nullptr) {
        return;
    }
    layOutSupervisorBay();
    const QPoint bay = m_supervisorBay->mapToGlobal(QPoint(0, 0));
    m_supervisor->move(bay + QPoint(kBayGap, kBayGap));
}

void MainWnd::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    placeSupervisor();
}

void MainWnd::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    placeSupervisor();
}

void MainWnd::placeManualDialog(VantorWnd* vantor, ManualDlg* dialog) {
    constexpr int kGap = 4; // px between the dialog and what it must not cover
    const QScreen* where = screen();
    if (where == nullptr) {
        return;
    }
    // The dialog's frame is not known before it is shown; the main window's is the same kind.
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    const QSize size = dialog->size().grownBy(frame);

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
    const QPoint wanted(outer.right() + 1 + kGap, vantor->mapToGlobal(QPoint(0, 0)).y());
    dialog->move(FreePlaceNear(where->availableGeometry(), size, wanted, keepClear, kGap));
}

QPixmap MainWnd::grabWithSupervisor() {
    // Both windows where they stand on the screen, each under a plain caption bar drawn in
    // place of the window manager's frame.
    constexpr int kCaption = 18; // px
    const QPixmap main = grab();
    const QPixmap face = m_supervisor->grab();
    const QRect mainFrame(pos(), QSize(main.width() + 2, main.height() + kCaption + 1));
    const QRect faceFrame(m_supervisor->pos(),
                          QSize(face.width() + 2, face.height() + kCaption + 1));
    const QRect area = mainFrame | faceFrame;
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
        p.drawPixmap(r.topLeft() + QPoint(1, kCaption), client);
    };
    frame(mainFrame, main, windowTitle());
    frame(faceFrame, face, m_supervisor->windowTitle());
    return shot;
}

void MainWnd::closeEvent(QCloseEvent* event) {
    stopRecording();
    event->accept();
    QCoreApplication::quit();
}

} // namespace kelvra
