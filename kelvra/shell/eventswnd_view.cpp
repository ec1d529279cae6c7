// SPDX-License-Identifier: MIT
#include "kelvra/shell/eventswnd_view.h"

#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/engine/event_words.h"
#include "kelvra/engine/main_window_model.h"
#include "kelvra/engine/quality_figures.h"
#include "kelvra/engine/recorder.h"
#include "kelvra/engine/simulation.h"
#include "kelvra/params/strings.h"
#include "kelvra/shell/paced_repaint_view.h"
#include "kelvra/shell/recorderview_common_view.h"
#include "platform/qt/resource_images_view.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCache>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <deque>
#include <vector>

namespace kelvra {

namespace {

enum : int {
    kTextEventsTitle = 8004,
    kTextTime = 8013,
    kTextUnit = 8014,
    kTextEvent = 8015,
    kTextAll = 8016,
    kTextRaises = 8017,
    kTextLowers = 8018,
    kTextTapOperations = 8019,
    kTextOutsideBand = 8020,
    kTextKind = 8022,
    kTextUnitFilter = 8023,
    kTextCommands = 8038,
    kTextMode = 8039,
    kTextNetwork = 8040,
    kTextFilesAndUnits = 8041,
};

// Texts of group 22.
constexpr std::uint32_t kWindowTextGroup = 22;
constexpr std::uint32_t kTextClear = 8009;
constexpr std::uint32_t kTextClearTip = 8010;
// The count of commands refused at an end position (group 28).
constexpr std::uint32_t kTextBlockedColumn = 8009;

// Texts of group 29: the voltage-quality figures.
constexpr std::uint32_t kQualityTextGroup = 29;
enum : std::uint32_t {
    kTextQuality = 8000,
    kTextCounters = 8001,
    kTextBusbar = 8002,
    kTextLoad = 8003,
    kTextObserved = 8004,
    kTextInBand = 8005,
    kTextWithin2 = 8006,
    kTextWithin5 = 8007,
    kTextWithin10 = 8008,
    kTextMeans = 8009,
    kTextLowestMean = 8010,
    kTextHighestMean = 8011,
    kTextMeansWithin10 = 8012,
    kTextBlocked = 8013,
    kTextHunting = 8014,
    kTextQualityTip = 8015,
};

QString qualityText(std::uint32_t id) {
    return QString::fromUtf8(GetString(id, kQualityTextGroup));
}

// The figures' rows, top to bottom.
enum QualityLine : int {
    kLineObserved,
    kLineInBand,
    kLineWithin2,
    kLineWithin5,
    kLineWithin10,
    kLineMeans,
    kLineLowestMean,
    kLineHighestMean,
    kLineMeansWithin10,
    kLineTaps,
    kLineBlocked,
    kLineHunting,
    kQualityLines
};

QTableWidgetItem* item(const QString& text, Qt::Alignment align = Qt::AlignLeft) {
    auto* cell = new QTableWidgetItem(text);
    cell->setTextAlignment(align | Qt::AlignVCenter);
    return cell;
}

} // namespace

// The lines of the log: for each, the position of its entry in the recorder's log (counted as
// Recorder::loggedTotal counts), and the texts made from the entry when the view asks for them.
// About 100 000 lines at the log's cap cost some hundred kilobytes this way; a widget item per
// cell cost about a kilobyte per line.
class EventLogModel final : public QAbstractTableModel {
public:
    EventLogModel(const Recorder& recorder, QObject* parent)
        : QAbstractTableModel(parent), m_recorder(recorder) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_positions.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 3;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const RecorderEvent* event = entry(index);
        if (event == nullptr) {
            return {};
        }
        if (role == Qt::TextAlignmentRole) {
            const Qt::Alignment align = index.column() == 0   ? Qt::AlignRight
                                        : index.column() == 1 ? Qt::AlignHCenter
                                                              : Qt::AlignLeft;
            return QVariant::fromValue(align | Qt::AlignVCenter);
        }
        if (role == Qt::DecorationRole && index.column() == 2) {
            const int face = EventFaceImage(*event);
            return face != 0 ? QVariant(facePicture(face)) : QVariant();
        }
        if (role != Qt::DisplayRole) {
            return {};
        }
        switch (index.column()) {
        case 0:
            return SimulatedTime(event->at, true);
        case 1:
            return UnitLetter(event->unit);
        default:
            return EventsWnd::describe(*event);
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= static_cast<int>(m_headers.size())) {
            return {};
        }
        return m_headers[static_cast<std::size_t>(section)];
    }

