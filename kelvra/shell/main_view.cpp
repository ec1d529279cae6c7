// SPDX-License-Identifier: MIT
// kelvra: the simulator with its windows.
#include "kelvra/shell/application_view.h"

int main(int argc, char** argv) {
    return kelvra::RunKelvra(argc, argv);
}
