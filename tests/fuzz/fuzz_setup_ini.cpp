// SPDX-License-Identifier: MIT
// The installer's start-up on any setup.ini: the INI file is the input, beside an installer
// in a scratch folder.
//
// What must hold: start-up goes on with a known product (or none) and a known language, hands
// both to the text table, and the product's script and texts can be read to their end.

#include "setup/scripts.h"
#include "setup/setup.h"
#include "setup/setup_texts.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstring>
#include <string>

using namespace kelvra::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (installQuietSink(), true);
    static const setup::StartupState located =
        setup::locateInstaller((scratchDir() / "setup").string(), scratchDir().string());
    (void)quiet;

    setup::StartupState state = located;
    writeFile(state.iniPath, asText(data, size));
    require(setup::runStartup(state), "start-up refused an INI file that exists");
    require(state.product >= 0 && state.product <= 5, "product " + std::to_string(state.product));
    require(state.language == 0 || state.language == 1,
            "language " + std::to_string(state.language));
    require(setup::textProduct() == state.product && setup::textLanguage() == state.language,
            "the text table did not follow start-up");

    for (std::uint32_t id = 6000; id <= 6010; ++id) {
        require(setup::GetString(id, 9) != nullptr, "no text " + std::to_string(id));
    }
    std::size_t lines = 0;
    while (const char* line = setup::GetScriptLine(state.product, state.language, lines)) {
        require(std::strlen(line) < 256, "a script line longer than the interpreter's buffer");
        ++lines;
    }
    require((lines == 0) == (state.product == 0), "a product without a script");
    return 0;
}