    void setHeaders(std::array<QString, 3> headers) {
        m_headers = std::move(headers);
        emit headerDataChanged(Qt::Horizontal, 0, 2);
    }
    void clear() {
        beginResetModel();
        m_positions.clear();
        endResetModel();
    }
    void append(const std::vector<std::size_t>& positions) {
        if (positions.empty()) {
            return;
        }
        const int first = rowCount();
        beginInsertRows({}, first, first + static_cast<int>(positions.size()) - 1);
        m_positions.insert(m_positions.end(), positions.begin(), positions.end());
        endInsertRows();
    }
    // Drops the lines whose entries the recorder no longer keeps.
    void dropBefore(std::size_t firstKept) {
        std::size_t stale = 0;
        while (stale < m_positions.size() && m_positions[stale] < firstKept) {
            ++stale;
        }
        if (stale == 0) {
            return;
        }
        beginRemoveRows({}, 0, static_cast<int>(stale) - 1);
        m_positions.erase(m_positions.begin(),
                          m_positions.begin() + static_cast<std::ptrdiff_t>(stale));
        endRemoveRows();
    }

private:
    const RecorderEvent* entry(const QModelIndex& index) const {
        if (!index.isValid() || index.row() >= rowCount()) {
            return nullptr;
        }
        const std::deque<RecorderEvent>& events = m_recorder.events();
        const std::size_t firstKept = m_recorder.loggedTotal() - events.size();
        const std::size_t position = m_positions[static_cast<std::size_t>(index.row())];
        if (position < firstKept || position - firstKept >= events.size()) {
            return nullptr;
        }
        return &events[position - firstKept];
    }

    // The supervisor's face beside its verdicts, drawn to the height of a line, as its window
    // shows it: rendered once per face and size.
    QPixmap facePicture(int face) const {
        const int size = std::max(8, dluY(9) - 2);
        const qreal ratio = qApp != nullptr ? qApp->devicePixelRatio() : 1.0;
        FacePicture& cached = m_faces[face == kSadFace ? 0 : 1];
        if (cached.picture.isNull() || cached.size != size || cached.ratio != ratio) {
            cached = {ImagePixmap(QString::number(face), size, size, ratio), size, ratio};
        }
        return cached.picture;
    }
    static constexpr int kSadFace = 156;
    struct FacePicture {
        QPixmap picture;
        int size = 0;
        qreal ratio = 0.0;
    };

    const Recorder& m_recorder;
    std::deque<std::size_t> m_positions;
    std::array<QString, 3> m_headers;
    mutable std::array<FacePicture, 2> m_faces;
};

