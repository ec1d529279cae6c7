// SPDX-License-Identifier: MIT
#include "kelvra/sim/sim_program.h"

#include "kelvra/params/string_catalogue.h"
#include "kelvra/sim/sim_options.h"
#include "kelvra/sim/sim_runner.h"
#include "platform/core/message_sink.h"
#include "platform/core/profile_file.h"

#include <sstream>
#include <vector>

namespace kelvra::sim {

namespace {

// Prints every message box as the standard-error sink does, but to err, and counts them for
// --strict.
class CountingSink final : public MessageSink {
public:
    explicit CountingSink(std::FILE* err) : m_err(err) {}

    MessageAnswer show(const Message& message) override {
        ++m_count;
        const std::string line = messageLine(message) + '\n';
        std::fwrite(line.data(), 1, line.size(), m_err);
        std::fflush(m_err);
        return message.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    }

    long count() const { return m_count; }

private:
    std::FILE* m_err;
    long m_count = 0;
};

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
    std::FILE* csv = out;
    std::vector<char> buffer;
    if (options.csv) {
        csv = std::fopen(options.csv->c_str(), "wb");
        if (csv == nullptr) {
            print(err, "kelvra-sim: --csv: cannot open '" + *options.csv + "' for writing\n");
            return Exit::Usage;
        }
        buffer.resize(1 << 16);
        std::setvbuf(csv, buffer.data(), _IOFBF, buffer.size());
    }

    CountingSink sink(err);
    std::string events;
    RunReport report;
    {
        const SinkScope scope(sink);
        report = Run(options, csv, &events);
    }

    // Whatever failed, everything else is still written: a failure costs only its own file.
    bool writeFailed = false;
    bool csvFailed = std::fflush(csv) != 0 || std::ferror(csv) != 0;
    if (csv != out && std::fclose(csv) != 0) {
        csvFailed = true;
    }
    if (csvFailed) {
        print(err, "kelvra-sim: error writing the CSV output\n");
        writeFailed = true;
    }
    if (options.events && !writeFileAtomically(*options.events, events)) {
        print(err, "kelvra-sim: --events: cannot write '" + *options.events + "'\n");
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
