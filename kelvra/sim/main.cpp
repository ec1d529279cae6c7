// kelvra-sim: the simulator without windows, on a virtual clock, writing CSV.
#include "kelvra/params/string_catalogue.h"
#include "kelvra/sim/sim_options.h"
#include "kelvra/sim/sim_runner.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    kelvra::sim::Options options;
    std::string error;
    if (!kelvra::sim::ParseOptions(args, options, error)) {
        std::fprintf(stderr, "kelvra-sim: %s\n", error.c_str());
        return 2;
    }
    if (options.printStrings) {
        kelvra::writeStringCatalogue(std::cout);
        std::cout.flush();
        return 0;
    }
    std::FILE* out = stdout;
    if (options.csv) {
        out = std::fopen(options.csv->c_str(), "wb");
        if (out == nullptr) {
            std::fprintf(stderr, "kelvra-sim: --csv: cannot open '%s' for writing\n",
                         options.csv->c_str());
            return 2;
        }
    }
    static char buffer[1 << 16];
    std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
    std::string events;
    kelvra::sim::Run(options, out, &events);
    const bool failed = std::ferror(out) != 0;
    if (out != stdout) {
        std::fclose(out);
    }
    if (failed) {
        std::fprintf(stderr, "kelvra-sim: error writing the CSV output\n");
        return 1;
    }
    if (options.events && !kelvra::sim::WriteWholeFile(*options.events, events)) {
        std::fprintf(stderr, "kelvra-sim: --events: cannot write '%s'\n", options.events->c_str());
        return 1;
    }
    return 0;
}