// Paints the log's cells from pictures of them kept between paints. Laying out and eliding a
// cell's text anew at every repaint was most of the window's cost while the log grows at x50,
// where the same few lines are painted again and again as new ones come. A picture is the
// style's own drawing of the cell onto the view's background, so it shows the same pixels; it
// is kept under all that can change them (text, face, size, font, palette, state), so a new
// language or another width paints anew. Selected, focused, hovered and alternate cells are
// drawn as the style draws them, on a background a picture could not know.
class LogCellDelegate final : public QStyledItemDelegate {
public:
    explicit LogCellDelegate(QObject* parent) : QStyledItemDelegate(parent), m_pictures(kCost) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const auto* view = qobject_cast<const QAbstractItemView*>(opt.widget);
        const QWidget* surface = view != nullptr ? view->viewport() : nullptr;
        constexpr QStyle::State kOwnBackground = QStyle::State_Selected | QStyle::State_HasFocus |
                                                 QStyle::State_MouseOver | QStyle::State_Editing;
        const QBrush background =
            surface != nullptr ? surface->palette().brush(surface->backgroundRole()) : QBrush();
        if (surface == nullptr || (opt.state & kOwnBackground) ||
            (opt.features & QStyleOptionViewItem::Alternate) || opt.rect.isEmpty() ||
            background.style() != Qt::SolidPattern || !background.isOpaque() ||
            painter->device() == nullptr) {
            QStyledItemDelegate::paint(painter, option, index);
            ++m_drawn;
            return;
        }
        // The face is made an icon anew for each paint: the picture it came from names it.
        const QVariant face = index.data(Qt::DecorationRole);
        const qint64 faceKey = face.canConvert<QPixmap>() ? face.value<QPixmap>().cacheKey() : 0;
        const PictureKey key{opt.text,
                             opt.font,
                             opt.rect.size(),
                             painter->device()->devicePixelRatioF(),
                             static_cast<uint>(opt.state),
                             static_cast<int>(opt.displayAlignment),
                             opt.palette.cacheKey(),
                             background.color().rgba(),
                             faceKey};
        const qreal ratio = key.ratio;
        if (const QPixmap* kept = m_pictures.object(key)) {
            painter->drawPixmap(opt.rect.topLeft(), *kept);
            return;
        }
        QPixmap picture((QSizeF(opt.rect.size()) * ratio).toSize());
        picture.setDevicePixelRatio(ratio);
        picture.fill(background.color());
        {
            QPainter into(&picture);
            into.setFont(painter->font());
            into.translate(-opt.rect.topLeft());
            QStyledItemDelegate::paint(&into, option, index);
        }
        ++m_drawn;
        painter->drawPixmap(opt.rect.topLeft(), picture);
        m_pictures.insert(key, new QPixmap(picture), picture.width() * picture.height());
    }

    // Cells the style drew rather than a kept picture, all paints together.
    long drawn() const { return m_drawn; }

private:
    // All a cell's picture depends on. The font is compared but not hashed: its key is made
    // anew at each call, which cost more than the rest of the key.
    struct PictureKey {
        QString text;
        QFont font;
        QSize size;
        qreal ratio = 1.0;
        uint state = 0;
        int alignment = 0;
        qint64 palette = 0;
        QRgb background = 0;
        qint64 face = 0;
        bool operator==(const PictureKey& other) const {
            return text == other.text && size == other.size && ratio == other.ratio &&
                   state == other.state && alignment == other.alignment &&
                   palette == other.palette && background == other.background &&
                   face == other.face && font == other.font;
        }
        friend size_t qHash(const PictureKey& key, size_t seed = 0) {
            return qHashMulti(seed, key.text, key.size.width(), key.size.height(), key.state,
                              key.alignment, key.palette, key.background, key.face);
        }
    };
    // Room for the pictures of some thousand cells of a wide window: a few megabytes.
    static constexpr qsizetype kCost = 4 << 20;
    mutable QCache<PictureKey, QPixmap> m_pictures;
    mutable long m_drawn = 0;
};

