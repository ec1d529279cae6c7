// kelvra-sim's option parser on any command line. The input is the argument list, one argument
// per NUL- or newline-separated piece. Only the parser runs, never the simulation.
//
// What must hold: a refused command line comes with a one-line message; an accepted one gives
// options inside the ranges the runner relies on.

#include "kelvra/sim/sim_options.h"
#include "tests/fuzz/fuzz_support.h"

#include <cmath>
#include <string>
#include <vector>

using namespace kelvra;
using namespace kelvra::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args = splitAt(asText(data, size), std::string_view("\0\n", 2));
    if (!args.empty() && args.back().empty()) {
        args.pop_back(); // the line break that ends the last argument
    }

    sim::Options options;
    std::string error;
    if (!sim::ParseOptions(args, options, error)) {
        require(!error.empty(), "refused without a message");
        return 0;
    }
    require(error.empty(), "accepted with a message: " + error);
    require(options.units >= 1 && options.units <= 10, "units " + std::to_string(options.units));
    require(std::isfinite(options.seconds) && options.seconds >= 0,
            "seconds " + std::to_string(options.seconds));
    require(options.language >= 0 && options.language <= 2, "language");
    require(!options.config || !options.config->empty(), "an empty configuration path");
    require(!options.csv || !options.csv->empty(), "an empty CSV path");
    for (const sim::Action& action : options.actions) {
        require(action.timeMs >= 0, "an action before the start");
        require(action.unit >= 0 && action.unit <= 9,
                "an action on unit " + std::to_string(action.unit));
        if (action.kind == sim::Action::Kind::Open || action.kind == sim::Action::Kind::Save) {
            require(!action.first.empty(), "an action on an empty path");
        }
    }
    return 0;
}
