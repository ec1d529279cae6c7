// SPDX-License-Identifier: MIT
#include "kelvra/sim/sim_program.h"

#include "kelvra/engine/csv_recording.h"
#include "kelvra/engine/recorder.h"
#include "kelvra/params/string_catalogue.h"
#include "kelvra/params/strings.h"
#include "kelvra/scenario/exercise.h"
#include "kelvra/scenario/load_profile.h"
#include "kelvra/sim/parallel_runs.h"
#include "kelvra/sim/report_runs.h"
#include "kelvra/sim/sim_options.h"
#include "kelvra/sim/sim_runner.h"
#include "platform/core/atomic_file.h"
#include "platform/core/message_sink.h"

#include <filesystem>
#include <sstream>
#include <vector>

#include <sys/stat.h>

namespace kelvra::sim {

namespace {

// Installs a sink for the life of the object; the default sink is in force again afterwards.
class SinkScope {
public:
    explicit SinkScope(MessageSink& sink) { setMessageSink(&sink); }
    ~SinkScope() { setMessageSink(nullptr); }
    SinkScope(const SinkScope&) = delete;
    SinkScope& operator=(const SinkScope&) = delete;
};

void print(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

std::string seconds(std::int64_t ms) {
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
        while (fraction.back() == '0') {
            fraction.pop_back();
        }
        text += '.' + fraction;
    }
    return text;
}

// Which file a path names: its device and inode when it exists, else the absolute path it would
// be made at (links and dots of its folders resolved).
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;

    bool operator==(const FileIdentity& other) const {
        return exists == other.exists &&
               (exists ? device == other.device && inode == other.inode : path == other.path);
    }
};

FileIdentity identify(const std::string& path) {
    FileIdentity identity;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        identity.exists = true;
        identity.device = info.st_dev;
        identity.inode = info.st_ino;
        return identity;
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    identity.path = (error ? absolute : resolved).lexically_normal().string();
    return identity;
}

// A file the run reads or writes, as the command line named it.
struct NamedFile {
    std::string name; // as a message names it: "--csv 'run.csv'", "--at 5:open=plant.cfg"
    FileIdentity identity;
};

// An output that is an input, or another output, would destroy what it replaces: the
// configuration the run reads, or the other output. Save= may write a file that is opened
// before or after it (that is what it is for), but not one the run's outputs replace at the end.
// Returns the complaint, or an empty text.
std::string sameFileConflict(const Options& options) {
    std::vector<NamedFile> inputs;
    std::vector<NamedFile> outputs;
    std::vector<NamedFile> saves;
    const auto add = [](std::vector<NamedFile>& list, std::string name, const std::string& path) {
        list.push_back({std::move(name), identify(path)});
    };
    const auto option = [](const char* name, const std::string& path) {
        return std::string(name) + " '" + path + "'";
    };
    if (options.config) {
        add(inputs, option("--config", *options.config), *options.config);
    }
    if (options.profile) {
        add(inputs, option("--profile", *options.profile), *options.profile);
    }
    for (const Action& action : options.actions) {
        if (action.kind == Action::Kind::Open || action.kind == Action::Kind::Save) {
            const bool open = action.kind == Action::Kind::Open;
            add(open ? inputs : saves,
                "--at " + seconds(action.timeMs) + (open ? ":open=" : ":save=") + action.first,
                action.first);
        }
    }
    if (options.csv) {
        add(outputs, option("--csv", *options.csv), *options.csv);
    }
    if (options.events) {
        add(outputs, option("--events", *options.events), *options.events);
    }
    if (options.summary) {
        add(outputs, option("--summary", *options.summary), *options.summary);
    }
    if (options.report) {
        add(outputs, option("--report", *options.report), *options.report);
    }
    for (const std::string& file : options.compare) {
        add(inputs, option("--compare", file), file);
    }
    const auto conflict = [](const NamedFile& output, const NamedFile& other) {
        return "kelvra-sim: " + output.name + " and " + other.name +
               " are the same file; nothing was run\n";
    };
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (const auto* list : {&inputs, &saves}) {
            for (const NamedFile& other : *list) {
                if (outputs[i].identity == other.identity) {
                    return conflict(outputs[i], other);
                }
            }
        }
        for (std::size_t k = i + 1; k < outputs.size(); ++k) {
            if (outputs[i].identity == outputs[k].identity) {
                return conflict(outputs[i], outputs[k]);
            }
        }
    }
    return {};
}