EventsWnd::EventsWnd(Recorder& recorder, Simulation& simulation, QWidget* parent)
    : RecorderWindow(simulation, kHelpTopic, parent), m_recorder(recorder) {
    setFont(LayoutFont());
    m_unitFilter = new QComboBox(this);
    m_kindFilter = new QComboBox(this);
    // Both lists grow with their longest entry, in whichever language: none is cut short.
    for (QComboBox* list : {m_unitFilter, m_kindFilter}) {
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }
    m_unitFilter->addItem(QString());
    m_reset = new QPushButton(this);
    m_csv = new QPushButton(this);
    QPushButton* help = createHelpButton();
    auto* unitLabel = new QLabel(this);
    unitLabel->setObjectName(QStringLiteral("unitLabel"));
    unitLabel->setBuddy(m_unitFilter);
    auto* kindLabel = new QLabel(this);
    kindLabel->setObjectName(QStringLiteral("kindLabel"));
    kindLabel->setBuddy(m_kindFilter);
    auto* filters = new QHBoxLayout;
    filters->addWidget(unitLabel);
    filters->addWidget(m_unitFilter);
    filters->addSpacing(dluX(6));
    filters->addWidget(kindLabel);
    filters->addWidget(m_kindFilter);
    filters->addStretch(1);
    filters->addWidget(m_reset);
    filters->addWidget(m_csv);
    filters->addWidget(help);

    m_logModel = new EventLogModel(m_recorder, this);
    m_log = new QTableView(this);
    m_log->setModel(m_logModel);
    m_logCells = new LogCellDelegate(m_log);
    m_log->setItemDelegate(m_logCells);
    m_log->setWordWrap(false);
    m_log->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_log->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_log->verticalHeader()->hide();
    m_log->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_log->verticalHeader()->setDefaultSectionSize(dluY(9));
    m_log->horizontalHeader()->setStretchLastSection(true);
    m_log->setColumnWidth(0, dluX(40));
    m_log->setColumnWidth(1, dluX(24));
    m_counters = new QTableWidget(0, 6, this);
    m_counters->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_counters->verticalHeader()->hide();
    m_counters->verticalHeader()->setDefaultSectionSize(dluY(9));
    m_counters->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_counters->setColumnWidth(0, dluX(24));
    m_quality = new QTableWidget(kQualityLines, 0, this);
    m_quality->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_quality->verticalHeader()->setDefaultSectionSize(dluY(9));
    m_quality->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_tabs = new QTabWidget(this);
    m_tabs->addTab(m_counters, QString());
    m_tabs->addTab(m_quality, QString());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(dluX(4), dluY(4), dluX(4), dluY(4));
    layout->addLayout(filters);
    layout->addWidget(m_log, 3);
    layout->addWidget(m_tabs, 2);

    relabel();
    connect(m_unitFilter, &QComboBox::currentIndexChanged, this, &EventsWnd::refill);
    connect(m_kindFilter, &QComboBox::currentIndexChanged, this, &EventsWnd::refill);
    connect(m_reset, &QPushButton::clicked, this, [this] {
        m_recorder.resetCounters();
        refill();
        refreshCounters();
        refreshQuality();
    });
    connect(m_tabs, &QTabWidget::currentChanged, this, &EventsWnd::refreshQuality);
    connectExport(m_csv, ExportKind::Csv, QStringLiteral("events.csv"),
                  [this](const QString& path) { return exportCsv(path); });
    m_pacer = new PacedRepaint(
        kPaceMs,
        [this] {
            followUnits();
            if (m_recorder.loggedTotal() != m_seen) {
                appendNew();
            }
            refreshCounters();
            refreshQuality();
        },
        this);
    observeInstants([this](EventKernel::Ms, bool tickRan) {
        // A tick may have grown a unit's time outside the band; the log grows at any instant.
        if (tickRan || m_recorder.loggedTotal() != m_seen ||
            m_unitFilter->count() != this->simulation().mainWindow().unitCount() + 1) {
            m_pacer->changed();
        }
    });
    refill();
    refreshCounters();
    refreshQuality();
    resize(dluX(260), dluY(240));
}

EventsWnd::~EventsWnd() = default;

long EventsWnd::logCellsDrawn() const {
    return m_logCells->drawn();
}

bool EventsWnd::exportCsv(const QString& path) {
    return ExportBytes(this, path, m_recorder.eventsCsv());
}

void EventsWnd::relabel() {
    setWindowTitle(RecorderText(kTextEventsTitle));
    findChild<QLabel*>(QStringLiteral("unitLabel"))->setText(RecorderText(kTextUnitFilter));
    findChild<QLabel*>(QStringLiteral("kindLabel"))->setText(RecorderText(kTextKind));
    // Says what it clears: the counters and the log, and nothing else.
    m_reset->setText(QString::fromUtf8(GetString(kTextClear, kWindowTextGroup)));
    m_reset->setToolTip(QString::fromUtf8(GetString(kTextClearTip, kWindowTextGroup)));
    m_csv->setText(InsightText(8033));
    relabelHelp();
    m_unitFilter->setItemText(0, RecorderText(kTextAll));
    followUnits();
    {
        const QSignalBlocker quiet(m_kindFilter);
        const int chosen = std::max(0, m_kindFilter->currentIndex());
        m_kindFilter->clear();
        for (int id : {kTextAll, kTextCommands, kTextTapOperations, kTextMode, kTextNetwork,
                       kTextFilesAndUnits}) {
            m_kindFilter->addItem(RecorderText(id));
        }
        m_kindFilter->setCurrentIndex(chosen);
    }
    // No list or button narrower than its longest text in this language: the window's
    // least width follows.
    for (QWidget* w : std::initializer_list<QWidget*>{m_unitFilter, m_kindFilter, m_reset}) {
        w->setMinimumWidth(w->sizeHint().width());
    }
    m_logModel->setHeaders(
        {RecorderText(kTextTime), RecorderText(kTextUnit), RecorderText(kTextEvent)});
    m_log->viewport()->update(); // the lines are in the new language when next painted
    m_counters->setHorizontalHeaderLabels(
        {RecorderText(kTextUnit), RecorderText(kTextRaises), RecorderText(kTextLowers),
         RecorderText(kTextTapOperations), RecorderText(kTextOutsideBand),
         QString::fromUtf8(GetString(kTextBlockedColumn, kEndPositionGroup))});
    m_tabs->setTabText(0, qualityText(kTextCounters));
    m_tabs->setTabText(1, qualityText(kTextQuality));
    m_quality->setToolTip(qualityText(kTextQualityTip));
    m_quality->setVerticalHeaderLabels(
        {qualityText(kTextObserved), qualityText(kTextInBand), qualityText(kTextWithin2),
         qualityText(kTextWithin5), qualityText(kTextWithin10), qualityText(kTextMeans),
         qualityText(kTextLowestMean), qualityText(kTextHighestMean),
         qualityText(kTextMeansWithin10), RecorderText(kTextTapOperations),
         qualityText(kTextBlocked), qualityText(kTextHunting)});
    refill();
    refreshCounters();
    refreshQuality();
}

void EventsWnd::followUnits() {
    // All, then the units that exist: those of the desktop now. A unit removed while chosen
    // gives way to All, and its entries stay in the log.
    const int units = simulation().mainWindow().unitCount();
    if (m_unitFilter->count() == units + 1) {
        return;
    }
    const int chosen = m_unitFilter->currentIndex();
    {
        const QSignalBlocker quiet(m_unitFilter);
        while (m_unitFilter->count() > units + 1) {
            m_unitFilter->removeItem(m_unitFilter->count() - 1);
        }
        for (int k = m_unitFilter->count() - 1; k < units; ++k) {
            m_unitFilter->addItem(UnitLetter(k));
        }
        if (chosen > units) {
            m_unitFilter->setCurrentIndex(0);
        }
    }
    if (m_unitFilter->currentIndex() != chosen) {
        refill();
    }
}

EventsWnd::KindFilter EventsWnd::kindOf(const RecorderEvent& event) {
    using Kind = RecorderEvent::Kind;
    switch (event.kind) {
    case Kind::Raise:
    case Kind::Lower:
    case Kind::EndPosition:
        return KindFilter::Commands;
    case Kind::Tap:
        return KindFilter::Taps;
    case Kind::Manual:
    case Kind::Automatic:
    case Kind::Program:
        return KindFilter::Modes;
    case Kind::Supervisor:
    case Kind::Load:
    case Kind::Line:
    case Kind::Nominal:
        return KindFilter::Network;
    case Kind::UnitAdded:
    case Kind::UnitRemoved:
    case Kind::Opened:
    case Kind::Saved:
    case Kind::FileTap:
        return KindFilter::FilesAndUnits;
    }
    return KindFilter::All;
}

QString EventsWnd::describe(const RecorderEvent& event) {
    return QString::fromStdString(EventWords(event));
}

bool EventsWnd::passes(const RecorderEvent& event) const {
    const int unit = m_unitFilter->currentIndex() - 1;
    if (unit >= 0 && event.unit != unit) {
        return false;
    }
    const auto kind = static_cast<KindFilter>(std::max(0, m_kindFilter->currentIndex()));
    return kind == KindFilter::All || kindOf(event) == kind;
}

void EventsWnd::refill() {
    m_logModel->clear();
    m_seen = 0;
    appendNew();
}

void EventsWnd::appendNew() {
    const std::deque<RecorderEvent>& events = m_recorder.events();
    const std::size_t total = m_recorder.loggedTotal();
    if (total < m_seen) { // the log was cleared
        m_logModel->clear();
        m_seen = 0;
    }
    // Entries the recorder dropped for age are gone, from the table as well.
    const std::size_t firstKept = total - events.size();
    m_logModel->dropBefore(firstKept);
    m_seen = std::max(m_seen, firstKept);
    QScrollBar* bar = m_log->verticalScrollBar();
    const bool following = bar->value() == bar->maximum();
    std::vector<std::size_t> passing;
    for (; m_seen < total; ++m_seen) {
        if (passes(events[m_seen - firstKept])) {
            passing.push_back(m_seen);
        }
    }
    m_logModel->append(passing);
    if (following && !passing.empty()) {
        m_log->scrollToBottom(); // the newest stays in sight unless the user looks back
    }
}