// The CSV goes to a file under a temporary name that replaces the chosen one at the end, so
// that a run cut short, or one whose CSV cannot be written, leaves the file as it was. A pipe or
// a device is written straight on: it has no contents to lose and cannot be replaced.
class CsvOutput {
public:
    // False when the CSV cannot be created.
    bool open(const std::string& path) {
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            m_stream = std::fopen(path.c_str(), "wb");
        } else if (m_file.open(path, RecordingFileOptions())) {
            m_stream = m_file.stream();
        }
        if (m_stream == nullptr) {
            return false;
        }
        m_buffer.resize(1 << 16);
        std::setvbuf(m_stream, m_buffer.data(), _IOFBF, m_buffer.size());
        return true;
    }
    std::FILE* stream() const { return m_stream; }
    // False when a byte was lost: the file is then left as it was.
    bool finish() {
        const bool written = std::fflush(m_stream) == 0 && std::ferror(m_stream) == 0;
        if (!m_file.isOpen()) {
            return std::fclose(m_stream) == 0 && written;
        }
        if (!written) {
            m_file.abandon();
            return false;
        }
        return m_file.commit();
    }

private:
    std::vector<char> m_buffer; // outlives the stream that uses it
    AtomicFile m_file;
    std::FILE* m_stream = nullptr;
};

// The profiles the run plays from its start, --profile and an exercise's Profile= of --config,
// read before anything runs: a malformed row is refused with its box in the run's language,
// and the run does not start. False when one was refused.
bool CheckProfiles(const Options& options, CountingSink& sink) {
    std::vector<std::string> paths;
    std::vector<std::string> configurations = options.compare;
    if (options.config) {
        configurations.push_back(*options.config);
    }
    for (const std::string& configuration : configurations) {
        const scenario::ExerciseRead read = scenario::ParseExercise(configuration);
        if (read.present && read.exercise.profile) {
            paths.push_back(scenario::ExerciseProfilePath(configuration, *read.exercise.profile));
        }
    }
    if (options.profile) {
        paths.push_back(*options.profile);
    }
    LanguageIndex = options.language;
    const SinkScope scope(sink);
    for (const std::string& path : paths) {
        scenario::LoadProfile profile;
        if (!scenario::LoadLoadProfile(path, profile, nullptr)) {
            return false;
        }
    }
    return true;
}

// --compare and --sweep: several runs without CSV rows, side by side, and what they are worth
// as a summary and a page. Each output is written whatever became of the others.
int RunManyProgram(const Options& options, std::FILE* err) {
    std::vector<Options> runs;
    std::vector<std::string> names;
    Options base = options;
    base.compare.clear();
    base.sweep.reset();
    base.report.reset();
    base.summary.reset();
    if (!options.compare.empty()) {
        for (const std::string& file : options.compare) {
            Options run = base;
            run.config = file;
            runs.push_back(run);
            names.push_back(file);
        }
    } else {
        for (std::size_t i = 0; i < options.sweep->actions.size(); ++i) {
            Options run = base;
            run.actions.push_back(options.sweep->actions[i]);
            runs.push_back(run);
            names.push_back(options.sweep->target + "=" + options.sweep->values[i]);
        }
    }
    LanguageIndex = options.language;
    const int jobs = options.jobs > 0 ? options.jobs : ProcessorCount();
    const std::vector<ReportRun> results = RunForReport(runs, jobs, err);
    // The children's own language is theirs; the page is written in the one asked for.
    LanguageIndex = options.language;

    bool failed = false;
    long messages = 0;
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (!results[i].ok) {
            print(err, "kelvra-sim: the run of " + names[i] + " did not come to its end\n");
            failed = true;
        }
        messages += results[i].messages;
    }
    std::string summary;
    std::string page;
    if (!options.compare.empty()) {
        summary = CompareCsv(results[0], results[1]);
        page = CompareReportHtml(
            BuildCompareReport(results[0], options.compare[0], results[1], options.compare[1]));
    } else {
        summary = SweepCsv(*options.sweep, results);
        page = SweepReportHtml(BuildSweepReport(*options.sweep, results));
    }
    AtomicFileOptions outputFile;
    outputFile.links = LinkPolicy::WriteThrough;
    if (options.summary && !writeFileAtomically(*options.summary, summary, outputFile)) {
        print(err, "kelvra-sim: --summary: cannot write '" + *options.summary + "'\n");
        failed = true;
    }
    if (options.report && !writeFileAtomically(*options.report, page, outputFile)) {
        print(err, "kelvra-sim: --report: cannot write '" + *options.report + "'\n");
        failed = true;
    }
    if (failed) {
        return Exit::WriteFailed;
    }
    if (options.strict && messages > 0) {
        print(err, "kelvra-sim: --strict: the runs showed " + std::to_string(messages) +
                       (messages == 1 ? " message\n" : " messages\n"));
        return Exit::Strict;
    }
    return Exit::Ok;
}

} // namespace

int RunProgram(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    Options options;
    std::string error;
    if (!ParseOptions(args, options, error)) {
        print(err, "kelvra-sim: " + error + "\n");
        return Exit::Usage;
    }
    if (options.printHelp || options.printVersion) {
        print(out, options.printHelp ? HelpText() : VersionText());
        return Exit::Ok;
    }
    if (options.printStrings) {
        std::ostringstream catalogue;
        writeStringCatalogue(catalogue);
        print(out, catalogue.str());
        return Exit::Ok;
    }
    if (options.config && !CheckConfigReadable(*options.config, error)) {
        print(err, "kelvra-sim: " + error + "\n");
        return Exit::Usage;
    }
    for (const std::string& file : options.compare) {
        if (!CheckConfigReadable(file, error)) {
            print(err, "kelvra-sim: --compare: " + error.substr(error.find(':') + 2) + "\n");
            return Exit::Usage;
        }
    }
    if (const std::string conflict = sameFileConflict(options); !conflict.empty()) {
        print(err, conflict);
        return Exit::Usage;
    }
    CountingSink sink(err);
    if (!CheckProfiles(options, sink)) {
        print(err, "kelvra-sim: the load profile was refused; nothing was run\n");
        return Exit::Usage;
    }
    if (!options.compare.empty() || options.sweep) {
        return RunManyProgram(options, err);
    }
    std::FILE* csv = out;
    CsvOutput csvFile;
    if (options.csv) {
        if (!csvFile.open(*options.csv)) {
            print(err, "kelvra-sim: --csv: cannot open '" + *options.csv + "' for writing\n");
            return Exit::Usage;
        }
        csv = csvFile.stream();
    }

    std::string events;
    std::string summary;
    RunReport report;
    {
        const SinkScope scope(sink);
        report = Run(options, csv, &events, &summary);
    }

    // Whatever failed, everything else is still written: a failure costs only its own file.
    bool writeFailed = false;
    const bool csvFailed =
        options.csv ? !csvFile.finish() : std::fflush(csv) != 0 || std::ferror(csv) != 0;
    if (csvFailed) {
        print(err, "kelvra-sim: error writing the CSV output\n");
        writeFailed = true;
    }
    AtomicFileOptions outputFile;
    outputFile.links = LinkPolicy::WriteThrough;
    if (options.events && !writeFileAtomically(*options.events, events, outputFile)) {
        print(err, "kelvra-sim: --events: cannot write '" + *options.events + "'\n");
        writeFailed = true;
    } else if (report.droppedEvents > 0) {
        print(err, "kelvra-sim: --events: the log keeps the newest " +
                       std::to_string(Recorder::kDefaultMaxEvents) + " entries; the " +
                       std::to_string(report.droppedEvents) +
                       " older ones were dropped (the counters count them all)\n");
    }
    if (options.summary && !writeFileAtomically(*options.summary, summary, outputFile)) {
        print(err, "kelvra-sim: --summary: cannot write '" + *options.summary + "'\n");
        writeFailed = true;
    }
    for (const Action& save : report.failedSaves) {
        print(err, "kelvra-sim: --at " + seconds(save.timeMs) + ":save=" + save.first +
                       ": cannot write '" + save.first + "'\n");
        writeFailed = true;
    }
    if (writeFailed) {
        return Exit::WriteFailed;
    }
    if (options.strict && sink.count() > 0) {
        print(err, "kelvra-sim: --strict: the run showed " + std::to_string(sink.count()) +
                       (sink.count() == 1 ? " message\n" : " messages\n"));
        return Exit::Strict;
    }
    return Exit::Ok;
}

} // namespace kelvra::sim