void EventsWnd::refreshCounters() {
    const int units = simulation().mainWindow().unitCount();
    m_counters->setRowCount(units);
    for (int k = 0; k < units; ++k) {
        const UnitCounters& c = m_recorder.counters(k);
        const QString texts[] = {UnitLetter(k),
                                 QString::number(c.raises),
                                 QString::number(c.lowers),
                                 QString::number(c.tapOperations),
                                 SimulatedTime(c.outsideBandMs, true),
                                 QString::number(c.blocked)};
        for (int column = 0; column < 6; ++column) {
            QTableWidgetItem* cell = m_counters->item(k, column);
            if (cell == nullptr) {
                m_counters->setItem(
                    k, column,
                    item(texts[column], column == 0 ? Qt::AlignHCenter : Qt::AlignRight));
            } else if (cell->text() != texts[column]) {
                cell->setText(texts[column]);
            }
        }
    }
}

void EventsWnd::refreshQuality() {
    // Only what is in sight is filled: the figures of a hidden tab wait for it to be shown.
    if (m_tabs->currentWidget() != m_quality) {
        return;
    }
    // The units of the desktop now, even before their first tick, and those that left with
    // figures of before; then busbar and load.
    const std::vector<QualityRow> figures = m_recorder.quality().figures();
    const int units = simulation().mainWindow().unitCount();
    std::vector<QualityRow> rows;
    auto next = figures.begin();
    for (int k = 0; k < 10; ++k) {
        const bool has =
            next != figures.end() && next->kind == QualityRow::Kind::Unit && next->unit == k;
        if (has) {
            rows.push_back(*next++);
        } else if (k < units) {
            rows.push_back(QualityRow{});
            rows.back().unit = k;
        }
    }
    rows.insert(rows.end(), next, figures.end());
    const auto columns = static_cast<int>(rows.size());
    if (m_quality->columnCount() != columns) {
        m_quality->setColumnCount(columns);
    }
    const auto percent = [](double value) { return QString::number(value, 'f', 2); };
    for (int column = 0; column < columns; ++column) {
        const QualityRow& row = rows[static_cast<std::size_t>(column)];
        const QString header = row.kind == QualityRow::Kind::Busbar ? qualityText(kTextBusbar)
                               : row.kind == QualityRow::Kind::Load ? qualityText(kTextLoad)
                                                                    : UnitLetter(row.unit);
        QTableWidgetItem* head = m_quality->horizontalHeaderItem(column);
        if (head == nullptr) {
            m_quality->setHorizontalHeaderItem(column, new QTableWidgetItem(header));
        } else if (head->text() != header) {
            head->setText(header);
        }
        const bool observed = row.observedMs > 0;
        const bool means = row.tenMinuteMeans > 0;
        QString texts[kQualityLines];
        texts[kLineObserved] = SimulatedTime(row.observedMs, true);
        texts[kLineInBand] = observed ? percent(row.inBand) : QString();
        texts[kLineWithin2] = observed ? percent(row.within2) : QString();
        texts[kLineWithin5] = observed ? percent(row.within5) : QString();
        texts[kLineWithin10] = observed ? percent(row.within10) : QString();
        texts[kLineMeans] = QString::number(row.tenMinuteMeans);
        texts[kLineLowestMean] = means ? percent(row.tenMinuteMin) : QString();
        texts[kLineHighestMean] = means ? percent(row.tenMinuteMax) : QString();
        texts[kLineMeansWithin10] = means ? percent(row.tenMinuteWithin10) : QString();
        texts[kLineTaps] = QString::number(row.tapOperations);
        texts[kLineBlocked] = QString::number(row.blockedCommands);
        texts[kLineHunting] = QString::number(row.hunting);
        for (int line = 0; line < kQualityLines; ++line) {
            QTableWidgetItem* cell = m_quality->item(line, column);
            if (cell == nullptr) {
                m_quality->setItem(line, column, item(texts[line], Qt::AlignRight));
            } else if (cell->text() != texts[line]) {
                cell->setText(texts[line]);
            }
        }
    }
}

} // namespace kelvra
